#include "importar/Importacion.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string>

#include "comun/Mensajes.hpp"
#include "horario/Choques.hpp"
#include "horario/Horario.hpp"
#include "importar/ValoresDeSoluc.hpp"
#include "intercambio/DocumentoDeIntercambio.hpp"
#include "store/errors.hpp"
#include "store/number_map.hpp"
#include "store/os/paths.hpp"
#include "store/os/whole_files.hpp"
#include "store/staging/planner_folder.hpp"
#include "store/table/table.hpp"
#include "store/text.hpp"
#include "store/text_map.hpp"
#include "store/xml/markup.hpp"

namespace vestran {

namespace fs = std::filesystem;

namespace {

// The seven tables, opened in the order the planner's solution is read with.
struct TablasDelPlanificador {
  Table soluc, grupos, profesores, aulas, nomAsg, tramos, asig;

  static TablasDelPlanificador abrir(const fs::path& dir) {
    return {Table::open(dir, "SOLUC"), Table::open(dir, "GRUPOST"),  Table::open(dir, "PROFT"),
            Table::open(dir, "AULAT"), Table::open(dir, "ASIGNOMT"), Table::open(dir, "DIASHORAST"),
            Table::open(dir, "ASIGT")};
  }
  void cerrar() {
    for (Table* t : {&soluc, &grupos, &profesores, &aulas, &nomAsg, &tramos, &asig}) t->close();
  }
};

// The name of the first generic room in AULAT, or "" when there is none.
std::string nombreDeAulaGenerica(Table& aulas) {
  for (aulas.first(); !aulas.eof(); aulas.next()) {
    if (aulas.text("CL_GENERICA") == "S") return aulas.text("NOMBRE");
  }
  return "";
}

// The periods each frame letter has in DIASHORAST, to tell a lesson the planner could not
// have placed there; none when the table does not say (no DIA or HORA field).
class HorasDeLosMarcos {
 public:
  using Horas = std::set<std::pair<std::int64_t, std::int64_t>>;  // day, period

  static std::optional<HorasDeLosMarcos> leer(Table& tramos) {
    if (!tramos.hasField("DIA") || !tramos.hasField("HORA") || !tramos.hasField("MARCO")) {
      return std::nullopt;
    }
    HorasDeLosMarcos h;
    for (tramos.first(); !tramos.eof(); tramos.next()) {
      Horas& horas = h.porMarco_[tramos.text("MARCO")];
      const Table::WholeNumber dia = tramos.wholeNumber("DIA");
      const Table::WholeNumber hora = tramos.wholeNumber("HORA");
      if (dia.state == Table::WholeNumber::State::number &&
          hora.state == Table::WholeNumber::State::number) {
        horas.emplace(dia.value, hora.value);
      }
    }
    return h;
  }
  // The periods of the frame of letter `marco`; nullptr when the table has no such frame.
  const Horas* de(const std::string& marco) const {
    const auto m = porMarco_.find(marco);
    return m == porMarco_.end() ? nullptr : &m->second;
  }

 private:
  std::map<std::string, Horas> porMarco_;
};

// The planner writes the day and the period as numbers. A field that cannot hold one
// would read as 0 and drop every lesson without a word.
void exigirCampoNumerico(const Table& soluc, std::string_view campo) {
  if (soluc.holdsNumbers(campo)) return;
  const dbase::Field& f = soluc.field(campo);
  const std::string por = f.width == 0
                              ? "no tiene sitio para ninguna cifra (mide 0)"
                              : "es de tipo " + soluc.typeName(campo) + ", que no guarda números";
  throw TableError(parrafos({"La solución del planificador (" + os::pathForUser(soluc.path()) +
                                 ") no se puede leer: su campo " + std::string(campo) + " " + por +
                                 ", y el día y la hora de cada clase deben ser números.",
                             "Vuelva a resolver el horario en Dalmerin para que escriba de nuevo "
                             "la tabla SOLUC.",
                             kNingunArchivoEscrito}),
                   {.table = "SOLUC", .file = soluc.path(), .field = std::string(campo)});
}

// The planner's texts (room, subject, group and teacher codes) go into the timetable as
// they are: a SOLUC in a code page this build cannot read would garble them.
void exigirCodigoLegible(const Table& soluc) {
  if (soluc.codePageSource() != CodePageSource::unavailable) return;
  throw TableError(parrafos({"La solución del planificador (" + os::pathForUser(soluc.path()) +
                                 ") no se puede leer bien: " + *soluc.codePageNote(),
                             "Vuelva a resolver el horario en Dalmerin para que escriba de nuevo "
                             "la tabla SOLUC.",
                             kNingunArchivoEscrito}),
                   {.table = "SOLUC", .file = soluc.path()});
}

// A code and the name the planner's tables give it: "Matemáticas (MAT1)".
std::string conNombre(Table& tabla, std::string_view campoCodigo, std::string_view campoNombre,
                      const std::string& codigo) {
  if (codigo.empty()) return "(sin código)";
  if (tabla.hasField(campoCodigo) && tabla.hasField(campoNombre) &&
      tabla.locate(campoCodigo, {codigo})) {
    const std::string nombre = tabla.text(campoNombre);
    if (!nombre.empty() && nombre != codigo) return legible(nombre) + " (" + legible(codigo) + ")";
  }
  return legible(codigo);
}

// One row of SOLUC, in the words of a message.
struct FilaDeSoluc {
  std::size_t fila = 0;  // its number in the file
  Table::WholeNumber dia, hora;
  std::string marco, aula, asignatura, grupo, profesor;
};

// The lesson in the user's words: subject, group and teacher as the planner names them.
std::string clase(TablasDelPlanificador& t, const FilaDeSoluc& f) {
  return conNombre(t.nomAsg, "COD", "NOMBRE", f.asignatura) + ", " +
         conNombre(t.grupos, "ABREV", "DESCRIP", f.grupo) + ", " +
         conNombre(t.profesores, "ABREV", "NOMBRE", f.profesor);
}

// The planner's codes as numbers, 1 for the first one seen: a lesson keeps numbers, not
// texts, and the clash check compares them.
class Codigos {
 public:
  std::uint32_t de(std::string_view codigo) {
    if (codigo.empty()) return 0;
    return numeros_.tryEmplace(codigo, static_cast<std::uint32_t>(numeros_.size() + 1));
  }
  const std::string& texto(std::uint32_t n) const { return numeros_.keyAt(n - 1); }

