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

namespace vestran {

inline constexpr std::string_view kArchivoRegistro = "vestran-registro.txt";
inline constexpr std::string_view kArchivoHistorial = "vestran-historial.txt";

using Instante = std::chrono::system_clock::time_point;

// What tells one file's bytes from another's: its size and a 64-bit fingerprint of them.
// Not a safeguard against forgery; two different documents of a school never share it
// but by a chance of one in billions.
struct Huella {
  std::uint64_t tamano = 0;
  std::uint64_t valor = 0;
  bool operator==(const Huella&) const = default;
};
Huella huellaDeBytes(std::string_view bytes);

// Folds bytes, given in pieces of any size, into the fingerprint of them all.
class Plegado {
 public:
  void anadir(std::string_view bytes);
  Huella huella() const;

 private:
  void plegar(const char* ocho);
  std::uint64_t h_ = 0xcbf29ce484222325ULL;
  std::uint64_t tamano_ = 0;
  char resto_[8] = {};
  std::size_t pendientes_ = 0;
};

// The file's; nullopt when it cannot be read.
std::optional<Huella> huellaDeArchivo(const std::filesystem::path& archivo);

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

  // When the set last took its place: the restore, or else the export.
  std::optional<Instante> colocadas() const { return restauradas ? restauradas : exportadas; }
};

// The record as its file holds it: UTF-8 with a byte-order mark, Windows line ends.
std::string textoDelRegistro(const RegistroDeTablas& registro);
// Reads the record of `carpeta`'s tables; nullopt when there is none or it cannot be read.
std::optional<RegistroDeTablas> leerRegistro(const std::filesystem::path& carpeta);
// The same from the record's text; unknown lines are skipped.
std::optional<RegistroDeTablas> registroDelTexto(std::string_view texto);

// Adds `linea` (one run: when, what, with which document) to the history of `carpeta`,
// which keeps the last runs only. Never throws: a history that cannot be written is not
// worth stopping a job.
void anotarEnHistorial(const std::filesystem::path& carpeta, std::string_view linea);

// "13/12/2026 a las 11:20", in the local time.
std::string fechaParaElUsuario(Instante instante);

}  // namespace vestran
