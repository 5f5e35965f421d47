#pragma once

// Reading the exchange document of Colmeda, the same for the export and the import.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "intercambio/Registro.hpp"
#include "store/xml/compact_document.hpp"
#include "store/xml/extended_document.hpp"

namespace vestran {

// The exchange document's root, and the paths the jobs read it by.
inline constexpr std::string_view kRaizDelDocumento = "datosGHC";
// The time frames, as the export and the chooser read them, and their periods.
inline constexpr std::string_view kRutaMarcos = "/datosGHC/marcosDeHorario/marcoHorario";
inline constexpr std::string_view kRutaTramos = "/datosGHC/marcosDeHorario/marcoHorario/tramo";
// The teaching sessions, whose first attribute is the identifier the timetable names.
inline constexpr std::string_view kRutaSesiones = "/datosGHC/sesionesLectivas/sesion";

// Whether there is anything at `archivo` (a link is followed): a file that is no document
// exists all the same, and reading it says what it is.
bool existeDocumento(const std::filesystem::path& archivo);

// What a message about a document that cannot be used tells the user to choose instead,
// and what to do when it is the right one, damaged.
struct QueElegir {
  std::string_view elija;
  std::string_view siEstaDanado;
};
inline constexpr QueElegir kElegirDocumento{
    "Elija el documento de intercambio que exportó Colmeda (un archivo .xml).",
    "Si es ese, el archivo está dañado: expórtelo de nuevo desde Colmeda."};
inline constexpr QueElegir kElegirResultado{
    "Elija un resultado de la importación (un archivo cuyo nombre empieza por "
    "ResultadoVestran).",
    "Si es ese, el archivo está dañado: importe de nuevo para volver a escribirlo."};

// Reads an exchange document. Throws DocumentError when it cannot be read, does not parse
// (with the parser's reason and line) or its root is not datosGHC, and OutOfMemoryError
// when it does not fit in memory; `nadaHecho` ends the message, telling the user what was
// left untouched, and `queElegir` says what to choose instead.
CompactDocument leerDocumentoDeIntercambio(const std::filesystem::path& archivo,
                                           std::string_view nadaHecho,
                                           const QueElegir& queElegir = kElegirDocumento);

// A document read for an export, and the fingerprint of the very bytes read, which the
// tables' record keeps.
struct DocumentoLeido {
  CompactDocument documento;
  Huella huella;
};
DocumentoLeido leerParaExportar(const std::filesystem::path& archivo, std::string_view nadaHecho);

// The same for a document that gets new elements at the end of its root and of the
// root's first child named `hijo` (see ExtendedDocument), with the same checks and
// messages; what each of `recogidos` asks for is kept.
ExtendedDocument leerParaAmpliar(const std::filesystem::path& archivo, std::string_view hijo,
                                 std::string_view nadaHecho,
                                 std::span<const ExtendedDocument::Collection> recogidos = {});

}  // namespace vestran