 private:
  TextMap<std::uint32_t> numeros_;  // in the order they were first seen
};

// Subject, group and teacher, each by its number among the values of its field of SOLUC,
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

// A lesson written: what it takes, as numbers of Codigos (where and who, in a ClaseEnHueco
// beside it).
struct ClaseEscrita {
  std::uint32_t asignatura = 0;
  std::int32_t sesion = -1;  // its CL_SESION; -1 when ASIGT has none for it
};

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

// When a file was last written; none when the system does not say.
std::optional<Instante> escritoEl(const fs::path& archivo) {
  std::error_code ec;
  const auto t = fs::last_write_time(archivo, ec);
  if (ec) return std::nullopt;
  return std::chrono::time_point_cast<Instante::duration>(std::chrono::file_clock::to_sys(t));
}

// A file's time is kept to the second or two by some disks (FAT): closer than this, two
// files count as written together.
constexpr auto kMargenDeTiempo = std::chrono::seconds(2);

// What to do when the solution does not fit the tables in the folder.
constexpr const char* kResuelvaConLasTablasDeAhora =
    "Resuelva el horario en Dalmerin con las tablas de ahora y vuelva a importar.";

class Importacion {
 public:
  explicit Importacion(const OpcionesImportacion& opciones) : opciones_(opciones) {}

  ResultadoImportacion ejecutar() {
    std::error_code sinCarpeta;
    if (!fs::exists(opciones_.directorio, sinCarpeta)) {
      throw TableError(parrafos({"La carpeta del planificador " +
                                     os::pathForUser(opciones_.directorio) + " no existe.",
                                 "Elija la carpeta donde están las tablas de Dalmerin, o exporte "
                                 "antes el documento a esta, resuelva el horario y vuelva a "
                                 "importar.",
                                 kNingunArchivoEscrito}),
                       {.file = opciones_.directorio});
    }
    const PlannerFolder tomada = PlannerFolder::take(opciones_.directorio);
    TablasDelPlanificador tablas = TablasDelPlanificador::abrir(opciones_.directorio);
    exigirCampoNumerico(tablas.soluc, "DIA");
    exigirCampoNumerico(tablas.soluc, "HORA");
    exigirCodigoLegible(tablas.soluc);
    if (const auto nota = tablas.soluc.codePageNote()) r_.informe.anotar(*nota);
    aulaGenerica_ = nombreDeAulaGenerica(tablas.aulas);
    horasDeLosMarcos_ = HorasDeLosMarcos::leer(tablas.tramos);
    r_.registro = leerRegistro(opciones_.directorio);

    r_.archivo = archivoResultado(opciones_.documento);
    exigirResultadoDistintoDelDocumento();
    avisar(opciones_.progreso, "Leyendo el documento", 0, 0);
    ExtendedDocument documento =
        leerParaAmpliar(opciones_.documento, "horario", kNingunArchivoEscrito, kRutaSesiones);
    for (const std::string& id : documento.takeFirstAttributes()) {
      try {
        sesionesDelDocumento_.push_back(toInt32(id));
      } catch (const ConversionError&) {
        // An identifier that is no number names no session of ASIGT.
      }
    }
    std::sort(sesionesDelDocumento_.begin(), sesionesDelDocumento_.end());
    preguntarSiYaTieneHorario(documento);
    Element horario = horarioQueRecibe(documento);
    sinEspacioDeNombres_ = horario.defaultNamespaceInScope();
    escribirClases(tablas);
    anotarRecuentos();
    comprobarQueCasan(tablas, documento);
    documento.appendMarkup(horario, std::move(seccion_));

    std::error_code ec;
    r_.reemplazado = fs::exists(fs::symlink_status(r_.archivo, ec));
    avisar(opciones_.progreso, "Guardando el resultado", 0, 0);
    documento.save(r_.archivo);
    tablas.cerrar();
    if (auto nota = anotarEnHistorial(
            opciones_.directorio,
            "importar  " + os::pathForUser(fs::absolute(opciones_.documento)) + "  -> " +
                os::pathToUtf8(r_.archivo.filename()) + "  clases " + std::to_string(r_.tramos))) {
      r_.informe.anotar(*nota);
    }
    return std::move(r_);
  }

