#include "importar/DecisionDeImportacion.hpp"

#include <algorithm>
#include <chrono>

#include "comun/Mensajes.hpp"
#include "importar/EncajeDeLaSolucion.hpp"
#include "intercambio/ConjuntoDeTablas.hpp"
#include "store/errors.hpp"
#include "store/number_map.hpp"
#include "store/os/paths.hpp"
#include "store/staging/staged_set.hpp"
#include "store/table/table_files.hpp"
#include "store/text.hpp"
#include "store/text_map.hpp"

namespace vestran {

std::pair<SesionDeFila&, bool> SesionesDeFilas::tryEmplace(std::uint32_t fila,
                                                           SesionDeFila sesion) {
  reservar(fila);
  std::optional<SesionDeFila>& hueco = filas_[fila];
  if (hueco) return {*hueco, false};
  hueco = std::move(sesion);
  return {*hueco, true};
}

const SesionDeFila* SesionesDeFilas::find(std::uint32_t fila) const {
  return fila < filas_.size() && filas_[fila] ? &*filas_[fila] : nullptr;
}

namespace fs = std::filesystem;

namespace {

// When a file was last written, by the clock of the disk it is on; none when unknown.
std::optional<Momento> escritoEl(const fs::path& archivo) {
  std::error_code ec;
  const auto t = fs::last_write_time(archivo, ec);
  if (ec) return std::nullopt;
  return t;
}

// When a set of tables in `dir` was made: the newest of its files, by the disk's clock.
std::optional<Momento> hechas(const fs::path& dir) {
  std::optional<Momento> ultima;
  for (std::string_view tabla : nombresDelConjunto()) {
    if (const auto archivo = findTableFile(dir, tabla)) {
      const auto t = escritoEl(*archivo);
      if (t && (!ultima || *t > *ultima)) ultima = t;
    }
  }
  return ultima;
}

// Some disks (FAT) keep a file's time to two seconds: closer than this, two files count as
// written together.
constexpr auto kMargenDeTiempo = std::chrono::seconds(2);

std::string campo(Table& t, std::string_view nombre) {
  const dbase::Field* f = t.findField(nombre);
  return f ? t.text(*f) : std::string();
}

// A field looked up once for many rows: its text in the current row, "" when the table
// lacks it.
class CampoDe {
 public:
  CampoDe(Table& t, std::string_view nombre) : tabla_(t), campo_(t.findField(nombre)) {}
  std::string texto() const { return campo_ ? tabla_.text(*campo_) : std::string(); }

 private:
  Table& tabla_;
  const dbase::Field* campo_;
};

// The ternas of the solution, as the fit takes them.
std::vector<TernaDeLaSolucion> ternasDe(const SolucionLeida& s) {
  std::vector<TernaDeLaSolucion> ternas;
  ternas.reserve(s.ternas.size());
  for (std::uint32_t i = 0; i < s.ternas.size(); ++i) {
    ternas.push_back({s.asignaturaDe(i), s.grupoDe(i), s.profesorDe(i)});
  }
  return ternas;
}

// How the placed lessons go to the sessions of `asig`, read once row by row.
Reparto repartirEn(const SolucionLeida& s, Encaje& encaje, Table& asig) {
  encajarSesiones(encaje, asig);
  return encaje.repartir(s.ternasDeLasColocadas());
}
Reparto repartirEn(const SolucionLeida& s, Table& asig) {
  Encaje encaje(ternasDe(s));
  return repartirEn(s, encaje, asig);
}

// Whether the export that made the tables said this very solution is stale: its content,
// whatever its name, times or copies.
bool caducada(const std::optional<RegistroDeTablas>& registro, const Table& soluc) {
  if (!registro || !registro->solucionCaducada) return false;
  std::error_code ec;
  if (fs::file_size(soluc.path(), ec) != registro->solucionCaducada->tamano || ec) return false;
  return huellaDeTabla(soluc) == registro->solucionCaducada;
}

// What the tables and the document say of each row the lessons go to; the lessons whose
// session the document lacks or has otherwise are counted.
// The document's sessions by identifier, as claveDeSesion compares them: those that are
// numbers (nearly all) by their number, the rest by their text.
class SesionesPorIdentificador {
 public:
  explicit SesionesPorIdentificador(const CollectedValues& documento)
      : porNumero_(documento.size()) {
    for (std::size_t i = 0; i < documento.size(); ++i) {
      const auto id = documento.firstAttribute(i);
      if (!id) continue;
      if (const auto n = numero(*id)) {
        porNumero_.tryEmplace(*n, static_cast<std::uint32_t>(i));
      } else {
        porTexto_.tryEmplace(claveDeSesion(*id), static_cast<std::uint32_t>(i));
      }
    }
  }
  const std::uint32_t* find(std::string_view id) const {
    if (const auto n = numero(id)) return porNumero_.find(*n);
    return porTexto_.find(claveDeSesion(id));
  }

