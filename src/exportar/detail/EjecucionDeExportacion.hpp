#pragma once

// Inside the export run: the state its table builders share, and the builders, one file
// each. Not for use outside src/exportar; the run's public side is Exportacion.hpp.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exportar/CodigosEmitidos.hpp"
#include "exportar/Exportacion.hpp"
#include "exportar/FilasEscritas.hpp"
#include "exportar/LecturaElementos.hpp"
#include "exportar/MarcosHorarios.hpp"
#include "intercambio/ConjuntoDeTablas.hpp"
#include "store/table/table.hpp"
#include "store/text.hpp"
#include "store/xml/compact_document.hpp"

namespace vestran {

// The state of one export run and its table builders, which share it.
class EjecucionDeExportacion {
 public:
  explicit EjecucionDeExportacion(OpcionesExportacion opciones);

  // One step of the run: the table a builder writes, and the builder.
  struct Paso {
    TablaDelConjunto tabla;
    void (EjecucionDeExportacion::*construir)();
  };
  // In the order the run calls them; later ones read what earlier ones wrote. Sized by
  // its rows, where it is defined.
  static const Paso kPasos[];

  // Checks the document, then recreates the six tables in order. All six are written
  // beside the live ones and put in their place together at the end: a run that stops,
  // whatever the reason, leaves the earlier tables as they were. A document that does not
  // parse, whose root is not datosGHC or that has no time frame stops the run at once.
  // Throws Error (with the Spanish message for the user) when the run stops:
  // FolderBusyError when another run uses the planner folder, TableLockedError when the
  // planner holds a table, OutOfMemoryError, ConversionError, ExportacionCancelada, …
  ResultadoExportacion ejecutar();

 private:
  // Reads the document; stops the run before any table is touched when it cannot be used.
  void comprobarDocumento();
  // Runs the builders in order; a table that cannot be written stops the run with what to
  // do and the word that the live tables are untouched.
  void construirTablas();
  // Throws ExportacionInservible when a warning says the planner could not work with the
  // new tables.
  void exigirTablasUtiles() const;
  // The chosen frames with their names, for the summary and the record.
  void anotarMarcos();
  // Writes beside the new tables the record of where they come from.
  void escribirRegistro();
  // Notes in the record the planner's solution in the folder when this export changes what
  // its codes name (or an earlier one did, and it is still the same solution).
  void notarSolucionCaducada(RegistroDeTablas& registro) const;
  void ExportarMaterias();
  // Keeps a row of ASIGNOMT for ExportarSesiones to find, by name and by code.
  void recordarFila(const Table& tabla, const std::string& codigo, const std::string& texto);
  void ExportarTareas();
  void ExportarProfesores();
  void ExportarAulas();
  void ExportarMarcos();
  void ExportarGrupos();
  void ExportarSesiones();

  std::string elegirSeleccion(const std::vector<CompactElement>& marcos);
  void darLetrasDeMarco(Table& tabla);
  void avisarMarcosSinHoras(Table& tabla);
  // The codes the live tables of the planner folder gave each name of `tabla`, for a name
  // exported again to keep; none when there are none, or they cannot be read (said in the
  // report).
  CodigosAnteriores codigosAnteriores(TablaDelConjunto tabla);
  // Notes the names that kept a code the scheme would have moved.
  void anotarConservados(const CodigosEmitidos& emitidos);
  // Tells the progress callback, now and then, how far the builder of `tabla` has got.
  void avanzar(std::string_view tabla, std::size_t hechos, std::size_t total);
  // Closes a table the run wrote, reports characters it could not hold and counts its rows.
  void cerrar(Table& tabla);

  OpcionesExportacion opciones_;
  std::filesystem::path tablas_;  // where this run writes and reads its tables
  CompactDocument XMLDoc;
  Huella huella_;  // of the document's bytes, as read
  CodigosEmitidos CodigosCortos{std::string(nombreDe(TablaDelConjunto::asignomt))};
  CodeList CodigosLargos;
  std::string MarcoElegido1;
  std::string MarcoElegido2;
  std::string LetraMarco1;
  std::string LetraMarco2;
  std::vector<std::string> marcosElegidos_;  // the chosen frames' identifiers, whole
  // What ExportarSesiones looks up of the tables written before it.
  struct FilaGrupo {
    std::string abrev, nivel, curso, grupo;
  };
  FilasEscritas<std::string> codigoPorNombre_;   // ASIGNOMT: COD of each NOMBRE
  FilasEscritas<std::string> codigoPorCodigo_;   // ASIGNOMT: COD of each COD
  FilasEscritas<std::string> profesorPorAbrev_;  // PROFT: ABREV of each ABREV
  FilasEscritas<FilaGrupo> grupoPorNombre_;      // GRUPOST: the codes of each DESCRIP
  // The code of a session's subject: the row of ASIGNOMT of that name, or of the name
  // kept for it ignoring letter case; nullptr when there is none.
  const std::string* codigoDeMateria(const std::string& materia, const Lugar& donde);
  // A session's teacher, group and task as the tables hold them; empty (and reported)
  // when they are not there.
  std::string profesorDeSesion(const std::string& profesor, const Lugar& donde);
  const FilaGrupo& grupoDeSesion(const std::string& grupo, const Lugar& donde);
  std::string tareaDeSesion(const std::string& tarea, const Lugar& donde);
  // What ASIGT gets of a session whose subject it has: its teacher, group and task looked
  // up in the tables written before, its periods, its identifier.
  struct FilaSesion {
    std::string cprof;
    std::string nombreDelGrupo;  // as the document names it
    const FilaGrupo* grupo = nullptr;
    std::string horas, sesiones, ctarea;
    std::optional<std::int32_t> clSesion;  // none when it has no attribute
  };
  FilaSesion leerSesion(const HijosEsperados& hijos, const std::optional<Attribute>& id,
                        const Lugar& donde);
  ResultadoExportacion resultado_;
};

}  // namespace vestran