 private:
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
      seccion_ = "\n";
      return nuevo;
    }
    r_.clasesPrevias = previo->countChildren("tramo");
    r_.informe.anotar("El documento ya tenía un <horario> (línea " + std::to_string(previo->line) +
                      ") con " + std::to_string(r_.clasesPrevias) +
                      " <tramo>; las clases se añaden a ese y el <horario> nuevo queda vacío "
                      "al final.");
    Element horario = documento.outlinedChild();
    if (!previo->hasChildNodes) seccion_ = "\n";
    return horario;
  }

  // Markup made once for a value and written for each of its lessons: its place in
  // marcados_, where all of it lies together.
  struct Marcado {
    std::uint32_t inicio = 0;
    std::uint32_t tamano = 0;
  };

  // What the values of SOLUC mean, worked out once each. Kept small: a large school's
  // rooms, subjects, groups and teachers are looked up lesson after lesson.
  struct Codigo {
    std::string texto;
    std::optional<std::uint32_t> numero;  // in codigos_, once a lesson written names it
    std::uint32_t enAsig = 0;  // its part of a search of ASIGT, in partesDeAsig_ + 1, once made
  };
  struct Profesor : Codigo {
    Marcado elemento;  // <profesor>…</profesor>
  };
  struct Marco : Codigo {
    bool buscado = false;  // in DIASHORAST, once a lesson written names it
    bool enTablas = false;
    std::string xml;       // its identifier in the document (MARCOXML)
    std::string atributo;  // that, as an attribute's value
    const HorasDeLosMarcos::Horas* horas = nullptr;
  };
  struct Aula : Codigo {
    bool buscada = false;
    bool enTablas = false;
    bool concreta = false;  // a room of AULAT that is not generic
    Marcado elemento;       // the start tag of <aula>
  };
  struct Sesion {
    static constexpr std::uint32_t kComoSuNumero = static_cast<std::uint32_t>(-1);
    bool enTablas = false;
    std::int32_t numero = -1;  // its CL_SESION, -1 when it has none
    // Where its <sesion> element is, in sesionesEscritas_, when it is not its number as
    // digits (a CL_SESION such as " 12" or "x12").
    std::uint32_t elemento = kComoSuNumero;
  };

  // The code's number in codigos_, given as lessons name codes for the first time.
  std::uint32_t numerar(Codigo& c, std::string_view prefijo = {}) {
    if (!c.numero)
      c.numero = codigos_.de(prefijo.empty() ? c.texto : std::string(prefijo) + c.texto);
    return *c.numero;
  }

  // The value of the current row, its text read when it is new.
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

