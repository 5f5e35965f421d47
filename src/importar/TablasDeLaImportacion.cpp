/*
 * Opens the planner's tables in a folder and reads from them what the import needs. That covers
 * the checks that the solution table is readable, the generic room's name, each frame's periods
 * with their clock times, and a cached lookup from code to name. abrir opens SOLUC and six tables
 * of the set. cerrar closes all seven, while soltarLasYaLeidas releases only SOLUC and asig.
 * HorasDeLosMarcos::leer walks the period table once into one map per frame, and its lookups
 * answer with empty strings for unknown frames or periods. Nombres searches its table on demand
 * and keeps every answer.
 */
#include "importar/TablasDeLaImportacion.hpp"

#include "comun/Mensajes.hpp"
#include "intercambio/ConjuntoDeTablas.hpp"
#include "store/errors.hpp"
#include "store/os/paths.hpp"
#include "store/text.hpp"

namespace vestran {

namespace fs = std::filesystem;

TablasDelPlanificador TablasDelPlanificador::abrir(const fs::path& dir) {
  const auto abrirLa = [&](TablaDelConjunto t) { return Table::open(dir, nombreDe(t)); };
  Table soluc = Table::open(dir, kTablaSolucion);
  Table grupos = abrirLa(TablaDelConjunto::grupost);
  Table profesores = abrirLa(TablaDelConjunto::proft);
  Table aulas = abrirLa(TablaDelConjunto::aulat);
  Table nomAsg = abrirLa(TablaDelConjunto::asignomt);
  Table tramos = abrirLa(TablaDelConjunto::diashorast);
  Table asig = abrirLa(TablaDelConjunto::asigt);
  return {std::move(soluc),  std::move(grupos), std::move(profesores), std::move(aulas),
          std::move(nomAsg), std::move(tramos), std::move(asig)};
}

void TablasDelPlanificador::cerrar() {
  for (Table* t : {&soluc, &grupos, &profesores, &aulas, &nomAsg, &tramos, &asig}) t->close();
}

// Only these two are released; the five name and period tables stay open.
void TablasDelPlanificador::soltarLasYaLeidas() {
  soluc.closeAndForget();
  asig.closeAndForget();
}

namespace {

constexpr const char* kResuelvaDeNuevo =
    "Vuelva a resolver el horario en Dalmerin para que escriba de nuevo su solución.";

// The planner writes the day and the period as numbers. A field that cannot hold one
// would read as 0 and drop every lesson without a word.
void exigirCampoNumerico(const Table& soluc, std::string_view campo) {
  // A numeric field passes. Otherwise the message says whether the field has no width at all or is
  // of a type that stores no numbers.
  if (soluc.holdsNumbers(campo)) return;
  const dbase::Field& f = soluc.field(campo);
  const std::string por = f.width == 0
                              ? "no tiene sitio para ninguna cifra (mide 0)"
                              : "es de tipo " + soluc.typeName(campo) + ", que no guarda números";
  throw TableError(
      parrafos({"La solución del planificador (" + os::pathForUser(soluc.path()) +
                    ") no se puede leer: su campo " + std::string(campo) + " " + por +
                    ", y el día y la hora de cada clase deben ser números.",
                kResuelvaDeNuevo, kNingunArchivoEscrito}),
      {.table = std::string(kTablaSolucion), .file = soluc.path(), .field = std::string(campo)});
}

}  // namespace

// DIA is checked before HORA, so when both fields are unusable only DIA is named.
void exigirSolucLegible(const Table& soluc) {
  exigirCampoNumerico(soluc, "DIA");
  exigirCampoNumerico(soluc, "HORA");
  // The planner's texts (room, subject, group and teacher codes) go into the timetable as
  // they are: a SOLUC in a code page this build cannot read would garble them.
  if (soluc.codePageSource() != CodePageSource::unavailable) return;
  throw TableError(parrafos({"La solución del planificador (" + os::pathForUser(soluc.path()) +
                                 ") no se puede leer bien: " + *soluc.codePageNote(),
                             kResuelvaDeNuevo, kNingunArchivoEscrito}),
                   {.table = std::string(kTablaSolucion), .file = soluc.path()});
}

// The first record whose CL_GENERICA is exactly "S" gives the name. With no such record, the
// result is an empty string.
std::string nombreDeAulaGenerica(Table& aulas) {
  for (aulas.first(); !aulas.eof(); aulas.next()) {
    if (aulas.text("CL_GENERICA") == "S") return aulas.text("NOMBRE");
  }
  return "";
}

std::optional<HorasDeLosMarcos> HorasDeLosMarcos::leer(Table& tramos) {
  // All three fields are required for the period map. The clock times (HORADESDE, HORAHASTA) and
  // the frame identifier (MARCOXML) are optional.
  if (!tramos.hasField("DIA") || !tramos.hasField("HORA") || !tramos.hasField("MARCO")) {
    return std::nullopt;
  }
  const bool conHoras = tramos.hasField("HORADESDE") && tramos.hasField("HORAHASTA");
  const bool conId = tramos.hasField("MARCOXML");
  HorasDeLosMarcos h;
  for (tramos.first(); !tramos.eof(); tramos.next()) {
    // The frame's entry is created before the day and period are checked, so a frame can carry an
    // identifier while having no periods.
    Marco& marco = h.porMarco_[tramos.text("MARCO")];
    // The first non-empty MARCOXML of a frame is kept; later rows do not overwrite it.
    if (conId && marco.identificador.empty()) marco.identificador = tramos.text("MARCOXML");
    const Table::WholeNumber dia = tramos.wholeNumber("DIA");
    const Table::WholeNumber hora = tramos.wholeNumber("HORA");
    if (dia.state != Table::WholeNumber::State::number ||
        hora.state != Table::WholeNumber::State::number) {
      continue;
    }
    std::string cuando;
    if (conHoras) {
      const std::string desde = trim(tramos.text("HORADESDE"));
      const std::string hasta = trim(tramos.text("HORAHASTA"));
      // "10:20" and "11:15" give "10:20–11:15". If either is blank the text stays empty, yet the
      // period is still stored, so tiene() is true while horario() is empty.
      if (!desde.empty() && !hasta.empty()) cuando = desde + "–" + hasta;
    }
    // emplace leaves an existing entry as it is, so when a day and period repeat, the first row
    // wins.
    marco.horas.emplace(Hora{dia.value, hora.value}, std::move(cuando));
  }
  return h;
}

bool HorasDeLosMarcos::tiene(const std::string& marco, Hora hora) const {
  const auto m = porMarco_.find(marco);
  return m != porMarco_.end() && m->second.horas.contains(hora);
}

std::string HorasDeLosMarcos::horario(const std::string& marco, Hora hora) const {
  const auto m = porMarco_.find(marco);
  if (m == porMarco_.end()) return {};
  const auto h = m->second.horas.find(hora);
  return h == m->second.horas.end() ? std::string() : h->second;
}

std::string HorasDeLosMarcos::identificador(const std::string& marco) const {
  const auto m = porMarco_.find(marco);
  return m == porMarco_.end() ? std::string() : m->second.identificador;
}

Nombres::Nombres(Table& tabla, std::string_view campoCodigo, std::string_view campoNombre)
    : tabla_(tabla), campoCodigo_(campoCodigo), campoNombre_(campoNombre) {
  // Without both fields the table is never searched, and every code maps to an empty name.
  conCampos_ = tabla.hasField(campoCodigo) && tabla.hasField(campoNombre);
  if (conCampos_) ancho_ = tabla.field(campoNombre).width;
}

const std::string& Nombres::de(const std::string& codigo) {
  // A cached code is answered at once, including one whose name was found empty before.
  if (const std::string* n = nombres_.find(codigo)) return *n;
  std::string nombre;
  // An empty code is never searched; it is cached with an empty name.
  if (conCampos_ && !codigo.empty() && tabla_.locate(campoCodigo_, {codigo})) {
    nombre = tabla_.text(campoNombre_);
  }
  return nombres_.tryEmplace(codigo, std::move(nombre));
}

}  // namespace vestran
