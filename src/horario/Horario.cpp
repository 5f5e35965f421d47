#include "horario/Horario.hpp"

#include <algorithm>
#include <map>
#include <numeric>

#include "comun/Mensajes.hpp"
#include "intercambio/DocumentoDeIntercambio.hpp"
#include "store/errors.hpp"
#include "store/number_map.hpp"
#include "store/os/paths.hpp"
#include "store/text.hpp"
#include "store/text_map.hpp"
#include "store/xml/compact_document.hpp"

namespace vestran {

namespace fs = std::filesystem;

namespace {

std::string textoDe(const CompactElement& e, std::string_view hijo) {
  return trim(e.child(hijo).text());
}

std::optional<std::int32_t> entero(std::string_view texto) {
  try {
    return toInt32(trim(texto));
  } catch (const ConversionError&) {
    return std::nullopt;
  }
}

std::string hhmm(const std::string& hora) { return firstChars(hora, 5); }

// The fichas of one view by name, with room for those only lessons name.
class Indice {
 public:
  explicit Indice(std::vector<Ficha>& fichas) : fichas_(fichas) {}
  std::uint32_t anadir(const std::string& nombre, const std::string& codigo) {
    const auto [k, nuevo] = porCodigo_.insert(codigo, static_cast<std::uint32_t>(fichas_.size()));
    if (nuevo) fichas_.push_back({nombre, codigo, {}, {}, 0, {}, {}});
    return porCodigo_.valueAt(k);
  }
  std::optional<std::uint32_t> de(const std::string& codigo) const {
    const std::uint32_t* i = porCodigo_.find(codigo);
    return i ? std::optional(*i) : std::nullopt;
  }

 private:
  std::vector<Ficha>& fichas_;
  TextMap<std::uint32_t> porCodigo_;  // flat: looked up for every session and lesson
};

// The lessons' texts, named by their number; the empty text is 0.
class Textos {
 public:
  explicit Textos(std::vector<std::string>& textos) : textos_(textos) { guardar(""); }
  // A text that names itself once, such as a session's subject: kept without a look-up,
  // which would cost more than it saves on a large school's many subjects.
  std::uint32_t anadir(std::string texto) {
    textos_.push_back(std::move(texto));
    return static_cast<std::uint32_t>(textos_.size() - 1);
  }
  // A text many lessons name, such as a generic room: kept once.
  std::uint32_t guardar(std::string_view texto) {
    const auto [k, nuevo] = porTexto_.insert(texto, static_cast<std::uint32_t>(textos_.size()));
    if (nuevo) textos_.emplace_back(texto);
    return porTexto_.valueAt(k);
  }

 private:
  std::vector<std::string>& textos_;
  TextMap<std::uint32_t> porTexto_;
};

struct SesionDelDocumento {
  std::uint32_t materia = 0;  // in the timetable's texts
  std::optional<std::uint32_t> grupo, profesor;
  int horas = 0;  // asked for
};

// The document's sessions by identifier: by its number when it is one, as the tables keep
// it (" 12" and "012" are session 12), else by its text. The first of an identifier is
// the one found; the others are kept all the same, for the hours they ask for.
// Numbers up to a few times the count of sessions, as a school's are, are found in a plain
// array: every lesson looks its session up, and a hash table of a large school's sessions
// is read at random over several megabytes where the array takes four bytes a session.
// Other numbers go by their digits, with the texts.
class SesionesDelDocumento {
 public:
  explicit SesionesDelDocumento(std::size_t cuantas) : tope_(4 * cuantas + 1024) {
    sesiones_.reserve(cuantas);
  }

  void anadir(std::string_view id, SesionDelDocumento sesion) {
    const auto siguiente = static_cast<std::uint32_t>(sesiones_.size() + 1);
    if (const auto n = enLaLista(id)) {
      if (*n >= porNumero_.size()) porNumero_.resize(*n + 1);
      if (porNumero_[*n] == 0) porNumero_[*n] = siguiente;
    } else {
      porTexto_.insert(clave(id), siguiente);
    }
    sesiones_.push_back(sesion);
  }
  // The place of the session of that identifier; none when there is none.
  std::optional<std::uint32_t> de(std::string_view id) const {
    std::uint32_t i = 0;  // the session's place + 1; 0 for none
    if (const auto n = enLaLista(id)) {
      if (*n < porNumero_.size()) i = porNumero_[*n];
    } else if (const std::uint32_t* p = porTexto_.find(clave(id))) {
      i = *p;
    }
    return i == 0 ? std::nullopt : std::optional(i - 1);
  }
  const SesionDelDocumento& operator[](std::size_t i) const { return sesiones_[i]; }
  std::size_t size() const { return sesiones_.size(); }

