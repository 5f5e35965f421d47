#include "importar/ResultadoAnterior.hpp"

#include <chrono>

#include "comun/Mensajes.hpp"
#include "importar/Importacion.hpp"
#include "intercambio/Registro.hpp"
#include "store/errors.hpp"
#include "store/os/file_error.hpp"
#include "store/os/folders.hpp"
#include "store/os/paths.hpp"
#include "store/os/replacing.hpp"
#include "store/os/temporaries.hpp"

namespace vestran {

namespace fs = std::filesystem;

namespace {

// What stands at `ruta` that is not a regular file, in words; empty for a regular file.
std::string noEsUnArchivo(const fs::path& ruta) {
  std::error_code ec;
  const fs::file_status s = fs::symlink_status(ruta, ec);
  if (fs::is_regular_file(s)) return {};
  if (fs::is_symlink(s)) return "es un enlace a otro archivo, y vestran no sigue enlaces";
  if (fs::is_directory(s)) return "es una carpeta";
  return "no es un archivo";
}

bool existe(const fs::path& ruta) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(ruta, ec));
}

// Copies the regular file `de` to a temporary file beside `a`, dated now (the date says
// when it was kept, on every system alike); `a` is not touched yet.
fs::path copiaJuntoA(const fs::path& de, const fs::path& a) {
  const fs::path temporal = os::temporaryPathFor(a);
  std::error_code ec;
  fs::copy_file(de, temporal, ec);
  if (!ec) fs::last_write_time(temporal, fs::file_time_type::clock::now(), ec);
  if (ec) {
    std::error_code ignorado;
    fs::remove(temporal, ignorado);
    os::throwFileError("No se pudo copiar", de, ec);
  }
  return temporal;
}

std::optional<Instante> guardadoEl(const fs::path& ruta) {
  std::error_code ec;
  const fs::file_time_type t = fs::last_write_time(ruta, ec);
  if (ec) return std::nullopt;
  // The file clock's epoch is the system's own business: measured from now on both clocks.
  return std::chrono::system_clock::now() +
         std::chrono::duration_cast<std::chrono::system_clock::duration>(
             t - fs::file_time_type::clock::now());
}

}  // namespace

fs::path lugarDelResultadoAnterior(const fs::path& resultado) {
  return resultado.parent_path() / kCarpetaResultadoAnterior / resultado.filename();
}

CopiaDelResultadoAnterior::CopiaDelResultadoAnterior(const fs::path& resultado) {
  if (!existe(resultado)) return;
  const std::string inicio =
      "El resultado que se reemplaza (" + os::pathForUser(resultado) + ") no se ha guardado: ";
  if (const std::string por = noEsUnArchivo(resultado); !por.empty()) {
    nota_ = inicio + por + ".";
    return;
  }
  const fs::path carpeta = resultado.parent_path() / kCarpetaResultadoAnterior;
  std::error_code ec;
  if (!existe(carpeta)) {
    os::createSharedFolder(carpeta, ec);
    if (ec) {
      nota_ = inicio + "no se pudo crear la carpeta " + os::pathForUser(carpeta) + ".";
      return;
    }
    carpetaNueva_ = carpeta;
  }
  if (!fs::is_directory(fs::symlink_status(carpeta, ec))) {
    nota_ = inicio + os::pathForUser(carpeta) + " no es una carpeta de vestran.";
    return;
  }
  destino_ = lugarDelResultadoAnterior(resultado);
  if (fs::is_directory(fs::symlink_status(destino_, ec))) {
    nota_ = inicio + "hay una carpeta en " + os::pathForUser(destino_) + ".";
    return;
  }
  try {
    temporal_ = copiaJuntoA(resultado, destino_);
  } catch (const os::FileError& e) {
    nota_ = inicio + e.what() + ".";
  }
}

CopiaDelResultadoAnterior::~CopiaDelResultadoAnterior() {
  std::error_code ignorado;
  if (!temporal_.empty()) fs::remove(temporal_, ignorado);
  // A folder made for a copy that was not kept goes with it.
  if (!carpetaNueva_.empty() && fs::is_empty(carpetaNueva_, ignorado)) {
    fs::remove(carpetaNueva_, ignorado);
  }
}

