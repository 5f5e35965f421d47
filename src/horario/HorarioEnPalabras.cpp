/*
 * Renders a Horario as text people read. semanaEnTexto gives one group, teacher or room: a title
 * with its hours, the sessions that miss their hours, then one grid per frame it has lessons in.
 * Each grid has periods as rows and the frame's days as columns, and its cells stack the lines of
 * each lesson, with "!" on lessons in a clash. resumenDelHorario gives the whole timetable:
 * totals, each ficha's hours with its mismatched sessions, the clashes and the problem lessons.
 * aAncho pads every cell to one width so the "|" borders line up.
 */
#include "horario/HorarioEnPalabras.hpp"

#include <algorithm>

#include "comun/Mensajes.hpp"
#include "store/text.hpp"

namespace vestran {

namespace {

// The text cut or padded to `ancho` characters.
std::string aAncho(const std::string& s, std::size_t ancho) {
  // Counts characters rather than bytes, so "ª" and "–" take one column each. A longer text keeps
  // ancho-1 characters plus "…": "Matemáticas" at 6 becomes "Matem…".
  const std::size_t n = charCount(s);
  if (n > ancho) return firstChars(s, ancho - 1) + "…";
  return s + std::string(ancho - n, ' ');
}

}  // namespace

std::string tituloDeFicha(const Horario& h, Vista vista, std::size_t ficha) {
  const Ficha& f = h.fichas(vista)[ficha];
  switch (vista) {
    case Vista::grupos:
      return "Grupo " + f.nombre;
    case Vista::profesores:
      // The short name is added in brackets only when it differs, as in "Profesor/a García López,
      // Juana (JGL)".
      return "Profesor/a " + f.nombre + (f.codigo != f.nombre ? " (" + f.codigo + ")" : "");
    case Vista::aulas:
      return f.nombre;
  }
  // Reached only for a Vista value outside the three named cases.
  return f.nombre;
}

std::string horasDeFicha(const Ficha& f) {
  // With asked hours this shows placed against asked, "2 de 3 horas", where placed counts only
  // lessons with a known session. Otherwise, as for rooms, it counts every lesson the ficha has.
  if (f.horasPedidas) {
    return std::to_string(f.horasColocadas) + " de " + plural(*f.horasPedidas, "hora", "horas");
  }
  const std::size_t n = f.clases.size();
  return plural(n, "hora", "horas");
}

std::vector<std::string> sesionesDescuadradasDe(const Horario& h, Vista vista, std::size_t ficha) {
  std::vector<std::string> lineas;
  // Each entry indexes sesionesDescuadradas(), so the session is looked up there.
  for (std::uint32_t s : h.fichas(vista)[ficha].descuadradas) {
    lineas.push_back(h.enPalabras(h.sesionesDescuadradas()[s]));
  }
  return lineas;
}

std::string diaConMayuscula(std::int32_t dia) {
  std::string d = nombreDelDia(dia);
  // Only an ASCII lowercase first letter is raised, so "lunes" becomes "Lunes".
  if (!d.empty() && d[0] >= 'a' && d[0] <= 'z') d[0] = static_cast<char>(d[0] - 'a' + 'A');
  return d;
}

std::string etiquetaDeHora(const HoraDelMarco& hora) {
  // Gives "3ª 10:20–11:15", with the period's kind appended when it is not a teaching one, such as
  // "Recreo".
  std::string s = std::to_string(hora.indice) + "ª";
  if (!hora.entrada.empty()) s += " " + hora.entrada + "–" + hora.salida;
  if (!hora.lectiva()) s += " " + hora.tipo;
  return s;
}

std::string semanaEnTexto(const Horario& h, Vista vista, std::size_t ficha, std::size_t ancho) {
  std::string out;
  const Ficha& f = h.fichas(vista)[ficha];
  const std::vector<Semana> semanas = h.semanas(vista, ficha);
  out += tituloDeFicha(h, vista, ficha) + ": " + horasDeFicha(f) + "\n";
  const std::vector<std::string> descuadradas = sesionesDescuadradasDe(h, vista, ficha);
  if (!descuadradas.empty()) out += std::string(kSesionesDescuadradas) + "\n";
  for (const std::string& d : descuadradas) out += "  " + d + "\n";
  if (semanas.empty()) return out + "  (no tiene clases en el horario)\n";
  // Width of the hour column; longer labels are cut with "…".
  const std::size_t primera = 22;
  for (const Semana& s : semanas) {
    const MarcoDelHorario& marco = h.marcos()[s.marco];
    out += "\nMarco horario " + marco.enPalabras() + "\n";
    // Each column's dash run is its width plus two, for the space on either side of the text.
    std::string raya = "+" + std::string(primera + 2, '-');
    for (std::size_t d = 0; d < marco.dias.size(); ++d) raya += "+" + std::string(ancho + 2, '-');
    raya += "+\n";
    out += raya + "| " + aAncho("Hora", primera) + " ";
    for (std::int32_t dia : marco.dias) out += "| " + aAncho(diaConMayuscula(dia), ancho) + " ";
    out += "|\n" + raya;
    for (std::size_t hora = 0; hora < marco.horas.size(); ++hora) {
      // The lines of each cell: every lesson's, one after another.
      std::vector<std::vector<std::string>> celdas(marco.dias.size());
      // Starts at 1 so a period with no lessons still gets one row to show its label.
      std::size_t alto = 1;
      for (std::size_t d = 0; d < marco.dias.size(); ++d) {
        for (std::size_t c : s.celdas[hora][d]) {
          std::vector<std::string> lineas = h.enCelda(vista, h.clases()[c]);
          // Only the first line of a clashing lesson is marked, so each lesson gets a single "!".
          if (h.enChoque(c)) lineas.front() = "! " + lineas.front();
          celdas[d].insert(celdas[d].end(), lineas.begin(), lineas.end());
        }
        alto = std::max(alto, celdas[d].size());
      }
      for (std::size_t l = 0; l < alto; ++l) {
        // The period's label goes on its first row only; the rows below it are blank.
        out += "| " + aAncho(l == 0 ? etiquetaDeHora(marco.horas[hora]) : "", primera) + " ";
        for (const auto& celda : celdas)
          out += "| " + aAncho(l < celda.size() ? celda[l] : "", ancho) + " ";
        out += "|\n";
      }
      out += raya;
    }
  }
  // The footnote appears once when any of the ficha's lessons is in a clash.
  bool choque = false;
  for (std::size_t c : f.clases) choque = choque || h.enChoque(c);
  if (choque)
    out += "! clase en un choque: un profesor, un grupo o un aula con dos clases a la vez\n";
  return out;
}

std::vector<std::string> resumenDelHorario(const Horario& h) {
  std::vector<std::string> l;
  l.push_back("Horario de " + h.nombre() + ": " + std::to_string(h.clases().size()) + " clases; " +
              std::to_string(h.fichas(Vista::grupos).size()) + " grupos, " +
              std::to_string(h.fichas(Vista::profesores).size()) + " profesores, " +
              std::to_string(h.fichas(Vista::aulas).size()) + " aulas.");
  // Without a lesson every session misses its hours: naming them all says nothing.
  const bool sinClases = h.clases().empty();
  if (sinClases) {
    l.push_back(
        "El documento no tiene ninguna clase en su horario. Si buscaba el horario que "
        "escribió la importación, elija el archivo que empieza por ResultadoVestran.");
  }
  for (const auto& [vista, que] :
       {std::pair{Vista::grupos, "Grupos"}, std::pair{Vista::profesores, "Profesores"},
        std::pair{Vista::aulas, "Aulas"}}) {
    l.push_back(std::string(que) + " (horas colocadas):");
    for (std::size_t i = 0; i < h.fichas(vista).size(); ++i) {
      const Ficha& f = h.fichas(vista)[i];
      // Only fichas with asked hours can mismatch, so a room is never marked "no coinciden".
      const bool faltan = f.horasPedidas && f.horasColocadas != *f.horasPedidas;
      l.push_back("  " + tituloDeFicha(h, vista, i) + ": " + horasDeFicha(f) +
                  (faltan ? "  <- no coinciden" : ""));
      if (vista == Vista::aulas || sinClases) continue;  // a room's are its groups' and teachers'
      for (const std::string& d : sesionesDescuadradasDe(h, vista, i)) l.push_back("    " + d);
    }
  }
  l.push_back("Choques: " + std::to_string(h.choques().size()));
  for (const Choque& c : h.choques()) l.push_back("  " + h.enPalabras(c));
  l.push_back("Clases con problemas: " + std::to_string(h.problemas().size()));
  for (const std::string& p : h.problemas()) l.push_back("  " + p);
  return l;
}

}  // namespace vestran
