// GRUPOST: the groups of the time frames the run uses, coded by level, year and unit.

#include "exportar/LecturaElementos.hpp"
#include "exportar/detail/EjecucionDeExportacion.hpp"
#include "intercambio/ConjuntoDeTablas.hpp"

namespace vestran {

namespace {}  // namespace

// Needs ExportarMarcos to have run first, since it sets MarcoElegido1/2 and their letters
// LetraMarco1/2. Each group of a chosen frame becomes one row coded from level, year and unit and
// is also recorded in grupoPorNombre_; groups of other frames are reported and skipped.
void EjecucionDeExportacion::ExportarGrupos() {
  // Seeded with the codes the replaced GRUPOST gave, so a name can keep its earlier code where the
  // scheme would give another.
  CodigosEmitidos emitidos(std::string(nombreDe(TablaDelConjunto::grupost)),
                           codigosAnteriores(TablaDelConjunto::grupost));
  Table::recreate(tablas_, nombreDe(TablaDelConjunto::grupost),
                  descripcionDe(TablaDelConjunto::grupost).campos, opciones_.formato);
  const auto grupos = XMLDoc.select("/datosGHC/grupos/grupo");
  Table tabla = Table::open(tablas_, nombreDe(TablaDelConjunto::grupost));
  Informe& informe = resultado_.informe;
  for (std::size_t i = 0; i < grupos.size(); ++i) {
    avanzar(nombreDe(TablaDelConjunto::grupost), i, grupos.size());
    const CompactElement& grupo = grupos[i];
    const Lugar donde = situacion(grupo, i + 1);
    const auto atributo = grupo.attribute("submarco");
    // A missing submarco is only reported: it reads as an empty identifier and still goes through
    // the frame test below.
    if (!atributo) {
      informe.anotar(donde.tecnico() + ": no tiene el atributo submarco.",
                     donde.llano() + " no dice de qué marco horario es.");
    }
    // The whole identifier decides the frame, as it does for the periods.
    const std::string submarco = trim(atributo.value_or(""));
    std::string letra;
    // Exact match against the chosen frames after trimming; no prefix or shortened comparison.
    if (submarco == MarcoElegido1) {
      letra = LetraMarco1;
    } else if (submarco == MarcoElegido2) {
      letra = LetraMarco2;
    } else {
      const std::string nombre = trim(grupo.child("nombre").text());
      informe.anotar(donde.tecnico() + " '" + nombre + "': se omite porque su marco horario '" +
                         submarco + "' no se exporta.",
                     donde.llano() + ", '" + nombre +
                         "', no se exporta porque es del marco "
                         "horario '" +
                         submarco + "', que no se ha elegido.");
      continue;
    }
    const std::string nivel = textoHijo(grupo, "nivel", donde, informe);
    const std::string curso = textoHijo(grupo, "curso", donde, informe);
    const std::string unidad = textoHijo(grupo, "unidad", donde, informe);
    const std::string nombre = textoHijo(grupo, "nombre", donde, informe);
    // Level "ESO", year "1" and unit "A" give the base code "ESO1A".
    const std::string base = nivel + curso + unidad;
    const std::string abrev = emitidos.emitir(base, base, nombre);
    // Gives a value as the table will store it in a field of that width, so the entry in
    // grupoPorNombre_ matches the row.
    const auto guardado = [&](const std::string& valor, std::string_view campo) {
      return storedInPlannerTable(valor, tabla.field(campo).width);
    };
    // Keyed by the group's name, limited by the width of DESCRIP; each entry holds the stored
    // code, level, year and unit.
    grupoPorNombre_.anotar(nombre, tabla.field("DESCRIP").width,
                           {guardado(abrev, "ABREV"), guardado(nivel, "NIVEL"),
                            guardado(curso, "CURSO"), guardado(unidad, "GRUPO")});
    tabla.append();
    tabla.setText("ABREV", abrev);
    tabla.setText("TURNO", "");
    tabla.setText("NIVEL", nivel);
    tabla.setText("CURSO", curso);
    tabla.setText("GRUPO", unidad);
    tabla.setText("MARCO", letra);
    tabla.setText("DESCRIP", nombre);
    tabla.post();
  }
  // An empty GRUPOST only adds a warning to avisos, and the warning says whether the document had
  // no groups or none of the chosen frames.
  if (tabla.rowCount() == 0) {
    // The frames as the user chose them, whole.
    std::string marcos;
    // Frames "M1" and "M2" give "'M1' ni 'M2'".
    for (const std::string& m : marcosElegidos_)
      marcos += (marcos.empty() ? "'" : " ni '") + m + "'";
    resultado_.avisos.push_back(
        grupos.empty()
            ? std::string("El planificador no tendría grupos: el documento no tiene ninguno. "
                          "Compruebe que los grupos están dados de alta en Colmeda y exporte el "
                          "documento de nuevo.")
            : "El planificador no tendría grupos: ninguno de los " + std::to_string(grupos.size()) +
                  " grupos del documento es del marco horario " + marcos +
                  ". Compruebe en Colmeda a qué marco horario pertenece cada grupo, o elija "
                  "otro marco.");
  }
  // Records the names that kept an earlier code before the table is closed.
  anotarConservados(emitidos);
  cerrar(tabla);
}

}  // namespace vestran
