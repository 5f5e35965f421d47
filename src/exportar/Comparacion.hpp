#pragma once

// What an export changes in the planner folder: the new tables against those they
// replace. The planner keeps its own data (rooms a subject needs, a teacher's wishes)
// under the short codes, so a code that now names something else moves that data with
// it: the export says so.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vestran {

// A row is the same row in both tables when its key is (the code of a subject, teacher,
// room or group; a frame's day and period; a session's identifier): then it is unchanged
// or changed; a key of one table only is a row new or removed.
struct FilasCambiadas {
  std::string tabla;
  std::size_t antes = 0;      // rows of the table replaced (0 when there was none)
  std::size_t nuevas = 0;     // rows the new table has and the earlier did not
  std::size_t quitadas = 0;   // rows the earlier table had and the new one does not
  std::size_t cambiadas = 0;  // rows of both, with another content
  // Each of those rows by name ("Música", "1º ESO A", "Música, 1º A, García"), in table
  // order, the new ones' as the new table names them.
  std::vector<std::string> nombresNuevas, nombresQuitadas, nombresCambiadas;
};

// A code of a planner table that names something else than it did (another name, not the
// same one in other letters).
struct CodigoCambiado {
  std::string tabla;   // "ASIGNOMT"
  std::string codigo;  // "Educación"
  std::string antes;   // "Educación Física"
  std::string ahora;   // "Educación Plástica, Visual y Audiovisual"
};

struct ComparacionConAnteriores {
  bool habiaTablas = false;  // the folder had tables that the new ones replace
  std::vector<FilasCambiadas> filas;
  std::vector<CodigoCambiado> codigos;
  // The names of subjects, teachers and groups the earlier tables had, and how many of
  // them the new ones have too.
  std::size_t nombresAnteriores = 0;
  std::size_t nombresComunes = 0;

  // Most of the earlier names are gone: the tables replaced were another school's (or
  // another year's).
  bool deOtroCentro() const;
  // The new tables hold the same rows as those they replace, table by table.
  bool sinCambios() const;
  // Whether a table the planner solves the timetable with (sessions, periods, rooms,
  // groups) changed: a solution of the tables replaced is then no longer theirs.
  bool cambiaLoQueSeResuelve() const;
  // Whether the folder holds a solution of the planner (of the tables replaced).
  bool haySolucion = false;
};

// Compares the tables `tablas` of `nuevas` with those of `anteriores`. A table that cannot
// be read on either side counts as absent there; nothing throws.
ComparacionConAnteriores compararConAnteriores(const std::filesystem::path& anteriores,
                                               const std::filesystem::path& nuevas,
                                               const std::vector<std::string>& tablas);

// The changes in the user's words: one line per table that changed, for the summary's
// figures ("30 filas: 1 nueva («Música y Danza»), 1 quitada («Música»)", the first few
// named), and the warnings to show in red: the call for a new timetable when the folder's
// solution is of the tables replaced, and the others.
std::string filasEnPalabras(const FilasCambiadas& f, std::size_t ahora);
std::optional<std::string> avisoDeResolverDeNuevo(const ComparacionConAnteriores& c);
std::vector<std::string> avisosDeLaComparacion(const ComparacionConAnteriores& c);
// Every changed code and every row new, removed or changed, one a line, for the details.
std::vector<std::string> codigosEnPalabras(const ComparacionConAnteriores& c);

}  // namespace vestran
