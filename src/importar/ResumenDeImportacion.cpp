// What the end of an import tells the user: the summary and its details, in the user's
// words.

#include "comun/Mensajes.hpp"
#include "importar/Importacion.hpp"
#include "store/os/paths.hpp"

namespace vestran {

namespace fs = std::filesystem;

namespace {

// The lessons left out because Colmeda removed or changed their session after the export.
std::string avisoDeNoEscritas(const ResultadoImportacion& r) {
  // Lessons that were removed and lessons that were changed share one count and one list of
  // examples. The reason is chosen by which of the two is non-zero: only removed, only changed, or
  // both.
  Casos todas = r.quitadas;
  todas.anadir(r.cambiadas);
  const std::string por =
      r.cambiadas.total == 0 ? "su sesión ya no está en el documento"
      : r.quitadas.total == 0
          ? "su sesión ya no es la misma en el documento (otra asignatura, grupo o profesor)"
          : "su sesión ya no está en el documento, o ya no es la misma";
  // Example: 1 removed and 2 changed give a total of 3, the plural form, and the "ya no está …, o
  // ya no es la misma" reason.
  return plural(todas.total, "clase no se ha escrito", "clases no se han escrito") + " porque " +
         por + ": Colmeda la cambió después de exportar (" + todas.ejemplosEnLinea() +
         "; todas en los detalles). El resto del horario está completo. Si esas clases deben "
         "estar, exporte de nuevo el documento, resuelva el horario en Dalmerin y vuelva a "
         "importar.";
}

// Warnings come in a fixed order: the earlier result's warning, unwritten lessons, removed rooms,
// sessions without lessons, clashes, lessons already in the document, bad day or period values,
// and an empty timetable.
std::vector<std::string> avisosDe(const ResultadoImportacion& r) {
  std::vector<std::string> avisos;
  if (r.avisoDelAnterior) avisos.push_back(*r.avisoDelAnterior);
  if (r.quitadas.total + r.cambiadas.total > 0) avisos.push_back(avisoDeNoEscritas(r));
  if (r.aulasQuitadas.total > 0) {
    // `una` picks the singular forms ("tenía", "le", "la") or the plural ones ("tenían", "les",
    // "las"). The count of lessons left without a room is given separately, with its own plural.
    const bool una = r.aulasQuitadas.total == 1;
    avisos.push_back(
        plural(r.aulasQuitadas.total, "aula ya no está", "aulas ya no están") +
        " en el documento con el nombre que tenía" + (una ? "" : "n") + " al exportar (" +
        r.aulasQuitadas.ejemplosEnLinea() + "): Colmeda " +
        (una ? "le cambió el nombre o la quitó" : "les cambió el nombre o las quitó") +
        " después, y " + plural(r.clasesSinSuAula, "clase se ha escrito", "clases se han escrito") +
        " sin aula. Si " + (una ? "le cambió el nombre" : "les cambió el nombre") +
        ", devuélvaselo en Colmeda y vuelva a importar; si no, exporte de nuevo el documento, "
        "resuelva el horario en Dalmerin y vuelva a importar.");
  }
  if (r.sesionesSinClases.total > 0) {
    avisos.push_back(
        plural(r.sesionesSinClases.total, "sesión de las tablas no tiene",
               "sesiones de las tablas no tienen") +
        " ninguna clase en la solución del planificador, que es anterior a las tablas (" +
        r.sesionesSinClases.ejemplosEnLinea() +
        "): el planificador no las conocía cuando resolvió el horario, y el resultado no las "
        "tiene. " +
        "Resuelva el horario en Dalmerin con las tablas de ahora y vuelva a importar.");
  }
  if (r.choques.total > 0) {
    avisos.push_back(plural(r.choques.total, "choque", "choques") +
                     " en el horario: un profesor, un grupo o un aula con dos clases a la vez (" +
                     r.choques.ejemplosEnLinea() +
                     "). Revise el horario en Dalmerin antes de darlo por bueno.");
  }
  // A non-zero count means the chosen document already held lessons, so the written ones were
  // added on top of them.
  if (r.clasesPrevias > 0) {
    avisos.push_back("El documento elegido ya tenía un horario con " +
                     plural(r.clasesPrevias, "clase", "clases") + ", y se le han añadido " +
                     plural(r.tramos, "clase", "clases") +
                     " más: el resultado tiene las clases repetidas. Si eligió por error un "
                     "resultado anterior (un archivo que empieza por ResultadoVestran), importe "
                     "de nuevo eligiendo el documento original que exportó Colmeda.");
  }
  // Only the first bad value is quoted, with "; …" when there are more; all of them are listed in
  // the details.
  if (!r.valoresMalos.empty()) {
    avisos.push_back(plural(r.valoresMalos.size(), "clase de la solución del planificador tiene",
                            "clases de la solución del planificador tienen") +
                     " un día o una hora que no es un número entero positivo, y no se han "
                     "escrito: " +
                     r.valoresMalos.front() + (r.valoresMalos.size() > 1 ? "; …" : "") +
                     ". Vuelva a resolver el horario en Dalmerin.");
  }
  // The reason depends on the counts. With 0 rows the solution has none. With 5 rows and 5
  // unplaced, none of the 5 has a day. With 5 rows and 2 unplaced, the other lessons failed while
  // being written.
  if (r.tramos == 0) {
    avisos.push_back("La solución del planificador no tiene ninguna clase colocada: " +
                     (r.filasDeSoluc == 0 ? std::string("no tiene ninguna")
                      : r.sinColocar.size() == r.filasDeSoluc
                          ? "ninguna de sus " + std::to_string(r.filasDeSoluc) + " clases tiene día"
                          : "no se ha podido escribir ninguna de sus " +
                                std::to_string(r.filasDeSoluc) + " clases") +
                     ". El horario del resultado queda vacío.");
  }
  return avisos;
}

}  // namespace

Resumen resumir(const ResultadoImportacion& r) {
  Resumen resumen;
  // A kept earlier result wins over a plain replacement in the first line. The path is made
  // absolute before it is shown.
  resumen.lineas.push_back((r.anteriorGuardado ? "Resultado (reemplaza al anterior, que queda "
                                                 "guardado para volver a él): "
                            : r.reemplazado    ? "Resultado (reemplaza al anterior): "
                                               : "Resultado: ") +
                           os::pathForUser(fs::absolute(r.archivo)));
  resumen.lineas.push_back("Clases escritas en el horario: " + std::to_string(r.tramos));
  if (!r.sinColocar.empty()) {
    resumen.lineas.push_back("Clases que el planificador no colocó: " +
                             std::to_string(r.sinColocar.size()) + " (se listan en los detalles)");
  }
  resumen.avisos = avisosDe(r);
  return resumen;
}

// Lists unplaced lessons, then unwritten ones, then three kinds of cases whose summary warnings
// quoted only a few examples.
std::vector<std::string> detallesParaElUsuario(const ResultadoImportacion& r) {
  std::vector<std::string> lineas;
  if (!r.sinColocar.empty()) {
    lineas.push_back("Clases que el planificador no colocó (asignatura, grupo, profesor):");
    for (const std::string& c : r.sinColocar) lineas.push_back("  " + c);
  }
  for (const std::string& v : r.noEscritas) lineas.push_back("Clase no escrita: " + v);
  for (const std::string& v : r.valoresMalos) lineas.push_back("Clase no escrita: " + v);
  // Each case kind gives one line per kept example, then a line for the rest. With a total of 12
  // clashes and 5 examples, the last line is "Choque: y 7 más".
  for (const auto& [casos, que] :
       {std::pair{&r.aulasQuitadas, "Aula que el documento ya no tiene (sus clases, sin aula): "},
        std::pair{&r.sesionesSinClases, "Sesión sin clases: "},
        std::pair{&r.choques, "Choque: "}}) {
    for (const std::string& e : casos->ejemplos) lineas.push_back(que + e);
    if (casos->total > casos->ejemplos.size()) {
      lineas.push_back(std::string(que) + "y " +
                       std::to_string(casos->total - casos->ejemplos.size()) + " más");
    }
  }
  return lineas;
}

}  // namespace vestran