 private:
  // The identifier's place in the array, when it is a number below tope_.
  std::optional<std::size_t> enLaLista(std::string_view id) const {
    const auto n = entero(id);
    if (!n || *n < 0 || static_cast<std::size_t>(*n) >= tope_) return std::nullopt;
    return static_cast<std::size_t>(*n);
  }
  // Any other identifier by its digits when it is a number, else by its text.
  static std::string clave(std::string_view id) {
    const auto n = entero(id);
    return n ? std::to_string(*n) : trim(id);
  }

  std::size_t tope_;  // numbers below it are in the array
  std::vector<SesionDelDocumento> sesiones_;
  std::vector<std::uint32_t> porNumero_;  // place + 1 by number; 0 for none
  TextMap<std::uint32_t> porTexto_;
};

// Numbers for the clash check: the ficha's index + 1, 0 for none.
std::uint32_t numero(const std::optional<std::uint32_t>& ficha) { return ficha ? *ficha + 1 : 0; }

}  // namespace

std::string nombreDelDia(std::int32_t dia) {
  static const char* const kDias[] = {"lunes",   "martes", "miércoles", "jueves",
                                      "viernes", "sábado", "domingo"};
  return dia >= 0 && dia < 7 ? kDias[dia] : "día " + std::to_string(dia);
}

std::string MarcoDelHorario::enPalabras() const {
  return nombre.empty() ? id : "«" + nombre + "» (" + id + ")";
}

bool MarcoDelHorario::tiene(std::int32_t dia, std::int32_t indice) const {
  return std::binary_search(periodos.begin(), periodos.end(), std::pair{dia, indice});
}

Horario Horario::leer(const fs::path& resultado) {
  const CompactDocument d = leerDocumentoDeIntercambio(resultado, "", kElegirResultado);
  std::string nombre = os::pathToUtf8(resultado.filename());
  while (nombre.starts_with("ResultadoVestran")) nombre.erase(0, 16);
  Horario h = deDocumento(d, nombre);
  h.archivo_ = resultado;
  return h;
}

// Builds the timetable from the document in steps, each reading what the earlier ones
// left: frames, the fichas the document lists, sessions with the hours they ask for,
// lessons, each ficha's lessons and hours placed, the sessions that miss their hours,
// clashes and problems.
class Horario::Construccion {
 public:
  Construccion(const CompactDocument& d, Horario& h)
      : d_(d),
        h_(h),
        grupos_(h.fichas_[indice(Vista::grupos)]),
        profesores_(h.fichas_[indice(Vista::profesores)]),
        aulas_(h.fichas_[indice(Vista::aulas)]),
        textos_(h.textos_),
        elementosDeSesion_(d.select(kRutaSesiones)),
        sesiones_(elementosDeSesion_.size()) {}

  void marcos();
  void fichas();
  void sesiones();
  void clases();
  void repartirClases();
  void sesionesDescuadradas();
  void choques();
  void problemas();

 private:
  ClaseDelHorario clase(const CompactElement& tramo);
  std::vector<Ficha>& fichasDe(Vista v) { return h_.fichas_[indice(v)]; }

