/*
 * Reads the job from the launch parameters and writes the Transformadores state value to
 * Dalmerin.ini, choosing where that file lives.
 */
#include "modos/Arranque.hpp"

#include "modos/ArchivoIni.hpp"
#include "modos/Entorno.hpp"
#include "modos/Recuerdos.hpp"
#include "store/os/folders.hpp"
#include "store/os/paths.hpp"
#include "store/text.hpp"

namespace vestran {

Arranque arranqueDesdeParametros(const std::vector<std::string>& parametros) {
  Arranque a;
  // Only exactly two parameters mean a batch launch; any other count returns the default Arranque.
  // The first parameter names the job in any ASCII case, and another word leaves the job at its
  // default.
  if (parametros.size() != 2) return a;
  a.ModoLote = kModoLote;
  const std::string palabra = asciiLower(parametros[0]);
  if (palabra == "importar") a.trabajo = Trabajo::importar;
  if (palabra == "exportar") a.trabajo = Trabajo::exportar;
  return a;
}

ArchivoDeEstado archivoDeEstado(const std::filesystem::path& carpetaDelPrograma) {
  const std::filesystem::path junto = carpetaDelPrograma / "Dalmerin.ini";
  std::error_code ec;
  // The file beside the program is used when it already exists or files can be created there.
  // Otherwise the user's folder is used, or a vestran folder beside the program when the system
  // names none.
  if (std::filesystem::exists(junto, ec) || os::canCreateFilesIn(carpetaDelPrograma)) {
    return {junto, true};
  }
  return {carpetaDelUsuario().value_or(carpetaDelPrograma / "vestran") / "Dalmerin.ini", false};
}

void escribirEstado(const ArchivoDeEstado& archivo, EstadoTransformado estado) {
  if (!archivo.junto) {
    std::error_code ec;
    std::filesystem::create_directories(archivo.ruta.parent_path(), ec);
  }
  escribirEstado(archivo.ruta, estado);
}

void escribirEstado(const std::filesystem::path& archivo, EstadoTransformado estado) {
  escribirValorIni(archivo, "Transformadores", "Transformado",
                   std::to_string(static_cast<int>(estado)));
}

}  // namespace vestran
