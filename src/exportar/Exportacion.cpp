/*
 * Turns a document into the planner's tables and places them in the planner folder, then words the
 * result for the user. `ejecutar` reads and checks the document, creates and takes hold of the
 * folder, builds the new tables into a staged set through the steps of `kPasos`, and refuses them
 * if they would not serve, unless told to place them anyway. It then compares them with the tables
 * they replace, writes the register into the staged folder and commits, appending a line to the
 * history. `resultado_` is filled by every step and moved out at the end, and `XMLDoc` holds the
 * document only until the tables are built. `resumir`, `codigosParaElUsuario` and
 * `detallesParaElUsuario` read that result back as lines for the summary and the details.
 */
#include "exportar/detail/EjecucionDeExportacion.hpp"

#include <algorithm>
#include <array>
#include <new>
#include <system_error>

#include "comun/Mensajes.hpp"
#include "intercambio/ConjuntoDeTablas.hpp"
#include "intercambio/DocumentoDeIntercambio.hpp"
#include "store/os/file_error.hpp"
#include "store/os/folders.hpp"
#include "store/os/paths.hpp"
#include "store/os/replacing.hpp"
#include "store/staging/held_folder.hpp"
#include "store/staging/staged_set.hpp"
#include "store/table/table_files.hpp"
#include "vestran/version.hpp"

