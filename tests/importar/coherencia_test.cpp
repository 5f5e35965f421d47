// The round trip when its three inputs do not belong together: a solution older than the
// tables, codes that moved between two exports, another school's document. None of them
// passes as a good timetable.

#include <gtest/gtest.h>

#include <chrono>

#include "exportar/Exportacion.hpp"
#include "exportar/export_fixture.hpp"
#include "generar_centro/CentroGenerado.hpp"
#include "importar/Importacion.hpp"
#include "importar/importar_fixture.hpp"
#include "store/os/paths.hpp"
#include "support/test_support.hpp"

namespace vestran::test {
namespace {

namespace fs = std::filesystem;

// A small school: its subjects in this order, one teacher each, two groups, and two
// sessions of two hours a week per subject and group.
std::string escuela(const std::vector<std::string>& materias, int primeraSesion = 100) {
  std::string s = "<materias>";
  for (const std::string& m : materias) s += "<materia>" + m + "</materia>";
  s += "</materias><profesores>";
  for (std::size_t i = 0; i < materias.size(); ++i) {
    s += "<profesor><nombre>P" + std::to_string(i) + "</nombre><nombreCompleto>Profe " +
         std::to_string(i) + "</nombreCompleto></profesor>";
  }
  s += "</profesores><aulas><aula><nombre>Aula 1</nombre></aula><aula><nombre>Aula 2</nombre>"
       "</aula></aulas><grupos>";
  for (const char* g : {"1º A", "1º B"}) {
    s += std::string("<grupo submarco=\"1\"><nombre>") + g +
         "</nombre><nivel>ESO</nivel><curso>1</curso><unidad>" + g[3] + "</unidad></grupo>";
  }
  s += "</grupos><marcosDeHorario><marcoHorario id=\"1\" nombre=\"Mañana\">";
  for (int dia = 0; dia < 5; ++dia) {
    for (int hora = 1; hora <= 6; ++hora) {
      s += "<tramo><submarco>1</submarco><dia>" + std::to_string(dia) + "</dia><indice>" +
           std::to_string(hora) + "</indice><horaEntrada>0" + std::to_string(hora + 2) +
           ":00:00</horaEntrada><horaSalida>0" + std::to_string(hora + 2) +
           ":55:00</horaSalida><Tipo>Lectiva</Tipo></tramo>";
    }
  }
  s += "</marcoHorario></marcosDeHorario><sesionesLectivas>";
  int id = primeraSesion;
  for (std::size_t i = 0; i < materias.size(); ++i) {
    for (const char* g : {"1º A", "1º B"}) {
      s += "<sesion id=\"" + std::to_string(id++) + "\"><materia>" + materias[i] +
           "</materia><profesor>P" + std::to_string(i) + "</profesor><grupo>" + g +
           "</grupo><distribucionSemanal><distribucionVariable><numSesiones>2</numSesiones>"
           "</distribucionVariable></distribucionSemanal><tarea/></sesion>";
    }
  }
  return documento(s + "</sesionesLectivas>");
}

const std::vector<std::string> kMaterias = {
    "Educación Física", "Educación Plástica, Visual y Audiovisual",
    "Matemáticas",      "Lengua",
    "Inglés",           "Música"};

class Coherencia : public ::testing::Test {
 protected:
  fs::path escribirDocumento(const char* nombre, const std::string& xml) {
    writeFile(dir / nombre, xml);
    return dir / nombre;
  }
  ResultadoExportacion exportar(const fs::path& documento) {
    OpcionesExportacion o;
    o.documento = documento;
    o.directorio = planificador();
    return Exportacion(std::move(o)).ejecutar();
  }
  // The planner solves the tables in place; its solution is dated `antes` ago.
  void resolver(std::chrono::minutes antes = std::chrono::minutes(0)) {
    generador::escribirSolucion(planificador());
    fs::last_write_time(planificador() / "SOLUC.DBF", fs::file_time_type::clock::now() - antes);
  }
  ResultadoImportacion importar(const fs::path& documento) {
    return vestran::importar({documento, planificador()});
  }
  fs::path planificador() const { return dir / "DTEMP"; }
  TempDir dir;
};

TEST_F(Coherencia, TheRoundTripOfOneExportIsCleanAndSaysWhatItSent) {
  const fs::path doc = escribirDocumento("centro.xml", escuela(kMaterias));
  const ResultadoExportacion e = exportar(doc);
  const Resumen re = resumir(e);
  EXPECT_EQ(re.lineas[0], "Documento exportado: " + os::pathForUser(fs::absolute(doc)));
  EXPECT_EQ(re.lineas[1], "Marco horario: 1 («Mañana»)");
  EXPECT_NE(re.lineas[2].find("es la primera exportación a esta carpeta"), std::string::npos);
  EXPECT_TRUE(re.avisos.empty());
  resolver();
  const ResultadoImportacion r = importar(doc);
  EXPECT_EQ(r.tramos, 12u);  // the planner stand-in places one lesson per session
  EXPECT_TRUE(resumir(r).avisos.empty()) << resumir(r).avisos.front();
}

// An export leaves the earlier SOLUC beside the new tables. Imported before the planner
// has solved them, it is not a timetable: nothing is written.
TEST_F(Coherencia, TheEarlierSolutionRightAfterANewExportWritesNothing) {
  const fs::path viejo = escribirDocumento("viejo.xml", escuela({"Física", "Química", "Latín"}, 1));
  exportar(viejo);
  resolver(std::chrono::minutes(60));
  const fs::path doc = escribirDocumento("centro.xml", escuela(kMaterias));
  exportar(doc);
  try {
    importar(doc);
    ADD_FAILURE() << "written";
  } catch (const ImportacionIncoherente& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("La solución del planificador no es de las tablas que hay en la carpeta"),
              std::string::npos)
        << m;
    EXPECT_NE(m.find("La solución (SOLUC) es del "), std::string::npos) << m;
    EXPECT_NE(m.find("Resuelva el horario en Dalmerin con las tablas de ahora"), std::string::npos)
        << m;
    EXPECT_NE(m.find("No se ha escrito ningún archivo."), std::string::npos) << m;
  }
  EXPECT_FALSE(fs::exists(archivoResultado(doc)));
}

// The subjects' codes come from their names in document order: listed the other way
// round, two subjects swap codes. The export names both in red, and the solution made
// before it is flagged as older than the tables.
TEST_F(Coherencia, CodesThatSwapBetweenTwoExportsAreNamedAndTheOlderSolutionFlagged) {
  const fs::path doc = escribirDocumento("centro.xml", escuela(kMaterias));
  exportar(doc);
  resolver(std::chrono::minutes(60));
  std::vector<std::string> alReves = kMaterias;
  std::swap(alReves[0], alReves[1]);
  const fs::path nuevo = escribirDocumento("centro-2.xml", escuela(alReves));
  const Resumen re = resumir(exportar(nuevo));
  ASSERT_EQ(re.avisos.size(), 1u);
  EXPECT_NE(re.avisos[0].find("2 códigos del planificador nombran ahora otra cosa que antes"),
            std::string::npos)
      << re.avisos[0];
  EXPECT_NE(re.avisos[0].find("«Educación» era «Educación Física» y ahora es «Educación "
                              "Plástica, Visual y Audiovisual»"),
            std::string::npos)
      << re.avisos[0];
  EXPECT_NE(re.avisos[0].find("«Educación1» era «Educación Plástica, Visual y Audiovisual» y "
                              "ahora es «Educación Física»"),
            std::string::npos)
      << re.avisos[0];
  EXPECT_NE(re.lineas[2].find("comparadas con las que reemplazan"), std::string::npos);

  const ResultadoImportacion r = importar(nuevo);
  ASSERT_TRUE(r.solucionAnterior);
  const auto avisos = avisoCon(resumir(r), "es anterior a las tablas que hay en la carpeta");
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_NE(avisos[0].find("Resuelva el horario en Dalmerin antes de importar."),
            std::string::npos);
}

// Another school's document: none of the sessions the solution places is in it.
TEST_F(Coherencia, AnotherSchoolsDocumentWritesNothingAndNamesTheOneExported) {
  const fs::path doc = escribirDocumento("centro.xml", escuela(kMaterias));
  exportar(doc);
  resolver();
  const fs::path otro = escribirDocumento("otro.xml", escuela({"Latín", "Griego"}, 900));
  try {
    importar(otro);
    ADD_FAILURE() << "written";
  } catch (const ImportacionIncoherente& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("no es el que se exportó a las tablas del planificador (" +
                     os::pathForUser(fs::absolute(doc)) + ", exportado el "),
              std::string::npos)
        << m;
    EXPECT_NE(m.find("12 de las 12 clases colocadas son de sesiones que no están en él"),
              std::string::npos)
        << m;
    EXPECT_NE(m.find("Elija " + os::pathForUser(fs::absolute(doc))), std::string::npos) << m;
  }
  EXPECT_FALSE(fs::exists(archivoResultado(otro)));
}

