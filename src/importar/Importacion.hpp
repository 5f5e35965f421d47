#pragma once

// The import run: from the planner's solution SOLUC to a copy of the exchange document
// with a <horario> section.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "importar/ResultadoAnterior.hpp"
#include "intercambio/Registro.hpp"
#include "mensajes/Informe.hpp"
#include "mensajes/Progreso.hpp"
#include "mensajes/Resumen.hpp"
#include "store/errors.hpp"

namespace vestran {

// The document, the planner's tables and its solution do not belong together: the import
// stops before it writes anything.
class ImportacionIncoherente : public Error {
 public:
  using Error::Error;
};

// The user did not want the lessons added to the timetable the document had already.
class ImportacionCancelada : public Error {
 public:
  using Error::Error;
};

struct OpcionesImportacion {
  std::filesystem::path documento;
  std::filesystem::path directorio;  // the planner directory
  AvisoDeProgreso progreso{};        // may be empty
  // Asked when the document has a timetable already (a result chosen again), with how many
  // lessons it holds: whether to add the new ones to it all the same. Without an answer,
  // nothing is written.
  std::function<bool(std::size_t clasesPrevias)> anadirAlHorarioExistente{};
};

struct ResultadoImportacion {
  std::filesystem::path archivo;  // the result document written
  bool reemplazado = false;       // a file of that name was there before
  bool anteriorGuardado = false;  // and it is kept, to go back to
  // Why the result replaced could not be kept (the new one is in place all the same).
  std::optional<std::string> avisoDelAnterior;
  std::size_t tramos = 0;         // lessons written, one <tramo> each
  std::size_t filasDeSoluc = 0;   // rows of SOLUC
  std::size_t clasesPrevias = 0;  // <tramo> of a <horario> the document had already
  // The lessons the planner did not place (DIA 0), as "subject, group, teacher".
  std::vector<std::string> sinColocar;
  // The rows whose day or period is not a whole number (or is negative): not written.
  std::vector<std::string> valoresMalos;
  // Lessons not written because Colmeda removed their session, or changed its subject,
  // group or teacher, after the export; each named in the details.
  Casos quitadas, cambiadas;
  std::vector<std::string> noEscritas;
  // Rooms the chosen document no longer has by the name the tables give them (Colmeda
  // renamed or removed them after the export): their lessons are written without a room.
  Casos aulasQuitadas;
  std::size_t clasesSinSuAula = 0;
  // Lessons that cannot both happen: one teacher, group or room in two at once.
  Casos choques;
  // Sessions of the tables the solution gives no lesson, the solution being older than
  // the tables: made before the planner knew them.
  Casos sesionesSinClases;

  // Where the tables came from, as their record says; none for a folder without one.
  std::optional<RegistroDeTablas> registro;
  Informe informe;  // the technical report
};

// The summary the window and the CLI show: the result file, its lessons, the lessons left
// unplaced, and the warnings in red (lessons left out because Colmeda removed or changed
// their session, sessions of the tables the solution does not know, lessons that clash, a
// document that already had a timetable, rows that could not be written, a solution
// without lessons), each with what to do.
Resumen resumir(const ResultadoImportacion& resultado);

// The lessons left unplaced, those not written and those that clash, in the user's
// words, one a line.
std::vector<std::string> detallesParaElUsuario(const ResultadoImportacion& resultado);

// Holds the planner folder, opens SOLUC, GRUPOST, PROFT, AULAT, ASIGNOMT, DIASHORAST and
// ASIGT for this process alone, reads the document, adds one <tramo> per placed lesson and
// saves the result beside the document as a new file (a link at the result's name is
// replaced, not followed); the document itself is never changed, and a result that
// would be the document itself is refused. A row whose day or period is not a whole
// number, is negative, or is not one of its frame's periods is not written and is named
// in the summary. The result is the document's own bytes with the <horario> section
// added, where the document's encoding allows it.
//
// Before anything is written it checks, from what they say of every lesson, that the three
// belong together (Coherencia), and stops with ImportacionIncoherente when they do not: a
// solution some of whose lessons the tables have no room for (it is of the tables the last
// export or restore replaced, or of others), or a document most of whose sessions are not
// the tables' (another school's or another year's). A lesson whose session Colmeda removed
// or changed since the export is left out, and named. A document that already has a
// timetable is written to only if `anadirAlHorarioExistente` says so (else
// ImportacionCancelada). Throws Error (Spanish message for the user) when the folder is
// in use by another run, a table is missing or held, a SOLUC value cannot be read, the
// document cannot be used, or the result cannot be saved; then no result file is written
// and every table is released.
ResultadoImportacion importar(const OpcionesImportacion& opciones);

}  // namespace vestran
