/*
 * Writes the placed lessons as markup. escribirClases walks SOLUC's placed lessons in order and
 * takes each one's ASIGT row from d.reparto.fila[k]. A lesson whose session the document removed
 * or changed is counted and listed, not written. The others get their frame, room, session and
 * teacher pieces from Piezas, which makes each piece once per index (or per row) and reuses it.
 * The slots of the written lessons are then searched for clashes.
 */
#include "importar/EscrituraDeImportacion.hpp"

#include <optional>

#include "comun/Mensajes.hpp"
#include "horario/Choques.hpp"
#include "store/number_map.hpp"
#include "store/text.hpp"

namespace vestran {

namespace {

// The pieces of markup of each value, made the first time a lesson needs them.
class Piezas {
 public:
  Piezas(ClasesEnMarcado& marcado, const SolucionLeida& s, const Decision& d)
      : m_(marcado),
        s_(s),
        d_(d),
        marcos_(s.marcos.size()),
        aulas_(s.aulas.size()),
        profesores_(s.profesores.size()) {}

  ClasesEnMarcado::Pieza marco(std::uint32_t n) {
    if (!marcos_[n]) marcos_[n] = m_.marco(s_.marcos.en(n).identificador);
    return *marcos_[n];
  }
  // A blank room is the generic one; a room the document no longer has goes without one.
  ClasesEnMarcado::Pieza aula(std::uint32_t n) {
    // A blank room gets the generic piece. A concrete room the document still has is written by
    // id. Any other room, including one that is not concrete, gets an empty piece.
    if (!aulas_[n]) {
      const AulaDeSoluc& a = s_.aulas.en(n);
      aulas_[n] = trim(a.texto).empty()                 ? m_.aula("anonima", a.nombre)
                  : a.concreta && d_.aulaEnDocumento[n] ? m_.aula("id", a.nombre)
                                                        : m_.aula({}, {});
    }
    return *aulas_[n];
  }
  ClasesEnMarcado::Pieza sesion(std::uint32_t fila, const SesionDeFila& sesion) {
    // The 0 is only a placeholder: the first lesson for a row makes its piece, and later lessons
    // to the same row reuse it.
    auto [pieza, nueva] = sesiones_.tryEmplace(fila, 0);
    if (nueva) pieza = m_.sesion(sesion.clSesion);
    return pieza;
  }
  ClasesEnMarcado::Pieza profesor(std::uint32_t n) {
    if (!profesores_[n]) profesores_[n] = m_.profesor(s_.profesores.en(n).texto);
    return *profesores_[n];
  }

 private:
  ClasesEnMarcado& m_;
  const SolucionLeida& s_;
  const Decision& d_;
  std::vector<std::optional<ClasesEnMarcado::Pieza>> marcos_, aulas_, profesores_;
  NumberMap<ClasesEnMarcado::Pieza> sesiones_;
};

}  // namespace

ClasesEscritas escribirClases(ClasesEnMarcado& marcado, const SolucionLeida& s, const Decision& d,
                              const PalabrasDeImportacion& palabras) {
  ClasesEscritas r;
  Piezas piezas(marcado, s, d);
  marcado.reservar(s.colocadas.size());
  std::vector<std::size_t> escritas;
  std::vector<ClaseEnHueco> huecos;
  escritas.reserve(s.colocadas.size());
  huecos.reserve(s.colocadas.size());
  // Each subject, group and teacher, and each room, named once among the examples.
  std::vector<bool> ternaNombrada(s.ternas.size(), false);
  std::vector<bool> aulaNombrada(s.aulas.size(), false);
  for (std::size_t k = 0; k < s.colocadas.size(); ++k) {
    const LeccionColocada& l = s.colocadas[k];
    const std::uint32_t fila = d.reparto.fila[k];
    // This assumes every row in reparto.fila has an entry, as compararSesiones adds one for each.
    const SesionDeFila& sesion = *d.sesiones.find(fila);
    if (sesion.enDocumento != EnElDocumento::igual) {
      const bool quitada = sesion.enDocumento == EnElDocumento::quitada;
      Casos& casos = quitada ? r.quitadas : r.cambiadas;
      // Only the first lesson of a terna is named in the summary; later ones just raise the total.
      // Every lesson still goes into noEscritas.
      if (ternaNombrada[l.terna]) {
        ++casos.total;
      } else {
        casos.contar([&] { return palabras.enPalabras(l.terna); });
        ternaNombrada[l.terna] = true;
      }
      r.noEscritas.push_back(palabras.enDetalle(l.terna) + ", " + palabras.cuando(l) +
                             (quitada ? ": su sesión ya no está en el documento"
                                      : ": su sesión es otra en el documento"));
      continue;
    }
    // A lesson in a room the document lacks is still written, with the empty room piece.
    if (s.aulas.en(l.aula).concreta && !d.aulaEnDocumento[l.aula]) {
      ++r.clasesSinSuAula;
      if (!aulaNombrada[l.aula]) {
        r.aulasQuitadas.contar([&] { return "«" + legible(s.aulas.en(l.aula).nombre) + "»"; });
        aulaNombrada[l.aula] = true;
      }
    }
    marcado.escribir(l.hueco.dia, l.hueco.indice, piezas.marco(l.marco), piezas.aula(l.aula),
                     piezas.sesion(fila, sesion), piezas.profesor(l.profesor));
    // escritas[i] is the lesson index of huecos[i], so a clash can be traced back to its lessons.
    escritas.push_back(k);
    ClaseEnHueco hueco = l.hueco;
    // A lesson without its room clashes with nobody in it.
    if (!d.aulaEnDocumento[l.aula]) hueco.aula = 0;
    huecos.push_back(hueco);
    ++r.tramos;
  }
  for (const Choque& ch : buscarChoques(huecos)) {
    r.choques.contar([&] { return palabras.choque(ch, escritas); });
  }
  return r;
}

}  // namespace vestran
