/*
 * Implements each vestran-cli command as a handler and lists all of them in the static table from
 * ordenes(), which both the parser and --help read. Handlers that name a document first check that
 * it exists; when it does not, they print the job's message and return sinDocumento. Otherwise
 * they run the job, writing reports and details to stderr and the summary or data to stdout.
 * Problems with the command line found here are thrown as ErrorDeUso, while the jobs' own errors
 * pass through. ProgresoEnTerminal draws a progress line on stderr only when stderr is a terminal.
 */
#include "cli/Ordenes.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "comun/Mensajes.hpp"
#include "exportar/Exportacion.hpp"
#include "exportar/MarcosHorarios.hpp"
#include "exportar/Restauracion.hpp"
#include "horario/Horario.hpp"
#include "horario/HorarioEnPalabras.hpp"
#include "horario/HorarioImprimible.hpp"
#include "importar/Importacion.hpp"
#include "importar/ResultadoAnterior.hpp"
#include "intercambio/DocumentoDeIntercambio.hpp"
#include "modos/CarpetaPlanificador.hpp"
#include "store/errors.hpp"
#include "store/os/paths.hpp"
#include "store/os/replacing.hpp"
#include "store/table/table.hpp"
#include "store/table/table_csv.hpp"

#ifdef _WIN32
#include <io.h>
// These map the POSIX names used below to their Windows CRT names.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace vestran::cli {

namespace fs = std::filesystem;

namespace {

// The report goes to stderr, which keeps stdout for the summary.
void mostrarInforme(const Informe& informe) {
  for (const std::string& linea : informe.lineas()) std::cerr << linea << '\n';
}

void mostrarResumen(const Resumen& resumen) {
  std::cout << kProcesoFinalizado << '\n';
  for (const std::string& linea : lineasDeTexto(resumen)) std::cout << linea << '\n';
  for (const std::string& aviso : resumen.avisos) std::cout << "Aviso: " << aviso << '\n';
}

// Shows on stderr what the run is doing, once it has lasted a second, and only to a
// person at a terminal.
class ProgresoEnTerminal {
 public:
  // Whether stderr is a terminal is checked once, and inicio_ is also set at construction, so the
  // one-second delay counts from when this object is created.
  ProgresoEnTerminal() : activo_(isatty(fileno(stderr)) != 0) {}
  ~ProgresoEnTerminal() {
    // "\r\033[K" returns to the start of the line and clears it, so the last progress text does
    // not stay in front of later output.
    if (mostrado_) std::cerr << "\r\033[K" << std::flush;
  }
  AvisoDeProgreso aviso() {
    // Without a terminal, this returns an empty function.
    if (!activo_) return {};
    // The callback captures this, so it must not be kept after this object is destroyed; each
    // handler keeps both in the same scope.
    return [this](const Progreso& p) {
      // Updates during the first second are dropped, so a short run prints no progress at all.
      if (std::chrono::steady_clock::now() - inicio_ < std::chrono::seconds(1)) return;
      mostrado_ = true;
      std::cerr << "\r\033[K" << textoDeProgreso(p) << std::flush;
    };
  }

