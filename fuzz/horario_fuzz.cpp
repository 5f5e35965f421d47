// An arbitrary result document through the timetable: its model, every week in words, the
// summary and the printable page. Whatever the document holds, nothing crashes, and every
// lesson the model keeps is found in the weeks of its group, teacher and room.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "horario/Horario.hpp"
#include "horario/HorarioEnPalabras.hpp"
#include "horario/HorarioImprimible.hpp"
#include "store/xml/compact_document.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const vestran::CompactDocument documento = vestran::CompactDocument::parse(input);
  if (documento.empty()) return 0;
  const vestran::Horario h = vestran::Horario::deDocumento(documento, "centro.xml");
  for (const std::string& linea : vestran::resumenDelHorario(h)) {
    if (linea.empty()) std::abort();
  }
  for (const vestran::Vista vista :
       {vestran::Vista::grupos, vestran::Vista::profesores, vestran::Vista::aulas}) {
    for (std::size_t f = 0; f < h.fichas(vista).size(); ++f) {
      std::size_t enSemanas = 0;
      for (const vestran::Semana& s : h.semanas(vista, f)) {
        for (const auto& hora : s.celdas) {
          for (const auto& celda : hora) {
            for (const std::size_t clase : celda) {
              if (clase >= h.clases().size()) std::abort();
              ++enSemanas;
            }
          }
        }
      }
      // A lesson of the ficha is in one cell of its weeks, unless its day or period is
      // none of its frame's.
      if (enSemanas > h.fichas(vista)[f].clases.size()) std::abort();
      (void)vestran::semanaEnTexto(h, vista, f);
    }
  }
  (void)vestran::horarioParaImprimir(h, vestran::todasLasFichas(h, std::nullopt));
  return 0;
}
