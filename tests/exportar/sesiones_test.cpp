// ASIGT: the teaching sessions.

#include <gtest/gtest.h>

#include <algorithm>

#include "exportar/export_fixture.hpp"
#include "store/errors.hpp"

namespace vestran::test {
namespace {

// Builds one <sesion> element; `atributos` is pasted right after the tag name, so it must start
// with a space or be empty. The count always sits in
// distribucionSemanal/distribucionVariable/numSesiones, so a test that needs that element missing
// writes its XML by hand.
std::string sesion(const std::string& atributos, const std::string& materia,
                   const std::string& profesor, const std::string& grupo,
                   const std::string& numSesiones, const std::string& tarea) {
  return "<sesion" + atributos + "><materia>" + materia + "</materia><profesor>" + profesor +
         "</profesor><grupo>" + grupo +
         "</grupo><distribucionSemanal><distribucionVariable>"
         "<numSesiones>" +
         numSesiones +
         "</numSesiones></distribucionVariable>"
         "</distribucionSemanal><tarea>" +
         tarea + "</tarea></sesion>";
}

// One subject, one task, teacher JGL and group "Primero A" with nivel SEC, curso 1 and unidad A.
// The tests expect that group's code to be SEC1A, so a session naming it gets CGRUP SEC1A, NIVEL
// SEC, CURSO 1 and GRUPO A.
const std::string kBase =
    "<materias><materia>Música</materia></materias><tareas><tarea>Guardia</tarea></tareas>"
    "<profesores><profesor><nombre>JGL</nombre><nombreCompleto>J</nombreCompleto></profesor>"
    "</profesores><grupos><grupo submarco=\"1\"><nombre>Primero A</nombre><nivel>SEC</nivel>"
    "<curso>1</curso><unidad>A</unidad></grupo></grupos>";

// The ASIGT columns, in the order that each expected row in WorkedExample lists them.
const std::vector<std::string> kCampos = {"CASIG",  "CPROF",  "CGRUP",    "CAULA", "TURNO",
                                          "NIVEL",  "CURSO",  "GRUPO",    "HORAS", "SESIONES",
                                          "NCONEX", "CTAREA", "CL_SESION"};

TEST(ExportarSesiones, WorkedExample) {
  ExportFixture f;
  // 101 matches everything, 102 names an unknown teacher, 103 an unknown subject, and 104 an
  // unknown group with a known task and a blank count.
  const auto r = f.exportar(documento(
      kBase + "<sesionesLectivas>" + sesion(" id=\"101\"", "Música", "JGL", "Primero A", "3", "") +
      sesion(" id=\"102\"", "Música", "XYZ", "Primero A", "15", "") +
      sesion(" id=\"103\"", "Dibujo", "JGL", "Primero A", "2", "") +
      sesion(" id=\"104\"", "Música", "JGL", "Segundo B", " ", "Guardia") + "</sesionesLectivas>"));
  // 103 gives no row. 102 keeps its row with CPROF empty. 104 keeps its row with every group field
  // empty, and its blank count becomes HORAS 1 and SESIONES 1. CL_SESION carries each session's
  // id.
  EXPECT_EQ(
      f.rows("ASIGT", kCampos),
      (Rows{{"Música", "JGL", "SEC1A", "", "", "SEC", "1", "A", "3", "111", "", "", "101"},
            {"Música", "", "SEC1A", "", "", "SEC", "1", "A", "15", "21111111111111", "", "", "102"},
            {"Música", "JGL", "", "", "", "", "", "", "1", "1", "", "Guardia", "104"}}));
  // Each omission or dropped reference is reported exactly once, by the session's id.
  EXPECT_EQ(linesWith(r.informe, "103: se omite porque su materia 'Dibujo'").size(), 1u);
  EXPECT_EQ(linesWith(r.informe, "102: el profesor 'XYZ' no está en PROFT").size(), 1u);
  EXPECT_EQ(linesWith(r.informe, "104: el grupo 'Segundo B' no está en GRUPOST").size(), 1u);
  // The session left out is counted in red, by its subject.
  const auto avisos = resumir(r).avisos;
  // Only the start of the warning is checked: it gives the count of sessions left out and the
  // subject they name.
  EXPECT_NE(std::find_if(avisos.begin(), avisos.end(),
                         [](const std::string& a) {
                           return a.starts_with(
                               "1 sesión de «Dibujo» no se exporta: su materia no "
                               "está en la lista de materias del documento");
                         }),
            avisos.end());
}

// A blank count becomes 1. Up to 14, SESIONES is that many 1s. 15 and 25 give the longer strings
// listed. A count of 0 or below is kept in HORAS but leaves SESIONES empty.
TEST(ExportarSesiones, WeeklyPeriodsAndTheirDistribution) {
  struct Case {
    const char* numSesiones;
    const char* horas;
    const char* sesiones;
  } cases[] = {
      {"3", "3", "111"},
      {"13", "13", "1111111111111"},
      {"14", "14", "11111111111111"},
      {"15", "15", "21111111111111"},
      {"25", "25", "121111111111111"},
      {"", "1", "1"},
      {"0", "0", ""},
      {"-2", "-2", ""},
  };
  std::string lista = "<sesionesLectivas>";
  // Every case uses the same id and has no teacher or group, so the rows come out in case order
  // and differ only in the count.
  for (const Case& c : cases) lista += sesion(" id=\"1\"", "Música", "", "", c.numSesiones, "");
  ExportFixture f;
  f.exportar(documento(kBase + lista + "</sesionesLectivas>"));
  Rows expected;
  for (const Case& c : cases) expected.push_back({c.horas, c.sesiones});
  EXPECT_EQ(f.rows("ASIGT", {"HORAS", "SESIONES"}), expected);
}

// A subject is found as the subjects were merged, letter case aside; a teacher, group or
// task exactly, and a task may name any code.
TEST(ExportarSesiones, SubjectsAreFoundAsTheyWereMergedTheRestExactly) {
  ExportFixture f;
  f.exportar(documento(
      kBase + "<sesionesLectivas>" + sesion(" id=\"1\"", "MÚSICA", "JGL", "Primero A", "1", "") +
      sesion(" id=\"2\"", "Música", "jgl", "primero a", "1", "Música") + "</sesionesLectivas>"));
  // "MÚSICA" is found as Música. The lowercase "jgl" and "primero a" are not found, so CPROF and
  // CGRUP stay empty. A task of "Música" is written as CTAREA although the task list holds only
  // Guardia.
  EXPECT_EQ(f.rows("ASIGT", {"CASIG", "CPROF", "CGRUP", "CTAREA", "CL_SESION"}),
            (Rows{{"Música", "JGL", "SEC1A", "", "1"}, {"Música", "", "", "Música", "2"}}));
}

// Two subjects that differ only in letter case are one: whichever spelling Colmeda lists
// first is kept, and every session of either goes to it.
TEST(ExportarSesiones, SubjectsDifferingInLetterCaseKeepEverySessionInEitherOrder) {
  const std::string sesiones =
      "<sesionesLectivas>" + sesion(" id=\"1\"", "Educación Física", "JGL", "Primero A", "2", "") +
      sesion(" id=\"2\"", "Educación Física", "JGL", "Primero A", "2", "") +
      sesion(" id=\"3\"", "Educación física", "JGL", "Primero A", "1", "") + "</sesionesLectivas>";
  // Cuts kBase from <profesores> on, dropping its subject and task lists so that each pass
  // supplies its own subjects.
  const std::string profesYGrupos =
      kBase.substr(kBase.find("<profesores>"));  // the same teachers and groups
  // Both listing orders must give the same outcome; only which spelling survives changes.
  for (const char* orden :
       {"<materia>Educación Física</materia><materia>Educación física</materia>",
        "<materia>Educación física</materia><materia>Educación Física</materia>"}) {
    SCOPED_TRACE(orden);
    ExportFixture f;
    const auto r = f.exportar(
        documento("<materias>" + std::string(orden) + "</materias>" + profesYGrupos + sesiones));
    const Rows filas = f.rows("ASIGT", {"CASIG", "CL_SESION"});
    ASSERT_EQ(filas.size(), 3u);
    // The one subject code ASIGNOMT lists first is the one every session row must carry, whichever
    // spelling the session used.
    const std::string codigo = f.rows("ASIGNOMT", {"COD"}).front().front();
    for (const auto& fila : filas) EXPECT_EQ(fila[0], codigo);
    EXPECT_TRUE(r.sesionesFuera.empty());
  }
}

TEST(ExportarSesiones, ValuesAreReadWithinEachSession) {
  ExportFixture f;
  // The first session has no attributes, no teacher, two groups and no distribucionSemanal.
  const auto r = f.exportar(documento(
      kBase +
      "<sesionesLectivas>"
      "<sesion><materia>Música</materia><grupo>Primero A</grupo><grupo>Otro</grupo></sesion>" +
      sesion(" codigo=\"7\" id=\"99\"", "Música", "JGL", "Primero A", "2", "") +
      "</sesionesLectivas>"));
  // The first session gets the code of its first group, HORAS 1 as for a blank count, and an empty
  // CL_SESION. The second takes CL_SESION from codigo (7) rather than id (99).
  EXPECT_EQ(f.rows("ASIGT", {"CPROF", "CGRUP", "HORAS", "CL_SESION"}),
            (Rows{{"", "SEC1A", "1", ""}, {"JGL", "SEC1A", "2", "7"}}));
  // Each problem is reported once, and the session is located by its position and its line in the
  // document.
  EXPECT_EQ(linesWith(r.informe, "<sesion> nº 1 (línea 2): <grupo> aparece 2 veces").size(), 1u);
  EXPECT_EQ(linesWith(r.informe, "no tiene atributos; CL_SESION queda vacío").size(), 1u);
  EXPECT_EQ(linesWith(r.informe, "falta <distribucionSemanal>").size(), 1u);
}

TEST(ExportarSesiones, NonIntegerPeriodsOrIdentifiersStopTheRun) {
  // One case has a fractional count and the other a non-numeric id. Each is preceded by a valid
  // session, so the failure comes from the bad value and not from the first session read.
  for (const auto& [atributo, numSesiones, valor] :
       {std::tuple{" id=\"1\"", "2.5", "'2.5'"}, std::tuple{" id=\"A1\"", "2", "'A1'"}}) {
    SCOPED_TRACE(valor);
    ExportFixture f;
    const std::string m = f.failingExport<ConversionError>(
        documento(kBase + "<sesionesLectivas>" + sesion(" id=\"5\"", "Música", "", "", "1", "") +
                  sesion(atributo, "Música", "", "", numSesiones, "") + "</sesionesLectivas>"));
    EXPECT_NE(m.find("\nDetalle: " + std::string(valor) + " is not a valid integer value"),
              std::string::npos)
        << m;
    // The message must begin with the sentence naming the quoted value, and it must carry the
    // parser's detail on its own line further on.
    EXPECT_EQ(
        m.find("Un dato del documento debe ser un número entero y no lo es: " + std::string(valor)),
        0u)
        << m;
  }
}

TEST(ExportarSesiones, ANegativeCountIsWrittenAsTheRuleSaysAndReported) {
  ExportFixture f;
  const auto r = f.exportar(documento(kBase + "<sesionesLectivas>" +
                                      sesion(" id=\"9\"", "Música", "", "", "-5", "") +
                                      "</sesionesLectivas>"));
  // -5 is written as-is in HORAS, and SESIONES stays empty, as for 0.
  EXPECT_EQ(f.rows("ASIGT", {"HORAS", "SESIONES"}), (Rows{{"-5", ""}}));
  EXPECT_EQ(linesWith(r.informe, "<numSesiones> es -5").size(), 1u);
  // The summary says it in red: the planner will give it no lesson.
  const auto avisos = resumir(r).avisos;
  // The negative count is the only warning. The teacher is empty, so the bracket reads "Música, :
  // -5".
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(avisos[0],
            "1 sesión pide menos de una clase a la semana (Música, : -5): el planificador no les "
            "pondrá ninguna clase. Corrija su número de sesiones en Colmeda y vuelva a exportar.");
}

}  // namespace
}  // namespace vestran::test