  // Reads SOLUC and writes a <tramo> for each lesson it places, as text: the section grows
  // by a few copies of markup made once for each value.
  void escribirClases(TablasDelPlanificador& t) {
    Table& soluc = t.soluc;
    const std::size_t filas = soluc.rowCount();
    r_.filasDeSoluc = filas;
    if (filas == 0) return;
    clases_.reserve(filas);
    huecos_.reserve(filas);
    sesionesVistas_.prepararPara(filas);
    // Room for long lessons: the pages left unwritten cost no memory.
    seccion_.reserve(seccion_.size() + filas * 256);
    ValoresDeSoluc<Table::WholeNumber> dias(soluc.field("DIA")), horas(soluc.field("HORA"));
    ValoresDeSoluc<Marco> marcos(soluc.field("MARCO"));
    ValoresDeSoluc<Aula> aulas(soluc.field("AULA"));
    ValoresDeSoluc<Codigo> asignaturas(soluc.field("ASIG"));
    ValoresDeSoluc<Codigo> grupos(soluc.field("CODGRUPO"));
    ValoresDeSoluc<Profesor> profesores(soluc.field("PROF"));
    std::size_t hechas = 0;
    for (soluc.first(); !soluc.eof(); soluc.next()) {
      avisar(opciones_.progreso, "SOLUC", hechas++, filas);
      const Table::WholeNumber& dia = numero(dias, soluc);
      const Table::WholeNumber& hora = numero(horas, soluc);
      auto marco = conTexto(marcos, soluc);
      if (marco.nuevo && horasDeLosMarcos_) {
        marco.valor.horas = horasDeLosMarcos_->de(marco.valor.texto);
      }
      auto aula = conTexto(aulas, soluc);
      auto asignatura = conTexto(asignaturas, soluc);
      auto grupo = conTexto(grupos, soluc);
      auto profesor = conTexto(profesores, soluc);
      if (profesor.nuevo) {
        std::string elemento;
        markup::appendTextElement(elemento, "profesor", profesor.valor.texto);
        profesor.valor.elemento = guardarMarcado(elemento);
      }
      Clase c{dia,
              hora,
              marco.valor,
              aula.valor,
              asignatura.valor,
              asignatura.numero,
              grupo.valor,
              grupo.numero,
              profesor.valor,
              profesor.numero,
              soluc.rowNumber()};
      if ((c.dia.state == Table::WholeNumber::State::number && c.dia.value == 0) ||
          c.dia.state == Table::WholeNumber::State::empty) {
        r_.sinColocar.push_back(clase(t, fila(c)));
        continue;
      }
      if (!esEnteroValido(c.dia, 1) || !esEnteroValido(c.hora, 0)) {
        r_.valoresMalos.push_back("fila " + std::to_string(c.fila) + " (" + clase(t, fila(c)) +
                                  "): DIA '" + trim(c.dia.text) + "', HORA '" + trim(c.hora.text) +
                                  "'");
        continue;
      }
      if (c.marco.horas && !c.marco.horas->contains({c.dia.value, c.hora.value})) {
        r_.fueraDelMarco.push_back("fila " + std::to_string(c.fila) + " (" + clase(t, fila(c)) +
                                   "): día " + std::to_string(c.dia.value) + ", hora " +
                                   std::to_string(c.hora.value) + " del marco " + c.marco.texto);
        continue;
      }
      escribirTramo(t, c);
      ++r_.tramos;
    }
  }

  // A row of SOLUC by the meanings of its values.
  struct Clase {
    const Table::WholeNumber& dia;
    const Table::WholeNumber& hora;
    Marco& marco;
    Aula& aula;
    Codigo& asignatura;
    std::uint32_t asignaturaVista;  // the values' numbers among those of their field
    Codigo& grupo;
    std::uint32_t grupoVisto;
    Profesor& profesor;
    std::uint32_t profesorVisto;
    std::size_t fila;
  };

  static FilaDeSoluc fila(const Clase& c) {
    return {c.fila,        c.dia,           c.hora, c.marco.texto, c.aula.texto, c.asignatura.texto,
            c.grupo.texto, c.profesor.texto};
  }