namespace vestran {

// The build steps, run in this order by `construirTablas`, each paired with the table of the set
// it belongs to; subjects and tasks both belong to ASIGNOMT.
const EjecucionDeExportacion::Paso EjecucionDeExportacion::kPasos[] = {
    {TablaDelConjunto::asignomt, &EjecucionDeExportacion::ExportarMaterias},
    {TablaDelConjunto::asignomt, &EjecucionDeExportacion::ExportarTareas},
    {TablaDelConjunto::proft, &EjecucionDeExportacion::ExportarProfesores},
    {TablaDelConjunto::aulat, &EjecucionDeExportacion::ExportarAulas},
    {TablaDelConjunto::diashorast, &EjecucionDeExportacion::ExportarMarcos},
    {TablaDelConjunto::grupost, &EjecucionDeExportacion::ExportarGrupos},
    {TablaDelConjunto::asigt, &EjecucionDeExportacion::ExportarSesiones},
};

std::span<const std::string_view> archivosDelConjunto() {
  // Static, so the span returned still points at live storage after the call; the register is the
  // one file besides the tables that the staged set carries.
  static const std::string_view archivos[] = {kArchivoRegistro};
  return archivos;
}

EjecucionDeExportacion::EjecucionDeExportacion(OpcionesExportacion opciones)
    : opciones_(std::move(opciones)) {}

// Exportacion only owns and forwards to the run object, so the run's members stay out of its
// header.
Exportacion::Exportacion(OpcionesExportacion opciones)
    : ejecucion_(std::make_unique<EjecucionDeExportacion>(std::move(opciones))) {}

Exportacion::~Exportacion() = default;

ResultadoExportacion Exportacion::ejecutar() { return ejecucion_->ejecutar(); }

ResultadoExportacion EjecucionDeExportacion::ejecutar() {
  const std::filesystem::path& carpeta = opciones_.directorio;
  // Any `bad_alloc` from any step becomes an OutOfMemoryError naming the document; every other
  // exception passes out as thrown.
  try {
    avanzar("Leyendo el documento", 0, 0);
    comprobarDocumento();
    std::error_code ec;
    // The error_code overload keeps a failure from throwing filesystem_error, and its portable
    // condition picks the advice: not_a_directory or file_exists means the path is a file,
    // permission_denied asks for rights, anything else gets the generic next step.
    std::filesystem::create_directories(carpeta, ec);
    if (ec) {
      const auto c = ec.default_error_condition();
      throw TableError(
          parrafos({"No se pudo crear la carpeta del planificador " + os::pathForUser(carpeta) +
                        ": " + os::describe(ec) + ".",
                    c == std::errc::not_a_directory || c == std::errc::file_exists
                        ? "Elija como carpeta del planificador una carpeta, no un archivo."
                    : c == std::errc::permission_denied
                        ? "Pida a quien administra el equipo permiso para crearla, o elija otra "
                          "carpeta del planificador."
                        : os::nextStepFor(ec),
                    kNingunaTablaModificada}),
          {.file = carpeta});
    }
    const HeldFolder tomada = HeldFolder::take(carpeta);
    // Only a recovery that completed is reported; its kind lets `resumir` say whether it was a
    // restore ("restaurar") or an export.
    if (tomada.recovered().outcome == Recovery::Outcome::completed) {
      resultado_.interrumpidaTerminada = tomada.recovered().kind;
    }
    StagedSet nuevas(carpeta, kTablePlace,
                     {.tables = nombresDelConjunto(),
                      .files = archivosDelConjunto(),
                      .maxFileBytes = kMayorArchivoDeCarpeta},
                     "exportar");
    // Checked before any table is built, so a folder that cannot be replaced fails before any
    // export work is done.
    nuevas.requireReplaceable();
    tablas_ = nuevas.folder();
    construirTablas();
    // Reads `resultado_.avisos`, which only the build steps have filled at this point, so it must
    // follow `construirTablas`.
    exigirTablasUtiles();
    // Needs `XMLDoc` for the frames' names, so it must run before the document is released on the
    // next line.
    anotarMarcos();
    // The tables hold all the document gave them: its memory is free for the comparison.
    XMLDoc = CompactDocument();
    resultado_.documento = opciones_.documento;
    avanzar("Comparando con las tablas anteriores", 0, 0);
    // The folder itself holds the live tables and `tablas_` the staged ones, so this is earlier
    // against new, over every table name of the set.
    resultado_.comparacion = compararConAnteriores(
        carpeta, tablas_,
        std::vector<std::string>(nombresDelConjunto().begin(), nombresDelConjunto().end()));
    // When nothing changed, the commit below keeps the earlier generation instead of replacing it.
    resultado_.anterioresConservadas = resultado_.comparacion.sinCambios();
    // Comes after the comparison because `notarSolucionCaducada` reads it, and after the build
    // because the register lists the frames and row counts.
    escribirRegistro();
    avanzar("Colocando las tablas nuevas", 0, 0);
    // The history line: the verb, the document, the frames' ids, then each table with its row
    // count, parts separated by two spaces.
    std::string linea = "exportar  " + os::pathForUser(opciones_.documento) + "  marcos";
    for (const MarcoExportado& m : resultado_.marcos) linea += " " + m.id;
    for (const FilasDeTabla& t : resultado_.tablas) {
      linea += "  " + t.tabla + " " + std::to_string(t.filas);
    }
    const CommitOutcome colocadas = nuevas.commit(
        resultado_.anterioresConservadas ? EarlierGeneration::keep : EarlierGeneration::replace,
        [&] {
          // The history is written inside the commit; if it cannot be, the returned note goes to
          // the report and the commit itself still goes ahead.
          if (auto nota = anotarEnHistorial(carpeta, linea)) resultado_.informe.anotar(*nota);
        });
    resultado_.colocacion = colocadas.duration;
    if (colocadas.warning) resultado_.avisos.push_back(*colocadas.warning);
    for (const std::string& nota : colocadas.filesLeftOut) resultado_.informe.anotar(nota);
    resultado_.carpeta = carpeta;
    // Moving `resultado_` out leaves it moved-from, so the result is handed out once.
    return std::move(resultado_);
  } catch (const std::bad_alloc&) {
    throw OutOfMemoryError(parrafos({"No hay memoria suficiente para exportar el documento " +
                                         os::pathForUser(opciones_.documento) + ".",
                                     kCierreOtrosProgramas, kNingunaTablaModificada}),
                           {.file = opciones_.documento});
  }
}

void EjecucionDeExportacion::construirTablas() {
  try {
    // Steps run in `kPasos` order; the first that throws stops the rest.
    for (const Paso& paso : kPasos) (this->*paso.construir)();
  } catch (const TableLockedError&) {
    throw;
  } catch (const TableError& e) {
    // A new table could not be written (a full disk, say): the live ones are untouched.
    const auto c = e.place().cause.default_error_condition();
    // The advice follows the cause: a full disk first, then denied permission, then the generic
    // advice for any other cause, and none when the error carries no cause.
    const std::string_view paso =
        os::isDiskFull(e.place().cause)     ? "Libere espacio en el disco y vuelva a exportar."
        : c == std::errc::permission_denied ? "Compruebe que puede escribir en la carpeta del "
                                              "planificador y vuelva a exportar."
        : e.place().cause                   ? os::nextStepFor(e.place().cause)
                                            : "";
    // The original message and place are kept; only the advice and the note that no live table
    // changed are added.
    throw TableError(parrafos({e.what(), paso, kNingunaTablaModificada}), e.place());
  }
}

void EjecucionDeExportacion::comprobarDocumento() {
  // A document already read by the caller is used once: it is moved out and the optional reset, so
  // it is never reused.
  DocumentoLeido leido = opciones_.documentoLeido
                             ? std::move(*opciones_.documentoLeido)
                             : leerParaExportar(opciones_.documento, kNingunaTablaModificada);
  opciones_.documentoLeido.reset();
  XMLDoc = std::move(leido.documento);
  huella_ = leido.huella;
  // At least one frame is required; without one the planner would have no days or periods, so the
  // export stops here, before the folder is created.
  if (XMLDoc.select(kRutaMarcos).empty()) {
    throw DocumentError(parrafos({"El documento " + os::pathForUser(opciones_.documento) +
                                      " no tiene ningún marco horario (las jornadas con sus "
                                      "horas), y sin ellos el planificador no tiene días ni horas.",
                                  "Defina los marcos horarios en Colmeda y exporte el documento "
                                  "de nuevo.",
                                  kNingunaTablaModificada}),
                        {.file = opciones_.documento},
                        "Falta <marcoHorario> dentro de <marcosDeHorario>.");
  }
  exigirIdentificadoresDistintos(XMLDoc, opciones_.documento);
}

void EjecucionDeExportacion::exigirTablasUtiles() const {
  // Nothing to refuse when there are no warnings, or when the caller chose to place unusable
  // tables anyway.
  if (resultado_.avisos.empty() || opciones_.siNoSirven == SiNoSirven::colocar) return;
  std::string motivos;
  for (const std::string& aviso : resultado_.avisos) motivos += "\n" + aviso;
  // Each warning goes on its own line of the message and is also passed whole, and the throw comes
  // before the commit, so the live tables stay as they were.
  throw ExportacionInservible(
      "Las tablas nuevas no servirían al planificador, así que no se han colocado:" + motivos +
          "\n" + std::string(kNingunaTablaModificada),
      resultado_.avisos);
}

void EjecucionDeExportacion::anotarMarcos() {
  // Frames are listed in the order they were chosen; a name comes from the first frame element
  // whose trimmed id matches, and stays empty when none does.
  for (const std::string& id : marcosElegidos_) {
    MarcoExportado m{id, {}};
    for (const CompactElement& e : XMLDoc.select(kRutaMarcos)) {
      if (trim(e.attribute("id").value_or("")) == id) {
        m.nombre = trim(e.attribute("nombre").value_or(""));
        break;
      }
    }
    resultado_.marcos.push_back(std::move(m));
  }
}

void EjecucionDeExportacion::escribirRegistro() {
  RegistroDeTablas registro;
  // The register holds the time, the program version, the document's absolute path and
  // fingerprint, the frames and each table's rows.
  registro.exportadas = std::chrono::system_clock::now();
  registro.version = kVersion;
  registro.documento = std::filesystem::absolute(opciones_.documento);
  registro.huella = huella_;
  registro.marcos = resultado_.marcos;
  for (const FilasDeTabla& t : resultado_.tablas) registro.filas.emplace_back(t.tabla, t.filas);
  notarSolucionCaducada(registro);
  try {
    // Written into the staged folder, not the live one, so the register is placed with the tables
    // by the commit.
    os::writeFileAtomically(tablas_ / os::pathFromUtf8(kArchivoRegistro),
                            textoDelRegistro(registro), os::AtLink::replace,
                            os::sharedAccessIn(opciones_.directorio, os::NewEntry::file));
  } catch (const os::FileError& e) {
    throw TableError(parrafos({"No se pudo escribir el registro de las tablas nuevas en " +
                                   os::pathForUser(tablas_) + ": " + os::describe(e.code()) + ".",
                               kNingunaTablaModificada}),
                     {.file = tablas_, .cause = e.code()});
  }
}

void EjecucionDeExportacion::notarSolucionCaducada(RegistroDeTablas& registro) const {
  const ComparacionConAnteriores& c = resultado_.comparacion;
  // Only a solution of tables from the same school can go stale: nothing is marked without a
  // solution, without earlier tables, or when most names changed.
  if (!c.haySolucion || !c.habiaTablas || c.deOtroCentro()) return;
  std::vector<std::string> codigos;
  for (const CodigoCambiado& k : c.codigos) {
    codigos.push_back(k.tabla + " «" + k.codigo + "»: era «" + k.antes + "», ahora «" + k.ahora +
                      "»");
  }
  const auto anterior = leerRegistro(opciones_.directorio);
  // Nothing to mark when no code changed now and the earlier register marked no stale solution.
  if (codigos.empty() && !(anterior && anterior->solucionCaducada)) return;
  const auto soluc = findTableFile(opciones_.directorio, kTablaSolucion);
  const std::optional<Huella> huella = soluc ? huellaDeArchivo(*soluc) : std::nullopt;
  // The mark is tied to the solution file's fingerprint; without a readable solution file there is
  // nothing to tie it to.
  if (!huella) return;
  // A solution an earlier export made stale stays so: its codes changed then.
  if (anterior && anterior->solucionCaducada == huella) {
    // Earlier codes are merged without duplicates. Example: the last export changed «Educación»
    // and this one changes no code; the solution file's fingerprint still equals the one in the
    // earlier register, so «Educación» carries over and the solution stays stale. Had the solution
    // been made again since, the fingerprints differ and the old codes are dropped.
    for (const std::string& k : anterior->codigosCambiados) {
      if (std::find(codigos.begin(), codigos.end(), k) == codigos.end()) codigos.push_back(k);
    }
  }
  if (codigos.empty()) return;
  registro.solucionCaducada = huella;
  registro.codigosCambiados = std::move(codigos);
}

CodigosAnteriores EjecucionDeExportacion::codigosAnteriores(TablaDelConjunto tabla) {
  try {
    // A replaced table that cannot be read does not stop the export: the reason is reported and an
    // empty set is returned, so the codes are given anew.
    return CodigosAnteriores::leer(opciones_.directorio, tabla);
  } catch (const Error& e) {
    resultado_.informe.anotar(
        std::string(nombreDe(tabla)) + " de la carpeta no se puede leer (" + e.what() +
            "); sus códigos no se conservan.",
        "La tabla " + std::string(nombreDe(tabla)) +
            " que se reemplaza no se puede leer: sus códigos se dan de nuevo.");
    return {};
  }
}

void EjecucionDeExportacion::anotarConservados(const CodigosEmitidos& emitidos) {
  for (const CodigoConservado& c : emitidos.conservados())
    resultado_.codigosConservados.push_back(c);
}

void EjecucionDeExportacion::avanzar(std::string_view tabla, std::size_t hechos,
                                     std::size_t total) {
  avisar(opciones_.progreso, tabla, hechos, total);
}

void EjecucionDeExportacion::cerrar(Table& tabla) {
  // Each text the planner's code page could not hold is reported with its table, row and field,
  // for the log and in plain words.
  for (const Substitution& s : tabla.substitutions()) {
    resultado_.informe.anotar(tabla.name() + ", fila " + std::to_string(s.row) + ", campo " +
                                  s.field + ": '" + s.text + "' tiene caracteres que " +
                                  codePageName(kPlannerCodePage) +
                                  " no admite; se guardan como '?'.",
                              "'" + s.text +
                                  "' tiene letras que el planificador no puede "
                                  "guardar; se guardan como '?' (tabla " +
                                  tabla.name() + ").");
  }
  // Row count and name are taken before `close`, which may leave the table unusable.
  const std::size_t filas = tabla.rowCount();
  const std::string nombre = tabla.name();
  tabla.close();
  auto& tablas = resultado_.tablas;
  const auto existente = std::find_if(tablas.begin(), tablas.end(),
                                      [&](const FilasDeTabla& t) { return t.tabla == nombre; });
  // A table closed more than once keeps a single entry with its latest row count.
  if (existente != tablas.end()) {
    existente->filas = filas;
  } else {
    tablas.push_back({nombre, filas});
  }
}

namespace {

// The values the planner cannot use, in red: what they are, that they went as they are,
// and what to correct in Colmeda.
std::vector<std::string> avisosDeValores(const ResultadoExportacion& r) {
  std::vector<std::string> avisos;
  const auto horas = [](const Casos& casos) {
    return plural(casos.total, "hora de los marcos horarios", "horas de los marcos horarios");
  };
  if (r.diasFuera.total > 0) {
    avisos.push_back(
        horas(r.diasFuera) + (r.diasFuera.total == 1 ? " está" : " están") +
        " en un día que no es de la semana (" + r.diasFuera.ejemplosEnLinea() +
        "): se han exportado igual, pero el planificador no podrá poner clases en ese día. "
        "Corrija el día en Colmeda (0 es el lunes y 6 el domingo) y vuelva a exportar.");
  }
  if (r.horasBajoUno.total > 0) {
    avisos.push_back(
        horas(r.horasBajoUno) + (r.horasBajoUno.total == 1 ? " tiene" : " tienen") +
        " un número menor que 1 (" + r.horasBajoUno.ejemplosEnLinea() +
        "): se han exportado igual, pero las horas se numeran desde 1. Corrija el número en "
        "Colmeda y vuelva a exportar.");
  }
  if (r.horasImposibles.total > 0) {
    avisos.push_back(
        horas(r.horasImposibles) + (r.horasImposibles.total == 1 ? " empieza" : " empiezan") +
        " o acaba a una hora que no existe (" + r.horasImposibles.ejemplosEnLinea() +
        "): se han exportado igual, pero el planificador tendrá mal su duración. Corrija la "
        "hora en Colmeda y vuelva a exportar.");
  }
  if (!r.sesionesFuera.empty()) {
    // The subjects with the most sessions left out first.
    std::vector<std::pair<std::string, std::size_t>> fuera(r.sesionesFuera.begin(),
                                                           r.sesionesFuera.end());
    // Stable, so subjects with the same count keep the order of `sesionesFuera`.
    std::stable_sort(fuera.begin(), fuera.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    const auto sesiones = [](std::size_t n) { return plural(n, "sesión", "sesiones"); };
    std::size_t total = 0;
    std::string cuales;
    // Up to three subjects are named. Example: {A: 3, B: 1} gives "3 de «A» y 1 de «B»", since the
    // second is also the last and takes " y "; any past the third are only counted.
    for (std::size_t i = 0; i < fuera.size(); ++i) {
      total += fuera[i].second;
      if (i < 3) {
        cuales += std::string(i == 0                  ? ""
                              : i + 1 == fuera.size() ? " y "
                                                      : ", ") +
                  std::to_string(fuera[i].second) + " de «" + fuera[i].first + "»";
      }
    }
    if (fuera.size() > 3) {
      cuales += " y las de " + plural(fuera.size() - 3, "materia más", "materias más");
    }
    // A single subject is named directly, without the parenthesised list.
    const bool una = fuera.size() == 1;
    avisos.push_back(
        (una ? sesiones(total) + " de «" + fuera[0].first + "»"
             : sesiones(total) + " (" + cuales + ")") +
        (total == 1 ? " no se exporta" : " no se exportan") +
        (una ? ": su materia no está" : ": sus materias no están") +
        " en la lista de materias del documento, y el planificador no tendrá sus clases. Añada "
        "la materia en Colmeda (o corrija la de la sesión) y vuelva a exportar.");
  }
  if (r.sesionesSinClases.total > 0) {
    avisos.push_back(
        plural(r.sesionesSinClases.total, "sesión pide", "sesiones piden") +
        " menos de una clase a la semana (" + r.sesionesSinClases.ejemplosEnLinea() +
        "): el planificador no les pondrá ninguna clase. Corrija su número de sesiones en "
        "Colmeda y vuelva a exportar.");
  }
  return avisos;
}

}  // namespace

Resumen resumir(const ResultadoExportacion& r) {
  Resumen resumen;
  // Placed first, so the user learns that an interrupted run was finished before this export.
  if (r.interrumpidaTerminada) {
    resumen.lineas.push_back(std::string(*r.interrumpidaTerminada == "restaurar"
                                             ? "Una restauración"
                                             : "Una exportación") +
                             " que se interrumpió antes en esta carpeta se ha terminado primero.");
  }
  if (!r.documento.empty()) {
    resumen.lineas.push_back("Documento exportado: " +
                             os::pathForUser(std::filesystem::absolute(r.documento)));
  }
  if (!r.marcos.empty()) {
    std::string marcos = r.marcos.size() == 1 ? "Marco horario: " : "Marcos horarios: ";
    for (std::size_t i = 0; i < r.marcos.size(); ++i) {
      marcos += (i == 0 ? "" : ", ") + r.marcos[i].id;
      if (!r.marcos[i].nombre.empty()) marcos += " («" + r.marcos[i].nombre + "»)";
    }
    resumen.lineas.push_back(marcos);
  }
  const ComparacionConAnteriores& c = r.comparacion;
  const std::string carpeta = "Tablas en " + os::pathForUser(r.carpeta);
  // Three cases: tables equal to the earlier ones, tables replacing earlier ones, or a first
  // export into an empty folder.
  resumen.lineas.push_back(
      r.anterioresConservadas
          ? carpeta +
                ", iguales a las que había (para restaurar se siguen guardando las de "
                "antes de ellas):"
      : c.habiaTablas ? carpeta +
                            ", comparadas con las que reemplazan (guardadas para "
                            "restaurarlas):"
                      : carpeta +
                            " (es la primera exportación a esta carpeta: no había tablas "
                            "que reemplazar):");
  for (const FilasDeTabla& t : r.tablas) {
    const auto cambio = std::find_if(c.filas.begin(), c.filas.end(),
                                     [&](const FilasCambiadas& f) { return f.tabla == t.tabla; });
    // A table gets its change figures only when there were earlier tables and the comparison has
    // an entry for it; otherwise only its row count.
    resumen.cifras.emplace_back(nombreParaElUsuario(t.tabla),
                                c.habiaTablas && cambio != c.filas.end()
                                    ? filasEnPalabras(*cambio, t.filas)
                                    : filas(t.filas));
  }
  // The call for a new timetable first, then what keeps the planner from working, then
  // the rest.
  if (auto resolver = avisoDeResolverDeNuevo(c)) resumen.avisos.push_back(std::move(*resolver));
  for (const std::string& a : r.avisos) resumen.avisos.push_back(a);
  for (std::string& a : avisosDeLaComparacion(c)) resumen.avisos.push_back(std::move(a));
  for (std::string& a : avisosDeValores(r)) resumen.avisos.push_back(std::move(a));
  return resumen;
}

std::vector<std::string> codigosParaElUsuario(const ResultadoExportacion& r) {
  // The changed codes and rows from the comparison come first, then each code kept from the
  // earlier tables, with what it would have been otherwise.
  std::vector<std::string> lineas = codigosEnPalabras(r.comparacion);
  for (const CodigoConservado& c : r.codigosConservados) {
    lineas.push_back(c.tabla + ": «" + c.nombre + "» conserva su código «" + c.codigo +
                     "» (sin las tablas anteriores habría sido «" + c.sinConservar + "»).");
  }
  return lineas;
}

std::vector<std::string> detallesParaElUsuario(const ResultadoExportacion& r) {
  std::vector<std::string> lineas = codigosParaElUsuario(r);
  // The details are the code lines followed by the report's plain lines.
  for (const std::string& l : r.informe.lineasLlanas()) lineas.push_back(l);
  return lineas;
}

}  // namespace vestran
