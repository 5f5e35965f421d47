#pragma once

// The fields of each table the export writes, in their order, as its builder creates them.

#include <cstddef>
#include <string_view>
#include <vector>

#include "store/dbase/dbase_format.hpp"

namespace vestran {

// How many characters of a code (a short code, a frame's identifier) the planner keeps: the
// width of every code field, and the cut of every code vestran derives.
inline constexpr std::size_t kLongitudCodigo = 10;

const std::vector<FieldDef>& camposAsignomt();
const std::vector<FieldDef>& camposProft();
const std::vector<FieldDef>& camposAulat();
const std::vector<FieldDef>& camposDiashorast();
const std::vector<FieldDef>& camposGrupost();
const std::vector<FieldDef>& camposAsigt();

// The fields of the table of that name; nullptr for a table the export does not write.
const std::vector<FieldDef>* camposDeTabla(std::string_view tabla);

}  // namespace vestran