  void escribirTramo(TablasDelPlanificador& t, Clase& c) {
    const auto donde = [&] { return "fila " + std::to_string(c.fila); };
    ClaseEnHueco hueco;
    ClaseEscrita escrita;
    hueco.dia = static_cast<std::int32_t>(c.dia.value - 1);
    hueco.indice = static_cast<std::int32_t>(c.hora.value);
    hueco.profesor = numerar(c.profesor);
    hueco.grupo = numerar(c.grupo);
    escrita.asignatura = numerar(c.asignatura);

    Marco& marco = c.marco;
    if (!marco.buscado) {
      marco.buscado = true;
      if (t.tramos.locate("MARCO", {marco.texto})) {
        marco.enTablas = true;
        marco.xml = t.tramos.text("MARCOXML");
      }
      markup::appendAttributeValue(marco.atributo, marco.xml);
    }
    if (!marco.enTablas) {
      sinMarco_.contar(donde() + " (MARCO '" + marco.texto + "')");
      r_.sinMarco.contar([&] { return clase(t, fila(c)); });
    }
    if (!marco.numero) marco.numero = codigos_.de("\x1f" + marco.xml);
    hueco.marco = *marco.numero;

    Aula& aula = c.aula;
    if (!aula.buscada) {
      aula.buscada = true;
      std::string elemento;
      if (trim(aula.texto).empty()) {
        aula.enTablas = true;
        elemento = "<aula anonima=\"";
        markup::appendAttributeValue(elemento, aulaGenerica_);
        elemento += "\">";
      } else if (t.aulas.locate("ABREV", {aula.texto})) {
        aula.enTablas = true;
        aula.concreta = t.aulas.text("CL_GENERICA") == "N";
        elemento = "<aula";
        if (aula.concreta) {
          elemento += " id=\"";
          markup::appendAttributeValue(elemento, t.aulas.text("NOMBRE"));
          elemento += '"';
        }
        elemento += '>';
      } else {
        elemento = "<aula>";
      }
      aula.elemento = guardarMarcado(elemento);
    }
    if (!aula.enTablas) {
      sinAula_.contar(donde() + " (AULA '" + aula.texto + "')");
      r_.sinAula.contar([&] { return clase(t, fila(c)) + " (aula " + aula.texto + ")"; });
    }
    if (aula.concreta) hueco.aula = numerar(aula);

    // Of several sessions of one subject and group, the lesson's own teacher's.
    const Sesion sesion = sesionDe(t, c);
    if (!sesion.enTablas) {
      sinSesion_.contar(donde() + " (ASIG '" + c.asignatura.texto + "', CODGRUPO '" +
                        c.grupo.texto + "')");
      r_.sinSesion.contar([&] { return clase(t, fila(c)); });
    }
    escrita.sesion = sesion.numero;

    seccion_ += "<tramo";
    if (sinEspacioDeNombres_) seccion_ += " xmlns=\"\"";
    seccion_ += " dia=\"";
    anadirNumero(hueco.dia);
    seccion_ += "\" indice=\"";
    anadirNumero(hueco.indice);
    seccion_ += "\" marco=\"";
    seccion_ += marco.atributo;
    seccion_ += "\">";
    anadirMarcado(aula.elemento);
    if (sesion.elemento != Sesion::kComoSuNumero) {
      seccion_ += sesionesEscritas_[sesion.elemento];
    } else if (sesion.numero >= 0) {
      seccion_ += "<sesion>";
      anadirNumero(sesion.numero);
      seccion_ += "</sesion>";
    } else {
      seccion_ += "<sesion/>";
    }
    anadirMarcado(c.profesor.elemento);
    seccion_ += "</aula></tramo>\n";
    clases_.push_back(escrita);
    huecos_.push_back(hueco);
  }

  Marcado guardarMarcado(std::string_view marcado) {
    const Marcado m{static_cast<std::uint32_t>(marcados_.size()),
                    static_cast<std::uint32_t>(marcado.size())};
    marcados_ += marcado;
    return m;
  }
  void anadirMarcado(Marcado m) { seccion_.append(marcados_, m.inicio, m.tamano); }

  void anadirNumero(std::int32_t n) {
    char cifras[16];
    const auto fin = std::to_chars(std::begin(cifras), std::end(cifras), n).ptr;
    seccion_.append(cifras, fin);
  }

  // The session of ASIGT a lesson is of, looked up once for each subject, group and
  // teacher.
  Sesion sesionDe(TablasDelPlanificador& t, const Clase& c) {
    const auto [n, nueva] = sesionesVistas_.de(c.asignaturaVista, c.grupoVisto, c.profesorVisto);
    if (!nueva) return sesiones_[n];
    Sesion s;
    // The codes' parts of the key are made once each, not once for each of their sessions.
    const auto parte = [&](Codigo& codigo, std::string_view campo) -> const std::string& {
      if (codigo.enAsig == 0) {
        partesDeAsig_.push_back(t.asig.keyPart(campo, codigo.texto));
        codigo.enAsig = static_cast<std::uint32_t>(partesDeAsig_.size());
      }
      return partesDeAsig_[codigo.enAsig - 1];
    };
    std::string clave = parte(c.asignatura, "CASIG");
    clave += parte(c.grupo, "CGRUP");
    const std::size_t sinProfesor = clave.size();
    clave += parte(c.profesor, "CPROF");
    if (t.asig.locateKey("CASIG;CGRUP;CPROF", clave) ||
        t.asig.locateKey("CASIG;CGRUP", std::string_view(clave).substr(0, sinProfesor))) {
      s.enTablas = true;
      const std::string clSesion = t.asig.text("CL_SESION");
      try {
        s.numero = toInt32(clSesion);
      } catch (const ConversionError&) {
        // An empty CL_SESION: the session has no identifier the document could hold.
      }
      if (!clSesion.empty() && clSesion != std::to_string(s.numero)) {
        s.elemento = static_cast<std::uint32_t>(sesionesEscritas_.size());
        markup::appendTextElement(sesionesEscritas_.emplace_back(), "sesion", clSesion);
      }
    }
    sesiones_.push_back(s);
    return s;
  }

  void anotarRecuentos() {
    if (!r_.sinColocar.empty()) {
      r_.informe.anotar("Clases que el planificador no colocó (DIA 0 en SOLUC): " +
                        std::to_string(r_.sinColocar.size()));
    }
    for (const Recuento* c : {&sinMarco_, &sinAula_, &sinSesion_}) c->anotarEn(r_.informe);
  }

