#pragma once

// The export run: from an exchange document to the planner tables ASIGNOMT, PROFT, AULAT,
// DIASHORAST, GRUPOST and ASIGT.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exportar/CodigosEmitidos.hpp"
#include "exportar/Comparacion.hpp"
#include "exportar/SolicitudMarcos.hpp"
#include "intercambio/DocumentoDeIntercambio.hpp"
#include "intercambio/Registro.hpp"
#include "mensajes/Informe.hpp"
#include "mensajes/Progreso.hpp"
#include "mensajes/Resumen.hpp"
#include "store/dbase/dbase_format.hpp"
#include "store/errors.hpp"
#include "store/xml/compact_document.hpp"

namespace vestran {

// The new tables would leave the planner without days, groups or lessons: they are not
// put in place of the earlier ones. avisos() gives each cause.
class ExportacionInservible : public Error {
 public:
  ExportacionInservible(const std::string& mensaje, std::vector<std::string> avisos)
      : Error(mensaje), avisos_(std::move(avisos)) {}
  const std::vector<std::string>& avisos() const { return avisos_; }

 private:
  std::vector<std::string> avisos_;
};

// What the run does with new tables that the planner could not work with (no days, no
// groups or no lessons).
enum class SiNoSirven {
  detener,  // stop with ExportacionInservible; the earlier tables stay (the programs)
  colocar,  // put them in place all the same (tests and tools that look at single tables)
};

struct OpcionesExportacion {
  std::filesystem::path documento;
  // The document already read with leerParaExportar, if the caller has it; the run reads
  // `documento` otherwise.
  std::optional<DocumentoLeido> documentoLeido;
  std::filesystem::path directorio;  // the planner directory; created when missing
  TableFormat formato = TableFormat::level7;
  ElegirMarcos elegirMarcos;
  AvisoDeProgreso progreso{};  // may be empty
  SiNoSirven siNoSirven = SiNoSirven::detener;
};

struct FilasDeTabla {
  std::string tabla;
  std::size_t filas = 0;
};

struct ResultadoExportacion {
  std::filesystem::path carpeta;       // where the tables now are
  std::filesystem::path documento;     // the document they come from
  std::vector<MarcoExportado> marcos;  // the time frames exported
  std::vector<FilasDeTabla> tablas;    // in the order they were written
  // The new tables against those they replaced (kept for a restore).
  ComparacionConAnteriores comparacion;
  Informe informe;  // what was dropped, changed or out of shape
  // What keeps the planner from working with the tables, with its cause.
  std::vector<std::string> avisos;
  // Values the planner cannot use, written all the same as the document has them: periods
  // on no day of the week or numbered below 1, times that are no time of day, sessions of
  // fewer than one lesson a week.
  Casos diasFuera, horasBajoUno, horasImposibles, sesionesSinClases;
  // The sessions left out of ASIGT because their subject is not in the list of subjects,
  // by that subject as the document names it.
  std::map<std::string, std::size_t> sesionesFuera;
  std::chrono::microseconds colocacion{0};  // how long putting the new tables in place took
  // An export or a restore a kill had interrupted in this folder was completed first.
  std::optional<std::string> interrumpidaTerminada;  // what it was: "exportar", "restaurar"
  // The new tables equal those they replace: the ones kept for a restore are those from
  // before, not a copy of these.
  bool anterioresConservadas = false;
  // The names that kept the code the replaced tables gave them where the scheme alone
  // would have given another (Colmeda listed them in another order).
  std::vector<CodigoConservado> codigosConservados;
};

// The files that travel with the tables of an export and of a restore: the record of
// where they come from.
std::span<const std::string_view> archivosDelConjunto();

// The summary the window and the CLI show: the document and the frames exported, the rows
// of each table and how they changed, and the warnings (in red: what keeps the planner
// from working, codes that now name something else, tables of another school replaced).
Resumen resumir(const ResultadoExportacion& resultado);

// The codes in plain words: every one that now names something else, every name that kept
// a code the scheme alone would have moved.
std::vector<std::string> codigosParaElUsuario(const ResultadoExportacion& resultado);

// What the details show in plain words: the codes, then the report.
std::vector<std::string> detallesParaElUsuario(const ResultadoExportacion& resultado);

class EjecucionDeExportacion;

// One export run. Its state (the document, the code lists, the frames chosen) lives and
// dies with the object, so every run starts clean.
class Exportacion {
 public:
  explicit Exportacion(OpcionesExportacion opciones);
  ~Exportacion();
  Exportacion(const Exportacion&) = delete;
  Exportacion& operator=(const Exportacion&) = delete;

  // Checks the document, then recreates the six tables in order. All six are written
  // beside the live ones and put in their place together at the end: a run that stops,
  // whatever the reason, leaves the earlier tables as they were. A document that does not
  // parse, whose root is not datosGHC or that has no time frame stops the run at once.
  // Throws Error (with the Spanish message for the user) when the run stops:
  // FolderBusyError when another run uses the planner folder, TableLockedError when the
  // planner holds a table, OutOfMemoryError, ConversionError, ExportacionCancelada, …
  ResultadoExportacion ejecutar();

 private:
  std::unique_ptr<EjecucionDeExportacion> ejecucion_;
};

}  // namespace vestran
