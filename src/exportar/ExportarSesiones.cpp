// ASIGT: one row per teaching session whose subject is in ASIGNOMT.

#include <iterator>
#include <vector>
#include "exportar/detail/EjecucionDeExportacion.hpp"
#include "intercambio/ConjuntoDeTablas.hpp"

#include "exportar/LecturaElementos.hpp"

namespace vestran {

namespace {

// Where NCONEX, never written, and CL_SESION, an integer, stand among the fields.
constexpr std::size_t kNconex = 10;
// Index 12 comes right after the twelve text fields (0 to 11), so the ASIGT description must list
// its fields in that order with CL_SESION thirteenth.
constexpr std::size_t kClSesion = 12;

// Worked through distribucion: 5 gives "11111", 13 gives thirteen ones, and 20 gives "7" followed
// by thirteen ones.
constexpr std::int32_t kMaximoDeUnos = 13;

// The planner's distribution text for n weekly periods: n ones up to 13; past 13 the
// digits of n − 13 followed by thirteen ones; nothing for 0 or less.
std::string distribucion(std::int32_t n) {
  if (n <= 0) return "";
  if (n <= kMaximoDeUnos) return std::string(static_cast<std::size_t>(n), '1');
  return std::to_string(n - kMaximoDeUnos) + std::string(kMaximoDeUnos, '1');
}

}  // namespace

// Looks up subjects, teachers, groups and tasks in maps filled while the earlier tables were
// built, so it must run after them.
void EjecucionDeExportacion::ExportarSesiones() {
  Table::recreate(tablas_, nombreDe(TablaDelConjunto::asigt),
                  descripcionDe(TablaDelConjunto::asigt).campos, opciones_.formato);
  Table asig = Table::open(tablas_, nombreDe(TablaDelConjunto::asigt));
  // The fields in the order of the table, found once for every row.
  std::vector<const dbase::Field*> campos;
  // campos[c] is the field at position c of the description; the textos array below must follow
  // the same order.
  for (const FieldDef& f : descripcionDe(TablaDelConjunto::asigt).campos)
    campos.push_back(&asig.field(f.name));
  Informe& informe = resultado_.informe;
  const auto sesiones = XMLDoc.select("/datosGHC/sesionesLectivas/sesion");
  asig.reserveRows(sesiones.size());
  for (std::size_t i = 0; i < sesiones.size(); ++i) {
    avanzar(nombreDe(TablaDelConjunto::asigt), i, sesiones.size());
    const CompactElement& sesion = sesiones[i];
    // The first attribute, whatever its name, serves both as the session's name in reports and as
    // its CL_SESION.
    const auto id = sesion.firstAttribute();
    const Lugar donde = situacion(sesion, i + 1, id ? id->value : std::string());
    // The indexes 0 to 4 passed to tomar here and in leerSesion follow this list.
    const HijosEsperados hijos(sesion,
                               {"materia", "profesor", "grupo", "distribucionSemanal", "tarea"});
    const std::string materia = textoRecortado(hijos.tomar(0, donde, informe));
    // A session whose subject has no code is dropped entirely and counted by subject name in
    // sesionesFuera.
    const std::string* casig = codigoDeMateria(materia, donde);
    if (!casig) {
      informe.anotar(
          donde.tecnico() + ": se omite porque su materia '" + materia + "' no está en ASIGNOMT.",
          donde.llano() + " no se exporta: su materia, '" + materia +
              "', no está en la lista de materias.");
      ++resultado_.sesionesFuera[materia];
      continue;
    }
    const FilaSesion fila = leerSesion(hijos, id, donde);
    if (fila.sesiones.empty()) {
      resultado_.sesionesSinClases.contar(
          [&] { return materia + ", " + fila.nombreDelGrupo + ": " + fila.horas; });
    }
    // CASIG CPROF CGRUP CAULA TURNO NIVEL CURSO GRUPO HORAS SESIONES NCONEX CTAREA
    const std::string_view textos[] = {*casig,
                                       fila.cprof,
                                       fila.grupo->abrev,
                                       "",
                                       "",
                                       fila.grupo->nivel,
                                       fila.grupo->curso,
                                       fila.grupo->grupo,
                                       fila.horas,
                                       fila.sesiones,
                                       "",
                                       fila.ctarea};
    asig.append();
    for (std::size_t c = 0; c < std::size(textos); ++c) {
      // NCONEX keeps whatever append gave it; CAULA and TURNO are written with empty text.
      if (c != kNconex) asig.setText(*campos[c], textos[c]);
    }
    // With no identifier, CL_SESION is never set and keeps its appended value.
    if (fila.clSesion) asig.setInteger(*campos[kClSesion], *fila.clSesion);
    asig.post();
  }
  // The warning separates a document with no sessions from one whose sessions were all skipped for
  // their subject.
  if (asig.rowCount() == 0) {
    resultado_.avisos.push_back(
        sesiones.empty()
            ? std::string("El planificador no tendría clases que colocar: el documento no "
                          "tiene ninguna sesión. Compruebe en Colmeda que las sesiones lectivas "
                          "están dadas de alta y exporte el documento de nuevo.")
            : "El planificador no tendría clases que colocar: ninguna de las " +
                  std::to_string(sesiones.size()) +
                  " sesiones del documento es de una materia de su lista de materias. Compruebe "
                  "en Colmeda las materias de las sesiones y exporte el documento de nuevo.");
  }
  cerrar(asig);
}

// An exact match on NOMBRE comes first. Otherwise CodigosLargos, which compares without letter
// case, gives the spelling kept. A session naming 'matemáticas' then finds 'Matemáticas' and a
// note is written.
const std::string* EjecucionDeExportacion::codigoDeMateria(const std::string& materia,
                                                           const Lugar& donde) {
  if (const std::string* exacto = codigoPorNombre_.buscar(materia)) return exacto;
  // The subjects were merged ignoring letter case: a session finds the one kept so too,
  // else it would be lost with the spelling Colmeda listed second.
  const auto kept = CodigosLargos.indexOf(materia);
  if (!kept) return nullptr;
  const std::string& nombre = CodigosLargos[*kept];
  // Still null when the kept spelling has no recorded row; no note is written in that case.
  const std::string* codigo = codigoPorNombre_.buscar(nombre);
  if (codigo) {
    resultado_.informe.anotar(
        donde.tecnico() + ": su materia '" + materia + "' se exporta como '" + nombre +
            "', que solo difiere en mayúsculas.",
        donde.llano() + ": su materia, '" + materia + "', se exporta como '" + nombre + "'.");
  }
  return codigo;
}

std::string EjecucionDeExportacion::profesorDeSesion(const std::string& profesor,
                                                     const Lugar& donde) {
  // An empty teacher gives an empty CPROF silently; only a named teacher missing from PROFT is
  // reported.
  if (const auto* abrev = profesorPorAbrev_.buscar(profesor)) return *abrev;
  if (!profesor.empty()) {
    resultado_.informe.anotar(
        donde.tecnico() + ": el profesor '" + profesor + "' no está en PROFT; CPROF queda vacío.",
        donde.llano() + ": su profesor, '" + profesor +
            "', no está en la lista de profesores; queda sin profesor.");
  }
  return {};
}

const EjecucionDeExportacion::FilaGrupo& EjecucionDeExportacion::grupoDeSesion(
    const std::string& grupo, const Lugar& donde) {
  // Returned by reference, so fila.grupo can point to it after the call; every field of it is
  // empty.
  static const FilaGrupo kSinGrupo;
  if (const auto* fila = grupoPorNombre_.buscar(grupo)) return *fila;
  if (!grupo.empty()) {
    resultado_.informe.anotar(
        donde.tecnico() + ": el grupo '" + grupo +
            "' no está en GRUPOST; CGRUP, NIVEL, CURSO y GRUPO quedan vacíos.",
        donde.llano() + ": su grupo, '" + grupo +
            "', no está entre los grupos exportados; queda sin grupo.");
  }
  return kSinGrupo;
}

std::string EjecucionDeExportacion::tareaDeSesion(const std::string& tarea, const Lugar& donde) {
  // The task is matched against the COD short codes, not against names.
  if (const auto* cod = codigoPorCodigo_.buscar(tarea)) return *cod;
  if (!tarea.empty()) {
    resultado_.informe.anotar(
        donde.tecnico() + ": la tarea '" + tarea + "' no está en ASIGNOMT; CTAREA queda vacío.",
        donde.llano() + ": su tarea, '" + tarea +
            "', no está en la lista de materias y tareas; queda sin tarea.");
  }
  return {};
}

EjecucionDeExportacion::FilaSesion EjecucionDeExportacion::leerSesion(
    const HijosEsperados& hijos, const std::optional<Attribute>& id, const Lugar& donde) {
  Informe& informe = resultado_.informe;
  FilaSesion fila;
  fila.cprof = profesorDeSesion(textoRecortado(hijos.tomar(1, donde, informe)), donde);
  fila.nombreDelGrupo = textoRecortado(hijos.tomar(2, donde, informe));
  fila.grupo = &grupoDeSesion(fila.nombreDelGrupo, donde);

  // A missing distribucionSemanal leads to an empty handle, then an empty `variable`, then empty
  // horas, which becomes "1". Such a session is exported with HORAS "1" and SESIONES "1".
  const CompactElement semanal = hijos.tomar(3, donde, informe);
  const CompactElement variable =
      semanal ? hijoEsperado(semanal, "distribucionVariable", donde, informe) : CompactElement();
  fila.horas = variable ? textoHijo(variable, "numSesiones", donde, informe) : std::string();
  if (fila.horas.empty()) fila.horas = "1";
  // A value that is not an integer throws ConversionError here, which ends the export instead of
  // skipping the session.
  const std::int32_t n = enteroEn(fila.horas, donde, "el número de sesiones");
  // A negative count keeps its text in HORAS, while distribucion returns "" for it, leaving
  // SESIONES empty.
  if (n < 0) {
    informe.anotar(
        donde.tecnico() + ": <numSesiones> es " + fila.horas +
            ", un número negativo; HORAS queda en " + fila.horas + " y SESIONES vacío.",
        donde.llano() + ": su número de sesiones es " + fila.horas + ", un número negativo.");
  }
  fila.sesiones = distribucion(n);
  fila.ctarea = tareaDeSesion(textoRecortado(hijos.tomar(4, donde, informe)), donde);
  if (!id) {
    informe.anotar(donde.tecnico() + ": no tiene atributos; CL_SESION queda vacío.",
                   donde.llano() +
                       " no tiene identificador: Colmeda no la reconocerá en el "
                       "horario.");
  } else {
    // A non-numeric identifier throws, just as a bad count does.
    fila.clSesion = enteroEn(id->value, donde, "el identificador " + id->name);
  }
  return fila;
}

}  // namespace vestran