  // The lesson written i-th, in the user's words, from its codes.
  std::string enPalabras(TablasDelPlanificador& t, std::size_t i) const {
    FilaDeSoluc f;
    const auto texto = [&](std::uint32_t n) { return n == 0 ? std::string() : codigos_.texto(n); };
    f.asignatura = texto(clases_[i].asignatura);
    f.grupo = texto(huecos_[i].grupo);
    f.profesor = texto(huecos_[i].profesor);
    return clase(t, f);
  }

  // The document, the tables and the solution must belong together: stops the run, before
  // anything is written, when they plainly do not; notes what the user must check.
  void comprobarQueCasan(TablasDelPlanificador& t, const ExtendedDocument& documento) {
    const std::optional<Instante> colocadas = momentoDeLasTablas(t);
    const std::optional<Instante> solucion = escritoEl(t.soluc.path());
    if (colocadas && solucion && *solucion + kMargenDeTiempo < *colocadas) {
      r_.solucionAnterior = ResultadoImportacion::Momentos{*solucion, *colocadas};
    }
    const std::string antigua =
        r_.solucionAnterior
            ? "La solución (SOLUC) es del " + fechaParaElUsuario(r_.solucionAnterior->solucion) +
                  ", y las tablas que hay ahora en la carpeta del planificador son del " +
                  fechaParaElUsuario(r_.solucionAnterior->tablas) +
                  ": es la solución de otras tablas."
            : std::string();

    if (r_.tramos > 0 && r_.sinSesion.total * 2 > r_.tramos) {
      throw ImportacionIncoherente(
          parrafos({"La solución del planificador no es de las tablas que hay en la carpeta del "
                    "planificador: de sus " +
                        plural(r_.tramos, "clase colocada", "clases colocadas") + ", " +
                        std::to_string(r_.sinSesion.total) +
                        " no encuentran su sesión entre las que exportó vestran (por ejemplo: " +
                        r_.sinSesion.ejemplos.front() + ").",
                    antigua, kResuelvaConLasTablasDeAhora, kNingunArchivoEscrito}));
    }

    Casos ajenas;
    for (std::size_t i = 0; i < clases_.size(); ++i) {
      const std::int32_t sesion = clases_[i].sesion;
      if (sesion >= 0 &&
          !std::binary_search(sesionesDelDocumento_.begin(), sesionesDelDocumento_.end(), sesion)) {
        ajenas.contar(
            [&] { return "la sesión " + std::to_string(sesion) + ": " + enPalabras(t, i); });
      }
    }
    const std::string exportado =
        r_.registro && !r_.registro->documento.empty() && r_.registro->exportadas
            ? os::pathForUser(r_.registro->documento) + ", exportado el " +
                  fechaParaElUsuario(*r_.registro->exportadas)
            : std::string();
    if (ajenas.total > 0) {
      throw ImportacionIncoherente(parrafos(
          {"El documento elegido (" + os::pathForUser(opciones_.documento) +
               ") no es el que se exportó a las tablas del planificador" +
               (exportado.empty() ? "" : " (" + exportado + ")") + ": " +
               std::to_string(ajenas.total) + " de las " +
               plural(r_.tramos, "clase colocada", "clases colocadas") +
               " son de sesiones que no están en él (por ejemplo, " + ajenas.ejemplos.front() +
               ").",
           exportado.empty()
               ? "Elija el documento que exportó a esas tablas; o exporte este documento, "
                 "resuelva el horario en Dalmerin y vuelva a importar."
               : "Elija " + os::pathForUser(r_.registro->documento) +
                     "; o exporte este documento, resuelva el horario en Dalmerin y vuelva a "
                     "importar.",
           kNingunArchivoEscrito}));
    }
    if (r_.registro && r_.registro->huella) {
      const auto huella = huellaDeBytes(documento.sourceBytes());
      r_.documentoDistinto = !(huella == *r_.registro->huella);
    }

    const std::vector<Choque> choques = buscarChoques(huecos_);
    for (const Choque& ch : choques) {
      r_.choques.contar([&] { return enPalabras(t, ch); });
    }
  }

