// PROFT: one row per teacher, coded by the short name.

#include "exportar/LecturaElementos.hpp"
#include "exportar/detail/EjecucionDeExportacion.hpp"
#include "intercambio/ConjuntoDeTablas.hpp"

namespace vestran {

namespace {}  // namespace

void EjecucionDeExportacion::ExportarProfesores() {
  CodigosEmitidos emitidos(std::string(nombreDe(TablaDelConjunto::proft)));
  Table::recreate(tablas_, nombreDe(TablaDelConjunto::proft),
                  descripcionDe(TablaDelConjunto::proft).campos, opciones_.formato);
  const auto profesores = XMLDoc.select("/datosGHC/profesores/profesor");
  Table tabla = Table::open(tablas_, nombreDe(TablaDelConjunto::proft));
  Informe& informe = resultado_.informe;
  for (std::size_t i = 0; i < profesores.size(); ++i) {
    avanzar(nombreDe(TablaDelConjunto::proft), i, profesores.size());
    const Lugar donde = situacion(profesores[i], i + 1);
    // The short name is not cut before the clash test; repeated names get suffixes.
    const std::string nombre = textoHijo(profesores[i], "nombre", donde, informe);
    const std::string abrev = emitidos.emitir(nombre, nombre);
    const std::size_t ancho = tabla.field("ABREV").width;
    profesorPorAbrev_.anotar(abrev, ancho, storedInPlannerTable(abrev, ancho));
    tabla.append();
    tabla.setText("ABREV", abrev);
    tabla.setText("NOMBRE", textoHijo(profesores[i], "nombreCompleto", donde, informe));
    tabla.post();
  }
  cerrar(tabla);
}

}  // namespace vestran
