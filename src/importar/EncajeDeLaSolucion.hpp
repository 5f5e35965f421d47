#pragma once

// Whether the planner's solution fits a set of tables: the sessions of an ASIGT given to
// an Encaje, for the import and for a restore (which tells the user when the solution in
// the folder is of the set it takes away).

#include <filesystem>
#include <optional>

namespace vestran {

class Encaje;
class Table;

// Gives `encaje` every session of `asig` (an ASIGT), row by row.
void encajarSesiones(Encaje& encaje, Table& asig);

// Whether every lesson the solution SOLUC in `carpeta` places finds its session, within
// its hours, in the ASIGT of `tablas` (Encaje). None when either cannot be read.
std::optional<bool> laSolucionEncaja(const std::filesystem::path& carpeta,
                                     const std::filesystem::path& tablas);

}  // namespace vestran
