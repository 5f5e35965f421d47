#pragma once

// The codes the tables an export replaces gave each name: a subject or task, a room, a
// group. The planner keeps its own data under them (the rooms a subject needs, fixed
// hours), so a name exported again keeps its code, and no new name takes one of them.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "intercambio/ConjuntoDeTablas.hpp"
#include "store/text_map.hpp"

namespace vestran {

class CodigosAnteriores {
 public:
  // None: a first export, or tables that cannot be read.
  CodigosAnteriores() = default;
  // Reads the table `tabla` of the planner folder, its codes by the names they stand for;
  // none when the folder has no such table. Throws Error when it cannot be read.
  static CodigosAnteriores leer(const std::filesystem::path& carpeta, TablaDelConjunto tabla);

  // The code the table gave the k-th row named `nombre` (letter case aside, as the table
  // stores it), k counting the calls for that name; nullopt when it gave none.
  std::optional<std::string> tomar(std::string_view nombre);
  // Every code the table gave.
  const std::vector<std::string>& todos() const { return todos_; }

 private:
  std::string clave(std::string_view nombre) const;

  std::size_t anchoNombre_ = 0;                  // of the table's name field
  TextMap<std::vector<std::string>> porNombre_;  // each name's codes, in table order
  TextMap<std::size_t> tomados_;                 // how many of each name's codes were taken
  std::vector<std::string> todos_;
};

}  // namespace vestran
