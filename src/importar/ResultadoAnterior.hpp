#pragma once

// The result an import replaced, kept one level back in a folder of vestran's beside it,
// and put back on request: the result in place then takes its place, so that asking again
// brings it back.

#include <filesystem>
#include <optional>
#include <string>

#include "mensajes/Resumen.hpp"

namespace vestran {

// The folder beside the results where the replaced one is kept.
inline constexpr std::string_view kCarpetaResultadoAnterior = "vestran-resultado-anterior";

// Where the result `resultado` is kept when an import replaces it.
std::filesystem::path lugarDelResultadoAnterior(const std::filesystem::path& resultado);

// The result at `resultado`, copied aside before an import saves a new one there, and
// kept once it has: the copy then takes the place of any result kept before. A save that
// fails leaves nothing of it behind. A link, a folder or anything but a regular file at
// the result's name is not kept. Never throws but std::bad_alloc.
class CopiaDelResultadoAnterior {
 public:
  explicit CopiaDelResultadoAnterior(const std::filesystem::path& resultado);
  ~CopiaDelResultadoAnterior();
  CopiaDelResultadoAnterior(const CopiaDelResultadoAnterior&) = delete;
  CopiaDelResultadoAnterior& operator=(const CopiaDelResultadoAnterior&) = delete;
  // Once the new result is saved: keeps the copy. Returns, for the run report, why the
  // replaced result is not kept; nothing when it is, or there was none.
  std::optional<std::string> conservar();

 private:
  std::filesystem::path temporal_;      // the copy, until it is kept
  std::filesystem::path destino_;       // where it is kept
  std::filesystem::path carpetaNueva_;  // the folder made for it, if this made it
  std::optional<std::string> nota_;
};

// What putting back the kept result of `documento`'s would do, in words for a question
// ("Vuelve el resultado de centro.xml que había antes de la última importación, …"), or
// why it cannot.
Restaurable resultadoRestaurable(const std::filesystem::path& documento);

// Puts the kept result of `documento` back in place, and keeps the one it replaces in its
// stead. Throws DocumentError when there is none to put back or a file cannot be written
// (then both stay as they were).
Resumen volverAlResultadoAnterior(const std::filesystem::path& documento);

}  // namespace vestran
