#include "importar/Importacion.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <new>
#include <optional>
#include <string>

#include "comun/Mensajes.hpp"
#include "horario/Choques.hpp"
#include "horario/Horario.hpp"
#include "importar/ClasesEnMarcado.hpp"
#include "importar/Coherencia.hpp"
#include "importar/EncajeDeLaSolucion.hpp"
#include "importar/ResultadoAnterior.hpp"
#include "importar/TablasDeLaImportacion.hpp"
#include "importar/ValoresDeSoluc.hpp"
#include "intercambio/DocumentoDeIntercambio.hpp"
#include "store/errors.hpp"
#include "store/number_map.hpp"
#include "store/os/paths.hpp"
#include "store/os/whole_files.hpp"
#include "store/staging/held_folder.hpp"
#include "store/staging/staged_set.hpp"
#include "store/table/table.hpp"
#include "store/table/table_files.hpp"
#include "store/text.hpp"
#include "store/text_map.hpp"

namespace vestran {

namespace fs = std::filesystem;

namespace {

// The folder entry a path names (its folder resolved, its last name as it is).
fs::path entrada(const fs::path& p) {
  std::error_code ec;
  const fs::path carpeta = p.parent_path().empty() ? fs::current_path(ec) : p.parent_path();
  const fs::path real = fs::canonical(carpeta, ec);
  return (ec ? carpeta : real) / p.filename();
}

bool mismaEntrada(const fs::path& a, const fs::path& b) {
  const fs::path x = entrada(a);
  const fs::path y = entrada(b);
#ifdef _WIN32
  return x.parent_path() == y.parent_path() &&
         equalsIgnoringCase(os::pathToUtf8(x.filename()), os::pathToUtf8(y.filename()));
#else
  return x == y;
#endif
}

bool esEnteroValido(const Table::WholeNumber& n, std::int64_t minimo) {
  return n.state == Table::WholeNumber::State::number && n.value >= minimo &&
         n.value <= std::numeric_limits<std::int32_t>::max();
}

// When a file was last written, by the clock of the disk it is on; none when unknown.
std::optional<fs::file_time_type> escritoEl(const fs::path& archivo) {
  std::error_code ec;
  const auto t = fs::last_write_time(archivo, ec);
  if (ec) return std::nullopt;
  return t;
}

// Some disks (FAT) keep a file's time to two seconds: closer than this, two files count as
// written together.
constexpr auto kMargenDeTiempo = std::chrono::seconds(2);

// What to do when the solution is not of the tables in the folder.
constexpr const char* kResuelvaConLasTablasDeAhora =
    "Resuelva el horario en Dalmerin con las tablas de ahora y vuelva a importar.";

// "3ª": a period's number as the grid shows it.
std::string ordinal(std::int64_t n) { return std::to_string(n) + "ª"; }

// Subject, group and teacher, each by the number of its value in its field of SOLUC,
// numbered as they are first seen together: packed into one number while each fits in 21
// bits, as in any SOLUC of fewer than two million rows; else as a text of the three.
class TernasVistas {
 public:
  // For a SOLUC of that many rows, which no field has more values than.
  void prepararPara(std::size_t filas) { enNumeros_ = filas < kCabeEn21; }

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
  bool enNumeros_ = true;
  NumberMap<std::uint32_t> numeros_;
  TextMap<std::uint32_t> textos_;
  std::size_t cuantas_ = 0;
  struct {
    std::uint32_t a = 0, b = 0, c = 0, n = 0;
  } anterior_;  // the three asked for last, and their number
};

// What the values of SOLUC mean, worked out once each.
struct Codigo {
  std::string texto;
};
struct Marco {
  std::string texto;
  bool buscado = false;  // in DIASHORAST, once a lesson placed names it
  bool enTablas = false;
  std::string identificador;  // in the document (MARCOXML)
  std::optional<ClasesEnMarcado::Pieza> pieza;
};
struct Aula {
  std::string texto;
  bool buscada = false;
  bool enTablas = false;
  bool concreta = false;  // a room of AULAT that is not generic
  std::string nombre;     // its NOMBRE, or the generic room's for none
  std::optional<ClasesEnMarcado::Pieza> pieza;
};
struct Profesor {
  std::string texto;
  std::optional<ClasesEnMarcado::Pieza> pieza;
};

// A lesson the solution places, by the numbers of its values.
struct Colocada {
  std::uint32_t terna = 0;
  std::uint32_t marco = 0;
  std::uint32_t aula = 0;
  std::uint32_t profesor = 0;
};

// What the solution says of one subject, group and teacher.
struct TernaDeSoluc {
  std::uint32_t asignatura = 0, grupo = 0, profesor = 0;  // numbers of their values
  std::size_t lecciones = 0;                              // rows, placed or not
  std::size_t colocadas = 0;
};

// What the checks found of a terna against the tables in place and the document.
struct DestinoDeTerna {
  std::optional<std::size_t> fila;  // its session's row in ASIGT
  EnElDocumento enDocumento = EnElDocumento::igual;
  std::optional<ClasesEnMarcado::Pieza> sesion;
};

}  // namespace

class Importacion {
 public:
  explicit Importacion(const OpcionesImportacion& opciones) : opciones_(opciones) {}

