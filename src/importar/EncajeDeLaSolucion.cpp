#include "importar/EncajeDeLaSolucion.hpp"

#include <string>
#include <vector>

#include "importar/Coherencia.hpp"
#include "store/errors.hpp"
#include "store/table/table.hpp"
#include "store/text_map.hpp"

namespace vestran {

std::optional<bool> laSolucionEncaja(const std::filesystem::path& carpeta,
                                     const std::filesystem::path& tablas) {
  try {
    Table soluc = Table::open(carpeta, "SOLUC");
    // The ternas of the placed lessons, each once, with how many.
    TextMap<std::size_t> porTerna;
    std::vector<std::string> textos;  // each terna's subject, group and teacher
    for (soluc.first(); !soluc.eof(); soluc.next()) {
      const Table::WholeNumber dia = soluc.wholeNumber("DIA");
      if (dia.state != Table::WholeNumber::State::number || dia.value <= 0) continue;
      const std::string a = soluc.text("ASIG"), g = soluc.text("CODGRUPO"), p = soluc.text("PROF");
      const auto [i, nueva] = porTerna.insert(a + '\x1f' + g + '\x1f' + p, 0);
      if (nueva) {
        textos.push_back(a);
        textos.push_back(g);
        textos.push_back(p);
      }
      ++porTerna.valueAt(i);
    }
    std::vector<TernaDeLaSolucion> ternas;
    for (std::size_t i = 0; i < porTerna.size(); ++i) {
      ternas.push_back({textos[3 * i], textos[3 * i + 1], textos[3 * i + 2], porTerna.valueAt(i)});
    }
    Encaje encaje(ternas);
    Table asig = Table::open(tablas, "ASIGT");
    const bool conProfesor = asig.hasField("CPROF");
    const bool conHoras = asig.hasField("HORAS");
    for (asig.first(); !asig.eof(); asig.next()) {
      const Table::WholeNumber h = conHoras ? asig.wholeNumber("HORAS") : Table::WholeNumber{};
      encaje.fila(
          asig.rowNumber(), asig.text("CASIG"), asig.text("CGRUP"),
          conProfesor ? asig.text("CPROF") : std::string(),
          h.state == Table::WholeNumber::State::number ? std::optional(h.value) : std::nullopt);
    }
    return encaje.sobranEnTotal() == 0;
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace vestran