 private:
  bool activo_;
  bool mostrado_ = false;
  std::chrono::steady_clock::time_point inicio_ = std::chrono::steady_clock::now();
};

TableFormat formatoPedido(const LineaDeOrdenes& line) {
  try {
    return formatoDeTablas(line.formato);
  } catch (const SettingError& e) {
    // A bad format value becomes a usage error.
    throw ErrorDeUso(e.what());
  }
}

std::string listaDeMarcos(const std::vector<MarcoHorario>& marcos) {
  std::string lista;
  for (const MarcoHorario& m : marcos) lista += "\n  " + m.id;
  return lista;
}

// The frames the command line chooses, checked before any table is touched.
std::vector<std::size_t> marcosElegidosEn(const LineaDeOrdenes& line,
                                          const CompactDocument& documento) {
  const auto marcos = listarMarcos(documento);
  // Without --marcos, a document with zero or one frame exports with an empty choice; one with,
  // say, three frames is refused and its identifiers are listed.
  if (!line.marcos) {
    if (marcos.size() > 1) {
      throw ErrorDeUso(
          "El documento tiene " + std::to_string(marcos.size()) +
          " marcos horarios; elija uno o dos con --marcos ID[,ID]:" + listaDeMarcos(marcos));
    }
    return {};
  }
  try {
    return marcosPorIdentificador(marcos, *line.marcos);
  } catch (const SeleccionInvalida& e) {
    // The list of valid identifiers is added to the selection error so the user can correct
    // --marcos.
    throw ErrorDeUso(paraTerminal(e.what()) +
                     "\nMarcos horarios del documento:" + listaDeMarcos(marcos));
  }
}

// The document the command names; nullopt, after the job's missing-file message, when
// there is no such file.
std::optional<fs::path> documentoPedido(const LineaDeOrdenes& line, std::string_view sinArchivo) {
  // The parser has already checked that commands taking DOCUMENTO received exactly one argument.
  fs::path documento = os::pathFromUtf8(line.argumentos[0]);
  if (existeDocumento(documento)) return documento;
  std::cerr << sinArchivo << '\n';
  return std::nullopt;
}

CodigoDeSalida exportar(const LineaDeOrdenes& line) {
  const auto documento = documentoPedido(line, kNoExisteArchivo);
  if (!documento) return CodigoDeSalida::sinDocumento;
  OpcionesExportacion opciones;
  opciones.documento = *documento;
  opciones.directorio = carpetaDelPlanificador(line.dir);
  opciones.formato = formatoPedido(line);
  // The document is read once here, and the frames are checked on that copy before Exportacion
  // runs.
  opciones.documentoLeido = leerParaExportar(*documento, kNingunaTablaModificada);
  const auto elegidos = marcosElegidosEn(line, opciones.documentoLeido->documento);
  // Whatever the job asks, the answer is the selection fixed from the command line.
  opciones.elegirMarcos = [elegidos](const SolicitudMarcos&) { return elegidos; };
  ProgresoEnTerminal progreso;
  opciones.progreso = progreso.aviso();

  const ResultadoExportacion r = Exportacion(std::move(opciones)).ejecutar();
  for (const std::string& linea : codigosParaElUsuario(r)) std::cerr << linea << '\n';
  mostrarInforme(r.informe);
  mostrarResumen(resumir(r));
  return CodigoDeSalida::terminado;
}

CodigoDeSalida importar(const LineaDeOrdenes& line) {
  const auto documento = documentoPedido(line, kNoExisteArchivoXml);
  if (!documento) return CodigoDeSalida::sinDocumento;
  ProgresoEnTerminal progreso;
  const bool anadir = line.aunqueTengaHorario;
  // The lambda is called at once so that r can stay const while a cancellation gets the hint
  // added.
  const ResultadoImportacion r = [&] {
    try {
      // The last callback gives the same answer for any number it receives: whether
      // --aunque-tenga-horario was given.
      return vestran::importar({*documento, carpetaDelPlanificador(line.dir), progreso.aviso(),
                                [anadir](std::size_t) { return anadir; }});
    } catch (const ImportacionCancelada& e) {
      // The error is thrown again as the same type, with the option that would let the import go
      // ahead added to its text.
      throw ImportacionCancelada(e.what() + std::string("\nSi de verdad quiere añadir las clases "
                                                        "a ese horario, use "
                                                        "--aunque-tenga-horario."));
    }
  }();
  for (const std::string& linea : detallesParaElUsuario(r)) std::cerr << linea << '\n';
  mostrarInforme(r.informe);
  mostrarResumen(resumir(r));
  return CodigoDeSalida::terminado;
}

CodigoDeSalida marcos(const LineaDeOrdenes& line) {
  const auto documento = documentoPedido(line, kNoExisteArchivo);
  if (!documento) return CodigoDeSalida::sinDocumento;
  const CompactDocument d = leerDocumentoDeIntercambio(*documento, "");
  const std::vector<MarcoHorario> lista = listarMarcos(d);
  // A document with no frames still ends with terminado.
  if (lista.empty()) {
    std::cout << "El documento no tiene ningún marco horario (las jornadas con sus horas). "
                 "Defínalos en Colmeda antes de exportar.\n";
  }
  for (const MarcoHorario& m : lista) {
    std::cout << m.id << '\n';
    if (const auto aviso = avisoDelMarco(m)) std::cout << "  Aviso: " << *aviso << '\n';
    for (const std::string& hora : m.horas) std::cout << "  " << hora << '\n';
  }
  return CodigoDeSalida::terminado;
}

CodigoDeSalida restaurar(const LineaDeOrdenes& line) {
  mostrarResumen(resumir(restaurarTablasAnteriores(carpetaDelPlanificador(line.dir))));
  return CodigoDeSalida::terminado;
}

CodigoDeSalida restaurarResultado(const LineaDeOrdenes& line) {
  mostrarResumen(volverAlResultadoAnterior(os::pathFromUtf8(line.argumentos[0])));
  return CodigoDeSalida::terminado;
}

CodigoDeSalida horario(const LineaDeOrdenes& line) {
  const auto documento = documentoPedido(line, kNoExisteArchivoXml);
  if (!documento) return CodigoDeSalida::sinDocumento;
  const Horario h = Horario::leer(*documento);
  std::optional<FichaElegida> elegida;
  // The parser allows at most one of the three options, so at most one of them sets elegida. An
  // unknown name throws and lists every name in that view.
  for (const auto& [vista, nombre, que] : {std::tuple{Vista::grupos, line.grupo, "grupo"},
                                           std::tuple{Vista::profesores, line.profesor, "profesor"},
                                           std::tuple{Vista::aulas, line.aula, "aula"}}) {
    if (!nombre) continue;
    const auto ficha = h.buscar(vista, *nombre);
    if (!ficha) {
      std::string lista;
      for (const Ficha& f : h.fichas(vista)) lista += "\n  " + f.nombre;
      throw ErrorDeUso("El horario no tiene ningún " + std::string(que) + " llamado '" + *nombre +
                       "'. Son:" + lista);
    }
    elegida = FichaElegida{vista, *ficha};
  }
  // --html comes before text output; without a choice, every ficha is written.
  if (line.html) {
    const std::vector<FichaElegida> fichas =
        elegida ? std::vector<FichaElegida>{*elegida} : todasLasFichas(h, std::nullopt);
    guardarParaImprimir(os::pathFromUtf8(*line.html), horarioParaImprimir(h, fichas), h);
    std::size_t semanas = 0;
    // One sheet is counted for each week of each ficha written.
    for (const auto& [vista, ficha] : fichas) semanas += h.semanas(vista, ficha).size();
    std::cout << "Para imprimir: " << os::pathForUser(fs::absolute(os::pathFromUtf8(*line.html)))
              << " (" << plural(semanas, "hoja", "hojas") << ", una semana cada una)\n";
    return CodigoDeSalida::terminado;
  }
  if (elegida) {
    std::cout << semanaEnTexto(h, elegida->first, elegida->second);
    return CodigoDeSalida::terminado;
  }
  // With neither --html nor a choice, the whole timetable's summary is printed.
  for (const std::string& l : resumenDelHorario(h)) std::cout << l << '\n';
  return CodigoDeSalida::terminado;
}

CodigoDeSalida tabla(const LineaDeOrdenes& line) {
  Table t = [&] {
    try {
      return Table::openFile(os::pathFromUtf8(line.argumentos[0]));
    } catch (const TableLockedError&) {
      // A locked table is rethrown as it is, ahead of the general TableError handler.
      throw;
    } catch (const TableError& e) {
      // Other table errors get a paragraph on choosing a readable .DBF added, and keep their place
      // and technical detail.
      throw TableError(parrafos({e.what(),
                                 "Elija una tabla dBase (un archivo .DBF) que se pueda "
                                 "leer: las del planificador están en su carpeta."}),
                       e.place(), e.technicalDetail());
    }
  }();
  // The code-page note goes to stderr so the CSV on stdout is not mixed with it.
  if (const auto nota = t.codePageNote()) std::cerr << *nota << '\n';
  writeCsv(t, std::cout);
  t.close();
  return CodigoDeSalida::terminado;
}

}  // namespace