// The same school exported again into another file: every session is there, so the
// result is written, with a red warning that it is not the document exported.
TEST_F(Coherencia, TheSameSchoolInAnotherFileIsWrittenWithAWarning) {
  const fs::path doc = escribirDocumento("centro.xml", escuela(kMaterias));
  exportar(doc);
  resolver();
  const fs::path copia = escribirDocumento("copia.xml", escuela(kMaterias) + "<!-- otra -->\n");
  const ResultadoImportacion r = importar(copia);
  EXPECT_TRUE(r.documentoDistinto);
  EXPECT_EQ(avisoCon(resumir(r), "no es el mismo que se exportó a estas tablas").size(), 1u);
  EXPECT_TRUE(fs::exists(archivoResultado(copia)));
}

// Lessons that clash in what is written (the planner never places them so on its own
// tables) are counted and named in red.
TEST_F(Importar, ClashesInTheTimetableAreNamed) {
  planner({{"1", "1", "0", "A12", "MAT1", "1ESOA", "GARC"},
           {"1", "1", "0", "A12", "MAT1", "1ESOA", "GARC"},
           {"1", "2", "0", "A12", "MAT1", "1ESOA", "GARC"}});
  const auto r = importar();
  EXPECT_EQ(r.choques.total, 3u);  // the teacher, the group and the room, on Monday at 1
  const auto avisos = avisoCon(resumir(r), "3 choques en el horario");
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_NE(avisos[0].find("el profesor GARC tiene 2 clases el lunes a la hora 1 del marco 7"),
            std::string::npos)
      << avisos[0];
}

}  // namespace
}  // namespace vestran::test
