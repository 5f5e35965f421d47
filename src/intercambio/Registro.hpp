#pragma once

// What the planner folder says of its own tables: from which document and time frames an
// export made them, when they were put in place and with how many rows (the record,
// which travels with the set of tables, restores included); and the last runs in the
// folder (the history). Both are text files a technician reads in any editor. A record
// or history that is missing or cannot be read is never an error: folders written by
// earlier versions have none.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "comun/Fechas.hpp"
#include "store/table/table.hpp"
#include "store/xxh64.hpp"

namespace vestran {

inline constexpr std::string_view kArchivoRegistro = "vestran-registro.txt";
inline constexpr std::string_view kArchivoHistorial = "vestran-historial.txt";

// What tells one file's bytes from another's: its size and a 64-bit fingerprint of them
// (XXH64).
// Not a safeguard against forgery; two different documents of a school never share it
// but by a chance of one in billions.
struct Huella {
  std::uint64_t tamano = 0;
  std::uint64_t valor = 0;
  bool operator==(const Huella&) const = default;
};
Huella huellaDeBytes(std::string_view bytes);

// Folds bytes, given in pieces of any size, into the fingerprint of them all: XXH64.
class Plegado {
 public:
  void anadir(std::string_view bytes);
  Huella huella() const;

 private:
  Xxh64 hash_;
};

// The record's key of the fingerprint, naming its algorithm: a record of another
// algorithm's is not read as this one's.
inline constexpr std::string_view kClaveHuella = "huella-xxh64";
inline constexpr std::string_view kClaveSolucionCaducada = "solucion-caducada-huella-xxh64";

// The file's; nullopt when it cannot be read.
std::optional<Huella> huellaDeArchivo(const std::filesystem::path& archivo);
// The file's of a table this run holds, read through its hold; nullopt when it cannot be
// read.
std::optional<Huella> huellaDeTabla(const Table& tabla);

struct MarcoExportado {
  std::string id;
  std::string nombre;  // its "nombre" attribute; empty when it has none
};

struct RegistroDeTablas {
  // The export that made the tables; none for a set from before the record existed.
  std::optional<Instante> exportadas;
  std::string version;
  std::filesystem::path documento;
  std::optional<Huella> huella;
  std::vector<MarcoExportado> marcos;
  std::vector<std::pair<std::string, std::size_t>> filas;  // table, rows
  // When a restore put them back in place; none when they are there since their export.
  std::optional<Instante> restauradas;
  // The planner's solution the export found beside the tables it replaced, when it changed
  // what that solution's codes name: its fingerprint (whatever its name or times, that
  // solution is not of these tables) and those codes, in words ("ASIGNOMT «Educación»: era
  // «Educación Física», ahora «Educación Plástica»").
  std::optional<Huella> solucionCaducada;
  std::vector<std::string> codigosCambiados;

  // When the set last took its place: the restore, or else the export.
  std::optional<Instante> colocadas() const { return restauradas ? restauradas : exportadas; }
};

// The most the record and the history may measure: a few hundred lines of text.
inline constexpr std::uint64_t kMayorArchivoDeCarpeta = 256 * 1024;

// The record as its file holds it: UTF-8 with a byte-order mark, Windows line ends. A value
// that holds a line break or another control character (a document's name may) is
// written escaped, so that it stays on its own line and reads back as it was.
std::string textoDelRegistro(const RegistroDeTablas& registro);

struct RegistroLeido {
  std::optional<RegistroDeTablas> registro;  // none when there is none, or it is not used
  std::string nota;  // why a record that is there is not used; empty otherwise
};
// Reads the record of `carpeta`'s tables, which is used only when it is a small regular
// file: never through a link, never a pipe, a folder or a file larger than
// kMayorArchivoDeCarpeta.
RegistroLeido leerRegistroDe(const std::filesystem::path& carpeta);
std::optional<RegistroDeTablas> leerRegistro(const std::filesystem::path& carpeta);
// The same from the record's text. Read strictly: unknown lines are skipped, a value that
// does not read is left out, and a key that should stand once but stands twice is left
// out altogether (a forged or mangled record is evidence of nothing).
std::optional<RegistroDeTablas> registroDelTexto(std::string_view texto);

// Adds `linea` (one run: when, what, with which document) to the history of `carpeta`,
// which keeps the last runs only; a line break or control character in it is escaped.
// A history that is a link, a pipe, a file too large or another file than vestran's is
// not read: a new one takes its name (a link itself is replaced, not what it points to);
// one this user may not read, or a folder of that name, is left as it is. Never throws: a
// history is not worth stopping a job. Returns, for the run report, what was done with a
// history that could not be used; nothing when all went well.
std::optional<std::string> anotarEnHistorial(const std::filesystem::path& carpeta,
                                             std::string_view linea);

// A text as one line of the record or the history: '%', control characters and Unicode's
// line and paragraph separators as %XX of their bytes. `desescaparLinea` gives it back.
std::string escaparLinea(std::string_view texto);
std::string desescaparLinea(std::string_view texto);

}  // namespace vestran
