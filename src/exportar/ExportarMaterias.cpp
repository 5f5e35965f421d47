// ASIGNOMT: the subjects, then the tasks, each with a short code.

#include <optional>

#include "exportar/LecturaElementos.hpp"
#include "exportar/detail/EjecucionDeExportacion.hpp"
#include "intercambio/ConjuntoDeTablas.hpp"

namespace vestran {

namespace {

// Gives the long code `texto` its short code, or nothing when the text was seen before
// (ignoring letter case) as a subject or a task.
std::optional<std::string> asignarCodigo(CodeList& largos, CodigosEmitidos& cortos,
                                         const std::string& texto) {
  // addIfNew refuses a text already held in either list, so one CodeList shared by
  // ExportarMaterias and ExportarTareas catches a task that repeats a subject as well as repeats
  // within each list.
  if (!largos.addIfNew(texto)) return std::nullopt;
  // The short code is asked for from the first kLongitudCodigo characters, and the whole text goes
  // along to emitir with it.
  return cortos.emitir(firstChars(texto, kLongitudCodigo), texto);
}

void informarRepetido(Informe& informe, const Lugar& donde, const CodeList& largos,
                      const std::string& texto) {
  // indexOf is dereferenced unchecked: this is only called after addIfNew refused `texto`, so a
  // match exists. `anterior` is the spelling kept, which may differ from `texto` in letter case.
  const std::string& anterior = largos[*largos.indexOf(texto)];
  informe.anotar(
      donde.tecnico() + ": '" + texto + "' se omite porque ya figura como '" + anterior +
          "' en ASIGNOMT.",
      donde.llano() + ", '" + texto + "', no se exporta porque ya está como '" + anterior + "'.");
}

// What a row of ASIGNOMT stands for.
enum class Clase { materia, tarea };

// COD takes the emitted short code, while CODLARGO and NOMBRE both take the full text. CODTAREA is
// written only for tasks and is left as appended for subjects.
void anotarFila(Table& tabla, const std::string& codigo, const std::string& texto,
                const std::string& codTarea, Clase clase) {
  const bool esTarea = clase == Clase::tarea;
  tabla.append();
  tabla.setText("COD", codigo);
  tabla.setText("CODLARGO", texto);
  tabla.setText("NOMBRE", texto);
  if (esTarea) tabla.setText("CODTAREA", codTarea);
  tabla.setLogical("ESTAREA", esTarea);
  tabla.post();
}

}  // namespace

// Keeps in memory what the table now holds for this row: codigoPorNombre_ keyed by NOMBRE (used by
// codigoDeMateria) and codigoPorCodigo_ keyed by COD (used by tareaDeSesion). Both map to the code
// as the COD field of its width would store it.
void EjecucionDeExportacion::recordarFila(const Table& tabla, const std::string& codigo,
                                          const std::string& texto) {
  const std::size_t anchoCodigo = tabla.field("COD").width;
  const std::string guardado = storedInPlannerTable(codigo, anchoCodigo);
  codigoPorNombre_.anotar(texto, tabla.field("NOMBRE").width, guardado);
  codigoPorCodigo_.anotar(codigo, anchoCodigo, guardado);
}

void EjecucionDeExportacion::ExportarMaterias() {
  // CodigosCortos is rebuilt here, starting from the table's earlier codes, and is then carried on
  // into ExportarTareas. So tasks must be exported after subjects, or their codes and duplicate
  // checks would not see the subjects.
  CodigosCortos = CodigosEmitidos(std::string(nombreDe(TablaDelConjunto::asignomt)),
                                  codigosAnteriores(TablaDelConjunto::asignomt));
  // Only this method recreates ASIGNOMT; ExportarTareas opens it and appends to the same table.
  Table::recreate(tablas_, nombreDe(TablaDelConjunto::asignomt),
                  descripcionDe(TablaDelConjunto::asignomt).campos, opciones_.formato);
  const auto materias = XMLDoc.select("/datosGHC/materias/materia");
  Table tabla = Table::open(tablas_, nombreDe(TablaDelConjunto::asignomt));
  tabla.reserveRows(materias.size());
  for (std::size_t i = 0; i < materias.size(); ++i) {
    avanzar(nombreDe(TablaDelConjunto::asignomt), i, materias.size());
    const std::string texto = trim(materias[i].text());
    const auto codigo = asignarCodigo(CodigosLargos, CodigosCortos, texto);
    if (!codigo) {
      // Positions in reports count from 1.
      informarRepetido(resultado_.informe, situacion(materias[i], i + 1), CodigosLargos, texto);
      continue;
    }
    anotarFila(tabla, *codigo, texto, "", Clase::materia);
    recordarFila(tabla, *codigo, texto);
  }
  cerrar(tabla);
}

void EjecucionDeExportacion::ExportarTareas() {
  const auto tareas = XMLDoc.select("/datosGHC/tareas/tarea");
  Table tabla = Table::open(tablas_, nombreDe(TablaDelConjunto::asignomt));
  for (std::size_t i = 0; i < tareas.size(); ++i) {
    avanzar(nombreDe(TablaDelConjunto::asignomt), i, tareas.size());
    const std::string texto = trim(tareas[i].text());
    // CODTAREA holds the text's own prefix, taken before and apart from the short code that emitir
    // may alter.
    const std::string codTarea = firstChars(texto, kLongitudCodigo);
    const auto codigo = asignarCodigo(CodigosLargos, CodigosCortos, texto);
    if (!codigo) {
      informarRepetido(resultado_.informe, situacion(tareas[i], i + 1), CodigosLargos, texto);
      continue;
    }
    anotarFila(tabla, *codigo, texto, codTarea, Clase::tarea);
    recordarFila(tabla, *codigo, texto);
  }
  // Runs after the last task, once every code for ASIGNOMT has been issued.
  anotarConservados(CodigosCortos);
  cerrar(tabla);
}

}  // namespace vestran
