#pragma once

// The six tables an export writes and an import reads, in the order the export writes
// them: each one's name, fields, the fields of a row's key, and the code the planner keeps
// its data under. The one place a table of the set is named: the export's steps, its
// comparison with the tables it replaces, the import and the keeping of earlier sets read
// it here, so that a seventh table is one row.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/dbase/dbase_format.hpp"

namespace vestran {

// How many characters of a code (a short code, a frame's identifier) the planner keeps: the
// width of every code field, and the cut of every code vestran derives.
inline constexpr std::size_t kLongitudCodigo = 10;

// The planner's solution, which it writes beside the six: read by the import, and a
// sign for the export that the tables it replaces were solved.
inline constexpr std::string_view kTablaSolucion = "SOLUC";

enum class TablaDelConjunto { asignomt, proft, aulat, diashorast, grupost, asigt };

struct DescripcionDeTabla {
  TablaDelConjunto tabla;
  std::string_view nombre;           // "ASIGNOMT"
  std::span<const FieldDef> campos;  // in the order the export creates them
  // The fields whose values make a row's key: the same key, the same row, when two sets
  // are compared.
  std::span<const std::string_view> clave;
  // The code the planner keeps its data under, and the field that names what it stands
  // for; empty for a table without one.
  std::string_view campoCodigo, campoNombre;
  // Whether its names tell one school from another (subjects, teachers, groups).
  bool nombraAlCentro = false;
  // Whether the planner places lessons with it: a change in it makes a solution of the
  // tables replaced no longer theirs.
  bool seColoca = false;
  // What it holds, in the words of a school ("Materias y tareas").
  std::string_view queGuarda = {};
};

// The six, in the order the export writes them.
std::span<const DescripcionDeTabla> conjuntoDeTablas();
const DescripcionDeTabla& descripcionDe(TablaDelConjunto tabla);
// nullptr for a table of no such name.
const DescripcionDeTabla* descripcionDe(std::string_view nombre);
std::string_view nombreDe(TablaDelConjunto tabla);
// The table as the end of a run names it to the user: what it holds, then its name
// ("Sesiones (ASIGT)"); the name alone for a table of no such name.
std::string nombreParaElUsuario(std::string_view tabla);
// Their names, in the same order.
std::span<const std::string_view> nombresDelConjunto();

}  // namespace vestran