  const CompactDocument& d_;
  Horario& h_;
  std::map<std::string, std::size_t> marcoPorId_;
  Indice grupos_, profesores_, aulas_;
  Textos textos_;
  std::vector<CompactElement> elementosDeSesion_;
  SesionesDelDocumento sesiones_;
  std::vector<ClaseEnHueco> huecos_;          // the lessons, as the clash check sees them
  std::vector<std::uint32_t> sesionDeClase_;  // each lesson's session's place + 1; 0 for none
};

Horario Horario::deDocumento(const CompactDocument& d, std::string nombre) {
  Horario h;
  h.nombre_ = std::move(nombre);
  Construccion c(d, h);
  c.marcos();
  c.fichas();
  c.sesiones();
  c.clases();
  c.repartirClases();
  c.sesionesDescuadradas();
  c.choques();
  c.problemas();
  return h;
}

// The frames, with the periods that name them in <submarco>.
void Horario::Construccion::marcos() {
  for (const CompactElement& m : d_.select(kRutaMarcos)) {
    const std::string id = trim(m.attribute("id").value_or(""));
    if (marcoPorId_.try_emplace(id, h_.marcos_.size()).second) {
      h_.marcos_.push_back({id, trim(m.attribute("nombre").value_or("")), {}, {}, {}});
    }
  }
  for (const CompactElement& t : d_.select(kRutaTramos)) {
    const auto m = marcoPorId_.find(textoDe(t, "submarco"));
    const auto dia = entero(textoDe(t, "dia"));
    const auto indice = entero(textoDe(t, "indice"));
    if (m == marcoPorId_.end() || !dia || !indice) continue;
    MarcoDelHorario& marco = h_.marcos_[m->second];
    marco.periodos.emplace_back(*dia, *indice);
    if (std::find(marco.dias.begin(), marco.dias.end(), *dia) == marco.dias.end()) {
      marco.dias.push_back(*dia);
    }
    const bool conocida = std::any_of(marco.horas.begin(), marco.horas.end(),
                                      [&](const HoraDelMarco& x) { return x.indice == *indice; });
    if (!conocida) {
      marco.horas.push_back({*indice, hhmm(textoDe(t, "horaEntrada")),
                             hhmm(textoDe(t, "horaSalida")), textoDe(t, "Tipo")});
    }
  }
  for (MarcoDelHorario& m : h_.marcos_) {
    std::sort(m.dias.begin(), m.dias.end());
    std::sort(m.horas.begin(), m.horas.end(),
              [](const HoraDelMarco& a, const HoraDelMarco& b) { return a.indice < b.indice; });
    std::sort(m.periodos.begin(), m.periodos.end());
  }
}

// Groups, teachers and rooms as the document lists them.
void Horario::Construccion::fichas() {
  for (const CompactElement& g : d_.select("/datosGHC/grupos/grupo")) {
    const std::string n = textoDe(g, "nombre");
    const std::size_t i = grupos_.anadir(n, n);
    const auto m = marcoPorId_.find(trim(g.attribute("submarco").value_or("")));
    if (m != marcoPorId_.end()) fichasDe(Vista::grupos)[i].marco = m->second;
  }
  for (const CompactElement& p : d_.select("/datosGHC/profesores/profesor")) {
    const std::string codigo = textoDe(p, "nombre");
    const std::string completo = textoDe(p, "nombreCompleto");
    profesores_.anadir(completo.empty() ? codigo : completo, codigo);
  }
  for (const CompactElement& a : d_.select("/datosGHC/aulas/aula")) {
    const std::string n = textoDe(a, "nombre");
    aulas_.anadir(n, n);
  }
}

// The sessions, and the hours each group and teacher asks for: added up apart from the
// fichas, in a few bytes each, and handed to them once. Reaching into the fichas for
// every session is what would make a large school slower than its size.
void Horario::Construccion::sesiones() {
  std::vector<std::optional<int>> pedidas[2];  // by group's and by teacher's number
  for (const CompactElement& s : elementosDeSesion_) {
    const auto id = s.firstAttribute();
    if (!id) continue;
    SesionDelDocumento sesion{textos_.anadir(textoDe(s, "materia")), {}, {}, 0};
    const std::string grupo = textoDe(s, "grupo");
    const std::string profesor = textoDe(s, "profesor");
    if (!grupo.empty()) sesion.grupo = grupos_.anadir(grupo, grupo);
    if (!profesor.empty()) sesion.profesor = profesores_.anadir(profesor, profesor);
    const std::string n = trim(
        s.child("distribucionSemanal").child("distribucionVariable").child("numSesiones").text());
    sesion.horas = n.empty() ? 1 : std::max(0, entero(n).value_or(0));
    for (const auto& [vista, quien] :
         {std::pair{Vista::grupos, sesion.grupo}, std::pair{Vista::profesores, sesion.profesor}}) {
      if (!quien) continue;
      std::vector<std::optional<int>>& p = pedidas[indice(vista)];
      if (*quien >= p.size()) p.resize(*quien + 1);
      p[*quien] = p[*quien].value_or(0) + sesion.horas;
    }
    sesiones_.anadir(id->value, sesion);
  }
  elementosDeSesion_ = {};
  for (const Vista vista : {Vista::grupos, Vista::profesores}) {
    const std::vector<std::optional<int>>& p = pedidas[indice(vista)];
    std::vector<Ficha>& fichas = fichasDe(vista);
    for (std::size_t k = 0; k < p.size(); ++k) fichas[k].horasPedidas = p[k];
  }
}

// The lessons, joined to all of that.
void Horario::Construccion::clases() {
  const std::vector<CompactElement> horarios = d_.select("/datosGHC/horario");
  std::size_t tramos = 0;
  for (const CompactElement& horarioEntero : horarios) {
    tramos += horarioEntero.countChildren("tramo");
  }
  huecos_.reserve(tramos);
  sesionDeClase_.reserve(tramos);
  h_.clases_.reserve(tramos);
  for (const CompactElement& horarioEntero : horarios) {
    for (CompactElement t = horarioEntero.firstChildElement(); t; t = t.nextSiblingElement()) {
      if (!t.hasName("tramo")) continue;
      const ClaseDelHorario c = clase(t);
      huecos_.push_back(
          {numero(c.marco), c.dia, c.indice, numero(c.profesor), numero(c.grupo), numero(c.aula)});
      h_.clases_.push_back(c);
    }
  }
}

ClaseDelHorario Horario::Construccion::clase(const CompactElement& t) {
  ClaseDelHorario c;
  c.linea = t.line();
  c.dia = entero(t.attribute("dia").value_or("")).value_or(-1);
  c.indice = entero(t.attribute("indice").value_or("")).value_or(-1);
  const std::string marcoId = t.attribute("marco").value_or("");
  if (const auto m = marcoPorId_.find(trim(marcoId)); m != marcoPorId_.end()) {
    c.marco = static_cast<std::uint32_t>(m->second);
  } else {
    c.marcoDesconocido = textos_.guardar(marcoId);
  }
  const CompactElement aula = t.child("aula");
  const std::string idSesion = trim(aula.child("sesion").text());
  const std::string profesorDelTramo = trim(aula.child("profesor").text());
  const auto s = idSesion.empty() ? std::nullopt : sesiones_.de(idSesion);
  sesionDeClase_.push_back(s ? *s + 1 : 0);
  if (s) {
    const SesionDelDocumento& sesion = sesiones_[*s];
    c.sesionConocida = true;
    c.materia = sesion.materia;
    c.grupo = sesion.grupo;
    c.profesor = sesion.profesor;
  } else {
    c.sesionDesconocida = textos_.guardar(idSesion);
  }
  if (!c.profesor && !profesorDelTramo.empty()) {
    c.profesor = profesores_.de(profesorDelTramo);
    if (!c.profesor) c.profesor = profesores_.anadir(profesorDelTramo, profesorDelTramo);
  }
  if (const auto id = aula.attribute("id")) {
    c.aula = aulas_.de(trim(*id));
    if (!c.aula) c.aulaDesconocida = textos_.guardar(trim(*id));
  } else if (const auto anonima = aula.attribute("anonima")) {
    c.aulaGenerica = textos_.guardar(trim(*anonima));
  }
  return c;
}

// Each ficha's lessons, in document order, and its hours placed: counted and laid out
// ficha after ficha in one flat array, then handed to the fichas in one pass, for the
// same reason as the hours asked for.
void Horario::Construccion::repartirClases() {
  for (const Vista vista : {Vista::grupos, Vista::profesores, Vista::aulas}) {
    const auto numeroEn = [vista](const ClaseEnHueco& x) {
      return vista == Vista::grupos ? x.grupo : vista == Vista::profesores ? x.profesor : x.aula;
    };
    std::vector<Ficha>& fichas = fichasDe(vista);
    std::vector<std::uint32_t> desde(fichas.size() + 1);  // where each ficha's lessons start
    std::vector<int> colocadas(fichas.size());
    for (std::size_t i = 0; i < huecos_.size(); ++i) {
      const std::uint32_t n = numeroEn(huecos_[i]);
      if (n == 0) continue;
      ++desde[n];
      if (h_.clases_[i].sesionConocida) ++colocadas[n - 1];
    }
    std::partial_sum(desde.begin(), desde.end(), desde.begin());
    std::vector<std::size_t> enOrden(desde.back());
    std::vector<std::uint32_t> siguiente(desde.begin(), desde.end() - 1);
    for (std::size_t i = 0; i < huecos_.size(); ++i) {
      if (const std::uint32_t n = numeroEn(huecos_[i])) enOrden[siguiente[n - 1]++] = i;
    }
    for (std::size_t k = 0; k < fichas.size(); ++k) {
      fichas[k].clases.assign(enOrden.begin() + desde[k], enOrden.begin() + desde[k + 1]);
      fichas[k].horasColocadas = colocadas[k];
    }
  }
}

// The sessions whose lessons are not the hours they ask for, handed to their group and
// their teacher (a room asks for no hours: its week lists none). Each session counts its
// own lessons, as the import writes each lesson as the session it goes to. A result of an
// earlier version named the first of the sessions of one subject, group and teacher for
// all their lessons: where such twins show that (every lesson on the first, and together
// the hours they ask for), they count as one, and are right.
void Horario::Construccion::sesionesDescuadradas() {
  std::vector<int> colocadas(sesiones_.size());
  for (const std::uint32_t s : sesionDeClase_) {
    if (s != 0) ++colocadas[s - 1];
  }
  sesionDeClase_ = {};
  // Only the group and teacher pairs of a session that is off need a look at their twins:
  // on a school whose sessions all match, nothing more is done.
  const auto par = [](const SesionDelDocumento& s) {
    return static_cast<std::uint64_t>(numero(s.grupo)) << 32 | numero(s.profesor);
  };
  NumberMap<bool> pares;
  for (std::size_t s = 0; s < sesiones_.size(); ++s) {
    if (colocadas[s] != sesiones_[s].horas) pares.tryEmplace(par(sesiones_[s]), true);
  }
  if (pares.size() == 0) return;
  // The twins: the sessions of one subject, group and teacher, in document order.
  std::vector<std::vector<std::uint32_t>> gemelas;
  TextMap<std::uint32_t> porClave;
  for (std::size_t s = 0; s < sesiones_.size(); ++s) {
    const SesionDelDocumento& sesion = sesiones_[s];
    const std::uint64_t p = par(sesion);
    if (!pares.find(p)) continue;
    std::string clave(reinterpret_cast<const char*>(&p), sizeof p);
    clave += h_.textos_[sesion.materia];
    const auto [k, nuevo] = porClave.insert(clave, static_cast<std::uint32_t>(gemelas.size()));
    if (nuevo) gemelas.emplace_back();
    gemelas[porClave.valueAt(k)].push_back(static_cast<std::uint32_t>(s));
  }
  for (const std::vector<std::uint32_t>& g : gemelas) {
    int todas = 0, pedidas = 0;
    for (const std::uint32_t s : g) {
      todas += colocadas[s];
      pedidas += sesiones_[s].horas;
    }
    const bool enLaPrimera = g.size() > 1 && colocadas[g.front()] == todas;
    if (enLaPrimera && todas == pedidas) continue;
    for (const std::uint32_t s : g) {
      const SesionDelDocumento& sesion = sesiones_[s];
      if (colocadas[s] == sesion.horas) continue;
      const auto n = static_cast<std::uint32_t>(h_.descuadradas_.size());
      h_.descuadradas_.push_back(
          {sesion.materia, sesion.grupo, sesion.profesor, colocadas[s], sesion.horas});
      if (sesion.grupo) fichasDe(Vista::grupos)[*sesion.grupo].descuadradas.push_back(n);
      if (sesion.profesor) fichasDe(Vista::profesores)[*sesion.profesor].descuadradas.push_back(n);
    }
  }
}

void Horario::Construccion::choques() {
  h_.choques_ = buscarChoques(huecos_);
  h_.enChoque_.assign(h_.clases_.size(), false);
  for (const Choque& ch : h_.choques_) {
    for (std::size_t i : ch.clases) h_.enChoque_[i] = true;
  }
}

// What each lesson lacks that the grid needs to show it, in words.
void Horario::Construccion::problemas() {
  const std::vector<std::string>& textos = h_.textos_;
  for (std::size_t i = 0; i < h_.clases_.size(); ++i) {
    const ClaseDelHorario& c = h_.clases_[i];
    std::vector<std::string> faltas;
    if (!c.sesionConocida) {
      faltas.push_back(c.sesionDesconocida == 0
                           ? "no dice de qué sesión es"
                           : "la sesión que nombra (" + textos[c.sesionDesconocida] +
                                 ") no está en el documento");
    }
    if (!c.marco) {
      faltas.push_back(c.marcoDesconocido == 0 ? "no dice de qué marco horario es"
                                               : "su marco horario «" + textos[c.marcoDesconocido] +
                                                     "» no está en el documento");
    } else if (!h_.marcos_[*c.marco].tiene(c.dia, c.indice)) {
      faltas.push_back("su marco horario no tiene esa hora");
    }
    if (c.aulaDesconocida != 0) {
      faltas.push_back("su aula «" + textos[c.aulaDesconocida] + "» no está en el documento");
    }
    if (faltas.empty()) continue;
    std::string linea = "Clase " + h_.enPalabras(c) + ":";
    for (std::size_t k = 0; k < faltas.size(); ++k) linea += (k == 0 ? " " : "; ") + faltas[k];
    h_.problemas_.push_back(linea + ".");
  }
}

std::optional<std::size_t> Horario::buscar(Vista vista, std::string_view nombre) const {
  const std::vector<Ficha>& f = fichas(vista);
  const std::string buscado = trim(nombre);
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i].nombre == buscado || f[i].codigo == buscado) return i;
  }
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (equalsIgnoringCase(f[i].nombre, buscado) || equalsIgnoringCase(f[i].codigo, buscado)) {
      return i;
    }
  }
  return std::nullopt;
}

