/*
 * Reads the exchange document in three ways: compact, compact with a fingerprint of its bytes, and
 * extendable. All three go through one template that turns every failure into a DocumentError or
 * OutOfMemoryError carrying a message for the user. File errors are sorted by their portable error
 * condition, and parse problems by LoadProblem::Kind. Each message ends with what to choose
 * instead (QueElegir) and the caller's nadaHecho text. The root element's name is checked only
 * after the parse has succeeded.
 */
#include "intercambio/DocumentoDeIntercambio.hpp"

#include <new>
#include <optional>

#include "comun/Entradas.hpp"
#include "comun/Mensajes.hpp"
#include "store/errors.hpp"
#include "store/os/paths.hpp"
#include "store/os/whole_files.hpp"

namespace vestran {

namespace {

// What the user can do about a document that could not be read.
std::string_view siguientePaso(LoadProblem::Kind kind, const QueElegir& q) {
  using Kind = LoadProblem::Kind;
  // Out of memory points the user to closing other programs. The listed parse failures return ""
  // so that mensajeDeLectura gives both of q's steps. Any other kind gets only q.elija.
  switch (kind) {
    case Kind::outOfMemory:
      return kCierreOtrosProgramas;
    case Kind::unfinished:
    case Kind::mismatchedTag:
    case Kind::extraContent:
    case Kind::encoding:
    case Kind::malformed:
      return "";  // the document may be the right one, damaged: both steps
    default:
      return q.elija;
  }
}

std::string mensajeDeLectura(const std::string& nombre, const LoadProblem& p,
                             std::string_view nadaHecho, const QueElegir& q) {
  const std::string_view paso = siguientePaso(p.kind, q);
  return parrafos({"El documento " + nombre + " no se puede usar: " + p.message + ".",
                   paso.empty() ? q.elija : paso, paso.empty() ? q.siEstaDanado : "", nadaHecho});
}

// Errors are compared by portable condition, so the same branch is taken whatever the platform's
// native code. value_too_large is reported through the parse-problem wording, as a document too
// large to read.
std::string mensajeDeArchivo(const std::filesystem::path& archivo, const os::FileError& e,
                             std::string_view nadaHecho, const QueElegir& q) {
  const std::string nombre = os::pathForUser(archivo);
  const auto c = e.code().default_error_condition();
  if (c == std::errc::value_too_large) {
    return mensajeDeLectura(nombre, LoadProblem::tooLargeFile(), nadaHecho, q);
  }
  // Denied access gets its own advice, to ask for read permission, and no suggestion to choose
  // another document.
  if (c == std::errc::permission_denied || c == std::errc::operation_not_permitted) {
    return parrafos({"No se puede leer el documento " + nombre + ": no tiene permiso para leerlo.",
                     kPidaPermisoDeLectura, nadaHecho});
  }
  if (c == std::errc::invalid_argument || c == std::errc::is_a_directory) {
    // What stands there when it is itself no file; through a link, what it points to is
    // not said.
    const Entrada hay = os::entryAt(archivo);
    // Only a folder, a pipe or another entry is named. Any other answer from entryAt gets the
    // generic wording.
    const bool sabido = hay == Entrada::carpeta || hay == Entrada::tuberia || hay == Entrada::otra;
    return parrafos({sabido
                         ? nombre + " no es un documento: es " + std::string(unaEntrada(hay)) + "."
                         : nombre + " no es un archivo normal.",
                     q.elija, nadaHecho});
  }
  // Any other error falls back to the system's description of the code. It offers no step to
  // choose another document.
  return parrafos(
      {"No se pudo leer el documento " + nombre + ": " + os::describe(e.code()) + ".", nadaHecho});
}

}  // namespace

// The error_code overload keeps exists from throwing: a path that cannot be examined reads as
// absent. An empty path is refused before any look-up.
bool existeDocumento(const std::filesystem::path& archivo) {
  std::error_code ec;
  return !archivo.empty() && std::filesystem::exists(archivo, ec);
}

namespace {

// Reads the document with `leer` and checks what it gives (empty() and problem(), and the
// root's name from `raiz`).
template <typename Leido, typename Leer, typename Raiz>
Leido leer(const std::filesystem::path& archivo, std::string_view nadaHecho, Leer leer, Raiz raiz,
           const QueElegir& q = kElegirDocumento) {
  // d is an optional so that the document built inside the try blocks can be used after them
  // without default-constructing a Leido.
  const std::string nombre = os::pathForUser(archivo);
  const ErrorPlace lugar{.file = archivo};
  std::optional<Leido> d;
  // The nesting matters. A FileError becomes a DocumentError in the inner block. A bad_alloc from
  // the reader, or from building that message, reaches the outer block and becomes an
  // OutOfMemoryError.
  try {
    try {
      d.emplace(leer());
    } catch (const os::FileError& e) {
      throw DocumentError(mensajeDeArchivo(archivo, e, nadaHecho, q), lugar);
    }
  } catch (const std::bad_alloc&) {
    throw OutOfMemoryError(
        parrafos({"No hay memoria suficiente para leer el documento " + nombre + ".",
                  kCierreOtrosProgramas, nadaHecho}),
        lugar);
  }
  // An empty result carries its problem. The problem's line is added to the error's place, and the
  // out-of-memory kind keeps its own exception type.
  if (d->empty()) {
    ErrorPlace conLinea = lugar;
    conLinea.line = d->problem()->line;
    const std::string mensaje = mensajeDeLectura(nombre, *d->problem(), nadaHecho, q);
    if (d->problem()->kind == LoadProblem::Kind::outOfMemory)
      throw OutOfMemoryError(mensaje, conLinea);
    throw DocumentError(mensaje, conLinea);
  }
  // A well-formed XML file with another root, say <html>, is refused here. The detail names both
  // roots.
  if (const std::string nombreRaiz = raiz(*d); nombreRaiz != kRaizDelDocumento) {
    throw DocumentError(parrafos({"El archivo " + nombre +
                                      " es un documento XML, pero no un "
                                      "documento de intercambio de Colmeda.",
                                  q.elija, nadaHecho}),
                        lugar, "Su elemento raíz es <" + nombreRaiz + "> y no <datosGHC>.");
  }
  return std::move(*d);
}

}  // namespace

CompactDocument leerDocumentoDeIntercambio(const std::filesystem::path& archivo,
                                           std::string_view nadaHecho, const QueElegir& q) {
  // Read as it is parsed: the file's bytes are not kept beside what is laid out of them.
  return leer<CompactDocument>(
      archivo, nadaHecho, [&] { return CompactDocument::parseFile(archivo); },
      [](const CompactDocument& d) { return d.root().name(); }, q);
}

// The parser hands each chunk it reads to plegado, so the fingerprint covers exactly the bytes
// parsed, without a second read of the file.
DocumentoLeido leerParaExportar(const std::filesystem::path& archivo, std::string_view nadaHecho) {
  Plegado plegado;
  CompactDocument d = leer<CompactDocument>(
      archivo, nadaHecho,
      [&] {
        return CompactDocument::parseFile(archivo,
                                          [&](std::string_view trozo) { plegado.anadir(trozo); });
      },
      [](const CompactDocument& leido) { return leido.root().name(); });
  return {std::move(d), plegado.huella()};
}

// Unlike the other two, this reads the whole file into memory first, with
// Document::kLargestDocument as the limit, and parses that text together with the collections
// asked for.
ExtendedDocument leerParaAmpliar(const std::filesystem::path& archivo, std::string_view hijo,
                                 std::string_view nadaHecho,
                                 std::span<const ExtendedDocument::Collection> recogidos) {
  return leer<ExtendedDocument>(
      archivo, nadaHecho,
      [&] {
        return ExtendedDocument::parse(os::readWholeFile(archivo, Document::kLargestDocument), hijo,
                                       recogidos);
      },
      [](const ExtendedDocument& d) { return d.rootName(); });
}

}  // namespace vestran