std::optional<std::string> CopiaDelResultadoAnterior::conservar() {
  if (temporal_.empty()) return nota_;
  try {
    os::replaceFile(temporal_, destino_);
    temporal_.clear();
    carpetaNueva_.clear();
  } catch (const os::FileError& e) {
    return "El resultado que se reemplaza no se ha guardado: " + std::string(e.what()) + ".";
  }
  return std::nullopt;
}

Restaurable resultadoRestaurable(const fs::path& documento) {
  const fs::path resultado = archivoResultado(documento);
  const fs::path guardado = lugarDelResultadoAnterior(resultado);
  const std::string nombre = os::pathToUtf8(documento.filename());
  if (!existe(guardado)) {
    return {{},
            "No hay ningún resultado anterior de " + nombre + " guardado en " +
                os::pathForUser(guardado.parent_path()) +
                ": se guarda el que una importación reemplaza, y ninguna ha reemplazado "
                "todavía el de este documento."};
  }
  if (const std::string por = noEsUnArchivo(guardado); !por.empty()) {
    return {{}, "El resultado anterior guardado (" + os::pathForUser(guardado) + ") " + por + "."};
  }
  if (const std::string por = existe(resultado) ? noEsUnArchivo(resultado) : ""; !por.empty()) {
    return {{},
            "No se puede volver al resultado anterior: " + os::pathForUser(resultado) + " " + por +
                ". Cámbielo de nombre o muévalo, y vuelva a intentarlo."};
  }
  const auto cuando = guardadoEl(guardado);
  return {"Vuelve el resultado de " + nombre + " que había antes de la última importación" +
              (cuando ? ", que esa importación reemplazó el " + fechaParaElUsuario(*cuando) : "") +
              ". El de ahora (" + os::pathForUser(resultado) +
              ") se guarda en su lugar: volver otra vez lo vuelve a poner.",
          {}};
}

Resumen volverAlResultadoAnterior(const fs::path& documento) {
  const Restaurable r = resultadoRestaurable(documento);
  if (!r.posible()) throw DocumentError(parrafos({r.porQueNo, kNingunArchivoEscrito}));
  const fs::path resultado = archivoResultado(documento);
  const fs::path guardado = lugarDelResultadoAnterior(resultado);
  const bool habia = existe(resultado);
  try {
    // Both copies are made before either takes its place: a failure until then changes
    // nothing.
    const fs::path alResultado = copiaJuntoA(guardado, resultado);
    os::TemporaryGuard guardaDelResultado(alResultado);
    std::optional<os::TemporaryGuard> guardaDelGuardado;
    fs::path alGuardado;
    if (habia) {
      alGuardado = copiaJuntoA(resultado, guardado);
      guardaDelGuardado.emplace(alGuardado);
    }
    os::replaceFile(alResultado, resultado);
    guardaDelResultado.release();
    if (habia) {
      try {
        os::replaceFile(alGuardado, guardado);
        guardaDelGuardado->release();
      } catch (const os::FileError& e) {
        throw DocumentError(
            parrafos({"Se ha vuelto a poner el resultado anterior, pero el que estaba en su "
                      "lugar no se ha podido guardar. " +
                          std::string(e.what()) + ".",
                      kCompruebeElDisco}),
            {.file = guardado, .cause = e.code()});
      }
    }
  } catch (const os::FileError& e) {
    throw DocumentError(
        parrafos({"No se pudo volver al resultado anterior. " + std::string(e.what()) + ".",
                  kCompruebeElDisco, "El resultado de ahora sigue en su lugar."}),
        {.file = resultado, .cause = e.code()});
  }
  Resumen resumen;
  resumen.lineas.push_back(
      "Se ha vuelto a poner el resultado que había antes de la última "
      "importación: " +
      os::pathForUser(resultado) + ".");
  resumen.lineas.push_back(habia ? "El que estaba en su lugar queda guardado en " +
                                       os::pathForUser(guardado.parent_path()) +
                                       ": volver otra vez lo vuelve a poner."
                                 : "No había ningún resultado en su lugar.");
  return resumen;
}

}  // namespace vestran