 private:
  // The number claveDeSesion reads in the identifier, as a key; nullopt when it reads none.
  static std::optional<std::uint64_t> numero(std::string_view id) {
    if (!id.empty() && id.size() < 10 && id[0] != '0' &&
        std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      std::uint64_t n = 0;
      for (char c : id) n = n * 10 + static_cast<std::uint64_t>(c - '0');
      return n;
    }
    try {
      return static_cast<std::uint64_t>(static_cast<std::int64_t>(toInt32(trim(id))));
    } catch (const ConversionError&) {
      return std::nullopt;
    }
  }
  NumberMap<std::uint32_t> porNumero_;
  TextMap<std::uint32_t> porTexto_;
};

void compararSesiones(Decision& d, Table& asig, NombresDeLasTablas& nombres,
                      const CollectedValues& documento) {
  const SesionesPorIdentificador porIdentificador(documento);
  const std::size_t anchoProfesor = asig.hasField("CPROF") ? asig.field("CPROF").width : 10;
  if (!d.reparto.fila.empty()) {
    d.sesiones.reservar(*std::max_element(d.reparto.fila.begin(), d.reparto.fila.end()));
  }
  const CampoDe clSesion(asig, "CL_SESION"), casig(asig, "CASIG"), cgrup(asig, "CGRUP"),
      cprof(asig, "CPROF");
  for (const std::uint32_t fila : d.reparto.fila) {
    const auto [sesion, nueva] = d.sesiones.tryEmplace(fila, {});
    if (nueva && asig.goToRow(fila)) {
      sesion.clSesion = clSesion.texto();
      SesionSegunLasTablas enTablas;
      enTablas.materia = nombres.materias.de(casig.texto());
      enTablas.anchoMateria = nombres.materias.ancho();
      enTablas.grupo = nombres.grupos.de(cgrup.texto());
      enTablas.anchoGrupo = nombres.grupos.ancho();
      enTablas.profesor = cprof.texto();
      enTablas.anchoProfesor = anchoProfesor;
      std::optional<SesionSegunElDocumento> enDocumento;
      const std::uint32_t* k = porIdentificador.find(sesion.clSesion);
      if (k && !sesion.clSesion.empty()) {
        enDocumento = SesionSegunElDocumento{trim(documento.childText(*k, 0)),
                                             trim(documento.childText(*k, 1)),
                                             trim(documento.childText(*k, 2))};
      }
      sesion.enDocumento = comparar(enTablas, enDocumento ? &*enDocumento : nullptr);
    }
    if (sesion.enDocumento == EnElDocumento::quitada) ++d.pruebas.quitadas;
    if (sesion.enDocumento == EnElDocumento::cambiada) ++d.pruebas.cambiadas;
  }
}

// Which rooms of SOLUC the document still has, by the name the tables give them; the
// lessons written in one it lacks are counted.
void compararAulas(Decision& d, const SolucionLeida& s, Table& aulasDeTablas,
                   const CollectedValues& documento) {
  d.aulaEnDocumento.assign(s.aulas.size(), true);
  // A document that lists no rooms says nothing of them.
  if (documento.size() == 0) return;
  NombresDelDocumento nombres(aulasDeTablas.hasField("NOMBRE") ? aulasDeTablas.field("NOMBRE").width
                                                               : 80);
  for (std::size_t i = 0; i < documento.size(); ++i) nombres.anadir(documento.childText(i, 0));
  for (std::uint32_t a = 0; a < s.aulas.size(); ++a) {
    const AulaDeSoluc& aula = s.aulas.en(a);
    if (aula.concreta) d.aulaEnDocumento[a] = nombres.tiene(aula.nombre);
  }
  for (std::size_t k = 0; k < s.colocadas.size(); ++k) {
    const std::uint32_t a = s.colocadas[k].aula;
    const SesionDeFila* sesion = d.sesiones.find(d.reparto.fila[k]);
    if (!s.aulas.en(a).concreta || !sesion || sesion->enDocumento != EnElDocumento::igual) {
      continue;
    }
    ++d.pruebas.enAula;
    if (!d.aulaEnDocumento[a]) ++d.pruebas.sinSuAula;
  }
}

// Sessions of the tables the solution gives no lesson: made before the planner knew them
// when the solution is older than the tables (in red), else only noted.
void notarSesionesSinClases(Decision& d, const Encaje& encaje, Table& asig, const fs::path& soluc,
                            const fs::path& carpeta) {
  d.sesionesSinClases = encaje.sesionesSinLecciones();
  if (d.sesionesSinClases == 0) return;
  const auto solucion = escritoEl(soluc);
  const auto tablas = hechas(carpeta);
  d.sinClasesEnRojo = solucion && tablas && *solucion + kMargenDeTiempo < *tablas;
  if (!d.sinClasesEnRojo) {
    d.notas.push_back(
        plural(d.sesionesSinClases, "sesión de ASIGT no tiene", "sesiones de ASIGT no tienen") +
        " ninguna clase en la solución del planificador.");
    return;
  }
  for (const std::size_t fila : encaje.ejemplosSinLecciones()) {
    if (!asig.goToRow(fila)) continue;
    d.ejemplosSinClases.push_back({asig.text("CASIG"), asig.text("CGRUP"), campo(asig, "CPROF")});
  }
}

// A solution that fits the tables in place may fit the set they replaced as well, with
// other sessions for some lessons: then the disk's times decide (desempatar).
void desempatarCon(Decision& d, const SolucionLeida& s, const fs::path& soluc,
                   const fs::path& carpeta) {
  const fs::path anteriores = earlierFolder(carpeta, kTablePlace);
  const auto registro = escritoEl(carpeta / os::pathFromUtf8(kArchivoRegistro));
  const Desempate desempate =
      desempatar({escritoEl(soluc), registro ? registro : hechas(carpeta), hechas(anteriores)});
  if (desempate == Desempate::deLasDeAhora) return;
  std::optional<Table> asigAntes;
  try {
    asigAntes.emplace(Table::open(anteriores, nombreDe(TablaDelConjunto::asigt)));
  } catch (const Error&) {
    return;
  }
  const Reparto antes = repartirEn(s, *asigAntes);
  if (antes.sobranEnTotal > 0) return;
  bool otras = false;
  for (std::size_t k = 0; k < antes.fila.size() && !otras; ++k) {
    const SesionDeFila* ahora = d.sesiones.find(d.reparto.fila[k]);
    otras = ahora && asigAntes->goToRow(antes.fila[k]) &&
            campo(*asigAntes, "CL_SESION") != ahora->clSesion;
  }
  if (!otras) return;
  if (desempate == Desempate::deLasAnteriores) {
    d.rechazo = Rechazo::empatadaDeLasAnteriores;
    return;
  }
  d.notas.push_back(
      "La solución del planificador cabe también en las tablas anteriores, con otras "
      "sesiones para algunas clases; por las fechas de los archivos es de las de ahora.");
}

}  // namespace

std::string claveDeSesion(std::string_view id) {
  // Digits without a leading zero are their number's own.
  if (!id.empty() && id.size() < 10 && id[0] != '0' &&
      std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::string(id);
  }
  try {
    return std::to_string(toInt32(trim(id)));
  } catch (const ConversionError&) {
    return trim(id);
  }
}

Decision decidir(const SolucionLeida& s, TablasDelPlanificador& tablas, NombresDeLasTablas& nombres,
                 const CollectedValues& sesiones, const CollectedValues& aulas,
                 const fs::path& carpeta, const std::optional<RegistroDeTablas>& registro) {
  Decision d;
  d.pruebas.colocadas = s.colocadas.size();
  if (caducada(registro, tablas.soluc)) {
    d.rechazo = Rechazo::solucionCaducada;
    return d;
  }
  Encaje ahora(ternasDe(s));
  d.reparto = repartirEn(s, ahora, tablas.asig);
  for (std::size_t t = 0; t < s.ternas.size(); ++t)
    d.ternaConSesion.push_back(ahora.tieneSesion(t));
  d.pruebas.desencajadas =
      d.reparto.sobranEnTotal + s.sinMarco.total + s.sinAula.total + s.fueraDelMarco.total;
  if (d.pruebas.desencajadas > 0) {
    // Of the set the last export or restore replaced, or of none vestran knows.
    try {
      Table asigAntes =
          Table::open(earlierFolder(carpeta, kTablePlace), nombreDe(TablaDelConjunto::asigt));
      d.pruebas.desencajadasEnLasAnteriores = repartirEn(s, asigAntes).sobranEnTotal;
    } catch (const Error&) {
      // No earlier set, or one that cannot be read: the solution is of none known.
    }
  } else {
    compararSesiones(d, tablas.asig, nombres, sesiones);
    compararAulas(d, s, tablas.aulas, aulas);
    notarSesionesSinClases(d, ahora, tablas.asig, tablas.soluc.path(), carpeta);
    desempatarCon(d, s, tablas.soluc.path(), carpeta);
    if (d.rechazo != Rechazo::ninguno) return d;
  }
  switch (juzgar(d.pruebas)) {
    case Veredicto::escribir:
      break;
    case Veredicto::deLasAnteriores:
      d.rechazo = Rechazo::deLasAnteriores;
      break;
    case Veredicto::deOtrasTablas:
      d.rechazo = Rechazo::deOtrasTablas;
      break;
    case Veredicto::documentoDeOtroCentro:
      d.rechazo = Rechazo::documentoDeOtroCentro;
      break;
  }
  return d;
}

}  // namespace vestran