std::vector<Semana> Horario::semanas(Vista vista, std::size_t ficha) const {
  const Ficha& f = fichas(vista)[ficha];
  std::vector<std::size_t> marcos;
  if (f.marco) marcos.push_back(*f.marco);
  for (std::size_t c : f.clases) {
    const auto& m = clases_[c].marco;
    if (m && std::find(marcos.begin(), marcos.end(), *m) == marcos.end()) marcos.push_back(*m);
  }
  std::vector<Semana> semanas;
  for (std::size_t m : marcos) {
    const MarcoDelHorario& marco = marcos_[m];
    Semana s{m, std::vector<std::vector<std::vector<std::size_t>>>(
                    marco.horas.size(), std::vector<std::vector<std::size_t>>(marco.dias.size()))};
    for (std::size_t c : f.clases) {
      const ClaseDelHorario& clase = clases_[c];
      if (clase.marco != m) continue;
      const auto d = std::find(marco.dias.begin(), marco.dias.end(), clase.dia);
      const auto h = std::find_if(marco.horas.begin(), marco.horas.end(),
                                  [&](const HoraDelMarco& x) { return x.indice == clase.indice; });
      if (d == marco.dias.end() || h == marco.horas.end()) continue;
      s.celdas[static_cast<std::size_t>(h - marco.horas.begin())]
              [static_cast<std::size_t>(d - marco.dias.begin())]
                  .push_back(c);
    }
    semanas.push_back(std::move(s));
  }
  return semanas;
}

