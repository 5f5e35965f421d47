#include "importar/LecturaDeSoluc.hpp"

#include <limits>

#include "store/number_map.hpp"
#include "store/text.hpp"
#include "store/text_map.hpp"

namespace vestran {

namespace {

bool esEnteroValido(const Table::WholeNumber& n, std::int64_t minimo) {
  return n.state == Table::WholeNumber::State::number && n.value >= minimo &&
         n.value <= std::numeric_limits<std::int32_t>::max();
}

// Subject, group and teacher, each by the number of its value in its field of SOLUC,
// numbered as they are first seen together: packed into one number while each fits in 21
// bits, as in any SOLUC of fewer than two million rows; else as a text of the three.
class TernasVistas {
 public:
  explicit TernasVistas(std::size_t filas) : enNumeros_(filas < kCabeEn21) {}

  // The three's number, and whether it is new.
  std::pair<std::uint32_t, bool> de(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // A row often has the three of the row before (the lessons of one session).
    if (cuantas_ > 0 && anterior_.a == a && anterior_.b == b && anterior_.c == c) {
      return {anterior_.n, false};
    }
    const auto siguiente = static_cast<std::uint32_t>(cuantas_);
    std::uint32_t n;
    if (enNumeros_) {
      const std::uint64_t clave =
          a | static_cast<std::uint64_t>(b) << 21 | static_cast<std::uint64_t>(c) << 42;
      n = numeros_.tryEmplace(clave, siguiente).first;
    } else {
      const std::uint32_t tres[] = {a, b, c};
      n = textos_.tryEmplace({reinterpret_cast<const char*>(tres), sizeof tres}, siguiente);
    }
    if (n == siguiente) ++cuantas_;
    anterior_ = {a, b, c, n};
    return {n, n == siguiente};
  }

 private:
  static constexpr std::size_t kCabeEn21 = std::size_t{1} << 21;
  bool enNumeros_;
  NumberMap<std::uint32_t> numeros_;
  TextMap<std::uint32_t> textos_;
  std::size_t cuantas_ = 0;
  struct {
    std::uint32_t a = 0, b = 0, c = 0, n = 0;
  } anterior_;  // the three asked for last, and their number
};

template <typename Valor>
typename ValoresDeSoluc<Valor>::Visto conTexto(ValoresDeSoluc<Valor>& valores, const Table& soluc) {
  auto visto = valores.de(soluc);
  if (visto.nuevo) visto.valor.texto = soluc.text(valores.campo());
  return visto;
}

const Table::WholeNumber& numero(ValoresDeSoluc<Table::WholeNumber>& valores, const Table& soluc) {
  auto visto = valores.de(soluc);
  if (visto.nuevo) visto.valor = soluc.wholeNumber(valores.campo());
  return visto.valor;
}

// What the tables say of a frame letter and of a room code, looked up once each.
void buscarMarco(MarcoDeSoluc& marco, Table& tramos) {
  if (tramos.locate("MARCO", {marco.texto})) {
    marco.enTablas = true;
    marco.identificador = tramos.text("MARCOXML");
  }
}

void buscarAula(AulaDeSoluc& aula, Table& aulas, const std::string& aulaGenerica) {
  if (trim(aula.texto).empty()) {
    aula.enTablas = true;
    aula.nombre = aulaGenerica;
  } else if (aulas.locate("ABREV", {aula.texto})) {
    aula.enTablas = true;
    aula.concreta = aulas.text("CL_GENERICA") == "N";
    if (aula.concreta) aula.nombre = aulas.text("NOMBRE");
  }
}

}  // namespace

SolucionLeida::SolucionLeida(const Table& soluc)
    : dias(soluc.field("DIA")),
      horas(soluc.field("HORA")),
      marcos(soluc.field("MARCO")),
      aulas(soluc.field("AULA")),
      asignaturas(soluc.field("ASIG")),
      grupos(soluc.field("CODGRUPO")),
      profesores(soluc.field("PROF")) {}

const std::string& SolucionLeida::asignaturaDe(std::uint32_t terna) const {
  return asignaturas.en(ternas[terna].asignatura).texto;
}
const std::string& SolucionLeida::grupoDe(std::uint32_t terna) const {
  return grupos.en(ternas[terna].grupo).texto;
}
const std::string& SolucionLeida::profesorDe(std::uint32_t terna) const {
  return profesores.en(ternas[terna].profesor).texto;
}

std::vector<std::uint32_t> SolucionLeida::ternasDeLasColocadas() const {
  std::vector<std::uint32_t> t;
  t.reserve(colocadas.size());
  for (const LeccionColocada& l : colocadas) t.push_back(l.terna);
  return t;
}

SolucionLeida leerSolucion(TablasDelPlanificador& tablas,
                           const std::optional<HorasDeLosMarcos>& horas,
                           const std::string& aulaGenerica, const AvisoDeProgreso& progreso) {
  Table& soluc = tablas.soluc;
  SolucionLeida s(soluc);
  s.filas = soluc.rowCount();
  s.colocadas.reserve(s.filas);
  TernasVistas vistas(s.filas);
  std::size_t hechas = 0;
  for (soluc.first(); !soluc.eof(); soluc.next()) {
    avisar(progreso, "Leyendo la solución del planificador", hechas++, s.filas);
    const Table::WholeNumber& dia = numero(s.dias, soluc);
    const Table::WholeNumber& hora = numero(s.horas, soluc);
    const auto marco = conTexto(s.marcos, soluc);
    if (marco.nuevo) buscarMarco(marco.valor, tablas.tramos);
    const auto aula = conTexto(s.aulas, soluc);
    if (aula.nuevo) buscarAula(aula.valor, tablas.aulas, aulaGenerica);
    const auto asignatura = conTexto(s.asignaturas, soluc);
    const auto grupo = conTexto(s.grupos, soluc);
    const auto profesor = conTexto(s.profesores, soluc);
    const auto [terna, nueva] = vistas.de(asignatura.numero, grupo.numero, profesor.numero);
    if (nueva) s.ternas.push_back({asignatura.numero, grupo.numero, profesor.numero});
    ++s.ternas[terna].lecciones;
    if ((dia.state == Table::WholeNumber::State::number && dia.value == 0) ||
        dia.state == Table::WholeNumber::State::empty) {
      s.sinColocar.push_back(terna);
      continue;
    }
    if (!esEnteroValido(dia, 1) || !esEnteroValido(hora, 0)) {
      s.malas.push_back({soluc.rowNumber(), terna, trim(dia.text), trim(hora.text)});
      continue;
    }
    ++s.ternas[terna].colocadas;
    // A lesson placed in a frame, period or room the tables do not have is not of them.
    if (!marco.valor.enTablas) {
      s.sinMarco.contar({terna, marco.valor.texto});
    } else if (horas && !horas->tiene(marco.valor.texto, {dia.value, hora.value})) {
      s.fueraDelMarco.contar({terna, marco.valor.texto, dia.value, hora.value});
    }
    if (!aula.valor.enTablas) s.sinAula.contar({terna, aula.valor.texto});
    s.colocadas.push_back({terna, marco.numero, aula.numero, profesor.numero,
                           ClaseEnHueco{marco.numero + 1, static_cast<std::int32_t>(dia.value - 1),
                                        static_cast<std::int32_t>(hora.value),
                                        profesor.valor.texto.empty() ? 0 : profesor.numero + 1,
                                        grupo.valor.texto.empty() ? 0 : grupo.numero + 1,
                                        aula.valor.concreta ? aula.numero + 1 : 0}});
  }
  return s;
}

}  // namespace vestran