  ResultadoImportacion ejecutar() {
    exigirCarpeta();
    const HeldFolder tomada = HeldFolder::take(opciones_.directorio);
    // The document's folder too, where the result goes with the one it replaces: held
    // against a return to the earlier result or another import there.
    const fs::path carpeta = carpetaDelDocumento(opciones_.documento);
    std::optional<HeldFolder> delDocumento;
    if (!sameFolder(carpeta, opciones_.directorio)) {
      delDocumento.emplace(HeldFolder::take(carpeta, kResultPlace));
    }
    TablasDelPlanificador tablas = TablasDelPlanificador::abrir(opciones_.directorio);
    t_ = &tablas;
    exigirSolucLegible(tablas.soluc);
    if (const auto nota = tablas.soluc.codePageNote()) r_.informe.anotar(*nota);
    aulaGenerica_ = nombreDeAulaGenerica(tablas.aulas);
    horas_ = HorasDeLosMarcos::leer(tablas.tramos);
    conocerCampos(tablas);
    const RegistroLeido registro = leerRegistroDe(opciones_.directorio);
    if (!registro.nota.empty()) r_.informe.anotar(registro.nota + ": no se tiene en cuenta.");
    r_.registro = registro.registro;

    r_.archivo = archivoResultado(opciones_.documento);
    exigirResultadoDistintoDelDocumento();
    const std::string nombre = os::pathToUtf8(r_.archivo.filename());
    const std::string_view documentos[] = {nombre};
    StagedSet nuevo(carpeta, kResultPlace, {.documents = documentos}, "importar");
    nuevo.requireReplaceable();
    avisar(opciones_.progreso, "Leyendo el documento", 0, 0);
    ExtendedDocument documento = leerParaAmpliar(opciones_.documento, "horario",
                                                 kNingunArchivoEscrito, kRutaSesiones, kHijos);
    preguntarSiYaTieneHorario(documento);
    Element horario = horarioQueRecibe(documento);
    marcado_.emplace(horario.defaultNamespaceInScope(), std::move(inicio_));

    leerSoluc();
    {
      // What the document says of its sessions is needed only here: let go before writing.
      const CollectedValues sesiones = documento.takeCollected();
      comprobarQueCasan(sesiones);
    }
    escribir(documento, horario);

    const Entrada antes = os::entryAt(r_.archivo);
    r_.reemplazado = antes != Entrada::ninguna;
    avisar(opciones_.progreso, "Guardando el resultado", 0, 0);
    documento.save(nuevo.folder() / r_.archivo.filename(), r_.archivo);
    const CommitOutcome guardado = nuevo.commit(EarlierGeneration::replace, [&] {
      if (auto nota =
              anotarEnHistorial(opciones_.directorio,
                                "importar  " + os::pathForUser(fs::absolute(opciones_.documento)) +
                                    "  -> " + nombre + "  clases " + std::to_string(r_.tramos))) {
        r_.informe.anotar(*nota);
      }
    });
    for (const std::string& nota : guardado.filesLeftOut) r_.informe.anotar(nota, nota);
    r_.anteriorGuardado = antes == Entrada::archivo && !guardado.warning;
    r_.avisoDelAnterior = guardado.warning;
    tablas.cerrar();
    return std::move(r_);
  }

 private:
  static constexpr std::string_view kHijosDeSesion[] = {"materia", "grupo", "profesor"};
  static constexpr std::span<const std::string_view> kHijos{kHijosDeSesion};

  // The fields of SOLUC each value is read from, and the tables that name codes.
  void conocerCampos(TablasDelPlanificador& t) {
    dias_.emplace(t.soluc.field("DIA"));
    horasDeSoluc_.emplace(t.soluc.field("HORA"));
    marcos_.emplace(t.soluc.field("MARCO"));
    aulas_.emplace(t.soluc.field("AULA"));
    asignaturas_.emplace(t.soluc.field("ASIG"));
    grupos_.emplace(t.soluc.field("CODGRUPO"));
    profesores_.emplace(t.soluc.field("PROF"));
    materias_.emplace(t.nomAsg, "COD", "NOMBRE");
    gruposConNombre_.emplace(t.grupos, "ABREV", "DESCRIP");
    profesoresConNombre_.emplace(t.profesores, "ABREV", "NOMBRE");
  }

  void exigirCarpeta() const {
    std::error_code ec;
    if (fs::exists(opciones_.directorio, ec)) return;
    throw TableError(parrafos({"La carpeta del planificador " +
                                   os::pathForUser(opciones_.directorio) + " no existe.",
                               "Elija la carpeta donde están las tablas de Dalmerin, o exporte "
                               "antes el documento a esta, resuelva el horario y vuelva a "
                               "importar.",
                               kNingunArchivoEscrito}),
                     {.file = opciones_.directorio});
  }

  // The result replaces whatever stands at its name: a link there is replaced, and another
  // name of the document's file is let go of. Only a document whose name leads, through
  // links, to the result's name would be overwritten.
  void exigirResultadoDistintoDelDocumento() const {
    if (!mismaEntrada(os::followLinks(opciones_.documento), r_.archivo)) return;
    throw DocumentError(parrafos({"El resultado se escribiría en " + os::pathForUser(r_.archivo) +
                                      ", que es el propio documento elegido (" +
                                      os::pathForUser(opciones_.documento) + ") bajo otro nombre.",
                                  "Elija el documento original que exportó Colmeda, no un "
                                  "enlace a un resultado.",
                                  kNingunArchivoEscrito}),
                        {.file = r_.archivo});
  }

