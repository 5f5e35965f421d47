#pragma once

// What vestran remembers for the user between runs: the last exchange document chosen;
// and where the file dialog opens, from that and from the record of the planner folder.

#include <filesystem>
#include <optional>

#include "modos/Arranque.hpp"

namespace vestran {

// The user's own folder for vestran's data: %LOCALAPPDATA%\vestran on Windows,
// $XDG_STATE_HOME/vestran (~/.local/state/vestran) elsewhere; nullopt when the system
// names none.
std::optional<std::filesystem::path> carpetaDelUsuario();

// Remembers the document the user chose, for the next time. Never throws: a memory that
// cannot be kept is not worth a message.
void recordarDocumento(const std::filesystem::path& documento);
// The document remembered; nullopt when there is none.
std::optional<std::filesystem::path> documentoRecordado();

// Where the file dialog for the exchange document opens: the folder, and the file chosen
// already (empty when none).
struct LugarDelDialogo {
  std::filesystem::path carpeta;
  std::filesystem::path archivo;
};

// For the import, the document the tables in `planificador` were exported from, chosen
// already; otherwise, and for the export, the folder of the last document chosen. Never
// the planner folder or a folder of vestran's own (the user's documents are not there);
// nullopt when there is nowhere better than the system's choice.
std::optional<LugarDelDialogo> lugarParaElegir(Trabajo trabajo,
                                               const std::filesystem::path& planificador);

}  // namespace vestran
