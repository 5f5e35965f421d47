#pragma once

// What a builder wrote that a later builder looks up, kept in memory rather than read back
// from the table: found as the table's search finds it (exactly, letter case included, the
// first row of each key), with the values as the table would give them back.

#include <cstddef>
#include <string>
#include <string_view>

#include "store/table/planner_text.hpp"
#include "store/text.hpp"
#include "store/text_map.hpp"

namespace vestran {

template <typename Valor>
class FilasEscritas {
 public:
  // Notes a row whose searched field, a character field of `ancho`, holds `clave`. Of rows
  // with equal keys the first noted is found.
  void anotar(std::string_view clave, std::size_t ancho, Valor valor) {
    filas_.tryEmplace(plannerKeyOfStored(clave, ancho), std::move(valor));
  }

  // The row whose field equals `texto` as the table compares; nullptr when none does.
  const Valor* buscar(std::string_view texto) const {
    if (isAscii(texto)) {
      while (!texto.empty() && texto.back() == ' ') texto.remove_suffix(1);
      return filas_.find(texto);
    }
    // Other letters are encoded to the code page first: the same few names come back for
    // every session, so each is encoded once.
    if (const std::size_t* visto = vistos_.find(texto)) return &filas_.valueAt(*visto);
    const auto fila = filas_.position(plannerKeyOfSearched(texto));
    if (!fila) return nullptr;
    vistos_.tryEmplace(texto, *fila);
    return &filas_.valueAt(*fila);
  }

 private:
  TextMap<Valor> filas_;
  mutable TextMap<std::size_t> vistos_;  // searched texts found, by their row in filas_
};

}  // namespace vestran