  // The document's sessions by identifier, as the tables keep it: " 12" and "012" are
  // session 12. The first of an identifier counts.
  void indexarSesiones(const CollectedValues& sesiones) {
    sesionesDelDocumento_.reserve(sesiones.size());
    for (std::size_t i = 0; i < sesiones.size(); ++i) {
      const auto id = sesiones.firstAttribute(i);
      if (id) sesionesDelDocumento_.tryEmplace(claveDeSesion(*id), static_cast<std::uint32_t>(i));
    }
  }
  static std::string claveDeSesion(std::string_view id) {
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

  // A document that holds lessons already (a result chosen again) would get them twice:
  // only when the user says so.
  void preguntarSiYaTieneHorario(const ExtendedDocument& documento) const {
    const ExtendedDocument::Outline* previo = documento.child();
    const std::size_t clases = previo ? previo->countChildren("tramo") : 0;
    if (clases == 0) return;
    if (opciones_.anadirAlHorarioExistente && opciones_.anadirAlHorarioExistente(clases)) return;
    throw ImportacionCancelada(
        parrafos({"El documento elegido (" + os::pathForUser(opciones_.documento) +
                      ") ya tiene un horario con " + plural(clases, "clase", "clases") +
                      ": parece un resultado de una importación anterior, y las clases quedarían "
                      "repetidas.",
                  "Importe eligiendo el documento original que exportó Colmeda (el que no "
                  "empieza por ResultadoVestran).",
                  kNingunArchivoEscrito}));
  }

  // The first <horario> of datosGHC receives the lessons: a new one appended at the end,
  // unless the document had one (a result chosen again), which then gets them.
  Element horarioQueRecibe(ExtendedDocument& documento) {
    Element nuevo = documento.root().appendElement("horario");
    const ExtendedDocument::Outline* previo = documento.child();
    if (!previo) {
      // One lesson a line, so that the result stays readable.
      inicio_ = "\n";
      return nuevo;
    }
    r_.clasesPrevias = previo->countChildren("tramo");
    r_.informe.anotar("El documento ya tenía un <horario> (línea " + std::to_string(previo->line) +
                      ") con " + std::to_string(r_.clasesPrevias) +
                      " <tramo>; las clases se añaden a ese y el <horario> nuevo queda vacío "
                      "al final.");
    Element horario = documento.outlinedChild();
    if (!previo->hasChildNodes) inicio_ = "\n";
    return horario;
  }

  // ---- Reading the solution --------------------------------------------------------

  template <typename Valor>
  static typename ValoresDeSoluc<Valor>::Visto conTexto(ValoresDeSoluc<Valor>& valores,
                                                        const Table& soluc) {
    auto visto = valores.de(soluc);
    if (visto.nuevo) visto.valor.texto = soluc.text(valores.campo());
    return visto;
  }
  static const Table::WholeNumber& numero(ValoresDeSoluc<Table::WholeNumber>& valores,
                                          const Table& soluc) {
    auto visto = valores.de(soluc);
    if (visto.nuevo) visto.valor = soluc.wholeNumber(valores.campo());
    return visto.valor;
  }

  // Reads every row of SOLUC once, keeping each placed lesson as numbers and each subject,
  // group and teacher with its lessons; what a row names is worked out once per value.
  void leerSoluc() {
    Table& soluc = t_->soluc;
    const std::size_t filas = soluc.rowCount();
    r_.filasDeSoluc = filas;
    colocadas_.reserve(filas);
    huecos_.reserve(filas);
    ternasVistas_.prepararPara(filas);
    std::size_t hechas = 0;
    for (soluc.first(); !soluc.eof(); soluc.next()) {
      avisar(opciones_.progreso, "Leyendo la solución del planificador", hechas++, filas);
      const Table::WholeNumber& dia = numero(*dias_, soluc);
      const Table::WholeNumber& hora = numero(*horasDeSoluc_, soluc);
      const auto marco = conTexto(*marcos_, soluc);
      const auto aula = conTexto(*aulas_, soluc);
      const auto asignatura = conTexto(*asignaturas_, soluc);
      const auto grupo = conTexto(*grupos_, soluc);
      const auto profesor = conTexto(*profesores_, soluc);
      const auto [terna, nueva] =
          ternasVistas_.de(asignatura.numero, grupo.numero, profesor.numero);
      if (nueva) ternas_.push_back({asignatura.numero, grupo.numero, profesor.numero});
      ++ternas_[terna].lecciones;
      if ((dia.state == Table::WholeNumber::State::number && dia.value == 0) ||
          dia.state == Table::WholeNumber::State::empty) {
        sinColocar_.push_back(terna);
        continue;
      }
      if (!esEnteroValido(dia, 1) || !esEnteroValido(hora, 0)) {
        r_.valoresMalos.push_back("fila " + std::to_string(soluc.rowNumber()) + " (" +
                                  enPalabras(terna) + "): día '" + legible(trim(dia.text)) +
                                  "', hora '" + legible(trim(hora.text)) + "'");
        continue;
      }
      ++ternas_[terna].colocadas;
      comprobarDondeEsta(marco.valor, aula.valor, dia.value, hora.value, terna);
      colocadas_.push_back({terna, marco.numero, aula.numero, profesor.numero});
      huecos_.push_back({marco.numero + 1, static_cast<std::int32_t>(dia.value - 1),
                         static_cast<std::int32_t>(hora.value),
                         profesor.valor.texto.empty() ? 0 : profesor.numero + 1,
                         grupo.valor.texto.empty() ? 0 : grupo.numero + 1,
                         aula.valor.concreta ? aula.numero + 1 : 0});
    }
  }

  // A lesson placed in a frame, period or room the tables do not have is not of them.
  void comprobarDondeEsta(Marco& marco, Aula& aula, std::int64_t dia, std::int64_t hora,
                          std::uint32_t terna) {
    if (!marco.buscado) {
      marco.buscado = true;
      if (t_->tramos.locate("MARCO", {marco.texto})) {
        marco.enTablas = true;
        marco.identificador = t_->tramos.text("MARCOXML");
      }
    }
    if (!aula.buscada) buscarAula(aula);
    if (!marco.enTablas) {
      sinMarco_.contar([&] { return enPalabras(terna) + " (marco " + legible(marco.texto) + ")"; });
    } else if (horas_ && !horas_->tiene(marco.texto, {dia, hora})) {
      fueraDelMarco_.contar([&] {
        return enPalabras(terna) + ", el " + nombreDelDia(static_cast<std::int32_t>(dia - 1)) +
               " a la " + ordinal(hora) + " hora, que su marco horario no tiene";
      });
    }
    if (!aula.enTablas) {
      sinAula_.contar([&] { return enPalabras(terna) + " (aula " + legible(aula.texto) + ")"; });
    }
  }

  void buscarAula(Aula& aula) {
    aula.buscada = true;
    if (trim(aula.texto).empty()) {
      aula.enTablas = true;
      aula.nombre = aulaGenerica_;
    } else if (t_->aulas.locate("ABREV", {aula.texto})) {
      aula.enTablas = true;
      aula.concreta = t_->aulas.text("CL_GENERICA") == "N";
      if (aula.concreta) aula.nombre = t_->aulas.text("NOMBRE");
    }
  }

  // ---- The checks --------------------------------------------------------------------

  // Decides, from the lessons, whether the three belong together; stops the run when they
  // do not. Otherwise each terna knows its session and whether the document has it as is.
  void comprobarQueCasan(const CollectedValues& documento) {
    destinos_.resize(ternas_.size());
    indexarSesiones(documento);
    Pruebas pruebas;
    pruebas.colocadas = colocadas_.size();
    Encaje ahora = encajarCon(t_->asig);
    pruebas.desencajadas =
        ahora.sobranEnTotal() + sinMarco_.total + sinAula_.total + fueraDelMarco_.total;
    std::optional<Encaje> antes;
    if (pruebas.desencajadas > 0) {
      antes = encajarConLasAnteriores();
      if (antes) pruebas.desencajadasEnLasAnteriores = antes->sobranEnTotal();
    } else {
      compararConElDocumento(ahora, documento, pruebas);
      notarSesionesSinClases(ahora);
      desempatar(ahora);
    }
    switch (juzgar(pruebas)) {
      case Veredicto::escribir:
        return;
      case Veredicto::deLasAnteriores:
        throw ImportacionIncoherente(deLasAnteriores(ahora, pruebas));
      case Veredicto::deOtrasTablas:
        throw ImportacionIncoherente(deOtrasTablas(ahora, pruebas));
      case Veredicto::documentoDeOtroCentro:
        throw ImportacionIncoherente(deOtroDocumento(pruebas));
    }
  }

  // How the solution's lessons fit the sessions of `asig`, read once row by row.
  Encaje encajarCon(Table& asig) const {
    std::vector<TernaDeLaSolucion> ternas;
    ternas.reserve(ternas_.size());
    for (const TernaDeSoluc& t : ternas_) {
      ternas.push_back({asignaturas_->en(t.asignatura).texto, grupos_->en(t.grupo).texto,
                        profesores_->en(t.profesor).texto, t.colocadas});
    }
    Encaje encaje(ternas);
    encajarSesiones(encaje, asig);
    return encaje;
  }

  // The same against the set the last export or restore replaced; none when there is none
  // or it cannot be read.
  std::optional<Encaje> encajarConLasAnteriores() const {
    try {
      Table asig = Table::open(earlierFolder(opciones_.directorio, kTablePlace), "ASIGT");
      return encajarCon(asig);
    } catch (const Error&) {
      return std::nullopt;
    }
  }

  // Which sessions the document lacks or has otherwise; their lessons are not written.
  void compararConElDocumento(const Encaje& encaje, const CollectedValues& documento,
                              Pruebas& pruebas) {
    Nombres& materias = *materias_;
    Nombres& grupos = *gruposConNombre_;
    Table& asig = t_->asig;
    const std::size_t anchoProfesor = asig.hasField("CPROF") ? asig.field("CPROF").width : 10;
    for (std::size_t i = 0; i < ternas_.size(); ++i) {
      DestinoDeTerna& d = destinos_[i];
      d.fila = encaje.sesion(i);
      if (!d.fila || ternas_[i].colocadas == 0 || !asig.goToRow(*d.fila)) continue;
      const std::string clSesion = asig.hasField("CL_SESION") ? asig.text("CL_SESION") : "";
      d.sesion = marcado_->sesion(clSesion);
      SesionSegunLasTablas enTablas;
      enTablas.materia = materias.de(asig.text("CASIG"));
      enTablas.anchoMateria = materias.ancho();
      enTablas.grupo = grupos.de(asig.text("CGRUP"));
      enTablas.anchoGrupo = grupos.ancho();
      enTablas.profesor = asig.hasField("CPROF") ? asig.text("CPROF") : "";
      enTablas.anchoProfesor = anchoProfesor;
      std::optional<SesionSegunElDocumento> enDocumento;
      if (const std::uint32_t* k = sesionesDelDocumento_.find(claveDeSesion(clSesion));
          k && !clSesion.empty()) {
        enDocumento = SesionSegunElDocumento{trim(documento.childText(*k, 0)),
                                             trim(documento.childText(*k, 1)),
                                             trim(documento.childText(*k, 2))};
      }
      d.enDocumento = comparar(enTablas, enDocumento ? &*enDocumento : nullptr);
      if (d.enDocumento == EnElDocumento::quitada) pruebas.quitadas += ternas_[i].colocadas;
      if (d.enDocumento == EnElDocumento::cambiada) pruebas.cambiadas += ternas_[i].colocadas;
    }
    sesionesDelDocumento_ = {};
  }

  // When a set of tables in `dir` was made: the newest of its files, by the disk's clock.
  static std::optional<fs::file_time_type> hechas(const fs::path& dir) {
    std::optional<fs::file_time_type> ultima;
    for (const char* tabla : {"ASIGNOMT", "PROFT", "AULAT", "DIASHORAST", "GRUPOST", "ASIGT"}) {
      if (const auto archivo = findTableFile(dir, tabla)) {
        const auto t = escritoEl(*archivo);
        if (t && (!ultima || *t > *ultima)) ultima = t;
      }
    }
    return ultima;
  }

  // Sessions of the tables the solution gives no lesson: made before the planner knew them
  // when the solution is older than the tables (in red), else only noted.
  void notarSesionesSinClases(const Encaje& encaje) {
    const std::size_t sin = encaje.sesionesSinLecciones();
    if (sin == 0) return;
    const auto solucion = escritoEl(t_->soluc.path());
    const auto tablas = hechas(opciones_.directorio);
    const bool anterior = solucion && tablas && *solucion + kMargenDeTiempo < *tablas;
    if (!anterior) {
      r_.informe.anotar(plural(sin, "sesión de ASIGT no tiene", "sesiones de ASIGT no tienen") +
                        " ninguna clase en la solución del planificador.");
      return;
    }
    for (const std::size_t fila : encaje.ejemplosSinLecciones()) {
      if (!t_->asig.goToRow(fila)) continue;
      r_.sesionesSinClases.contar(
          enPalabras(Terna{t_->asig.text("CASIG"), t_->asig.text("CGRUP"),
                           t_->asig.hasField("CPROF") ? t_->asig.text("CPROF") : std::string()}));
    }
    r_.sesionesSinClases.total = sin;
  }

  // The lessons that do not fit, in words: "Música, 1º A, García López, Juana: 3 clases
  // y la sesión pide 2".
  Casos desencajes(const Encaje& encaje) const {
    Casos c;
    for (std::size_t i = 0; i < ternas_.size(); ++i) {
      const std::size_t sobran = encaje.sobran(i);
      if (sobran == 0) continue;
      c.contar([&] {
        const std::size_t n = ternas_[i].colocadas;
        return enPalabras(static_cast<std::uint32_t>(i)) +
               (encaje.sesion(i) ? ": " + plural(n, "clase", "clases") + ", y sus sesiones piden " +
                                       std::to_string(n - sobran)
                                 : ": no hay ninguna sesión suya");
      });
      c.total += sobran - 1;
    }
    for (const Casos* otros : {&sinMarco_, &sinAula_, &fueraDelMarco_}) c.anadir(*otros);
    return c;
  }

  // "las de ahora, exportadas de centro.xml el 13/12/2026 a las 17:40"
  static std::string deDonde(const std::optional<RegistroDeTablas>& r) {
    if (!r || r->documento.empty()) return {};
    std::string s = "de " + os::pathForUser(r->documento);
    if (r->restauradas) return s + ", restauradas el " + fechaParaElUsuario(*r->restauradas);
    if (r->exportadas) s += ", exportadas el " + fechaParaElUsuario(*r->exportadas);
    return s;
  }

  std::string deLasAnteriores(const Encaje& ahora, const Pruebas& p) const {
    const Casos c = desencajes(ahora);
    const std::string ahoraDe = deDonde(r_.registro);
    const std::string antesDe =
        deDonde(leerRegistro(earlierFolder(opciones_.directorio, kTablePlace)));
    return parrafos(
        {"La solución del planificador no es de las tablas que hay ahora en su carpeta" +
             (ahoraDe.empty() ? std::string() : " (" + ahoraDe + ")") +
             ", sino de las anteriores, que vestran guarda para restaurarlas" +
             (antesDe.empty() ? std::string() : " (" + antesDe + ")") + ": de sus " +
             plural(p.colocadas, "clase colocada", "clases colocadas") + ", " +
             std::to_string(c.total) + " no caben en las de ahora (" + c.ejemplosEnLinea() + ").",
         "Resuelva el horario en Dalmerin con las tablas de ahora y vuelva a importar; o, si las "
         "que quería son las anteriores, restáurelas («Restaurar las tablas anteriores») e "
         "importe de nuevo.",
         kNingunArchivoEscrito});
  }

  std::string deOtrasTablas(const Encaje& ahora, const Pruebas& p) const {
    const Casos c = desencajes(ahora);
    const std::string ahoraDe = deDonde(r_.registro);
    return parrafos({"La solución del planificador no es de las tablas que hay en su carpeta" +
                         (ahoraDe.empty() ? std::string() : " (" + ahoraDe + ")") + ": de sus " +
                         plural(p.colocadas, "clase colocada", "clases colocadas") + ", " +
                         std::to_string(c.total) + " no caben en ellas (" + c.ejemplosEnLinea() +
                         ").",
                     kResuelvaConLasTablasDeAhora, kNingunArchivoEscrito});
  }

  std::string deOtroDocumento(const Pruebas& p) const {
    Casos c;
    for (std::size_t i = 0; i < ternas_.size(); ++i) {
      if (i < destinos_.size() && destinos_[i].enDocumento != EnElDocumento::igual) {
        c.contar([&] { return enPalabras(static_cast<std::uint32_t>(i)); });
        c.total += ternas_[i].colocadas - 1;
      }
    }
    const auto& r = r_.registro;
    const bool conRegistro = r && !r->documento.empty();
    const bool elMismo = conRegistro && mismaEntrada(r->documento, opciones_.documento);
    const std::string exportado =
        conRegistro ? os::pathForUser(r->documento) +
                          (r->exportadas ? ", exportado el " + fechaParaElUsuario(*r->exportadas)
                                         : std::string())
                    : std::string();
    const std::string que =
        elMismo ? "El documento elegido (" + os::pathForUser(opciones_.documento) +
                      ") ya no es el que se exportó a las tablas del planificador (" + exportado +
                      "): Colmeda lo ha vuelto a escribir con otras sesiones"
                : "El documento elegido (" + os::pathForUser(opciones_.documento) +
                      ") no es el que se exportó a las tablas del planificador" +
                      (conRegistro ? " (" + exportado + ")" : std::string()) +
                      ": es de otro centro o de otro curso";
    const std::string paso =
        elMismo || !conRegistro
            ? "Exporte este documento, resuelva el horario en Dalmerin y vuelva a importar; o "
              "elija el documento que exportó a esas tablas."
            : "Elija " + os::pathForUser(r->documento) +
                  "; o exporte este documento, resuelva el horario en Dalmerin y vuelva a "
                  "importar.";
    return parrafos({que + ": de las " + plural(p.colocadas, "clase colocada", "clases colocadas") +
                         ", " + std::to_string(p.quitadas + p.cambiadas) +
                         " son de sesiones que en él no están o son otras (" + c.ejemplosEnLinea() +
                         ").",
                     paso, kNingunArchivoEscrito});
  }

  // A solution that fits the tables in place may fit the set they replaced as well, with
  // other sessions for some lessons (two subjects of the same group, teacher and hours
  // whose codes swapped): content cannot tell them apart, and the disk's times decide.
  // Solved before the set in place took its place, and after the other was made, it is
  // the other's: refused. Otherwise it is written, and the tie noted.
  void desempatar(const Encaje& ahora) {
    const auto solucion = escritoEl(t_->soluc.path());
    const fs::path anteriores = earlierFolder(opciones_.directorio, kTablePlace);
    const auto hechasAhora = hechas(opciones_.directorio);
    const auto hechasAntes = hechas(anteriores);
    const auto registro = escritoEl(opciones_.directorio / os::pathFromUtf8(kArchivoRegistro));
    const auto colocadasAhora = registro ? registro : hechasAhora;
    if (!solucion || !colocadasAhora || !hechasAntes ||
        *solucion + kMargenDeTiempo >= *colocadasAhora) {
      return;  // solved while these tables were in place, or no telling
    }
    std::optional<Table> asigAntes;
    try {
      asigAntes.emplace(Table::open(anteriores, "ASIGT"));
    } catch (const Error&) {
      return;
    }
    const Encaje antes = encajarCon(*asigAntes);
    if (antes.sobranEnTotal() > 0 || !otrasSesiones(ahora, antes, *asigAntes)) return;
    const bool puedeSerDeLasAnteriores = *solucion + kMargenDeTiempo >= *hechasAntes;
    if (puedeSerDeLasAnteriores) {
      throw ImportacionIncoherente(parrafos(
          {"La solución del planificador cabe tanto en las tablas que hay ahora en su carpeta "
           "como en las anteriores, que dan otras sesiones a algunas de sus clases; y se "
           "escribió antes de que estas ocuparan su lugar, cuando estaban las anteriores: es "
           "la solución de aquellas.",
           "Resuelva el horario en Dalmerin con las tablas de ahora y vuelva a importar.",
           kNingunArchivoEscrito}));
    }
    r_.informe.anotar(
        "La solución del planificador cabe también en las tablas anteriores, con otras "
        "sesiones para algunas clases; por las fechas de los archivos es de las de ahora.");
  }

  // Whether some placed lesson's session is another in the two sets (by identifier).
  bool otrasSesiones(const Encaje& ahora, const Encaje& antes, Table& asigAntes) const {
    Table& asig = t_->asig;
    for (std::size_t i = 0; i < ternas_.size(); ++i) {
      const auto a = ahora.sesion(i);
      const auto b = antes.sesion(i);
      if (ternas_[i].colocadas == 0 || !a || !b) continue;
      if (!asig.goToRow(*a) || !asigAntes.goToRow(*b)) continue;
      const auto id = [](const Table& t) {
        return t.hasField("CL_SESION") ? t.text("CL_SESION") : std::string();
      };
      if (id(asig) != id(asigAntes)) return true;
    }
    return false;
  }

  // ---- Writing -----------------------------------------------------------------------

  // Writes a <tramo> for each placed lesson whose session the document has as the tables
  // say; names the others.
  void escribir(ExtendedDocument& documento, const Element& horario) {
    ClasesEnMarcado& marcado = *marcado_;
    marcado.reservar(colocadas_.size());
    std::vector<std::size_t> escritas;
    std::vector<ClaseEnHueco> huecos;
    escritas.reserve(colocadas_.size());
    huecos.reserve(colocadas_.size());
    for (std::size_t k = 0; k < colocadas_.size(); ++k) {
      const Colocada& c = colocadas_[k];
      const DestinoDeTerna& d = destinos_[c.terna];
      if (d.enDocumento != EnElDocumento::igual) {
        noEscrita(k, d.enDocumento);
        continue;
      }
      marcado.escribir(huecos_[k].dia, huecos_[k].indice, piezaDeMarco(c.marco),
                       piezaDeAula(c.aula), *d.sesion, piezaDeProfesor(c.profesor));
      escritas.push_back(k);
      huecos.push_back(huecos_[k]);
      ++r_.tramos;
    }
    anotarSinColocar();
    for (const Choque& ch : buscarChoques(huecos)) {
      r_.choques.contar([&] { return enPalabras(ch, escritas); });
    }
    documento.appendMarkup(horario, marcado.tomar());
  }

  ClasesEnMarcado::Pieza piezaDeMarco(std::uint32_t n) {
    Marco& m = marcos_->en(n);
    if (!m.pieza) m.pieza = marcado_->marco(m.identificador);
    return *m.pieza;
  }
  ClasesEnMarcado::Pieza piezaDeAula(std::uint32_t n) {
    Aula& a = aulas_->en(n);
    if (!a.pieza) {
      a.pieza = trim(a.texto).empty() ? marcado_->aula("anonima", a.nombre)
                : a.concreta          ? marcado_->aula("id", a.nombre)
                                      : marcado_->aula({}, {});
    }
    return *a.pieza;
  }
  ClasesEnMarcado::Pieza piezaDeProfesor(std::uint32_t n) {
    Profesor& p = profesores_->en(n);
    if (!p.pieza) p.pieza = marcado_->profesor(p.texto);
    return *p.pieza;
  }

  // A lesson left out: its session is not the document's as the tables say.
  void noEscrita(std::size_t k, EnElDocumento por) {
    const Colocada& c = colocadas_[k];
    const bool quitada = por == EnElDocumento::quitada;
    // Each subject, group and teacher named once among the examples, however many of its
    // lessons are left out.
    Casos& casos = quitada ? r_.quitadas : r_.cambiadas;
    if (c.terna >= ternaNombrada_.size()) ternaNombrada_.resize(ternas_.size());
    if (ternaNombrada_[c.terna]) {
      ++casos.total;
    } else {
      casos.contar([&] { return enPalabras(c.terna); });
      ternaNombrada_[c.terna] = true;
    }
    r_.noEscritas.push_back(enDetalle(c.terna) + ", " + cuando(k) +
                            (quitada ? ": su sesión ya no está en el documento"
                                     : ": su sesión es otra en el documento"));
  }

  void anotarSinColocar() {
    for (const std::uint32_t terna : sinColocar_) r_.sinColocar.push_back(enDetalle(terna));
    if (!sinColocar_.empty()) {
      r_.informe.anotar("Clases que el planificador no colocó (DIA 0 en SOLUC): " +
                        std::to_string(sinColocar_.size()));
    }
  }

  // ---- Words -------------------------------------------------------------------------

  // A lesson's subject, group and teacher by the names the tables give them: "Música, 1º
  // ESO A, García López, Juana"; a code the tables do not name, as it is.
  std::string enPalabras(const Terna& t) const {
    const auto nombre = [](Nombres& n, const std::string& codigo) {
      return codigo.empty() ? std::string("(sin código)") : legible(nombreOCodigo(n, codigo));
    };
    return nombre(*materias_, t.asignatura) + ", " + nombre(*gruposConNombre_, t.grupo) + ", " +
           nombre(*profesoresConNombre_, t.profesor);
  }
  std::string enPalabras(std::uint32_t terna) const { return enPalabras(ternaEnTexto(terna)); }

  // The same with the codes beside the names, for the details.
  std::string enDetalle(std::uint32_t terna) const {
    const Terna t = ternaEnTexto(terna);
    const auto nombre = [](Nombres& n, const std::string& codigo) {
      if (codigo.empty()) return std::string("(sin código)");
      const std::string& s = n.de(codigo);
      return s.empty() || s == codigo ? legible(codigo) : legible(s) + " (" + legible(codigo) + ")";
    };
    return nombre(*materias_, t.asignatura) + ", " + nombre(*gruposConNombre_, t.grupo) + ", " +
           nombre(*profesoresConNombre_, t.profesor);
  }

  Terna ternaEnTexto(std::uint32_t terna) const {
    const TernaDeSoluc& t = ternas_[terna];
    return {asignaturas_->en(t.asignatura).texto, grupos_->en(t.grupo).texto,
            profesores_->en(t.profesor).texto};
  }

  // When the k-th placed lesson is, as the grid shows it: "el lunes, 3ª hora (10:20–11:15),
  // Mañana".
  std::string cuando(std::size_t k) const {
    const ClaseEnHueco& h = huecos_[k];
    const Marco& m = marcos_->en(colocadas_[k].marco);
    std::string s = "el " + nombreDelDia(h.dia) + ", " + ordinal(h.indice) + " hora";
    if (horas_) {
      const std::string horas = horas_->horario(m.texto, {h.dia + 1, h.indice});
      if (!horas.empty()) s += " (" + horas + ")";
    }
    const std::string marco = nombreDelMarco(m.identificador);
    return marco.empty() ? s : s + ", " + marco;
  }

  // A frame by the name the record gives it, else by its identifier.
  std::string nombreDelMarco(const std::string& id) const {
    if (r_.registro) {
      for (const MarcoExportado& m : r_.registro->marcos) {
        if (m.id == id && !m.nombre.empty()) return "«" + legible(m.nombre) + "»";
      }
    }
    return id.empty() ? std::string() : "marco " + legible(id);
  }

  // A clash in the user's words: who, when, and the lessons that meet.
  std::string enPalabras(const Choque& ch, const std::vector<std::size_t>& escritas) const {
    const std::size_t primera = escritas[ch.clases.front()];
    const Terna t = ternaEnTexto(colocadas_[primera].terna);
    std::string quien;
    switch (ch.por) {
      case Choque::Por::profesor:
        quien = "el profesor " + legible(nombreOCodigo(*profesoresConNombre_, t.profesor));
        break;
      case Choque::Por::grupo:
        quien = "el grupo " + legible(nombreOCodigo(*gruposConNombre_, t.grupo));
        break;
      case Choque::Por::aula:
        quien = "el aula " + legible(aulas_->en(colocadas_[primera].aula).nombre);
        break;
    }
    std::string s =
        quien + " tiene " + std::to_string(ch.clases.size()) + " clases " + cuando(primera) + " (";
    for (std::size_t i = 0; i < ch.clases.size(); ++i) {
      s += (i == 0 ? "" : "; ") + enPalabras(colocadas_[escritas[ch.clases[i]]].terna);
    }
    return s + ")";
  }

  static std::string nombreOCodigo(Nombres& n, const std::string& codigo) {
    const std::string& s = n.de(codigo);
    return s.empty() ? codigo : s;
  }

  const OpcionesImportacion& opciones_;
  std::vector<bool> ternaNombrada_;  // ternas already among the examples of lessons left out
  ResultadoImportacion r_;
  TablasDelPlanificador* t_ = nullptr;
  std::string aulaGenerica_;
  std::optional<HorasDeLosMarcos> horas_;
  TextMap<std::uint32_t> sesionesDelDocumento_;  // by identifier, their place in the document
  std::string inicio_;                           // before the first lesson
  std::optional<ClasesEnMarcado> marcado_;
  std::optional<ValoresDeSoluc<Table::WholeNumber>> dias_, horasDeSoluc_;
  std::optional<ValoresDeSoluc<Marco>> marcos_;
  std::optional<ValoresDeSoluc<Aula>> aulas_;
  std::optional<ValoresDeSoluc<Codigo>> asignaturas_, grupos_;
  std::optional<ValoresDeSoluc<Profesor>> profesores_;
  // Looked up as words are needed, from const members too.
  mutable std::optional<Nombres> materias_, gruposConNombre_, profesoresConNombre_;
  TernasVistas ternasVistas_;
  std::vector<TernaDeSoluc> ternas_;
  std::vector<DestinoDeTerna> destinos_;
  std::vector<Colocada> colocadas_;
  std::vector<ClaseEnHueco> huecos_;       // beside colocadas_, one for each
  std::vector<std::uint32_t> sinColocar_;  // the ternas of the lessons left unplaced
  Casos sinMarco_, sinAula_, fueraDelMarco_;
};

// What to do when a planner table cannot be used: SOLUC comes from the planner, the rest
// from an export.
std::string siguientePaso(const std::string& tabla) {
  if (tabla == "SOLUC") {
    return "Resuelva el horario en Dalmerin para que escriba su solución en la carpeta del "
           "planificador, y vuelva a importar.";
  }
  return "Exporte de nuevo el documento a la carpeta del planificador (botón de la izquierda), "
         "resuelva el horario en Dalmerin y vuelva a importar.";
}

// Whether a message already ends as vestran's own refusals do: with what was left untouched.
bool diceQueNadaCambio(const Error& e) {
  const std::string_view m = e.what();
  return m.find(kNingunArchivoEscrito) != std::string_view::npos ||
         m.find(kNadaModificado) != std::string_view::npos ||
         m.find(kNingunaTablaModificada) != std::string_view::npos;
}

ResultadoImportacion importar(const OpcionesImportacion& opciones) {
  try {
    return Importacion(opciones).ejecutar();
  } catch (const TableLockedError& e) {
    if (diceQueNadaCambio(e)) throw;
    throw TableLockedError(parrafos({e.what(), kNingunArchivoEscrito}), e.place(),
                           e.technicalDetail());
  } catch (const TableError& e) {
    // Every refusal says what to do next, and that nothing was written.
    if (diceQueNadaCambio(e)) throw;
    throw TableError(parrafos({e.what(), siguientePaso(e.place().table), kNingunArchivoEscrito}),
                     e.place(), e.technicalDetail());
  } catch (const std::bad_alloc&) {
    throw OutOfMemoryError(parrafos({"No hay memoria suficiente para importar la solución del "
                                     "planificador al documento " +
                                         os::pathForUser(opciones.documento) + ".",
                                     kCierreOtrosProgramas, kNingunArchivoEscrito}),
                           {.file = opciones.documento});
  }
}

}  // namespace vestran
