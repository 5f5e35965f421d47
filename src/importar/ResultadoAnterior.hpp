#pragma once

// The result of an import and the one it replaced: the result is written beside its
// document as a set of the store's (StagedSet, kResultPlace), so that what it replaces is
// kept one level back in vestran-resultado-anterior, beside it, by the same mechanism as
// the tables an export replaces, and put back on request: the result in place then takes
// its place, so that asking again brings it back.

#include <filesystem>
#include <string>

#include "mensajes/Resumen.hpp"

namespace vestran {

// "ResultadoVestran" followed by the document's file name, in the document's folder.
std::filesystem::path archivoResultado(const std::filesystem::path& documento);

// The folder of the document, where its result goes: "." for a bare file name.
std::filesystem::path carpetaDelDocumento(const std::filesystem::path& documento);

// Where the result `resultado` is kept when an import replaces it.
std::filesystem::path lugarDelResultadoAnterior(const std::filesystem::path& resultado);

// What putting back the kept result of `documento`'s would do, in words for a question
// ("Vuelve el resultado de centro.xml que había antes de la última importación, …"), or
// why it cannot.
Restaurable resultadoRestaurable(const std::filesystem::path& documento);

// Holds the document's folder and puts the kept result of `documento` back in place, all
// or nothing, keeping the one it replaces in its stead; a return a kill interrupted is
// completed by holding the folder, and then nothing more is done. Throws Error (a Spanish
// message with what to do): FolderBusyError when an import or another return uses the
// folder, TableError when there is none to put back or it cannot be put back, a file
// cannot be written or another program holds the result (then both stay as they were).
Resumen volverAlResultadoAnterior(const std::filesystem::path& documento);

}  // namespace vestran
