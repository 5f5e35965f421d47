/*
 * Lists the document's timetable frames with their periods, checks each frame and a choice of one
 * or two, and packs chosen identifiers into fixed-width slots and back. horasPorMarco makes one
 * pass over the periods, and both listarMarcos and horasDelMarco build on it. evaluarSeleccion
 * checks indexes picked from the list, while marcosPorIdentificador resolves a comma-separated
 * text to indexes and throws SeleccionInvalida when that check fails. marcosElegidos splits a
 * packed string made of those slots, and exigirIdentificadoresDistintos throws on repeated
 * identifiers.
 */
#include "exportar/MarcosHorarios.hpp"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "intercambio/ConjuntoDeTablas.hpp"
#include "intercambio/DocumentoDeIntercambio.hpp"
#include "store/os/paths.hpp"
#include "store/text.hpp"

namespace vestran {

namespace {

constexpr std::size_t kAnchoLinea = 30;
// Each identifier takes a slot of the planner's code width.
constexpr std::size_t kAnchoHueco = kLongitudCodigo;

// The first attribute, whatever its name, is the frame's identifier; a frame without attributes
// gets an empty one.
std::string primerAtributo(const CompactElement& marco) {
  const auto atributos = marco.attributes();
  return atributos.empty() ? std::string() : atributos.front().value;
}

struct HorasDeMarco {
  std::vector<std::string> primerDia;  // the chooser's lines
  std::size_t periodos = 0;            // on every day, the identifier compared trimmed
};

// The periods of every frame identifier, in document order, in one pass.
std::unordered_map<std::string, HorasDeMarco> horasPorMarco(const CompactDocument& documento) {
  std::unordered_map<std::string, HorasDeMarco> horas;
  for (const CompactElement& tramo : documento.select(kRutaTramos)) {
    const std::string submarco = tramo.child("submarco").text();
    // Periods are counted under the trimmed submarco, but first-day lines are stored under it
    // untrimmed. An identifier with spaces therefore has two entries, which listarMarcos reads
    // separately.
    ++horas[trim(submarco)].periodos;
    if (tramo.child("dia").text() != "0") continue;
    // Only day "0" gives chooser lines. For example, indice 1, entrada 08:00, salida 08:55 and
    // Tipo X give "1-08:00-08:55-X", cut to 30 characters.
    const std::string linea = tramo.child("indice").text() + "-" +
                              tramo.child("horaEntrada").text() + "-" +
                              tramo.child("horaSalida").text() + "-" + tramo.child("Tipo").text();
    horas[submarco].primerDia.push_back(firstChars(linea, kAnchoLinea));
  }
  return horas;
}

}  // namespace

std::vector<std::string> horasDelMarco(const CompactDocument& documento, std::string_view id) {
  // The whole map is built again on each call, and the identifier is matched untrimmed.
  auto horas = horasPorMarco(documento);
  const auto it = horas.find(std::string(id));
  return it == horas.end() ? std::vector<std::string>() : std::move(it->second.primerDia);
}

std::vector<MarcoHorario> listarMarcos(const CompactDocument& documento) {
  const auto horas = horasPorMarco(documento);
  std::vector<MarcoHorario> marcos;
  for (const CompactElement& marco : documento.select(kRutaMarcos)) {
    MarcoHorario m;
    m.id = primerAtributo(marco);
    m.nombre = trim(marco.attribute("nombre").value_or(""));
    if (const auto it = horas.find(m.id); it != horas.end()) m.horas = it->second.primerDia;
    if (const auto it = horas.find(trim(m.id)); it != horas.end()) m.periodos = it->second.periodos;
    marcos.push_back(std::move(m));
  }
  return marcos;
}

std::optional<std::string> avisoDelMarco(const MarcoHorario& marco) {
  const std::string id = trim(marco.id);
  if (charCount(id) > kAnchoHueco) {
    return "No se puede exportar: su identificador tiene " + std::to_string(charCount(id)) +
           " caracteres y el planificador solo guarda " + std::to_string(kAnchoHueco) +
           ". Acórtelo en Colmeda.";
  }
  if (marco.periodos == 0) {
    return "No se puede exportar: no tiene ninguna hora (tramo) suya en el documento.";
  }
  return std::nullopt;
}

SeleccionMarcos evaluarSeleccion(const std::vector<MarcoHorario>& marcos,
                                 const std::vector<std::size_t>& seleccionados) {
  // The choice is sorted, repeats are removed and indexes past the list are dropped before
  // counting. With three frames, {2, 2, 9} counts as one frame.
  std::vector<std::size_t> enOrden = seleccionados;
  std::sort(enOrden.begin(), enOrden.end());
  enOrden.erase(std::unique(enOrden.begin(), enOrden.end()), enOrden.end());
  std::erase_if(enOrden, [&](std::size_t i) { return i >= marcos.size(); });

  SeleccionMarcos s;
  // Both failing branches set mensaje. resultado is still filled from the remaining indexes when
  // the choice fails.
  s.resultMH = true;
  if (enOrden.size() > 2) {
    s.mensaje = kDemasiadosMarcos;
    s.resultMH = false;
  } else if (enOrden.empty()) {
    s.mensaje = kAlMenosUnMarco;
    s.resultMH = false;
  }
  for (std::size_t i : enOrden) {
    // Each identifier is padded with spaces and cut to one slot of width w: "A" becomes "A" and
    // w−1 spaces. Two frames make 2·w characters, the length marcosElegidos splits.
    s.resultado += firstChars(marcos[i].id + std::string(kAnchoHueco, ' '), kAnchoHueco);
  }
  s.elegidos = std::move(enOrden);
  return s;
}

std::vector<std::size_t> marcosPorIdentificador(const std::vector<MarcoHorario>& marcos,
                                                std::string_view lista) {
  std::vector<std::size_t> elegidos;
  std::vector<std::string> nombrados;
  std::size_t inicio = 0;
  // The `<=` bound handles the piece after the last comma; empty pieces are skipped, so "A,,B,"
  // names A and B.
  while (inicio <= lista.size()) {
    const std::size_t fin = std::min(lista.find(',', inicio), lista.size());
    const std::string id = trim(lista.substr(inicio, fin - inicio));
    inicio = fin + 1;
    if (id.empty()) continue;
    // A name repeated after trimming is refused even if it would pick the same frame.
    if (std::find(nombrados.begin(), nombrados.end(), id) != nombrados.end()) {
      throw SeleccionInvalida("El marco horario '" + id +
                              "' está nombrado dos veces; nombre "
                              "uno o dos marcos distintos.");
    }
    nombrados.push_back(id);
    bool encontrado = false;
    // Every frame whose trimmed identifier equals the name is taken, so one name can add several
    // indexes.
    for (std::size_t i = 0; i < marcos.size(); ++i) {
      if (trim(marcos[i].id) == id) {
        elegidos.push_back(i);
        encontrado = true;
      }
    }
    if (!encontrado) {
      throw SeleccionInvalida("El documento no tiene ningún marco horario con el identificador '" +
                              id + "'.");
    }
  }
  std::sort(elegidos.begin(), elegidos.end());
  elegidos.erase(std::unique(elegidos.begin(), elegidos.end()), elegidos.end());
  const SeleccionMarcos s = evaluarSeleccion(marcos, elegidos);
  if (!s.resultMH) throw SeleccionInvalida(std::string(*s.mensaje));
  return elegidos;
}

void exigirIdentificadoresDistintos(const CompactDocument& documento,
                                    const std::filesystem::path& archivo) {
  // A std::map orders the identifiers, so the first repeated one in that order is the one
  // reported.
  std::map<std::string, std::vector<int>> lineas;
  for (const CompactElement& marco : documento.select(kRutaMarcos)) {
    lineas[trim(primerAtributo(marco))].push_back(marco.line());
  }
  for (const auto& [id, donde] : lineas) {
    if (donde.size() < 2) continue;
    std::string detalle =
        "Los <marcoHorario> con el identificador '" + id + "' están en las líneas";
    for (std::size_t i = 0; i < donde.size(); ++i) {
      // The lines are joined as "líneas 3, 8 y 12".
      detalle += (i == 0 ? " " : i + 1 == donde.size() ? " y " : ", ") + std::to_string(donde[i]);
    }
    throw DocumentError(parrafos({"El documento " + os::pathForUser(archivo) + " tiene " +
                                      std::to_string(donde.size()) +
                                      " marcos horarios con el mismo identificador '" + id +
                                      "', y el planificador no podría distinguir sus horas.",
                                  "Dé a cada marco horario un identificador distinto en Colmeda "
                                  "y exporte el documento de nuevo.",
                                  kNingunaTablaModificada}),
                        {.file = archivo}, detalle + ".");
  }
}

MarcosElegidos marcosElegidos(std::string_view seleccion) {
  MarcosElegidos m;
  // Only a string of exactly two slots gives a second frame; any other length yields just its
  // first slot, trimmed.
  if (charCount(seleccion) == 2 * kAnchoHueco) {
    m.MarcoElegido1 = trim(firstChars(seleccion, kAnchoHueco));
    m.MarcoElegido2 = trim(lastChars(seleccion, kAnchoHueco));
  } else {
    m.MarcoElegido1 = trim(firstChars(seleccion, kAnchoHueco));
  }
  return m;
}

}  // namespace vestran
