// SOLUC as other programs write it: any dBase variant, deleted rows, numeric days.

#include "importar/Importacion.hpp"

#include <gtest/gtest.h>

#include "exportar/export_fixture.hpp"

namespace vestran::test {
namespace {

// Exports a small document, then lets `writeSoluc` write SOLUC into the planner folder
// and imports; returns the <tramo> lines of the result.
class SolucInterop : public ::testing::Test {
 protected:
  // Writes a slot of the document's time frame, with child elements; the result's <tramo> elements
  // carry attributes instead.
  static std::string tramo(int dia, int indice) {
    return "<tramo><submarco>1</submarco><dia>" + std::to_string(dia) + "</dia><indice>" +
           std::to_string(indice) +
           "</indice><horaEntrada>08:00:00</horaEntrada><horaSalida>08:55:00</horaSalida>"
           "<Tipo>X</Tipo></tramo>";
  }
  void SetUp() override {
    // One session, 77, of 2 hours; frame 1 has two slots, dia 0 index 1 and dia 3 index 2.
    exportFixture.exportar(documento(
        std::string(
            "<materias><materia>Música</materia></materias>"
            "<profesores><profesor><nombre>JGL</nombre><nombreCompleto>J</nombreCompleto>"
            "</profesor></profesores><aulas><aula><nombre>Aula Ñ</nombre></aula></aulas>"
            "<grupos><grupo submarco=\"1\"><nombre>1A</nombre><nivel>E</nivel><curso>1</curso>"
            "<unidad>A</unidad></grupo></grupos><sesionesLectivas><sesion id=\"77\"><materia>"
            "Música</materia><profesor>JGL</profesor><grupo>1A</grupo><distribucionSemanal>"
            "<distribucionVariable><numSesiones>2</numSesiones></distribucionVariable>"
            "</distribucionSemanal><tarea/></sesion></sesionesLectivas>") +
        "<marcosDeHorario><marcoHorario id=\"1\">" + tramo(0, 1) + tramo(3, 2) +
        "</marcoHorario></marcosDeHorario>"));
  }
  std::vector<std::string> importTramos() {
    const auto r = importar({exportFixture.document(), exportFixture.planner()});
    std::vector<std::string> lines;
    const std::string xml = readFile(r.archivo);
    // The search looks for "<tramo " with a space, which skips the input's own <tramo> elements;
    // they are kept in the result and have no attributes. Adding 8, the length of "</tramo>",
    // keeps the closing tag.
    for (std::size_t at = xml.find("<tramo "); at != std::string::npos;
         at = xml.find("<tramo ", at + 1)) {
      lines.push_back(xml.substr(at, xml.find("</tramo>", at) + 8 - at));
    }
    return lines;
  }
  std::filesystem::path soluc() const { return exportFixture.planner() / "SOLUC.DBF"; }
  ExportFixture exportFixture;
};

// DIA 1 HORA 1 becomes dia 0 indice 1, and DIA 4 HORA 2 becomes dia 3 indice 2; a row with an
// empty room gets anonima="" instead of an id.
const std::vector<std::string> kEsperado = {
    "<tramo dia=\"0\" indice=\"1\" marco=\"1\"><aula id=\"Aula Ñ\"><sesion>77</sesion>"
    "<profesor>JGL</profesor></aula></tramo>",
    "<tramo dia=\"3\" indice=\"2\" marco=\"1\"><aula anonima=\"\"><sesion>77</sesion>"
    "<profesor>JGL</profesor></aula></tramo>",
};

TEST_F(SolucInterop, Level7TableWrittenByTDbf) {
  REQUIRE_INDEPENDENT_TOOLS();
  // The row starting with * and the row with DIA 0 are the two that kEsperado leaves out.
  tdbfWrite(soluc(), 7,
            "DIA:F:2:0;HORA:I:0:0;MARCO:S:1:0;AULA:S:10:0;ASIG:S:10:0;CODGRUPO:S:10:0;"
            "PROF:S:10:0;TURNO:S:1:0\n"
            "1|1|0|Aula Ñ|Música|E1A|JGL|\n"
            "*3|3|0|Aula Ñ|Música|E1A|JGL|\n"
            "0|5|0||Música|E1A|JGL|\n"
            "4|2|0||Música|E1A|JGL|\n");
  EXPECT_EQ(importTramos(), kEsperado);
}

TEST_F(SolucInterop, Dbase3AndVisualFoxProTablesWrittenByPythonDbf) {
  REQUIRE_INDEPENDENT_TOOLS();
  for (const char* type : {"db3", "vfp"}) {
    SCOPED_TRACE(type);
    const std::string numbers =
        std::string(type) == "vfp" ? "dia B; hora I" : "dia N(2,0); hora F(4,1)";
    // t[1] is the second row appended, (2, 2), so it is the deleted one. The table is written in
    // cp850, so Ñ and ú are stored in that code page.
    python(R"(
import sys, dbf
t = dbf.Table(sys.argv[1], sys.argv[2] + '; marco C(1); aula C(10); asig C(10); codgrupo C(10); prof C(10)',
              dbf_type=sys.argv[3], codepage='cp850')
t.open(dbf.READ_WRITE)
t.append((1, 1, '0', 'Aula Ñ', 'Música', 'E1A', 'JGL'))
t.append((2, 2, '0', 'Aula Ñ', 'Música', 'E1A', 'JGL'))
t.append((4, 2, '0', '', 'Música', 'E1A', 'JGL'))
dbf.delete(t[1])
t.close()
)",
           {soluc().string(), numbers, type});
    EXPECT_EQ(importTramos(), kEsperado);
  }
}

}  // namespace
}  // namespace vestran::test
