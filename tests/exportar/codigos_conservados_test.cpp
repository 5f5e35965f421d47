// An export over the tables of the one before keeps each subject's, task's, room's and
// group's code with its name, whatever the order Colmeda lists them in; a new name takes
// none of the codes the replaced tables gave, kept or gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "exportar/export_fixture.hpp"

namespace vestran::test {
namespace {

struct Centro {
  std::vector<std::string> materias, aulas;
  std::vector<std::string> grupos;  // names; all of level SEC, year 1, unit A

  std::string xml() const {
    std::string s = "<materias>";
    for (const std::string& m : materias) s += "<materia>" + m + "</materia>";
    s += "</materias><aulas>";
    for (const std::string& a : aulas) s += "<aula><nombre>" + a + "</nombre></aula>";
    s += "</aulas><grupos>";
    for (const std::string& g : grupos) {
      s += "<grupo submarco=\"1\"><nombre>" + g +
           "</nombre><nivel>SEC</nivel><curso>1</curso><unidad>A</unidad></grupo>";
    }
    return documento(s + "</grupos>");
  }
};

// Each name's code in a table.
std::map<std::string, std::string> codigos(const ExportFixture& f, const std::string& tabla,
                                           const std::string& codigo, const std::string& nombre) {
  std::map<std::string, std::string> m;
  for (const auto& fila : f.rows(tabla, {nombre, codigo})) m[fila[0]] = fila[1];
  return m;
}

TEST(CodigosConservados, ANameKeepsItsCodeAndANewNameTakesNoneOfTheReplacedTables) {
  const Centro antes{{"Educación Física", "Educación Plástica"},
                     {"Laboratorio de Física", "Laboratorio de Química"},
                     {"1º ESO A", "1º ESO A bilingüe"}};
  struct Caso {
    const char* nombre;
    Centro despues;
    std::map<std::string, std::string> materias, aulas, grupos;  // name → code expected
    std::size_t conservados;  // names whose kept code the scheme alone would have moved
  } casos[] = {
      {"listed the other way round",
       {{"Educación Plástica", "Educación Física"},
        {"Laboratorio de Química", "Laboratorio de Física"},
        {"1º ESO A bilingüe", "1º ESO A"}},
       {{"Educación Física", "Educación"}, {"Educación Plástica", "Educación1"}},
       {{"Laboratorio de Física", "Laboratori"}, {"Laboratorio de Química", "Laborator1"}},
       {{"1º ESO A", "SEC1A"}, {"1º ESO A bilingüe", "SEC1A1"}},
       6},
      {"a subject renamed: its code goes with the old name, unused",
       {{"Educación Física y Deporte", "Educación Plástica"}, antes.aulas, antes.grupos},
       {{"Educación Física y Deporte", "Educación2"}, {"Educación Plástica", "Educación1"}},
       {{"Laboratorio de Física", "Laboratori"}, {"Laboratorio de Química", "Laborator1"}},
       {{"1º ESO A", "SEC1A"}, {"1º ESO A bilingüe", "SEC1A1"}},
       0},
      {"a subject added first, a room removed, a group added",
       {{"Educación Musical", "Educación Física", "Educación Plástica"},
        {"Laboratorio de Química"},
        {"1º ESO A", "1º ESO A bilingüe", "1º ESO A de tarde"}},
       {{"Educación Musical", "Educación2"},
        {"Educación Física", "Educación"},
        {"Educación Plástica", "Educación1"}},
       {{"Laboratorio de Química", "Laborator1"}},
       {{"1º ESO A", "SEC1A"}, {"1º ESO A bilingüe", "SEC1A1"}, {"1º ESO A de tarde", "SEC1A2"}},
       3},
      {"letter case aside, a name is the same",
       {{"EDUCACIÓN PLÁSTICA", "educación física"}, antes.aulas, antes.grupos},
       {{"educación física", "Educación"}, {"EDUCACIÓN PLÁSTICA", "Educación1"}},
       {{"Laboratorio de Física", "Laboratori"}, {"Laboratorio de Química", "Laborator1"}},
       {{"1º ESO A", "SEC1A"}, {"1º ESO A bilingüe", "SEC1A1"}},
       2},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ExportFixture f;
    f.exportar(antes.xml());
    const ResultadoExportacion r = f.exportar(c.despues.xml());
    EXPECT_EQ(codigos(f, "ASIGNOMT", "COD", "NOMBRE"), c.materias);
    EXPECT_EQ(codigos(f, "AULAT", "ABREV", "NOMBRE"), c.aulas);
    EXPECT_EQ(codigos(f, "GRUPOST", "ABREV", "DESCRIP"), c.grupos);
    EXPECT_EQ(r.codigosConservados.size(), c.conservados);
    // No code names something else than it did: nothing for the planner to move.
    EXPECT_TRUE(r.comparacion.codigos.empty());
    const auto detalles = detallesParaElUsuario(r);
    EXPECT_EQ(std::count_if(detalles.begin(), detalles.end(),
                            [](const std::string& d) {
                              return d.find("conserva su código") != std::string::npos;
                            }),
              static_cast<std::ptrdiff_t>(c.conservados));
  }
}

// Into an empty folder, and over tables that give no name a code, the codes are the
// scheme's, as a first export gives them.
TEST(CodigosConservados, AFirstExportGivesTheSchemesCodes) {
  const Centro centro{{"Educación Plástica", "Educación Física"}, {}, {}};
  ExportFixture f;
  const ResultadoExportacion r = f.exportar(centro.xml());
  EXPECT_EQ(codigos(f, "ASIGNOMT", "COD", "NOMBRE"),
            (std::map<std::string, std::string>{{"Educación Plástica", "Educación"},
                                                {"Educación Física", "Educación1"}}));
  EXPECT_TRUE(r.codigosConservados.empty());
}

}  // namespace
}  // namespace vestran::test