std::vector<std::string> Horario::enCelda(Vista vista, const ClaseDelHorario& c) const {
  const auto nombreEn = [&](Vista v, const std::optional<std::uint32_t>& f) {
    return f ? fichas(v)[*f].nombre : std::string();
  };
  const std::string aula = c.aula                ? nombreEn(Vista::aulas, c.aula)
                           : c.aulaGenerica != 0 ? textos_[c.aulaGenerica]
                                                 : textos_[c.aulaDesconocida];
  std::vector<std::string> lineas{c.sesionConocida ? textos_[c.materia] : "(sin sesión)"};
  if (vista != Vista::grupos) lineas.push_back(nombreEn(Vista::grupos, c.grupo));
  if (vista != Vista::profesores) lineas.push_back(nombreEn(Vista::profesores, c.profesor));
  if (vista != Vista::aulas) lineas.push_back(aula);
  lineas.erase(std::remove(lineas.begin() + 1, lineas.end(), std::string()), lineas.end());
  return lineas;
}

std::string Horario::cuando(const ClaseDelHorario& c) const {
  std::string s = "el " + nombreDelDia(c.dia) + ", " + std::to_string(c.indice) + "ª";
  if (!c.marco) return s;
  const MarcoDelHorario& marco = marcos_[*c.marco];
  const auto hora = std::find_if(marco.horas.begin(), marco.horas.end(),
                                 [&](const HoraDelMarco& x) { return x.indice == c.indice; });
  if (hora != marco.horas.end() && !hora->entrada.empty()) {
    s += " " + hora->entrada + "–" + hora->salida;
  }
  if (marcos_.size() > 1) {
    s += marco.nombre.empty() ? ", marco horario " + marco.id : ", «" + marco.nombre + "»";
  }
  return s;
}

