/*
 * Builds the printable timetable as one HTML page and saves it. todasLasFichas picks the fichas;
 * hojasParaImprimir turns each week of each ficha into a HojaImprimible, filling one cell per
 * period and day from that week's lesson indices; horarioParaImprimir writes each sheet as a
 * section after a fixed print stylesheet. guardarParaImprimir first asks queHayEn whether the
 * destination holds something that must not be replaced, and only then writes the page in one
 * atomic step.
 */
#include "horario/HorarioImprimible.hpp"

#include "comun/Entradas.hpp"
#include "comun/Mensajes.hpp"
#include "horario/HorarioEnPalabras.hpp"
#include "intercambio/DocumentoDeIntercambio.hpp"
#include "store/errors.hpp"
#include "store/os/paths.hpp"
#include "store/os/replacing.hpp"
#include "store/os/whole_files.hpp"
#include "store/xml/root_name.hpp"

namespace vestran {

namespace {

// Escapes the four characters that could end element text or a double-quoted attribute value; the
// single quote is left as it is, and every attribute written in this file is double-quoted.
std::string html(std::string_view texto) {
  std::string s;
  s.reserve(texto.size());
  for (char c : texto) {
    switch (c) {
      case '&':
        s += "&amp;";
        break;
      case '<':
        s += "&lt;";
        break;
      case '>':
        s += "&gt;";
        break;
      case '"':
        s += "&quot;";
        break;
      default:
        s += c;
    }
  }
  return s;
}

// A sheet across holds this many periods at the font size given; more get a smaller one.
std::string tamanoDeLetra(std::size_t horas) {
  // The count is of all the frame's periods, breaks included: 8 rows give "10pt", 9 to 11 give
  // "8.5pt", and 12 give "7pt".
  return horas <= 8 ? "10pt" : horas <= 11 ? "8.5pt" : "7pt";
}

// Each week's section starts a new landscape A4 page, except the last one, so no blank sheet is
// printed at the end; lessons in a clash and the notes are shown in red.
constexpr std::string_view kEstilo = R"(
@page { size: A4 landscape; margin: 10mm; }
* { box-sizing: border-box; }
body { font-family: "Liberation Sans", Arial, Helvetica, sans-serif; margin: 0; color: #000; }
section.semana { break-after: page; page-break-after: always; break-inside: avoid;
                 page-break-inside: avoid; padding: 4mm 0; }
section.semana:last-of-type { break-after: auto; page-break-after: auto; }
h1 { font-size: 16pt; margin: 0 0 1mm 0; }
p.datos { font-size: 10pt; margin: 0 0 3mm 0; color: #333; }
table { width: 100%; border-collapse: collapse; table-layout: fixed; }
th, td { border: 1px solid #555; padding: 1mm 1.5mm; vertical-align: top; text-align: left; }
thead th { background: #e8e8e8; text-align: center; }
tbody th { width: 13%; background: #f4f4f4; font-weight: normal; white-space: nowrap; }
tr.recreo th, tr.recreo td { background: #f0f0f0; color: #555; }
td .clase + .clase { border-top: 1px dashed #999; margin-top: 1mm; padding-top: 1mm; }
td .materia { font-weight: bold; }
td.choque { background: #ffe0e0; }
td.choque .materia { color: #b00000; }
p.nota { font-size: 9pt; color: #b00000; margin: 2mm 0 0 0; }
@media screen { body { margin: 8mm; } section.semana { border-bottom: 2px solid #999;
  margin-bottom: 8mm; } }
)";

// A sheet as the page writes it.
void semana(std::string& out, const HojaImprimible& hoja) {
  out += "<section class=\"semana\">\n<h1>" + html(hoja.titulo) + "</h1>\n";
  out += "<p class=\"datos\">" + html(hoja.datos) + "</p>\n";
  out += "<table style=\"font-size: " + tamanoDeLetra(hoja.filas.size()) +
         "\">\n<thead><tr><th>Hora</th>";
  for (const std::string& dia : hoja.dias) out += "<th>" + html(dia) + "</th>";
  out += "</tr></thead>\n<tbody>\n";
  for (const HojaImprimible::Fila& fila : hoja.filas) {
    // A period that is not a teaching one gets the recreo class, so its whole row is greyed.
    out += std::string(fila.lectiva ? "<tr>" : "<tr class=\"recreo\">") + "<th>" + html(fila.hora) +
           "</th>";
    for (const HojaImprimible::Celda& celda : fila.celdas) {
      out += celda.choque ? "<td class=\"choque\">" : "<td>";
      for (const std::vector<std::string>& lineas : celda.clases) {
        // Each lesson's first line is set in bold as its subject, so every lesson is expected to
        // have at least one line, because front() is read without a check.
        out += "<div class=\"clase\"><div class=\"materia\">" + html(lineas.front()) + "</div>";
        for (std::size_t l = 1; l < lineas.size(); ++l) out += "<div>" + html(lineas[l]) + "</div>";
        out += "</div>";
      }
      out += "</td>";
    }
    out += "</tr>\n";
  }
  out += "</tbody>\n</table>\n";
  for (const std::vector<std::string>& nota : hoja.notas) {
    out += "<p class=\"nota\">" + html(nota.front());
    for (std::size_t l = 1; l < nota.size(); ++l) out += "<br>" + html(nota[l]);
    out += "</p>\n";
  }
  out += "</section>\n";
}

// Rows follow the frame's periods and columns its days; s.celdas[hora][d] holds indices into
// h.clases() for the lessons in that period and day, and each lesson is rendered as this view
// shows it in a cell.
HojaImprimible hoja(const Horario& h, Vista vista, std::size_t ficha, const Semana& s) {
  const MarcoDelHorario& marco = h.marcos()[s.marco];
  const Ficha& f = h.fichas(vista)[ficha];
  HojaImprimible hoja;
  hoja.titulo = tituloDeFicha(h, vista, ficha);
  hoja.datos = h.nombre() + " · Marco horario " + marco.enPalabras() + " · " + horasDeFicha(f);
  for (std::int32_t dia : marco.dias) hoja.dias.push_back(diaConMayuscula(dia));
  bool hayChoque = false;
  for (std::size_t hora = 0; hora < marco.horas.size(); ++hora) {
    const HoraDelMarco& hm = marco.horas[hora];
    HojaImprimible::Fila fila{etiquetaDeHora(hm), hm.lectiva(), {}};
    for (std::size_t d = 0; d < marco.dias.size(); ++d) {
      HojaImprimible::Celda celda;
      for (std::size_t c : s.celdas[hora][d]) {
        // A cell counts as in a clash if any of its lessons is; hayChoque gathers this across the
        // sheet so that the red legend is added only when some cell needs it.
        celda.choque = celda.choque || h.enChoque(c);
        celda.clases.push_back(h.enCelda(vista, h.clases()[c]));
      }
      hayChoque = hayChoque || celda.choque;
      fila.celdas.push_back(std::move(celda));
    }
    hoja.filas.push_back(std::move(fila));
  }
  std::vector<std::string> descuadradas = sesionesDescuadradasDe(h, vista, ficha);
  if (!descuadradas.empty()) {
    // The heading goes first, so the note prints the heading and then one session per line, joined
    // with <br>.
    descuadradas.insert(descuadradas.begin(), std::string(kSesionesDescuadradas));
    hoja.notas.push_back(std::move(descuadradas));
  }
  if (hayChoque) {
    hoja.notas.push_back(
        {"En rojo, clases en un choque: un profesor, un grupo o un aula con "
         "dos clases a la vez."});
  }
  return hoja;
}

}  // namespace

// Fichas come as groups, then teachers, then rooms, each view's fichas in index order; when a view
// is given, only that view's fichas are kept.
std::vector<FichaElegida> todasLasFichas(const Horario& h, std::optional<Vista> vista) {
  std::vector<FichaElegida> fichas;
  for (Vista v : {Vista::grupos, Vista::profesores, Vista::aulas}) {
    if (vista && *vista != v) continue;
    for (std::size_t i = 0; i < h.fichas(v).size(); ++i) fichas.emplace_back(v, i);
  }
  return fichas;
}

std::vector<HojaImprimible> hojasParaImprimir(const Horario& h,
                                              std::span<const FichaElegida> fichas) {
  std::vector<HojaImprimible> hojas;
  for (const auto& [vista, ficha] : fichas) {
    // One sheet for each week of each chosen ficha, in the order given; a ficha with no weeks adds
    // no sheet.
    for (const Semana& s : h.semanas(vista, ficha)) hojas.push_back(hoja(h, vista, ficha, s));
  }
  return hojas;
}

std::string horarioParaImprimir(const Horario& h, std::span<const FichaElegida> fichas) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n<title>Horario de " +
      html(h.nombre()) + "</title>\n<style>" + std::string(kEstilo) + "</style>\n</head>\n<body>\n";
  for (const HojaImprimible& hoja : hojasParaImprimir(h, fichas)) semana(out, hoja);
  return out + "</body>\n</html>\n";
}

}  // namespace vestran

namespace vestran {

namespace {

namespace fs = std::filesystem;

// What stands at `destino` that a printable page must not replace, in words; empty when
// nothing does.
std::string queHayEn(const fs::path& destino, const Horario& horario) {
  // A free name may be written, and so may a link, since the link itself is replaced; any entry
  // that is not a regular file, such as a folder or a device, is refused with its description.
  const Entrada hay = os::entryAt(destino);
  if (hay == Entrada::ninguna || hay == Entrada::enlace) return {};
  if (hay != Entrada::archivo) return "es " + std::string(unaEntrada(hay));
  std::error_code ec;
  // This form of fs::equivalent reports failure through ec and returns false, so a comparison that
  // cannot be made does not block the write; the check is skipped when the timetable has no file
  // of its own.
  if (!horario.archivo().empty() && fs::equivalent(destino, horario.archivo(), ec)) {
    return "es el resultado cuyo horario está viendo";
  }
  // A regular file whose XML root is the exchange document's root is refused; any other regular
  // file is overwritten.
  if (rootNameOf(destino) == kRaizDelDocumento) {
    return "es un documento de intercambio de Colmeda (o un resultado de la importación)";
  }
  return {};
}

}  // namespace

void guardarParaImprimir(const fs::path& destino, std::string_view pagina, const Horario& horario,
                         std::string_view extension) {
  // The refusal names what stands there, proposes a name ending in `extension`, and says that
  // nothing was written.
  if (const std::string hay = queHayEn(destino, horario); !hay.empty()) {
    throw DocumentError(
        parrafos({"No se guarda el horario para imprimir en " + os::pathForUser(destino) + ": " +
                      hay + ", y vestran no lo reemplaza.",
                  "Elija otro nombre para el archivo, por ejemplo uno que acabe en " +
                      std::string(extension) + ".",
                  kNingunArchivoEscrito}),
        {.file = destino});
  }
  try {
    // If the write fails, the file error is turned into a DocumentError that keeps its code as the
    // cause.
    os::writeFileAtomically(destino, pagina, os::AtLink::replace);
  } catch (const os::FileError& e) {
    throw DocumentError(
        parrafos({"No se pudo guardar el horario para imprimir en " + os::pathForUser(destino) +
                      ": " + os::describe(e.code()) + ".",
                  "Elija otra carpeta o nombre para el archivo."}),
        {.file = destino, .cause = e.code()});
  }
}

}  // namespace vestran
