/*
 * Turns what the import found, held as numbers in SolucionLeida and Decision, into the user's
 * Spanish words: a subject, group and teacher by name, when a lesson falls, a clash, a row that
 * could not be written, and the refusal messages. PalabrasDeImportacion keeps references to the
 * solution, the tables' names, the frames' hours and the tables' record; it is built once after
 * SOLUC is read, and both the counting of the result and a refusal from decidir use it. rechazo
 * picks one builder per kind of refusal, and every builder ends with the kNingunArchivoEscrito
 * paragraph.
 */
#include "importar/PalabrasDeImportacion.hpp"

#include "comun/Mensajes.hpp"
#include "horario/Horario.hpp"
#include "store/os/paths.hpp"
#include "store/os/whole_files.hpp"
#include "store/staging/staged_set.hpp"
#include "store/text.hpp"

namespace vestran {

namespace fs = std::filesystem;

namespace {

// "3ª": a period's number as the grid shows it.
std::string ordinal(std::int64_t n) { return std::to_string(n) + "ª"; }

constexpr const char* kResuelvaConLasTablasDeAhora =
    "Resuelva el horario en Dalmerin con las tablas de ahora y vuelva a importar.";

}  // namespace

// An empty string when there is no record or it names no document; callers then leave out the
// whole parenthesis. A restore date wins over the export date: it returns before the export date
// is added.
std::string deDonde(const std::optional<RegistroDeTablas>& r) {
  if (!r || r->documento.empty()) return {};
  std::string s = "de " + os::pathForUser(r->documento);
  if (r->restauradas) return s + ", restauradas el " + fechaParaElUsuario(*r->restauradas);
  if (r->exportadas) s += ", exportadas el " + fechaParaElUsuario(*r->exportadas);
  return s;
}

PalabrasDeImportacion::PalabrasDeImportacion(const SolucionLeida& solucion,
                                             NombresDeLasTablas& nombres,
                                             const std::optional<HorasDeLosMarcos>& horas,
                                             const std::optional<RegistroDeTablas>& registro)
    : s_(solucion), nombres_(nombres), horas_(horas), registro_(registro) {}

// Falls back to the code itself when the tables give it no name, so the result is never empty for
// a non-empty code.
std::string PalabrasDeImportacion::nombreOCodigo(Nombres& n, const std::string& codigo) const {
  const std::string& s = n.de(codigo);
  return s.empty() ? codigo : s;
}

// Short form for lists of examples: each part is the name, or the code when unnamed; an empty code
// reads "(sin código)".
std::string PalabrasDeImportacion::enPalabras(const Terna& t) const {
  const auto nombre = [&](Nombres& n, const std::string& codigo) {
    return codigo.empty() ? std::string("(sin código)") : legible(nombreOCodigo(n, codigo));
  };
  return nombre(nombres_.materias, t.asignatura) + ", " + nombre(nombres_.grupos, t.grupo) + ", " +
         nombre(nombres_.profesores, t.profesor);
}

std::string PalabrasDeImportacion::enPalabras(std::uint32_t terna) const {
  return enPalabras(ternaEnTexto(terna));
}

// Long form for the details: a name that differs from its code is followed by the code, as
// "Matemáticas (MAT)"; when the name is missing or equals the code, the code is shown once.
std::string PalabrasDeImportacion::enDetalle(std::uint32_t terna) const {
  const Terna t = ternaEnTexto(terna);
  const auto nombre = [](Nombres& n, const std::string& codigo) {
    if (codigo.empty()) return std::string("(sin código)");
    const std::string& s = n.de(codigo);
    return s.empty() || s == codigo ? legible(codigo) : legible(s) + " (" + legible(codigo) + ")";
  };
  return nombre(nombres_.materias, t.asignatura) + ", " + nombre(nombres_.grupos, t.grupo) + ", " +
         nombre(nombres_.profesores, t.profesor);
}

// Maps the terna's numbers back to the texts SOLUC gave them.
Terna PalabrasDeImportacion::ternaEnTexto(std::uint32_t terna) const {
  return {s_.asignaturaDe(terna), s_.grupoDe(terna), s_.profesorDe(terna)};
}

// A frame's name comes from the record of the export, matched by its document identifier; without
// one, the identifier itself, and nothing for an empty identifier.
std::string PalabrasDeImportacion::nombreDelMarco(const std::string& id) const {
  if (registro_) {
    for (const MarcoExportado& m : registro_->marcos) {
      if (m.id == id && !m.nombre.empty()) return "«" + legible(m.nombre) + "»";
    }
  }
  return id.empty() ? std::string() : "marco " + legible(id);
}

// hueco.dia is zero-based, since leerSolucion stores DIA minus one, so the frame lookup adds one
// back: DIA 2 is stored as 1 and asked for as 2. hueco.indice is SOLUC's period unchanged.
std::string PalabrasDeImportacion::cuando(const LeccionColocada& l) const {
  const MarcoDeSoluc& m = s_.marcos.en(l.marco);
  std::string s = "el " + nombreDelDia(l.hueco.dia) + ", " + ordinal(l.hueco.indice) + " hora";
  if (horas_) {
    const std::string horas = horas_->horario(m.texto, {l.hueco.dia + 1, l.hueco.indice});
    if (!horas.empty()) s += " (" + horas + ")";
  }
  const std::string marco = nombreDelMarco(m.identificador);
  return marco.empty() ? s : s + ", " + marco;
}

// ch.clases holds positions in `escritas`, which in turn holds positions in s_.colocadas. The
// lessons of one clash share the teacher, group or room, so the first one names it and gives the
// time; three lessons read "… tiene 3 clases el …, (A; B; C)".
std::string PalabrasDeImportacion::choque(const Choque& ch,
                                          const std::vector<std::size_t>& escritas) const {
  const LeccionColocada& primera = s_.colocadas[escritas[ch.clases.front()]];
  const Terna t = ternaEnTexto(primera.terna);
  std::string quien;
  switch (ch.por) {
    case Choque::Por::profesor:
      quien = "el profesor " + legible(nombreOCodigo(nombres_.profesores, t.profesor));
      break;
    case Choque::Por::grupo:
      quien = "el grupo " + legible(nombreOCodigo(nombres_.grupos, t.grupo));
      break;
    case Choque::Por::aula:
      quien = "el aula " + legible(s_.aulas.en(primera.aula).nombre);
      break;
  }
  std::string s =
      quien + " tiene " + std::to_string(ch.clases.size()) + " clases " + cuando(primera) + " (";
  for (std::size_t i = 0; i < ch.clases.size(); ++i) {
    s += (i == 0 ? "" : "; ") + enPalabras(s_.colocadas[escritas[ch.clases[i]]].terna);
  }
  return s + ")";
}

std::string PalabrasDeImportacion::filaMala(const FilaMala& f) const {
  return "fila " + std::to_string(f.fila) + " (" + enPalabras(f.terna) + "): día '" +
         legible(f.dia) + "', hora '" + legible(f.hora) + "'";
}

// Gathers every lesson that does not fit the current tables: surplus lessons per terna, then
// frames, rooms and periods the tables lack.
Casos PalabrasDeImportacion::desencajes(const Decision& d) const {
  Casos c;
  for (std::uint32_t i = 0; i < s_.ternas.size(); ++i) {
    const std::size_t sobran = d.reparto.sobran[i];
    if (sobran == 0) continue;
    // Placed lessons minus the surplus is what the terna's sessions ask for: 5 placed with 2 too
    // many reads "5 clases, y sus sesiones piden 3".
    c.contar([&] {
      const std::size_t n = s_.ternas[i].colocadas;
      return enPalabras(i) + (d.ternaConSesion[i]
                                  ? ": " + plural(n, "clase", "clases") +
                                        ", y sus sesiones piden " + std::to_string(n - sobran)
                                  : ": no hay ninguna sesión suya");
    });
    // The terna is counted once as an example; adding sobran − 1 makes the total the full surplus,
    // so sobran 3 adds 3 in all.
    c.total += sobran - 1;
  }
  // Only the first few cases were kept while reading, so the examples come from `primeros` and the
  // total is set from the full count.
  const auto lugares = [&](const Hallados<LugarDesconocido>& h, auto enPalabrasDe) {
    Casos otros;
    for (const LugarDesconocido& l : h.primeros) otros.contar(enPalabrasDe(l));
    otros.total = h.total;
    c.anadir(otros);
  };
  lugares(s_.sinMarco, [&](const LugarDesconocido& l) {
    return enPalabras(l.terna) + " (marco " + legible(l.que) + ")";
  });
  lugares(s_.sinAula, [&](const LugarDesconocido& l) {
    return enPalabras(l.terna) + " (aula " + legible(l.que) + ")";
  });
  // l.dia here is SOLUC's own one-based day, hence the minus one for the day's name.
  lugares(s_.fueraDelMarco, [&](const LugarDesconocido& l) {
    return enPalabras(l.terna) + ", el " + nombreDelDia(static_cast<std::int32_t>(l.dia - 1)) +
           " a la " + ordinal(l.hora) + " hora, que su marco horario no tiene";
  });
  return c;
}

// Names both origins: the current tables' record and the record in the folder of the earlier
// tables kept for a restore.
std::string PalabrasDeImportacion::deLasAnteriores(const Decision& d,
                                                   const fs::path& carpeta) const {
  const Casos c = desencajes(d);
  const std::string ahoraDe = deDonde(registro_);
  const std::string antesDe = deDonde(leerRegistro(earlierFolder(carpeta, kTablePlace)));
  return parrafos(
      {"La solución del planificador no es de las tablas que hay ahora en su carpeta" +
           (ahoraDe.empty() ? std::string() : " (" + ahoraDe + ")") +
           ", sino de las anteriores, que vestran guarda para restaurarlas" +
           (antesDe.empty() ? std::string() : " (" + antesDe + ")") + ": de sus " +
           plural(d.pruebas.colocadas, "clase colocada", "clases colocadas") + ", " +
           std::to_string(c.total) + " no caben en las de ahora (" + c.ejemplosEnLinea() + ").",
       "Resuelva el horario en Dalmerin con las tablas de ahora y vuelva a importar; o, si las "
       "que quería son las anteriores, restáurelas («Restaurar las tablas anteriores») e "
       "importe de nuevo.",
       kNingunArchivoEscrito});
}

std::string PalabrasDeImportacion::deOtrasTablas(const Decision& d) const {
  const Casos c = desencajes(d);
  const std::string ahoraDe = deDonde(registro_);
  return parrafos({"La solución del planificador no es de las tablas que hay en su carpeta" +
                       (ahoraDe.empty() ? std::string() : " (" + ahoraDe + ")") + ": de sus " +
                       plural(d.pruebas.colocadas, "clase colocada", "clases colocadas") + ", " +
                       std::to_string(c.total) + " no caben en ellas (" + c.ejemplosEnLinea() +
                       ").",
                   kResuelvaConLasTablasDeAhora, kNingunArchivoEscrito});
}

std::string PalabrasDeImportacion::deOtroDocumento(const Decision& d,
                                                   const fs::path& documento) const {
  const Pruebas& p = d.pruebas;
  // Blames the sessions when removed plus changed ones are more than half of the placed lessons:
  // with 100 placed, 51 gives 102 > 100 (by sessions), 50 gives exactly 100 (by rooms).
  const bool porSesiones = (p.quitadas + p.cambiadas) * 2 > p.colocadas;
  // The lessons not of the document, by subject, group and teacher, or by room.
  std::vector<std::size_t> fuera(porSesiones ? s_.ternas.size() : s_.aulas.size(), 0);
  // d.reparto.fila maps each placed lesson to its row's session; a lesson with no session found
  // counts in neither tally.
  for (std::size_t k = 0; k < s_.colocadas.size(); ++k) {
    const LeccionColocada& l = s_.colocadas[k];
    const SesionDeFila* sesion = d.sesiones.find(d.reparto.fila[k]);
    if (porSesiones && sesion && sesion->enDocumento != EnElDocumento::igual) ++fuera[l.terna];
    // By rooms, a lesson counts only when its session is unchanged in the document and its room is
    // a concrete one that the document lacks.
    if (!porSesiones && sesion && sesion->enDocumento == EnElDocumento::igual &&
        s_.aulas.en(l.aula).concreta && !d.aulaEnDocumento[l.aula]) {
      ++fuera[l.aula];
    }
  }
  Casos c;
  for (std::uint32_t i = 0; i < fuera.size(); ++i) {
    if (fuera[i] == 0) continue;
    c.contar([&] { return porSesiones ? enPalabras(i) : legible(s_.aulas.en(i).nombre); });
    // As in desencajes: one example per terna or room, with the total raised to all its lessons.
    c.total += fuera[i] - 1;
  }
  const auto& r = registro_;
  const bool conRegistro = r && !r->documento.empty();
  // The record names this very file, so the document was rewritten after the export; any other
  // file means another school or year.
  const bool elMismo = conRegistro && os::sameEntry(r->documento, documento);
  const std::string exportado =
      conRegistro ? os::pathForUser(r->documento) +
                        (r->exportadas ? ", exportado el " + fechaParaElUsuario(*r->exportadas)
                                       : std::string())
                  : std::string();
  const std::string que = elMismo
                              ? "El documento elegido (" + os::pathForUser(documento) +
                                    ") ya no es el que se exportó a las tablas del planificador (" +
                                    exportado + "): Colmeda lo ha vuelto a escribir con otras " +
                                    (porSesiones ? "sesiones" : "aulas")
                              : "El documento elegido (" + os::pathForUser(documento) +
                                    ") no es el que se exportó a las tablas del planificador" +
                                    (conRegistro ? " (" + exportado + ")" : std::string()) +
                                    ": es de otro centro o de otro curso";
  // When the record names a different document, choosing that one is offered first.
  const std::string paso =
      elMismo || !conRegistro
          ? "Exporte este documento, resuelva el horario en Dalmerin y vuelva a importar; o "
            "elija el documento que exportó a esas tablas."
          : "Elija " + os::pathForUser(r->documento) +
                "; o exporte este documento, resuelva el horario en Dalmerin y vuelva a "
                "importar.";
  // The count matches the measure chosen above: lessons of missing or changed sessions over placed
  // lessons, or lessons in missing rooms over lessons in a room.
  const std::string cuantas =
      porSesiones ? "de las " + plural(p.colocadas, "clase colocada", "clases colocadas") + ", " +
                        std::to_string(p.quitadas + p.cambiadas) +
                        " son de sesiones que en él no están o son otras"
                  : "de las " + plural(p.enAula, "clase en un aula", "clases en un aula") + ", " +
                        std::to_string(p.sinSuAula) + " son en aulas que en él no están";
  return parrafos(
      {que + ": " + cuantas + " (" + c.ejemplosEnLinea() + ").", paso, kNingunArchivoEscrito});
}

std::string PalabrasDeImportacion::caducada() const {
  std::string codigos;
  const std::vector<std::string>& cambiados = registro_->codigosCambiados;
  // At most three changed codes are listed; more are marked with "…".
  for (std::size_t i = 0; i < cambiados.size() && i < 3; ++i) {
    codigos += (i == 0 ? "" : "; ") + legible(cambiados[i]);
  }
  if (cambiados.size() > 3) codigos += "; …";
  return parrafos(
      {"La solución del planificador es la que había en su carpeta cuando se exportaron las "
       "tablas de ahora" +
           (deDonde(registro_).empty() ? std::string() : " (" + deDonde(registro_) + ")") +
           ", y esa exportación cambió lo que nombran algunos de sus códigos: " + codigos +
           ". Sus clases irían a otras asignaturas, profesores, aulas o grupos.",
       "Resuelva el horario en Dalmerin con las tablas de ahora y vuelva a importar; o, si "
       "quiere esa solución, restaure las tablas anteriores («Restaurar las tablas "
       "anteriores») e importe de nuevo.",
       kNingunArchivoEscrito});
}

// Rechazo::ninguno yields an empty string; the import builds these words only for a refusal,
// before anything is written.
std::string PalabrasDeImportacion::rechazo(const Decision& d, const fs::path& documento,
                                           const fs::path& carpeta) const {
  switch (d.rechazo) {
    case Rechazo::ninguno:
      break;
    case Rechazo::deLasAnteriores:
      return deLasAnteriores(d, carpeta);
    case Rechazo::deOtrasTablas:
      return deOtrasTablas(d);
    case Rechazo::documentoDeOtroCentro:
      return deOtroDocumento(d, documento);
    case Rechazo::empatadaDeLasAnteriores:
      return parrafos(
          {"La solución del planificador cabe tanto en las tablas que hay ahora en su carpeta "
           "como en las anteriores, que dan otras sesiones a algunas de sus clases; y se "
           "escribió antes de que estas ocuparan su lugar, cuando estaban las anteriores: es "
           "la solución de aquellas.",
           kResuelvaConLasTablasDeAhora, kNingunArchivoEscrito});
    case Rechazo::solucionCaducada:
      return caducada();
  }
  return {};
}

}  // namespace vestran
