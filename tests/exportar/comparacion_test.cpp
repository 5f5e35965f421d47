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
  std::string marcos{};  // the default frame when empty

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
                     sesion("103", "Lengua", "Segundo B", "4") + "</sesionesLectivas>" + marcos);
  }
};

// The table a figure is of: "Sesiones (ASIGT)" is ASIGT's.
std::string tablaDe(const std::string& nombre) {
  const std::size_t abre = nombre.rfind('(');
  return nombre.substr(abre + 1, nombre.size() - abre - 2);
}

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
    for (const auto& [nombre, cifra] : resumen.cifras) {
      const std::string tabla = tablaDe(nombre);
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
    // The call for a new timetable comes first of the red lines.
    const bool resolver =
        !resumen.avisos.empty() &&
        resumen.avisos.front().starts_with("Dalmerin tiene que volver a hacer el horario");
    EXPECT_EQ(resolver, caso.resolverDeNuevo);
    EXPECT_EQ(r.anterioresConservadas, caso.cifras.empty());
    EXPECT_FALSE(std::any_of(resumen.avisos.begin(), resumen.avisos.end(), [](const auto& a) {
      return a.starts_with("Las tablas que se han reemplazado parecen de otro centro");
    }));
  }
}

// Tables whose names are mostly not the document's are another school's or year's: said
// in red, with how many of their names the document still has.
TEST(Comparacion, TablesWithMostNamesGoneAreSaidToBeAnotherSchools) {
  ExportFixture f;
  f.exportar(Escuela{}.xml());
  const Escuela otra{.musica = "Dibujo", .nombreDeJgl = "Ana Ruiz", .conSegundoB = false};
  const Resumen resumen = resumir(f.exportar(otra.xml()));
  EXPECT_NE(std::find(resumen.avisos.begin(), resumen.avisos.end(),
                      "Las tablas que se han reemplazado parecen de otro centro o de otro curso: "
                      "de sus 5 asignaturas, profesores y grupos, solo 2 están en el documento "
                      "exportado. Si no era lo que quería, use «Restaurar las tablas "
                      "anteriores»."),
            resumen.avisos.end())
      << (resumen.avisos.empty() ? "" : resumen.avisos.front());
}

// The same school exported again with a period added where its frame had a gap, and in
// the other table format: each period is its own row by day and number, and the rows of
// two formats are compared by their values.
TEST(Comparacion, APeriodAddedInAGapIsOneNewRowAndAnotherFormatIsComparedByValues) {
  const auto conHoras = [](std::initializer_list<int> indices) {
    std::string tramos;
    for (int i : indices) {
      const std::string h = (7 + i < 10 ? "0" : "") + std::to_string(7 + i);
      tramos += "<tramo><submarco>1</submarco><dia>0</dia><indice>" + std::to_string(i) +
                "</indice><horaEntrada>" + h + ":00:00</horaEntrada><horaSalida>" + h +
                ":55:00</horaSalida><Tipo>X</Tipo></tramo>";
    }
    Escuela escuela;
    escuela.marcos =
        "<marcosDeHorario><marcoHorario id=\"1\">" + tramos + "</marcoHorario></marcosDeHorario>";
    return escuela.xml();
  };
  struct Repeticion {
    const char* nombre;
    std::string antes, despues;
    TableFormat formatoAntes;
    std::string diashorast;  // its figure; empty: "como antes"
  } repeticiones[] = {
      {"a period in the gap", conHoras({1, 2, 4}), conHoras({1, 2, 3, 4}), TableFormat::level7,
       "4 filas: 1 nueva («Lunes 3ª (10:00–10:55), marco 1»)"},
      {"dBase III replaced by level 7", conHoras({1, 2, 4}), conHoras({1, 2, 4}),
       TableFormat::dBase3, ""},
  };
  for (const Repeticion& caso : repeticiones) {
    SCOPED_TRACE(caso.nombre);
    ExportFixture f;
    f.exportar(caso.antes, {}, caso.formatoAntes);
    const ResultadoExportacion r = f.exportar(caso.despues);
    for (const auto& [nombre, cifra] : resumir(r).cifras) {
      const std::string tabla = tablaDe(nombre);
      if (tabla == "DIASHORAST" && !caso.diashorast.empty()) {
        EXPECT_EQ(cifra, caso.diashorast);
      } else {
        EXPECT_TRUE(cifra.ends_with(", como antes")) << tabla << ": " << cifra;
      }
    }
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