std::string Horario::enPalabras(const ClaseDelHorario& c) const {
  std::string s = c.sesionConocida ? textos_[c.materia] : "sin sesión";
  if (c.grupo) s += ", " + fichas(Vista::grupos)[*c.grupo].nombre;
  if (c.profesor) s += ", " + fichas(Vista::profesores)[*c.profesor].nombre;
  return s + ", " + cuando(c);
}

std::string Horario::enPalabras(const SesionDescuadrada& s) const {
  std::string t = textos_[s.materia].empty() ? "(sin materia)" : textos_[s.materia];
  if (s.grupo) t += ", " + fichas(Vista::grupos)[*s.grupo].nombre;
  if (s.profesor) t += ", " + fichas(Vista::profesores)[*s.profesor].nombre;
  return t + ": " + std::to_string(s.colocadas) + " de " + plural(s.pedidas, "hora", "horas");
}

std::string Horario::enPalabras(const Choque& ch) const {
  const ClaseDelHorario& primera = clases_[ch.clases.front()];
  const std::size_t ficha = ch.quien - 1;
  std::string quien;
  Vista vista = Vista::grupos;
  switch (ch.por) {
    case Choque::Por::grupo:
      quien = "El grupo " + fichas(Vista::grupos)[ficha].nombre;
      break;
    case Choque::Por::profesor:
      quien = "El profesor " + fichas(Vista::profesores)[ficha].nombre;
      vista = Vista::profesores;
      break;
    case Choque::Por::aula:
      quien = "El aula " + fichas(Vista::aulas)[ficha].nombre;
      vista = Vista::aulas;
      break;
  }
  std::string s = quien + " tiene " + std::to_string(ch.clases.size()) + " clases a la vez " +
                  cuando(primera) + ":";
  // Each lesson as its cell says it: the subject, then the others of group, teacher and
  // room; written straight, a large school's clashes being many.
  for (std::size_t i = 0; i < ch.clases.size(); ++i) {
    const ClaseDelHorario& c = clases_[ch.clases[i]];
    s += i == 0 ? " " : "; ";
    s += c.sesionConocida ? std::string_view(textos_[c.materia]) : std::string_view("(sin sesión)");
    bool abierto = false;
    const auto otro = [&](std::string_view nombre) {
      if (nombre.empty()) return;
      s += abierto ? ", " : " (";
      s += nombre;
      abierto = true;
    };
    const auto nombreEn = [&](Vista v, const std::optional<std::uint32_t>& f) {
      return f ? std::string_view(fichas(v)[*f].nombre) : std::string_view();
    };
    if (vista != Vista::grupos) otro(nombreEn(Vista::grupos, c.grupo));
    if (vista != Vista::profesores) otro(nombreEn(Vista::profesores, c.profesor));
    if (vista != Vista::aulas) {
      otro(c.aula                ? nombreEn(Vista::aulas, c.aula)
           : c.aulaGenerica != 0 ? std::string_view(textos_[c.aulaGenerica])
                                 : std::string_view(textos_[c.aulaDesconocida]));
    }
    if (abierto) s += ')';
  }
  return s + ".";
}

}  // namespace vestran
