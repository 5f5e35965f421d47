#include "importar/Importacion.hpp"

#include <new>
#include <optional>
#include <string>

#include "comun/Mensajes.hpp"
#include "importar/ClasesEnMarcado.hpp"
#include "importar/DecisionDeImportacion.hpp"
#include "importar/EscrituraDeImportacion.hpp"
#include "importar/LecturaDeSoluc.hpp"
#include "importar/PalabrasDeImportacion.hpp"
#include "importar/TablasDeLaImportacion.hpp"
#include "intercambio/ConjuntoDeTablas.hpp"
#include "intercambio/DocumentoDeIntercambio.hpp"
#include "store/errors.hpp"
#include "store/os/paths.hpp"
#include "store/os/whole_files.hpp"
#include "store/staging/held_folder.hpp"
#include "store/staging/staged_set.hpp"

namespace vestran {

namespace fs = std::filesystem;

namespace {

// What the import keeps of the document as it reads it: each session's identifier,
// subject, group and teacher; each room's name.
constexpr std::string_view kHijosDeSesion[] = {"materia", "grupo", "profesor"};
constexpr std::string_view kHijosDeAula[] = {"nombre"};
const ExtendedDocument::Collection kRecogidos[] = {{kRutaSesiones, kHijosDeSesion},
                                                   {"/datosGHC/aulas/aula", kHijosDeAula}};

void exigirCarpeta(const fs::path& carpeta) {
  std::error_code ec;
  if (fs::exists(carpeta, ec)) return;
  throw TableError(
      parrafos({"La carpeta del planificador " + os::pathForUser(carpeta) + " no existe.",
                "Elija la carpeta donde están las tablas de Dalmerin, o exporte "
                "antes el documento a esta, resuelva el horario y vuelva a "
                "importar.",
                kNingunArchivoEscrito}),
      {.file = carpeta});
}

// The result replaces whatever stands at its name: a link there is replaced, and another
// name of the document's file is let go of. Only a document whose name leads, through
// links, to the result's name would be overwritten.
void exigirResultadoDistintoDelDocumento(const fs::path& documento, const fs::path& resultado) {
  if (!os::sameEntry(os::followLinks(documento), resultado)) return;
  throw DocumentError(parrafos({"El resultado se escribiría en " + os::pathForUser(resultado) +
                                    ", que es el propio documento elegido (" +
                                    os::pathForUser(documento) + ") bajo otro nombre.",
                                "Elija el documento original que exportó Colmeda, no un "
                                "enlace a un resultado.",
                                kNingunArchivoEscrito}),
                      {.file = resultado});
}

// A document that holds lessons already (a result chosen again) would get them twice:
// only when the user says so.
void preguntarSiYaTieneHorario(const ExtendedDocument& documento,
                               const OpcionesImportacion& opciones) {
  const ExtendedDocument::Outline* previo = documento.child();
  const std::size_t clases = previo ? previo->countChildren("tramo") : 0;
  if (clases == 0) return;
  if (opciones.anadirAlHorarioExistente && opciones.anadirAlHorarioExistente(clases)) return;
  throw ImportacionCancelada(
      parrafos({"El documento elegido (" + os::pathForUser(opciones.documento) +
                    ") ya tiene un horario con " + plural(clases, "clase", "clases") +
                    ": parece un resultado de una importación anterior, y las clases quedarían "
                    "repetidas.",
                "Importe eligiendo el documento original que exportó Colmeda (el que no "
                "empieza por ResultadoVestran).",
                kNingunArchivoEscrito}));
}

// The <horario> that receives the lessons, and what goes before the first of them.
struct HorarioQueRecibe {
  Element horario;
  std::string inicio;
};

// The first <horario> of datosGHC receives the lessons: a new one appended at the end,
// unless the document had one (a result chosen again), which then gets them.
HorarioQueRecibe horarioQueRecibe(ExtendedDocument& documento, ResultadoImportacion& r) {
  Element nuevo = documento.root().appendElement("horario");
  const ExtendedDocument::Outline* previo = documento.child();
  // One lesson a line, so that the result stays readable.
  if (!previo) return {nuevo, "\n"};
  r.clasesPrevias = previo->countChildren("tramo");
  r.informe.anotar("El documento ya tenía un <horario> (línea " + std::to_string(previo->line) +
                   ") con " + std::to_string(r.clasesPrevias) +
                   " <tramo>; las clases se añaden a ese y el <horario> nuevo queda vacío "
                   "al final.");
  return {documento.outlinedChild(), previo->hasChildNodes ? "" : "\n"};
}

// What the run tells of the lessons it wrote, left out and left unplaced.
void contar(ResultadoImportacion& r, const SolucionLeida& s, const Decision& d,
            ClasesEscritas escritas, const PalabrasDeImportacion& palabras) {
  r.filasDeSoluc = s.filas;
  r.tramos = escritas.tramos;
  r.quitadas = std::move(escritas.quitadas);
  r.cambiadas = std::move(escritas.cambiadas);
  r.noEscritas = std::move(escritas.noEscritas);
  r.aulasQuitadas = std::move(escritas.aulasQuitadas);
  r.clasesSinSuAula = escritas.clasesSinSuAula;
  r.choques = std::move(escritas.choques);
  for (const FilaMala& f : s.malas) r.valoresMalos.push_back(palabras.filaMala(f));
  for (const std::uint32_t terna : s.sinColocar) r.sinColocar.push_back(palabras.enDetalle(terna));
  if (!s.sinColocar.empty()) {
    r.informe.anotar("Clases que el planificador no colocó (DIA 0 en SOLUC): " +
                     std::to_string(s.sinColocar.size()));
  }
  if (d.sinClasesEnRojo) {
    for (const Terna& t : d.ejemplosSinClases) r.sesionesSinClases.contar(palabras.enPalabras(t));
    r.sesionesSinClases.total = d.sesionesSinClases;
  }
  for (const std::string& nota : d.notas) r.informe.anotar(nota);
}

ResultadoImportacion ejecutar(const OpcionesImportacion& opciones) {
  exigirCarpeta(opciones.directorio);
  const HeldFolder tomada = HeldFolder::take(opciones.directorio);
  // The document's folder too, where the result goes with the one it replaces: held
  // against a return to the earlier result or another import there.
  const fs::path carpeta = carpetaDelDocumento(opciones.documento);
  std::optional<HeldFolder> delDocumento;
  if (!sameFolder(carpeta, opciones.directorio)) {
    delDocumento.emplace(HeldFolder::take(carpeta, kResultPlace));
  }
  ResultadoImportacion r;
  TablasDelPlanificador tablas = TablasDelPlanificador::abrir(opciones.directorio);
  exigirSolucLegible(tablas.soluc);
  if (const auto nota = tablas.soluc.codePageNote()) r.informe.anotar(*nota);
  const std::string aulaGenerica = nombreDeAulaGenerica(tablas.aulas);
  const std::optional<HorasDeLosMarcos> horas = HorasDeLosMarcos::leer(tablas.tramos);
  const RegistroLeido registro = leerRegistroDe(opciones.directorio);
  if (!registro.nota.empty()) r.informe.anotar(registro.nota + ": no se tiene en cuenta.");
  r.registro = registro.registro;

  r.archivo = archivoResultado(opciones.documento);
  exigirResultadoDistintoDelDocumento(opciones.documento, r.archivo);
  const std::string nombre = os::pathToUtf8(r.archivo.filename());
  const std::string_view documentos[] = {nombre};
  StagedSet nuevo(carpeta, kResultPlace, {.documents = documentos}, "importar");
  nuevo.requireReplaceable();
  avisar(opciones.progreso, "Leyendo el documento", 0, 0);
  ExtendedDocument documento =
      leerParaAmpliar(opciones.documento, "horario", kNingunArchivoEscrito, kRecogidos);
  preguntarSiYaTieneHorario(documento, opciones);
  const HorarioQueRecibe recibe = horarioQueRecibe(documento, r);

  const SolucionLeida solucion = leerSolucion(tablas, horas, aulaGenerica, opciones.progreso);
  NombresDeLasTablas nombres(tablas);
  const PalabrasDeImportacion palabras(solucion, nombres, horas, r.registro);
  const Decision decision = [&] {
    // What the document says of its sessions and rooms is needed only here: let go before
    // writing.
    const CollectedValues sesiones = documento.takeCollected(0);
    const CollectedValues aulas = documento.takeCollected(1);
    return decidir(solucion, tablas, nombres, sesiones, aulas, opciones.directorio, r.registro);
  }();
  if (decision.rechazo != Rechazo::ninguno) {
    throw ImportacionIncoherente(
        palabras.rechazo(decision, opciones.documento, opciones.directorio));
  }
  tablas.soltarLasYaLeidas();
  ClasesEnMarcado marcado(recibe.horario.defaultNamespaceInScope(), recibe.inicio);
  contar(r, solucion, decision, escribirClases(marcado, solucion, decision, palabras), palabras);
  documento.appendMarkup(recibe.horario, marcado.tomar());

  const Entrada antes = os::entryAt(r.archivo);
  r.reemplazado = antes != Entrada::ninguna;
  avisar(opciones.progreso, "Guardando el resultado", 0, 0);
  documento.save(nuevo.folder() / r.archivo.filename(), r.archivo);
  const CommitOutcome guardado = nuevo.commit(EarlierGeneration::replace, [&] {
    if (auto nota = anotarEnHistorial(
            opciones.directorio, "importar  " + os::pathForUser(fs::absolute(opciones.documento)) +
                                     "  -> " + nombre + "  clases " + std::to_string(r.tramos))) {
      r.informe.anotar(*nota);
    }
  });
  for (const std::string& nota : guardado.filesLeftOut) r.informe.anotar(nota, nota);
  r.anteriorGuardado = antes == Entrada::archivo && !guardado.warning;
  r.avisoDelAnterior = guardado.warning;
  tablas.cerrar();
  return r;
}

// What to do when a planner table cannot be used: SOLUC comes from the planner, the rest
// from an export.
std::string siguientePaso(const std::string& tabla) {
  if (tabla == kTablaSolucion) {
    return "Resuelva el horario en Dalmerin para que escriba su solución en la carpeta del "
           "planificador, y vuelva a importar.";
  }
  return "Exporte de nuevo el documento a la carpeta del planificador (botón de la izquierda), "
         "resuelva el horario en Dalmerin y vuelva a importar.";
}

// Whether a message already ends as vestran's own refusals do: with what was left untouched.
bool diceQueNadaCambio(const Error& e) {
  const std::string_view m = e.what();
  return m.find(kNingunArchivoEscrito) != std::string_view::npos ||
         m.find(kNadaModificado) != std::string_view::npos ||
         m.find(kNingunaTablaModificada) != std::string_view::npos;
}

}  // namespace

ResultadoImportacion importar(const OpcionesImportacion& opciones) {
  try {
    return ejecutar(opciones);
  } catch (const TableLockedError& e) {
    if (diceQueNadaCambio(e)) throw;
    throw TableLockedError(parrafos({e.what(), kNingunArchivoEscrito}), e.place(),
                           e.technicalDetail());
  } catch (const TableError& e) {
    // Every refusal says what to do next, and that nothing was written.
    if (diceQueNadaCambio(e)) throw;
    throw TableError(parrafos({e.what(), siguientePaso(e.place().table), kNingunArchivoEscrito}),
                     e.place(), e.technicalDetail());
  } catch (const std::bad_alloc&) {
    throw OutOfMemoryError(parrafos({"No hay memoria suficiente para importar la solución del "
                                     "planificador al documento " +
                                         os::pathForUser(opciones.documento) + ".",
                                     kCierreOtrosProgramas, kNingunArchivoEscrito}),
                           {.file = opciones.documento});
  }
}

}  // namespace vestran
