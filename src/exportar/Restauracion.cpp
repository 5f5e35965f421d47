/*
 * Puts back the tables the last export replaced. restaurarTablasAnteriores holds the planner
 * folder and, when taking it completed an interrupted restore, only records that restore.
 * Otherwise it first refuses an earlier set that lacks a table, or any earlier table that is a
 * link, unreadable or missing a field, and then swaps the sets through restoreEarlier with the
 * record stamped as restored. hayTablasAnteriores and tablasRestaurables read both sets' records
 * to say, before asking, whether and what would come back. resumir turns a result into the lines,
 * figures and warnings shown afterwards.
 */
#include "exportar/Restauracion.hpp"

#include <algorithm>

#include "comun/Mensajes.hpp"
#include "importar/EncajeDeLaSolucion.hpp"
#include "intercambio/ConjuntoDeTablas.hpp"
#include "intercambio/Registro.hpp"
#include "store/os/paths.hpp"
#include "store/staging/held_folder.hpp"
#include "store/staging/staged_set.hpp"
#include "store/table/table.hpp"
#include "store/table/table_files.hpp"

namespace vestran {

namespace {

// The kind the swap is recorded under; a recovered operation of this kind is how an interrupted
// restore is told apart from any other interrupted operation on the folder.
constexpr std::string_view kRestaurar = "restaurar";

// Refuses an earlier table that is not one the planner could work with: what is put back
// must be a readable table with the fields the export gives it.
void exigirTablaDelPlanificador(const std::filesystem::path& anteriores,
                                const std::string& nombre) {
  // With no file of this name among the earlier tables there is nothing to check here;
  // exigirConjuntoCompleto is what refuses a missing table.
  const auto archivo = findTableFile(anteriores, nombre);
  if (!archivo) return;
  const auto rechazar = [&](const std::string& por) {
    throw TableError(parrafos({"No se restaura nada: la copia de la tabla " + nombre + " (" +
                                   os::pathForUser(*archivo) + ") " + por + ".",
                               "Esa copia no sirve para volver atrás; si necesita las tablas "
                               "anteriores, exporte de nuevo el documento del que salieron.",
                               kNingunaTablaModificada}),
                     {.table = nombre, .file = *archivo});
  };
  std::error_code ec;
  // Checked before opening, so a link is refused whatever it points to; if the check itself fails,
  // ec is set, is_symlink returns false and the file is then opened like any other.
  if (std::filesystem::is_symlink(*archivo, ec)) {
    rechazar("es un enlace a otro archivo, y vestran no copia lo que señala un enlace");
  }
  std::string falta;
  try {
    Table tabla = Table::openFile(*archivo);
    for (const FieldDef& campo : descripcionDe(nombre)->campos) {
      // Only the first missing field, in the order of the table's description, is kept for the
      // message.
      if (falta.empty() && !tabla.hasField(campo.name)) falta = campo.name;
    }
  } catch (const TableLockedError&) {
    // A table the planner holds is not a bad copy: it goes up unchanged as TableLockedError
    // instead of becoming a refusal.
    throw;
  } catch (const TableError& e) {
    rechazar("no se puede leer como tabla: " + std::string(e.what()));
  } catch (const OutOfMemoryError&) {
    rechazar("es demasiado grande para leerla");
  }
  if (!falta.empty()) rechazar("no es una tabla del planificador: le falta el campo " + falta);
}

// Refuses an earlier set that lacks some of the tables an export writes: put back, it
// would take the live ones of those names away without a word.
void exigirConjuntoCompleto(const std::filesystem::path& carpeta,
                            const std::vector<std::string>& hay) {
  if (hay.empty()) return;  // no earlier set at all: said where the set is put back
  std::vector<std::string> faltan;
  for (std::string_view nombre : nombresDelConjunto()) {
    if (std::find(hay.begin(), hay.end(), nombre) == hay.end()) faltan.emplace_back(nombre);
  }
  if (faltan.empty()) return;
  std::string lista;
  for (std::size_t i = 0; i < faltan.size(); ++i) {
    // Joins the names the Spanish way: {"A","B","C"} gives "A, B y C", {"A","B"} gives "A y B",
    // and a single name stands alone.
    lista += (i == 0 ? "" : i + 1 == faltan.size() ? " y " : ", ") + faltan[i];
  }
  throw TableError(
      parrafos(
          {"No se restaura nada: en las tablas anteriores guardadas en " +
               os::pathForUser(earlierFolder(carpeta, kTablePlace)) +
               (faltan.size() == 1
                    ? " falta la tabla " + lista + ", y el planificador se quedaría sin ella."
                    : " faltan las tablas " + lista + ", y el planificador se quedaría sin ellas."),
           "Para volver a unas tablas completas, exporte de nuevo el documento del que "
           "salieron.",
           kNingunaTablaModificada}),
      {.file = earlierFolder(carpeta, kTablePlace)});
}

}  // namespace

ResultadoRestauracion restaurarTablasAnteriores(const std::filesystem::path& carpeta) {
  // Held for the whole call, so the checks, the swap and the history line happen while no other
  // run can use the folder; taking it is also what completes an operation a kill interrupted.
  const HeldFolder tomada = HeldFolder::take(carpeta);
  ResultadoRestauracion r;
  r.carpeta = carpeta;
  const Recovery& recuperada = tomada.recovered();
  r.terminabaUnaInterrumpida =
      recuperada.outcome == Recovery::Outcome::completed && recuperada.kind == kRestaurar;
  std::string linea = r.terminabaUnaInterrumpida ? "restaurar (la interrumpida)" : "restaurar";
  // Counts the rows of each set table now in place, skipping names the set lacks, and appends one
  // history line of the form "restaurar  <tabla> <filas> …"; a note the history gives back goes to
  // the report.
  const auto anotar = [&] {
    for (std::string_view nombre : nombresDelConjunto()) {
      try {
        r.tablas.push_back({std::string(nombre), Table::open(carpeta, nombre).rowCount()});
        linea += "  " + r.tablas.back().tabla + " " + std::to_string(r.tablas.back().filas);
      } catch (const TableError&) {
        // The set in place has no table of this name.
      }
    }
    if (auto nota = anotarEnHistorial(carpeta, linea)) r.informe.anotar(*nota);
  };
  // The interrupted restore's swap was finished when the folder was taken, and swapping again
  // would undo it, so the tables are only counted and noted.
  if (r.terminabaUnaInterrumpida) {
    anotar();
    return r;
  }
  const std::filesystem::path anteriores = earlierFolder(carpeta, kTablePlace);
  // Both checks run before the swap, so a refusal leaves every live table untouched; earlier
  // tables with no description are not checked for fields.
  exigirConjuntoCompleto(carpeta, earlierTables(carpeta));
  for (const std::string& nombre : earlierTables(carpeta)) {
    if (descripcionDe(nombre)) exigirTablaDelPlanificador(anteriores, nombre);
  }
  // The record goes back with its tables, noting when they took their place again.
  RegistroLeido leido = leerRegistroDe(anteriores);
  // An unreadable record is left out with a note and replaced by a fresh one, so the tables still
  // go back.
  if (!leido.nota.empty()) r.informe.anotar(leido.nota + ": se deja fuera.");
  RegistroDeTablas registro = leido.registro.value_or(RegistroDeTablas{});
  // Stamping restauradas is what makes tablasRestaurables and deDondeSon word the next question
  // and the dates as those of a restore.
  registro.restauradas = std::chrono::system_clock::now();
  // The record travels as an extra file of the swap, and anotar is handed over as the last
  // argument.
  const CommitOutcome colocadas = restoreEarlier(
      carpeta, kTablePlace,
      {.tables = nombresDelConjunto(),
       .files = archivosDelConjunto(),
       .maxFileBytes = kMayorArchivoDeCarpeta},
      kRestaurar, {{std::string(kArchivoRegistro), textoDelRegistro(registro)}}, anotar);
  r.aviso = colocadas.warning;
  for (const std::string& nota : colocadas.filesLeftOut) r.informe.anotar(nota);
  // The comparisons with true and false are explicit: the warning is set only when the solution is
  // judged to fit the earlier tables and judged not to fit the live ones, and any other answer
  // sets nothing.
  r.solucionDeLasQuitadas =
      laSolucionEncaja(carpeta, anteriores) == true && laSolucionEncaja(carpeta, carpeta) == false;
  return r;
}

// A folder whose earlier tables cannot be listed counts as having none, so the restore is simply
// not offered instead of failing.
bool hayTablasAnteriores(const std::filesystem::path& carpeta) {
  try {
    return !earlierTables(carpeta).empty();
  } catch (const TableError&) {
    return false;
  }
}

namespace {

// "exportadas de centro.xml el 13/12/2026 a las 17:40", from a set's record; empty
// without one.
std::string deDondeSon(const std::filesystem::path& carpeta) {
  // With a record naming centro.xml this gives "exportadas de centro.xml el <fecha>", or
  // "exportadas de centro.xml, puestas el <fecha>" when the record is marked restored. Without a
  // record or a document name the result is empty, and the caller drops the parenthesis.
  const auto registro = leerRegistro(carpeta);
  if (!registro || registro->documento.empty()) return {};
  std::string s = "exportadas de " + os::pathToUtf8(registro->documento.filename());
  if (const auto cuando = registro->colocadas()) {
    s += (registro->restauradas ? ", puestas el " : " el ") + fechaParaElUsuario(*cuando);
  }
  return s;
}

}  // namespace

Restaurable tablasRestaurables(const std::filesystem::path& carpeta) {
  if (!hayTablasAnteriores(carpeta)) {
    return {{},
            "No hay tablas anteriores que restaurar en " + os::pathForUser(carpeta) +
                ": se guardan las que una exportación reemplaza, y ninguna ha reemplazado "
                "todavía tablas en esa carpeta."};
  }
  // The earlier set's record is read from its own folder, and the live set's record from the
  // planner folder itself.
  const std::string anteriores = deDondeSon(earlierFolder(carpeta, kTablePlace));
  const std::string ahora = deDondeSon(carpeta);
  const auto registro = leerRegistro(carpeta);
  const bool restauradas = registro && registro->restauradas;
  // The opening words depend on whether the live set was put there by a restore; each parenthesis
  // appears only when its record names a document.
  return {std::string(restauradas ? "Vuelven las tablas que había antes de la última "
                                    "restauración"
                                  : "Vuelven las tablas que había antes de la última exportación") +
              (anteriores.empty() ? "" : " (" + anteriores + ")") + ", en " +
              os::pathForUser(carpeta) + ". Las de ahora" +
              (ahora.empty() ? "" : " (" + ahora + ")") +
              " se guardan en su lugar: hacerlo otra vez las vuelve a poner.",
          {},
          restauradas};
}

Resumen resumir(const ResultadoRestauracion& r) {
  Resumen resumen;
  resumen.lineas.push_back(
      r.terminabaUnaInterrumpida
          ? "La restauración que se interrumpió antes se ha terminado ahora: están puestas las "
            "tablas que había antes de la última exportación, y no se ha cambiado nada más."
          : "Se han vuelto a poner las tablas que había antes de la última exportación. Las que "
            "se han quitado quedan guardadas: restaurar otra vez las vuelve a poner.");
  resumen.lineas.push_back("Tablas en " + os::pathForUser(r.carpeta) + ":");
  // One figure per table counted in place, under its name for the user, with its row count.
  for (const FilasDeTabla& t : r.tablas) {
    resumen.cifras.emplace_back(nombreParaElUsuario(t.tabla), filas(t.filas));
  }
  if (r.aviso) resumen.avisos.push_back(*r.aviso);
  if (r.solucionDeLasQuitadas) {
    resumen.avisos.push_back(
        "La solución del planificador que hay en su carpeta es de las tablas que se han quitado, "
        "no de las que se han vuelto a poner: antes de importar, resuelva el horario en Dalmerin "
        "con estas.");
  }
  return resumen;
}

}  // namespace vestran
