#pragma once

// Whether the planner's solution fits a set of tables, asked from outside an import (a
// restore tells the user when the solution in the folder is of the set it takes away).

#include <filesystem>
#include <optional>

namespace vestran {

// Whether every lesson the solution SOLUC in `carpeta` places finds its session, within
// its hours, in the ASIGT of `tablas` (Encaje). None when either cannot be read.
std::optional<bool> laSolucionEncaja(const std::filesystem::path& carpeta,
                                     const std::filesystem::path& tablas);

}  // namespace vestran
