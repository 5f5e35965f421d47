#include "importar/Coherencia.hpp"

#include <algorithm>
#include <limits>
#include <numeric>

#include "store/table/planner_text.hpp"
#include "store/text.hpp"

namespace vestran {

namespace {

constexpr std::size_t kEjemplos = 3;

}  // namespace

void Encaje::clave(std::string& k, std::string_view a, std::string_view g, std::string_view p) {
  k.clear();
  k.append(a).append(1, '\x1f').append(g).append(1, '\x1f').append(p);
}

Encaje::Encaje(std::span<const TernaDeLaSolucion> ternas) {
  std::size_t tamano = 0;
  for (const TernaDeLaSolucion& t : ternas) {
    tamano += t.asignatura.size() + t.grupo.size() + t.profesor.size() + 2;
  }
  // Made at its size at once: the map's keys are views of it.
  claves_.reserve(tamano);
  exactas_.reserve(ternas.size());
  lecciones_.reserve(ternas.size());
  exacta_.reserve(ternas.size());
  claveDeGrupo_.reserve(ternas.size());
  for (const TernaDeLaSolucion& t : ternas) {
    const std::size_t inicio = claves_.size();
    claves_.append(t.asignatura).append(1, '\x1f').append(t.grupo).append(1, '\x1f');
    claveDeGrupo_.push_back(static_cast<std::uint32_t>(claves_.size() - inicio));
    claves_.append(t.profesor);
    exacta_.push_back(static_cast<std::uint32_t>(
        exactas_.insert(std::string_view(claves_).substr(inicio), {}).first));
    lecciones_.push_back(t.colocadas);
  }
}

void Encaje::ofrecer(Oferta& o, std::size_t numero, std::optional<std::int64_t> horas) {
  if (o.primera == 0) o.primera = static_cast<std::uint32_t>(numero);
  if (!horas) o.sinLimite = true;
  o.horas += std::max<std::int64_t>(horas.value_or(0), 0);
}

void Encaje::fila(std::size_t numero, std::string_view asignatura, std::string_view grupo,
                  std::string_view profesor, std::optional<std::int64_t> horas) {
  clave(clave_, asignatura, grupo, profesor);
  if (Oferta* o = exactas_.find(clave_)) {
    ofrecer(*o, numero, horas);
    return;
  }
  const bool conHoras = horas.value_or(1) > 0;
  if (profesor.empty()) {
    // A row without a teacher, for the lessons of its subject and group without a row of
    // their own; its key is the one just made.
    DeGrupo& g = sinProfesor_.tryEmplace(clave_, {});
    ofrecer(g.oferta, numero, horas);
    if (conHoras && g.filasConHoras++ < kEjemplos) g.ejemplos.push_back(numero);
    return;
  }
  if (conHoras && filasAjenas_++ < kEjemplos) ejemplosAjenos_.push_back(numero);
}

const std::vector<std::optional<std::size_t>>& Encaje::alGrupo() const {
  if (alGrupo_) return *alGrupo_;
  alGrupo_.emplace(lecciones_.size());
  for (std::size_t i = 0; i < lecciones_.size(); ++i) {
    if (exactas_.valueAt(exacta_[i]).primera != 0 || sinProfesor_.size() == 0) continue;
    // The terna's key up to its teacher is its subject's and group's without one.
    (*alGrupo_)[i] = sinProfesor_.position(exactas_.keyAt(exacta_[i]).substr(0, claveDeGrupo_[i]));
  }
  return *alGrupo_;
}

std::optional<std::size_t> Encaje::sesion(std::size_t terna) const {
  const Oferta& propia = exactas_.valueAt(exacta_[terna]);
  if (propia.primera != 0) return propia.primera;
  const auto g = alGrupo()[terna];
  if (!g) return std::nullopt;
  return sinProfesor_.valueAt(*g).oferta.primera;
}

const std::vector<std::size_t>& Encaje::sobrantes() const {
  if (sobrantes_) return *sobrantes_;
  sobrantes_.emplace(lecciones_.size(), 0);
  constexpr std::int64_t kSinLimite = std::numeric_limits<std::int64_t>::max() / 2;
  const auto horasDe = [&](const Oferta& o) { return o.sinLimite ? kSinLimite : o.horas; };
  // The rows of a subject and group without a teacher are shared, in order, by the ternas
  // that go to them: the first take the hours, the last find none left.
  std::vector<std::int64_t> quedan(sinProfesor_.size());
  for (std::size_t g = 0; g < sinProfesor_.size(); ++g) {
    quedan[g] = horasDe(sinProfesor_.valueAt(g).oferta);
  }
  for (std::size_t i = 0; i < lecciones_.size(); ++i) {
    std::int64_t propias = horasDe(exactas_.valueAt(exacta_[i]));
    const auto g = alGrupo()[i];
    std::int64_t& horas = g ? quedan[*g] : propias;
    const auto caben =
        sesion(i) ? static_cast<std::size_t>(std::max<std::int64_t>(horas, 0)) : std::size_t{0};
    (*sobrantes_)[i] = lecciones_[i] > caben ? lecciones_[i] - caben : 0;
    horas -= static_cast<std::int64_t>(lecciones_[i]);
  }
  return *sobrantes_;
}

std::size_t Encaje::sobran(std::size_t terna) const { return sobrantes()[terna]; }

std::size_t Encaje::sobranEnTotal() const {
  const auto& s = sobrantes();
  return std::accumulate(s.begin(), s.end(), std::size_t{0});
}

std::vector<bool> Encaje::gruposConLecciones() const {
  std::vector<bool> usado(sinProfesor_.size(), false);
  for (const auto& g : alGrupo()) {
    if (g) usado[*g] = true;
  }
  return usado;
}

std::size_t Encaje::sesionesSinLecciones() const {
  const std::vector<bool> usado = gruposConLecciones();
  std::size_t n = filasAjenas_;
  for (std::size_t g = 0; g < sinProfesor_.size(); ++g) {
    if (!usado[g]) n += sinProfesor_.valueAt(g).filasConHoras;
  }
  return n;
}

std::vector<std::size_t> Encaje::ejemplosSinLecciones() const {
  const std::vector<bool> usado = gruposConLecciones();
  std::vector<std::size_t> ejemplos = ejemplosAjenos_;
  for (std::size_t g = 0; g < sinProfesor_.size(); ++g) {
    if (!usado[g]) {
      const auto& e = sinProfesor_.valueAt(g).ejemplos;
      ejemplos.insert(ejemplos.end(), e.begin(), e.end());
    }
  }
  std::sort(ejemplos.begin(), ejemplos.end());
  if (ejemplos.size() > kEjemplos) ejemplos.resize(kEjemplos);
  return ejemplos;
}

namespace {

// Whether the tables' text is the document's as the export would have stored it.
bool mismoTexto(std::string_view enTablas, std::string_view enDocumento, std::size_t ancho) {
  if (enTablas.empty()) return true;  // the tables do not say
  if (enTablas == enDocumento) return true;
  if (isAscii(enTablas) && isAscii(enDocumento)) {
    // Each character a byte, every one the code page's: the cut is by bytes.
    return equalsAsciiIgnoringCase(enTablas, enDocumento.substr(0, ancho));
  }
  return equalsIgnoringCase(enTablas, storedInPlannerTable(enDocumento, ancho)) ||
         equalsIgnoringCase(enTablas, firstChars(enDocumento, ancho));
}

}  // namespace

EnElDocumento comparar(const SesionSegunLasTablas& t, const SesionSegunElDocumento* d) {
  if (!d) return EnElDocumento::quitada;
  const bool igual = mismoTexto(t.materia, d->materia, t.anchoMateria) &&
                     mismoTexto(t.grupo, d->grupo, t.anchoGrupo) &&
                     mismoTexto(t.profesor, d->profesor, t.anchoProfesor);
  return igual ? EnElDocumento::igual : EnElDocumento::cambiada;
}

Veredicto juzgar(const Pruebas& p) {
  if (p.desencajadas > 0) {
    return p.desencajadasEnLasAnteriores == std::size_t{0} ? Veredicto::deLasAnteriores
                                                           : Veredicto::deOtrasTablas;
  }
  // A few sessions removed or changed in Colmeda since the export leave their lessons out;
  // most of them, another school's or another year's document.
  if ((p.quitadas + p.cambiadas) * 2 > p.colocadas) return Veredicto::documentoDeOtroCentro;
  return Veredicto::escribir;
}

}  // namespace vestran
