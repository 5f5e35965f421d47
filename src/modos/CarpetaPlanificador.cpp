/*
 * Resolves the planner folder and the table format from an option, then an environment variable,
 * then a default, in that order. Off Windows, the default folder is found through Wine's prefix or
 * the user's home folder.
 */
#include "modos/CarpetaPlanificador.hpp"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include <vector>

#include "modos/Entorno.hpp"
#include "store/errors.hpp"
#include "store/os/paths.hpp"
#include "store/text.hpp"

namespace vestran {

namespace fs = std::filesystem;

#ifndef _WIN32
namespace {

// The user's home folder: HOME, or the system's record of the user when HOME is not set.
fs::path carpetaPersonal() {
  if (auto casa = variableDeEntorno("HOME")) return os::pathFromUtf8(*casa);
  // getpwuid_r writes the record's strings into this buffer. A record that does not fit its 16384
  // bytes makes the call fail, which ends in the SettingError below.
  std::vector<char> buffer(16384);
  passwd entrada{};
  passwd* hallada = nullptr;
  // A zero return alone is not enough: with no entry found, hallada stays null. An empty pw_dir
  // names no folder either.
  if (::getpwuid_r(::getuid(), &entrada, buffer.data(), buffer.size(), &hallada) == 0 && hallada &&
      hallada->pw_dir && *hallada->pw_dir) {
    return fs::path(hallada->pw_dir);
  }
  throw SettingError(
      "No se sabe dónde está la carpeta del planificador: la variable HOME no está definida y el "
      "sistema no tiene una carpeta personal para este usuario. Dé a la variable de entorno "
      "VESTRAN_DTEMP la carpeta del planificador y vuelva a empezar.");
}

}  // namespace
#endif

fs::path carpetaPorOmision() {
#ifdef _WIN32
  return fs::current_path().root_path() / "DTEMP";
#else
  if (auto prefijo = variableDeEntorno("WINEPREFIX")) {
    return os::pathFromUtf8(*prefijo) / "drive_c" / "DTEMP";
  }
  return carpetaPersonal() / ".wine" / "drive_c" / "DTEMP";
#endif
}

fs::path carpetaDelPlanificador(const std::optional<std::string>& opcion) {
  if (opcion) return os::pathFromUtf8(*opcion);
  if (auto delEntorno = variableDeEntorno("VESTRAN_DTEMP")) return os::pathFromUtf8(*delEntorno);
  return carpetaPorOmision();
}

TableFormat formatoDeTablas(const std::optional<std::string>& opcion) {
  const std::optional<std::string> palabra = opcion ? opcion : variableDeEntorno("VESTRAN_FORMATO");
  if (!palabra) return TableFormat::level7;
  const std::string minusculas = asciiLower(*palabra);
  if (minusculas == "dbase3") return TableFormat::dBase3;
  if (minusculas == "nivel7") return TableFormat::level7;
  throw SettingError("Formato de tabla desconocido: '" + *palabra +
                     "'. Use dbase3 o nivel7 (--formato o VESTRAN_FORMATO).");
}

}  // namespace vestran
