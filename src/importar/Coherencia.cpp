#include "importar/Coherencia.hpp"

#include <algorithm>
#include <chrono>

#include "store/table/planner_text.hpp"
#include "store/text.hpp"

namespace vestran {

namespace {

constexpr std::size_t kEjemplos = 3;

void clave(std::string& k, std::string_view a, std::string_view g, std::string_view p) {
  k.clear();
  k.append(a).append(1, '\x1f').append(g).append(1, '\x1f').append(p);
}

}  // namespace

Encaje::Encaje(std::span<const TernaDeLaSolucion> ternas) {
  std::size_t tamano = 0;
  for (const TernaDeLaSolucion& t : ternas) {
    tamano += t.asignatura.size() + t.grupo.size() + t.profesor.size() + 2;
  }
  // Made at its size at once: the map's keys are views of it.
  claves_.reserve(tamano);
  exactas_.reserve(ternas.size());
  exacta_.reserve(ternas.size());
  claveDeGrupo_.reserve(ternas.size());
  inicio_.reserve(ternas.size());
  for (const TernaDeLaSolucion& t : ternas) {
    const std::size_t inicio = claves_.size();
    claves_.append(t.asignatura).append(1, '\x1f').append(t.grupo).append(1, '\x1f');
    inicio_.push_back(static_cast<std::uint32_t>(inicio));
    claveDeGrupo_.push_back(static_cast<std::uint32_t>(claves_.size() - inicio));
    claves_.append(t.profesor);
    // A terna without a teacher has no rows of its own: its key is its group's.
    exacta_.push_back(
        t.profesor.empty()
            ? kNinguna
            : static_cast<std::uint32_t>(
                  exactas_.insert(std::string_view(claves_).substr(inicio), {}).first));
  }
}

void Encaje::anadirA(Lista& lista, std::size_t numero, std::optional<std::int64_t> horas) {
  const auto i = static_cast<std::uint32_t>(filas_.size());
  filas_.push_back(
      {static_cast<std::uint32_t>(numero), horas ? std::max<std::int64_t>(*horas, 0) : kSinLimite});
  if (lista.ultima == kNinguna) {
    lista.primera = i;
  } else {
    filas_[lista.ultima].siguiente = i;
  }
  lista.ultima = i;
}

void Encaje::fila(std::size_t numero, std::string_view asignatura, std::string_view grupo,
                  std::string_view profesor, std::optional<std::int64_t> horas) {
  clave(clave_, asignatura, grupo, profesor);
  const bool conHoras = horas.value_or(1) > 0;
  if (profesor.empty()) {
    // A row without a teacher, for the lessons of its subject and group without a row of
    // their own; its key is the one just made.
    DeGrupo& g = sinProfesor_.tryEmplace(clave_, {});
    anadirA(g.filas, numero, horas);
    if (conHoras && g.filasConHoras++ < kEjemplos) g.ejemplos.push_back(numero);
    return;
  }
  if (Lista* l = exactas_.find(clave_)) {
    anadirA(*l, numero, horas);
    return;
  }
  if (conHoras && filasAjenas_++ < kEjemplos) ejemplosAjenos_.push_back(numero);
}

const std::vector<std::uint32_t>& Encaje::destinos() const {
  if (destinos_) return *destinos_;
  destinos_.emplace(exacta_.size(), kNinguna);
  for (std::size_t i = 0; i < exacta_.size(); ++i) {
    if (exacta_[i] != kNinguna && exactas_.valueAt(exacta_[i]).primera != kNinguna) {
      (*destinos_)[i] = exacta_[i];
      continue;
    }
    // The terna's key up to its teacher is its subject's and group's without one.
    const std::string_view grupo = std::string_view(claves_).substr(inicio_[i], claveDeGrupo_[i]);
    if (const auto g = sinProfesor_.position(grupo)) {
      (*destinos_)[i] = static_cast<std::uint32_t>(*g) | kDeGrupo;
    }
  }
  return *destinos_;
}

const Encaje::Lista* Encaje::listaDe(std::uint32_t destino) const {
  if (destino == kNinguna) return nullptr;
  if (destino & kDeGrupo) return &sinProfesor_.valueAt(destino & ~kDeGrupo).filas;
  return &exactas_.valueAt(destino);
}

bool Encaje::tieneSesion(std::size_t terna) const { return destinos()[terna] != kNinguna; }

Reparto Encaje::repartir(std::span<const std::uint32_t> ternaDeCadaLeccion) const {
  Reparto r;
  r.fila.reserve(ternaDeCadaLeccion.size());
  r.sobran.assign(exacta_.size(), 0);
  // The hours each row has left, and the row each list now gives lessons to (by its first).
  std::vector<std::int64_t> quedan(filas_.size());
  for (std::size_t i = 0; i < filas_.size(); ++i) quedan[i] = filas_[i].horas;
  std::vector<std::uint32_t> enCurso(filas_.size(), kNinguna);
  for (const std::uint32_t t : ternaDeCadaLeccion) {
    const Lista* lista = listaDe(destinos()[t]);
    std::uint32_t fila = kNinguna;
    if (lista) {
      std::uint32_t& actual = enCurso[lista->primera];
      if (actual == kNinguna) actual = lista->primera;
      while (actual != kNinguna && quedan[actual] == 0) actual = filas_[actual].siguiente;
      fila = actual;
    }
    if (fila == kNinguna) {
      r.fila.push_back(0);
      ++r.sobran[t];
      ++r.sobranEnTotal;
      continue;
    }
    if (quedan[fila] != kSinLimite) --quedan[fila];
    r.fila.push_back(filas_[fila].numero);
  }
  return r;
}

std::vector<bool> Encaje::gruposUsados() const {
  std::vector<bool> usado(sinProfesor_.size(), false);
  for (const std::uint32_t d : destinos()) {
    if (d != kNinguna && (d & kDeGrupo)) usado[d & ~kDeGrupo] = true;
  }
  return usado;
}

std::size_t Encaje::sesionesSinLecciones() const {
  const std::vector<bool> usado = gruposUsados();
  std::size_t n = filasAjenas_;
  for (std::size_t g = 0; g < sinProfesor_.size(); ++g) {
    if (!usado[g]) n += sinProfesor_.valueAt(g).filasConHoras;
  }
  return n;
}

std::vector<std::size_t> Encaje::ejemplosSinLecciones() const {
  const std::vector<bool> usado = gruposUsados();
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

bool mismoNombre(std::string_view enTablas, std::string_view enDocumento, std::size_t ancho) {
  if (enTablas.empty()) return true;  // the tables do not say
  if (enTablas == enDocumento) return true;
  if (isAscii(enTablas) && isAscii(enDocumento)) {
    // Each character a byte, every one the code page's: the cut is by bytes.
    return equalsAsciiIgnoringCase(enTablas, enDocumento.substr(0, ancho));
  }
  return equalsIgnoringCase(enTablas, storedInPlannerTable(enDocumento, ancho)) ||
         equalsIgnoringCase(enTablas, firstChars(enDocumento, ancho));
}

EnElDocumento comparar(const SesionSegunLasTablas& t, const SesionSegunElDocumento* d) {
  if (!d) return EnElDocumento::quitada;
  const bool igual = mismoNombre(t.materia, d->materia, t.anchoMateria) &&
                     mismoNombre(t.grupo, d->grupo, t.anchoGrupo) &&
                     mismoNombre(t.profesor, d->profesor, t.anchoProfesor);
  return igual ? EnElDocumento::igual : EnElDocumento::cambiada;
}

void NombresDelDocumento::anadir(std::string_view nombre) {
  const std::string n = trim(nombre);
  claves_.tryEmplace(caseFoldKey(storedInPlannerTable(n, ancho_)), true);
  claves_.tryEmplace(caseFoldKey(firstChars(n, ancho_)), true);
}

bool NombresDelDocumento::tiene(std::string_view enTablas) const {
  return enTablas.empty() || claves_.find(caseFoldKey(enTablas)) != nullptr;
}

Veredicto juzgar(const Pruebas& p) {
  if (p.desencajadas > 0) {
    return p.desencajadasEnLasAnteriores == std::size_t{0} ? Veredicto::deLasAnteriores
                                                           : Veredicto::deOtrasTablas;
  }
  // A few sessions or rooms removed or changed in Colmeda since the export leave their
  // lessons out or roomless; most of them, another school's or another year's document.
  if ((p.quitadas + p.cambiadas) * 2 > p.colocadas) return Veredicto::documentoDeOtroCentro;
  if (p.sinSuAula * 2 > p.enAula) return Veredicto::documentoDeOtroCentro;
  return Veredicto::escribir;
}

Desempate desempatar(const Tiempos& t) {
  // Some disks (FAT) keep a file's time to two seconds: closer than this, two files count
  // as written together.
  constexpr auto kMargen = std::chrono::seconds(2);
  if (!t.solucion || !t.colocadasAhora || !t.hechasAntes ||
      *t.solucion + kMargen >= *t.colocadasAhora) {
    return Desempate::deLasDeAhora;  // solved while these tables were in place, or no telling
  }
  return *t.solucion + kMargen >= *t.hechasAntes ? Desempate::deLasAnteriores
                                                 : Desempate::deLasDeAhoraPorFechas;
}

}  // namespace vestran