  // A clash in the user's words: who, when, and the lessons that meet.
  std::string enPalabras(TablasDelPlanificador& t, const Choque& ch) const {
    const ClaseEnHueco& primera = huecos_[ch.clases.front()];
    std::string quien;
    switch (ch.por) {
      case Choque::Por::profesor:
        quien =
            "el profesor " + conNombre(t.profesores, "ABREV", "NOMBRE", codigos_.texto(ch.quien));
        break;
      case Choque::Por::grupo:
        quien = "el grupo " + conNombre(t.grupos, "ABREV", "DESCRIP", codigos_.texto(ch.quien));
        break;
      case Choque::Por::aula:
        quien = "el aula " + conNombre(t.aulas, "ABREV", "NOMBRE", codigos_.texto(ch.quien));
        break;
    }
    std::string s = quien + " tiene " + std::to_string(ch.clases.size()) + " clases el " +
                    nombreDelDia(primera.dia) + " a la hora " + std::to_string(primera.indice);
    const std::string& marco = codigos_.texto(primera.marco);
    if (marco.size() > 1) s += " del marco " + marco.substr(1);
    s += " (";
    for (std::size_t i = 0; i < ch.clases.size(); ++i) {
      s += (i == 0 ? "" : "; ") + enPalabras(t, ch.clases[i]);
    }
    return s + ")";
  }

  // When the tables in place took their place: as their record says, or else when the
  // newest of them was written.
  std::optional<Instante> momentoDeLasTablas(const TablasDelPlanificador& t) const {
    if (r_.registro && r_.registro->colocadas()) return r_.registro->colocadas();
    std::optional<Instante> ultimo;
    for (const Table* tabla : {&t.grupos, &t.profesores, &t.aulas, &t.nomAsg, &t.tramos, &t.asig}) {
      const auto escrita = escritoEl(tabla->path());
      if (escrita && (!ultimo || *escrita > *ultimo)) ultimo = escrita;
    }
    return ultimo;
  }

  const OpcionesImportacion& opciones_;
  ResultadoImportacion r_;
  std::string aulaGenerica_;
  std::optional<HorasDeLosMarcos> horasDeLosMarcos_;
  std::vector<std::int32_t> sesionesDelDocumento_;  // sorted
  Codigos codigos_;
  std::vector<ClaseEscrita> clases_;
  std::vector<ClaseEnHueco> huecos_;      // beside clases_, one for each
  std::string seccion_;                   // the lessons' markup, in UTF-8
  std::string marcados_;                  // the markup of each room and teacher, once
  std::deque<std::string> partesDeAsig_;  // the codes' parts of searches of ASIGT
  bool sinEspacioDeNombres_ = false;      // whether a <tramo> declares xmlns=""
  TernasVistas sesionesVistas_;
  std::vector<Sesion> sesiones_;  // by their numbers in sesionesVistas_
  std::vector<std::string> sesionesEscritas_;
  Recuento sinMarco_{"Filas de SOLUC cuyo MARCO no está en DIASHORAST (marco vacío)"};
  Recuento sinAula_{"Filas de SOLUC cuya AULA no está en AULAT (aula sin atributos)"};
  Recuento sinSesion_{"Filas de SOLUC cuya ASIG y CODGRUPO no están en ASIGT (sesion vacía)"};
};

}  // namespace

fs::path archivoResultado(const fs::path& documento) {
  fs::path nombre = os::pathFromUtf8("ResultadoVestran");
  nombre += documento.filename();
  return documento.parent_path() / nombre;
}

