#pragma once

// Undoing the last export: the tables it replaced come back, and the ones it wrote are kept
// in their place, so that undoing again brings them back.

#include <filesystem>
#include <optional>
#include <string>

#include "exportar/Exportacion.hpp"
#include "mensajes/Resumen.hpp"

namespace vestran {

struct ResultadoRestauracion {
  std::filesystem::path carpeta;     // the planner folder
  std::vector<FilasDeTabla> tablas;  // the tables now in place, with their rows
  // The restore was one that a kill had interrupted, and that taking the folder completed:
  // nothing more was swapped, so the tables are those the user asked for then.
  bool terminabaUnaInterrumpida = false;
  std::optional<std::string> aviso;  // the tables taken away could not be kept
  Informe informe;                   // files of the folder that were not used, and why
  // The planner's solution in the folder is of the tables taken away, not of those put
  // back: it must be solved again before an import.
  bool solucionDeLasQuitadas = false;
};

// Holds the planner folder and puts the tables the last export replaced back in place of
// the live ones, all or nothing; the planner's own files (SOLUC and the rest) are not
// touched. Only a whole set goes back: every table the export writes must be there, each
// a table of the layout the export writes. A restore a kill interrupted is completed by
// taking the folder, and then nothing more is done. Throws Error: FolderBusyError when
// another run uses the folder, TableLockedError when the planner holds a table,
// TableError when there are no earlier tables, some are missing or one of them is not a
// planner table (then nothing changes).
ResultadoRestauracion restaurarTablasAnteriores(const std::filesystem::path& carpeta);

// Whether the last export into `carpeta` kept tables it replaced, to put back.
bool hayTablasAnteriores(const std::filesystem::path& carpeta);
// What a restore in `carpeta` would put back, from the records of both sets, in words for
// a question; or why there is nothing to put back.
Restaurable tablasRestaurables(const std::filesystem::path& carpeta);

// What the window and the CLI show once the tables are back.
Resumen resumir(const ResultadoRestauracion& resultado);

}  // namespace vestran
