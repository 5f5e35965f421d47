/*
 * Holds the fixed description of the six exchange tables as static arrays of field definitions and
 * key fields, and answers look-ups on them by enum value or by name. kConjunto lists the tables in
 * the order the export writes them. descripcionDe indexes it by the enum's numeric value, so the
 * array's order has to match the enum's. nombreParaElUsuario and nombresDelConjunto derive the
 * user's wording and the name list from the same array, so adding a table to it is enough for each
 * of these.
 */
#include "intercambio/ConjuntoDeTablas.hpp"

#include <algorithm>

namespace vestran {

namespace {

// Each FieldDef gives a field's name, kind and width. Code fields take kLongitudCodigo, and
// logical, integer and floating fields give no width here.
const FieldDef kAsignomt[] = {
    {"COD", FieldKind::character, kLongitudCodigo},
    {"CODLARGO", FieldKind::character, kLongitudCodigo},
    {"NOMBRE", FieldKind::character, 80},
    {"MATERIA", FieldKind::character, 8},
    {"CODTAREA", FieldKind::character, kLongitudCodigo},
    {"ESTAREA", FieldKind::logical},
};
const FieldDef kProft[] = {
    {"ABREV", FieldKind::character, kLongitudCodigo},
    {"NOMBRE", FieldKind::character, 80},
    {"DEPART", FieldKind::character, 40},
    {"EMAIL", FieldKind::character, 100},
    {"DNI", FieldKind::integer},
    {"X_EMPLEADO", FieldKind::character, 10},
};
const FieldDef kAulat[] = {
    {"ABREV", FieldKind::character, kLongitudCodigo},
    {"NOMBRE", FieldKind::character, 80},
    {"EDIFICIO", FieldKind::character, 1},
    {"MAXALUM", FieldKind::integer},
    {"CL_GENERICA", FieldKind::character, 1},
};
// MARCO is one character wide: the frame's letter. MARCOXML holds the frame's identifier, cut to
// kLongitudCodigo.
const FieldDef kDiashorast[] = {
    {"DIHO", FieldKind::character, 10},
    {"CODDIHO", FieldKind::character, 10},
    {"DIA", FieldKind::character, 20},
    {"TEXTODIA", FieldKind::character, 20},
    {"HORA", FieldKind::character, 8},
    {"TEXTOHOR", FieldKind::character, 20},
    {"HORADESDE", FieldKind::character, 8},
    {"HORAHASTA", FieldKind::character, 8},
    {"MINUTOS", FieldKind::character, 8},
    {"MARCO", FieldKind::character, 1},
    {"MARCOXML", FieldKind::character, kLongitudCodigo},
    {"CL_MARCO_ID", FieldKind::character, 2},
    {"CL_SUBMARCO", FieldKind::character, 2},
    {"CL_DIA", FieldKind::character, 1},
    {"CL_HORADESDE", FieldKind::character, 8},
    {"CL_HORAHASTA", FieldKind::character, 8},
    {"CL_TIPO", FieldKind::character, 20},
};
const FieldDef kGrupost[] = {
    {"ABREV", FieldKind::character, kLongitudCodigo},
    {"TURNO", FieldKind::character, 1},
    {"NIVEL", FieldKind::character, 5},
    {"CURSO", FieldKind::character, 3},
    {"GRUPO", FieldKind::character, 2},
    {"DESCRIP", FieldKind::character, 80},
    {"MARCO", FieldKind::character, 1},
};
// Its rows are keyed by CL_SESION alone (kPorSesion below), an integer field, not by any of the
// code fields.
const FieldDef kAsigt[] = {
    {"CASIG", FieldKind::character, kLongitudCodigo},
    {"CPROF", FieldKind::character, kLongitudCodigo},
    {"CGRUP", FieldKind::character, kLongitudCodigo},
    {"CAULA", FieldKind::character, kLongitudCodigo},
    {"TURNO", FieldKind::character, 1},
    {"NIVEL", FieldKind::character, 5},
    {"CURSO", FieldKind::character, 3},
    {"GRUPO", FieldKind::character, 2},
    {"HORAS", FieldKind::floating},
    {"SESIONES", FieldKind::character, 20},
    {"NCONEX", FieldKind::character, 4},
    {"CTAREA", FieldKind::character, kLongitudCodigo},
    {"CL_SESION", FieldKind::integer},
};

// These are the key-field lists that DescripcionDeTabla::clave points to. ASIGNOMT keys on COD,
// while PROFT, AULAT and GRUPOST share the ABREV list.
constexpr std::string_view kPorCod[] = {"COD"};
constexpr std::string_view kPorAbrev[] = {"ABREV"};
// A frame's period by its letter, day and number: a period added to a day is one new row.
constexpr std::string_view kPorHueco[] = {"MARCO", "DIHO"};
constexpr std::string_view kPorSesion[] = {"CL_SESION"};

// Each row gives, in order: the enum value, name, fields, key, code field, name field,
// nombraAlCentro, seColoca and queGuarda. ASIGT has empty code and name fields. Only ASIGNOMT,
// PROFT and GRUPOST name the school. AULAT, DIASHORAST, GRUPOST and ASIGT are those with seColoca
// set.
const DescripcionDeTabla kConjunto[] = {
    {TablaDelConjunto::asignomt, "ASIGNOMT", kAsignomt, kPorCod, "COD", "NOMBRE", true, false,
     "Materias y tareas"},
    {TablaDelConjunto::proft, "PROFT", kProft, kPorAbrev, "ABREV", "NOMBRE", true, false,
     "Profesores"},
    {TablaDelConjunto::aulat, "AULAT", kAulat, kPorAbrev, "ABREV", "NOMBRE", false, true, "Aulas"},
    {TablaDelConjunto::diashorast, "DIASHORAST", kDiashorast, kPorHueco, "MARCO", "MARCOXML", false,
     true, "Días y horas"},
    {TablaDelConjunto::grupost, "GRUPOST", kGrupost, kPorAbrev, "ABREV", "DESCRIP", true, true,
     "Grupos"},
    {TablaDelConjunto::asigt, "ASIGT", kAsigt, kPorSesion, "", "", false, true, "Sesiones"},
};

}  // namespace

std::span<const DescripcionDeTabla> conjuntoDeTablas() { return kConjunto; }

// Indexes kConjunto by the enum's value. For example, diashorast is 3, so it returns the
// DIASHORAST row. This holds only while the array follows the enum's order.
const DescripcionDeTabla& descripcionDe(TablaDelConjunto tabla) {
  return kConjunto[static_cast<std::size_t>(tabla)];
}

// A linear search over the six rows that compares the whole name exactly, case included, so
// "asigt" gives nullptr.
const DescripcionDeTabla* descripcionDe(std::string_view nombre) {
  const auto* d = std::find_if(std::begin(kConjunto), std::end(kConjunto),
                               [&](const DescripcionDeTabla& t) { return t.nombre == nombre; });
  return d == std::end(kConjunto) ? nullptr : d;
}

std::string_view nombreDe(TablaDelConjunto tabla) { return descripcionDe(tabla).nombre; }

// An unknown name comes back unchanged, so every table a run mentions still gets a label. A known
// one such as ASIGT gives "Sesiones (ASIGT)".
std::string nombreParaElUsuario(std::string_view tabla) {
  const DescripcionDeTabla* d = descripcionDe(tabla);
  if (!d) return std::string(tabla);
  return std::string(d->queGuarda) + " (" + std::string(d->nombre) + ")";
}

std::span<const std::string_view> nombresDelConjunto() {
  // Built once, on the first call, from kConjunto. The function-local static lives to the end of
  // the program, so the returned span stays valid for every caller.
  static const std::vector<std::string_view> nombres = [] {
    std::vector<std::string_view> n;
    for (const DescripcionDeTabla& t : kConjunto) n.push_back(t.nombre);
    return n;
  }();
  return nombres;
}

}  // namespace vestran