std::vector<std::string> avisosDe(const ResultadoImportacion& r) {
  std::vector<std::string> avisos;
  if (r.documentoDistinto && r.registro) {
    avisos.push_back(
        "El documento elegido no es el mismo que se exportó a estas tablas (" +
        os::pathForUser(r.registro->documento) +
        (r.registro->exportadas ? ", exportado el " + fechaParaElUsuario(*r.registro->exportadas)
                                : std::string()) +
        "), aunque tiene todas las sesiones del horario. Si Colmeda volvió a exportar el mismo "
        "centro sin cambiar sus sesiones, el resultado sirve; si no, exporte este documento, "
        "resuelva el horario en Dalmerin y vuelva a importar.");
  }
  if (r.solucionAnterior) {
    avisos.push_back("La solución del planificador (SOLUC, del " +
                     fechaParaElUsuario(r.solucionAnterior->solucion) +
                     ") es anterior a las tablas que hay en la carpeta del planificador (del " +
                     fechaParaElUsuario(r.solucionAnterior->tablas) +
                     "): puede ser la solución de otras tablas. Resuelva el horario en Dalmerin "
                     "antes de importar.");
  }
  if (r.sinSesion.total > 0) {
    avisos.push_back(plural(r.sinSesion.total, "clase no encuentra", "clases no encuentran") +
                     " su sesión entre las que exportó vestran, y se han escrito sin ella: "
                     "Colmeda no sabrá de qué son (" +
                     r.sinSesion.ejemplosEnLinea() + "). " + kResuelvaConLasTablasDeAhora);
  }
  if (r.sinMarco.total > 0) {
    avisos.push_back(plural(r.sinMarco.total, "clase tiene", "clases tienen") +
                     " un marco horario que no está en las tablas, y se han escrito sin él (" +
                     r.sinMarco.ejemplosEnLinea() + "). " + kResuelvaConLasTablasDeAhora);
  }
  if (r.sinAula.total > 0) {
    avisos.push_back(plural(r.sinAula.total, "clase tiene", "clases tienen") +
                     " un aula que no está en las tablas, y se han escrito sin aula (" +
                     r.sinAula.ejemplosEnLinea() + "). " + kResuelvaConLasTablasDeAhora);
  }
  if (r.choques.total > 0) {
    avisos.push_back(plural(r.choques.total, "choque", "choques") +
                     " en el horario: un profesor, un grupo o un aula con dos clases a la vez (" +
                     r.choques.ejemplosEnLinea() +
                     "). Revise el horario en Dalmerin antes de darlo por bueno.");
  }
  if (r.clasesPrevias > 0) {
    avisos.push_back("El documento elegido ya tenía un horario con " +
                     plural(r.clasesPrevias, "clase", "clases") + ", y se le han añadido " +
                     plural(r.tramos, "clase", "clases") +
                     " más: el resultado tiene las clases repetidas. Si eligió por error un "
                     "resultado anterior (un archivo que empieza por ResultadoVestran), importe "
                     "de nuevo eligiendo el documento original que exportó Colmeda.");
  }
  if (!r.valoresMalos.empty()) {
    avisos.push_back(plural(r.valoresMalos.size(), "fila", "filas") +
                     " de la solución del planificador (SOLUC) tienen un día o una hora que no "
                     "es un número entero positivo, y esas clases no se han escrito: " +
                     r.valoresMalos.front() + (r.valoresMalos.size() > 1 ? "; …" : "") +
                     ". Vuelva a resolver el horario en Dalmerin.");
  }
  if (!r.fueraDelMarco.empty()) {
    avisos.push_back(plural(r.fueraDelMarco.size(), "clase", "clases") +
                     " de la solución del planificador (SOLUC) están en un día o una hora que su "
                     "marco horario no tiene, y no se han escrito: " +
                     r.fueraDelMarco.front() + (r.fueraDelMarco.size() > 1 ? "; …" : "") +
                     ". Vuelva a resolver el horario en Dalmerin.");
  }
  if (r.tramos == 0) {
    avisos.push_back("La solución del planificador (SOLUC) no tiene ninguna clase colocada: " +
                     (r.filasDeSoluc == 0 ? std::string("no tiene ninguna fila")
                      : r.sinColocar.size() == r.filasDeSoluc
                          ? "sus " + std::to_string(r.filasDeSoluc) + " filas tienen DIA 0"
                          : "no se ha podido escribir ninguna de sus " +
                                std::to_string(r.filasDeSoluc) + " filas") +
                     ". El horario del resultado queda vacío.");
  }
  return avisos;
}

Resumen resumir(const ResultadoImportacion& r) {
  Resumen resumen;
  resumen.lineas.push_back((r.reemplazado ? "Resultado (reemplaza al anterior): " : "Resultado: ") +
                           os::pathForUser(fs::absolute(r.archivo)));
  resumen.lineas.push_back("Clases escritas en el horario: " + std::to_string(r.tramos));
  if (!r.sinColocar.empty()) {
    resumen.lineas.push_back("Clases que el planificador no colocó: " +
                             std::to_string(r.sinColocar.size()) + " (se listan en los detalles)");
  }
  resumen.avisos = avisosDe(r);
  return resumen;
}

std::vector<std::string> detallesParaElUsuario(const ResultadoImportacion& r) {
  std::vector<std::string> lineas;
  if (!r.sinColocar.empty()) {
    lineas.push_back("Clases que el planificador no colocó (asignatura, grupo, profesor):");
    for (const std::string& c : r.sinColocar) lineas.push_back("  " + c);
  }
  for (const std::string& v : r.valoresMalos) lineas.push_back("Clase no escrita: " + v);
  for (const std::string& v : r.fueraDelMarco) lineas.push_back("Clase no escrita: " + v);
  for (const auto& [casos, que] :
       {std::pair{&r.sinSesion, "Clase sin sesión: "}, std::pair{&r.sinMarco, "Clase sin marco: "},
        std::pair{&r.sinAula, "Clase sin aula: "}, std::pair{&r.choques, "Choque: "}}) {
    for (const std::string& e : casos->ejemplos) lineas.push_back(que + e);
    if (casos->total > casos->ejemplos.size()) {
      lineas.push_back(std::string(que) + "y " +
                       std::to_string(casos->total - casos->ejemplos.size()) + " más");
    }
  }
  return lineas;
}

// What to do when a planner table cannot be used: SOLUC comes from the planner, the rest
// from an export.
std::string siguientePaso(const std::string& tabla) {
  if (tabla == "SOLUC") {
    return "Resuelva el horario en Dalmerin para que escriba la tabla SOLUC en la carpeta del "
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
