// What a second export says it changed: rows new, removed and changed, by name, table by
// table, and whether the planner must solve the timetable again.

#include "exportar/Comparacion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "exportar/export_fixture.hpp"

namespace vestran::test {
namespace {

struct Escuela {
  std::string musica = "Música";
  std::string nombreDeJgl = "Juan García";
  bool conSegundoB = true;
  std::string horasDeMusica = "3";

  std::string xml() const {
    std::string grupos =
        "<grupo submarco=\"1\"><nombre>Primero A</nombre><nivel>SEC</nivel><curso>1</curso>"
        "<unidad>A</unidad></grupo>";
    if (conSegundoB) {
      grupos +=
          "<grupo submarco=\"1\"><nombre>Segundo B</nombre><nivel>SEC</nivel><curso>2</curso>"
          "<unidad>B</unidad></grupo>";
    }
    const auto sesion = [](std::string id, std::string materia, std::string grupo,
                           std::string horas) {
      return "<sesion id=\"" + id + "\"><materia>" + materia +
             "</materia><profesor>JGL</profesor><grupo>" + grupo +
             "</grupo><distribucionSemanal><distribucionVariable><numSesiones>" + horas +
             "</numSesiones></distribucionVariable></distribucionSemanal></sesion>";
    };
    return documento("<materias><materia>" + musica +
                     "</materia><materia>Lengua</materia></materias><profesores><profesor>"
                     "<nombre>JGL</nombre><nombreCompleto>" +
                     nombreDeJgl + "</nombreCompleto></profesor></profesores><grupos>" + grupos +
                     "</grupos><sesionesLectivas>" +
                     sesion("101", musica, "Primero A", horasDeMusica) +
                     sesion("102", "Lengua", "Primero A", "4") +
                     sesion("103", "Lengua", "Segundo B", "4") + "</sesionesLectivas>");
  }
};

struct Caso {
  const char* nombre;
  Escuela despues;
  std::map<std::string, std::string> cifras;  // the tables whose figures are not "como antes"
  std::vector<std::string> detalles;          // lines the details must hold
  bool resolverDeNuevo;                       // the red line that the planner must solve again
};

TEST(Comparacion, NamesTheRowsNewRemovedAndChangedAndWhenThePlannerMustSolveAgain) {
  const std::vector<Caso> casos = {
      {"the same school again", {}, {}, {}, false},
      {"a subject renamed",
       {.musica = "Música y Danza"},
       {{"ASIGNOMT", "2 filas: 1 nueva («Música y Danza»); 1 quitada («Música»)"},
        {"ASIGT", "3 filas: 1 cambiada («Música y Danza, Primero A, Juan García»)"}},
       {"ASIGNOMT, fila nueva: «Música y Danza».", "ASIGNOMT, fila quitada: «Música».",
        "ASIGT, fila cambiada: «Música y Danza, Primero A, Juan García»."},
       true},
      {"a group removed: its session is left without it",
       {.conSegundoB = false},
       {{"GRUPOST", "1 fila: 1 quitada («Segundo B»)"},
        {"ASIGT", "3 filas: 1 cambiada («Lengua, Juan García»)"}},
       {"GRUPOST, fila quitada: «Segundo B».", "ASIGT, fila cambiada: «Lengua, Juan García»."},
       true},
      {"a session's hours changed",
       {.horasDeMusica = "4"},
       {{"ASIGT", "3 filas: 1 cambiada («Música, Primero A, Juan García»)"}},
       {"ASIGT, fila cambiada: «Música, Primero A, Juan García»."},
       true},
      // A teacher's full name changes nothing the planner places lessons with.
      {"a teacher's full name changed",
       {.nombreDeJgl = "Juan García López"},
       {{"PROFT", "1 fila: 1 cambiada («Juan García López»)"}},
       {"PROFT, fila cambiada: «Juan García López»."},
       false},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    ExportFixture f;
    f.exportar(Escuela{}.xml());
    writeFile(f.planner() / "SOLUC.DBF", "de las tablas de antes");
    const ResultadoExportacion r = f.exportar(caso.despues.xml());
    const Resumen resumen = resumir(r);
    for (const auto& [tabla, cifra] : resumen.cifras) {
      const auto esperada = caso.cifras.find(tabla);
      if (esperada != caso.cifras.end()) {
        EXPECT_EQ(cifra, esperada->second) << tabla;
      } else {
        EXPECT_TRUE(cifra.ends_with(", como antes")) << tabla << ": " << cifra;
      }
    }
    const auto detalles = detallesParaElUsuario(r);
    for (const std::string& d : caso.detalles) {
      EXPECT_NE(std::find(detalles.begin(), detalles.end(), d), detalles.end()) << d;
    }
    const bool resolver =
        std::any_of(resumen.avisos.begin(), resumen.avisos.end(), [](const std::string& a) {
          return a.starts_with(
              "La solución del planificador que hay en la carpeta es de las "
              "tablas de antes");
        });
    EXPECT_EQ(resolver, caso.resolverDeNuevo);
    EXPECT_EQ(r.anterioresConservadas, caso.cifras.empty());
  }
}

// Past the few the summary names, the rest are counted in the details.
TEST(Comparacion, NamesAtMostAHundredRowsOfAKindAndCountsTheRest) {
  ExportFixture f;
  const auto materias = [](int desde, int hasta) {
    std::string m;
    for (int i = desde; i < hasta; ++i) m += "<materia>M" + std::to_string(i) + "</materia>";
    return documento("<materias>" + m + "</materias>");
  };
  f.exportar(materias(0, 10));
  const ResultadoExportacion r = f.exportar(materias(10, 130));
  EXPECT_EQ(resumir(r).cifras.front().second,
            "120 filas: 120 nuevas («M10», «M11», …); 10 quitadas («M0», «M1», …)");
  const auto detalles = detallesParaElUsuario(r);
  EXPECT_EQ(
      std::count_if(detalles.begin(), detalles.end(),
                    [](const std::string& d) { return d.starts_with("ASIGNOMT, fila nueva"); }),
      100);
  EXPECT_NE(std::find(detalles.begin(), detalles.end(), "ASIGNOMT: y 20 filas nuevas más."),
            detalles.end());
}

}  // namespace
}  // namespace vestran::test
