/*
 * Finds the import result beside a document, tells whether the result an earlier import replaced
 * can be put back, and puts it back. resultadoRestaurable runs its checks in a fixed order: the
 * entry where the kept copies live, the kept file itself, the store's requireRestorable, then the
 * entry now at the result's path. It returns either a sentence saying what the return will do or
 * the reason it cannot happen. volverAlResultadoAnterior first takes the folder with HeldFolder,
 * which can finish an interrupted return. Only when the finished return is not this result's does
 * it rerun those checks and call restoreEarlier under a kind built from the result's file name.
 */
#include "importar/ResultadoAnterior.hpp"

#include <chrono>

#include "comun/Fechas.hpp"
#include "comun/Mensajes.hpp"
#include "store/errors.hpp"
#include "store/os/paths.hpp"
#include "store/os/whole_files.hpp"
#include "store/staging/held_folder.hpp"
#include "store/staging/staged_set.hpp"
#include "store/xxh64.hpp"

namespace vestran {

namespace fs = std::filesystem;

namespace {

// Only the last component, as UTF-8: it is used in the user's messages and as the document name
// given to the store.
std::string nombreDe(const fs::path& archivo) { return os::pathToUtf8(archivo.filename()); }

// The kind of the set that puts back this result: a retried return after a kill is told
// that its own was completed, not another document's of the same folder.
std::string claseDeLaVuelta(const fs::path& resultado) {
  // Only the result's file name is hashed, so the same document always gets the same kind. The top
  // 32 bits of the digest, printed as 8 hex digits, normally tell apart documents with different
  // names in one folder.
  Xxh64 h;
  h.update(nombreDe(resultado));
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08llx", static_cast<unsigned long long>(h.digest() >> 32));
  return "restaurar-resultado-" + std::string(hex);
}

// Gives nothing when the time cannot be read; the question then leaves out the date instead of
// failing.
std::optional<Instante> escritoEl(const fs::path& ruta) {
  std::error_code ec;
  const fs::file_time_type t = fs::last_write_time(ruta, ec);
  if (ec) return std::nullopt;
  // The file clock's epoch is the system's own business: measured from now on both clocks.
  return std::chrono::system_clock::now() +
         std::chrono::duration_cast<std::chrono::system_clock::duration>(
             t - fs::file_time_type::clock::now());
}

}  // namespace

// The name is joined with no separator: "datos/centro.xml" gives
// "datos/ResultadoVestrancentro.xml".
fs::path archivoResultado(const fs::path& documento) {
  fs::path nombre = os::pathFromUtf8("ResultadoVestran");
  nombre += documento.filename();
  return documento.parent_path() / nombre;
}

// The result's own parent path, or ".", is used only when absolute() fails.
fs::path carpetaDelDocumento(const fs::path& documento) {
  // Whole, so that what is said of it names the folder, never ".".
  std::error_code error;
  const fs::path entero = fs::absolute(documento, error);
  if (!error) return entero.parent_path();
  return documento.has_parent_path() ? documento.parent_path() : fs::path(".");
}

// The kept copy has the result's own file name, inside the store's earlier folder for kResultPlace
// next to the result.
fs::path lugarDelResultadoAnterior(const fs::path& resultado) {
  return earlierFolder(carpetaDelDocumento(resultado), kResultPlace) / resultado.filename();
}

Restaurable resultadoRestaurable(const fs::path& documento) {
  const fs::path resultado = archivoResultado(documento);
  const fs::path carpeta = carpetaDelDocumento(documento);
  const fs::path guardado = lugarDelResultadoAnterior(resultado);
  const std::string nombre = nombreDe(documento);
  const Entrada carpetaGuardados = os::entryAt(guardado.parent_path());
  // A missing folder passes this check; the next one then reports that nothing is kept. Any other
  // kind of entry blocks the return.
  if (carpetaGuardados != Entrada::carpeta && carpetaGuardados != Entrada::ninguna) {
    return {{},
            "No se puede volver al resultado anterior: en la carpeta " + os::pathForUser(carpeta) +
                " hay " + std::string(unaEntrada(carpetaGuardados)) + " con el nombre " +
                std::string(kResultPlace.earlier) +
                ", donde vestran guardaría el resultado que "
                "reemplaza una importación. Quite de ahí lo que hay (o cámbiele el nombre)."};
  }
  if (os::entryAt(guardado) == Entrada::ninguna) {
    return {{},
            "No hay ningún resultado anterior de " + nombre + " guardado en " +
                os::pathForUser(guardado.parent_path()) +
                ": se guarda el que reemplaza cada importación, y la última de este documento no "
                "reemplazó ninguno (o aún no se ha importado)."};
  }
  const std::string nombreDelResultado = nombreDe(resultado);
  const std::string_view documentos[] = {nombreDelResultado};
  // This is the store's own check on the kept set, done without writing anything.
  try {
    requireRestorable(carpeta, kResultPlace, {.documents = documentos});
  } catch (const Error& e) {
    // The reason, without the refusal's word that nothing was written: nothing was tried.
    std::string_view porQue = e.what();
    // Drops the "nothing was written" ending and the trailing newlines, so the reason reads as a
    // plain answer to the question.
    if (porQue.ends_with(kNingunArchivoEscrito)) porQue.remove_suffix(kNingunArchivoEscrito.size());
    while (porQue.ends_with('\n')) porQue.remove_suffix(1);
    return {{}, std::string(porQue)};
  }
  const Entrada actual = os::entryAt(resultado);
  // A file, a link or nothing may stand at the result's path, since any of these can be swapped.
  // Anything else, such as a folder, blocks the return.
  if (actual != Entrada::archivo && actual != Entrada::ninguna && actual != Entrada::enlace) {
    return {{},
            "No se puede volver al resultado anterior: " + os::pathForUser(resultado) + " es " +
                std::string(unaEntrada(actual)) +
                ". Quite de ahí lo que hay (o cámbiele el nombre) y vuelva a intentarlo."};
  }
  // The date shown is the kept copy's, the one that comes back.
  const auto cuando = escritoEl(guardado);
  return {"Vuelve el resultado de " + nombre + " que había antes de la última importación" +
              (cuando ? " (escrito el " + fechaParaElUsuario(*cuando) + ")" : std::string()) +
              ". El de ahora (" + os::pathForUser(resultado) +
              ") se guarda en su lugar: volver otra vez lo vuelve a poner.",
          {}};
}

Resumen volverAlResultadoAnterior(const fs::path& documento) {
  const fs::path resultado = archivoResultado(documento);
  const fs::path carpeta = carpetaDelDocumento(documento);
  const std::string clase = claseDeLaVuelta(resultado);
  // Taking the folder has to come first, because it may complete a return that a kill interrupted.
  // If that return has this result's kind, the work is already done, and a second swap would undo
  // it.
  const HeldFolder tomada = HeldFolder::take(carpeta, kResultPlace);
  Resumen resumen;
  if (tomada.recovered().outcome == Recovery::Outcome::completed &&
      tomada.recovered().kind == clase) {
    resumen.lineas.push_back(
        "La vuelta al resultado anterior que se interrumpió antes se ha terminado ahora: está "
        "puesto el resultado que había antes de la última importación (" +
        os::pathForUser(resultado) + "), y no se ha cambiado nada más.");
    return resumen;
  }
  const Restaurable r = resultadoRestaurable(documento);
  // A refusal is raised as DocumentError, carrying the reason and the note that no file was
  // written.
  if (!r.posible()) throw DocumentError(parrafos({r.porQueNo, kNingunArchivoEscrito}));
  // Read before the restore changes the path. Only a plain file counts, so a link or an empty
  // place gives the "nothing was in its place" line.
  const bool habia = os::entryAt(resultado) == Entrada::archivo;
  const std::string nombre = nombreDe(resultado);
  const std::string_view documentos[] = {nombre};
  const CommitOutcome hecho =
      restoreEarlier(carpeta, kResultPlace, {.documents = documentos}, clase);
  resumen.lineas.push_back(
      "Se ha vuelto a poner el resultado que había antes de la última "
      "importación: " +
      os::pathForUser(resultado) + ".");
  resumen.lineas.push_back(
      habia ? "El que estaba en su lugar queda guardado en " +
                  os::pathForUser(lugarDelResultadoAnterior(resultado).parent_path()) +
                  ": volver otra vez lo vuelve a poner."
            : "No había ningún resultado en su lugar.");
  // A warning from the store's commit is passed on beside the summary lines.
  if (hecho.warning) resumen.avisos.push_back(*hecho.warning);
  return resumen;
}

}  // namespace vestran