bool Orden::admite(Opcion o) const {
  // This is a linear search through the command's short option list.
  return std::find(opciones.begin(), opciones.end(), o) != opciones.end();
}

std::span<const Orden> ordenes() {
  // The static table is built on the first call, so the span returned stays valid for the rest of
  // the run and the Orden pointers the parser keeps stay valid too. An empty argument, as for
  // restaurar, means the command takes no positional argument.
  static const Orden table[] = {
      {"exportar",
       "DOCUMENTO",
       {Opcion::dir, Opcion::marcos, Opcion::formato},
       "  exportar DOCUMENTO [--dir DIR] [--marcos ID[,ID]] [--formato dbase3|nivel7]\n"
       "      Crea de nuevo las tablas @TABLAS@\n"
       "      a partir del documento. Si el documento tiene varios marcos horarios, --marcos\n"
       "      elige uno o dos por su identificador. Las tablas que reemplaza se guardan.\n",
       exportar},
      {"importar",
       "DOCUMENTO",
       {Opcion::dir, Opcion::aunqueTengaHorario},
       "  importar DOCUMENTO [--dir DIR] [--aunque-tenga-horario]\n"
       "      Lee la solución SOLUC del planificador y guarda el horario en una copia del\n"
       "      documento llamada ResultadoVestran<nombre del documento>, junto a él. Antes\n"
       "      comprueba que el documento, las tablas y la solución son de la misma\n"
       "      exportación, y si no lo son no escribe nada. El resultado que reemplaza se\n"
       "      guarda en la carpeta vestran-resultado-anterior, junto a él.\n",
       importar},
      {"marcos",
       "DOCUMENTO",
       {},
       "  marcos DOCUMENTO\n"
       "      Muestra los marcos horarios del documento y las horas del primer día de cada uno.\n",
       marcos},
      {"horario",
       "RESULTADO.xml",
       {Opcion::grupo, Opcion::profesor, Opcion::aula, Opcion::html},
       "  horario RESULTADO.xml [--grupo N | --profesor N | --aula N] [--html FICHERO]\n"
       "      Muestra el horario de un resultado de la importación: las horas de cada\n"
       "      grupo, profesor y aula, los choques y las clases con problemas; con --grupo,\n"
       "      --profesor o --aula, la semana de uno de ellos por su nombre. Con --html\n"
       "      escribe un archivo para imprimir, una semana por hoja (de todos, o del\n"
       "      elegido).\n",
       horario},
      {"restaurar",
       "",
       {Opcion::dir},
       "  restaurar [--dir DIR]\n"
       "      Vuelve a poner las tablas que reemplazó la última exportación; las que quita\n"
       "      se guardan, y restaurar otra vez las vuelve a poner.\n",
       restaurar},
      {"restaurar-resultado",
       "DOCUMENTO",
       {},
       "  restaurar-resultado DOCUMENTO\n"
       "      Vuelve a poner el resultado del documento que reemplazó la última importación;\n"
       "      el que quita se guarda, y hacerlo otra vez lo vuelve a poner.\n",
       restaurarResultado},
      {"tabla",
       "FICHERO.DBF",
       {},
       "  tabla FICHERO.DBF\n"
       "      Muestra una tabla dBase como CSV (UTF-8).\n",
       tabla},
  };
  return table;
}

}  // namespace vestran::cli
