// Every lesson reaches Colmeda as its own session, in its own room: round trips over
// tables and solutions made by hand, each result compared lesson by lesson with what the
// planner placed, or refused with the reason.

#include <gtest/gtest.h>

#include <functional>

#include "importar/Importacion.hpp"
#include "importar/importar_fixture.hpp"
#include "intercambio/Registro.hpp"
#include "store/table/table_files.hpp"

namespace vestran::test {
namespace {

namespace fs = std::filesystem;

// Sessions 101 and 102 of García (twins of one subject and group), 103 without a teacher,
// 104 of Juan; and the rooms the document lists.
std::string documento(const std::vector<int>& sesiones, const std::vector<std::string>& aulas) {
  // Builds only what the import reads back from the document: the rooms by name, and each session
  // by id with its teacher and nothing else.
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<datosGHC>\n<aulas>";
  for (const std::string& a : aulas) s += "<aula><nombre>" + a + "</nombre></aula>";
  s += "</aulas>\n<sesionesLectivas>";
  for (int id : sesiones) {
    // The teacher follows the id: 103 gets an empty <profesor>, 104 gets JUAN and any other id
    // GARC, so documento({101, 102}, …) gives the two GARC twins.
    const char* profesor = id == 103 ? "" : id == 104 ? "JUAN" : "GARC";
    s += "<sesion id=\"" + std::to_string(id) + "\"><profesor>" + profesor + "</profesor></sesion>";
  }
  return s + "</sesionesLectivas>\n</datosGHC>\n";
}

// A lesson on Monday at period `hora` (0: not placed), of MAT1 and 1ESOA.
Fila leccion(int hora, const char* aula, const char* profesor = "GARC") {
  // Fields follow SOLUC's columns as the interop test writes them: DIA, HORA, MARCO, room code,
  // subject, group, teacher. DIA "1" puts the lesson on Monday, which the result writes as
  // dia="0"; DIA "0" leaves it unplaced.
  return {hora == 0 ? "0" : "1", std::to_string(hora), "0", aula, "MAT1", "1ESOA", profesor};
}

// A <tramo> as the result has it.
std::string tramo(int hora, const char* aula, const char* sesion, const char* profesor = "GARC") {
  // An empty `aula` writes a bare <aula> with no room, and an empty teacher writes <profesor/>.
  // For example, tramo(2, "", "101") gives <tramo dia="0" indice="2"
  // marco="7"><aula><sesion>101</sesion><profesor>GARC</profesor></aula></tramo>.
  return "<tramo dia=\"0\" indice=\"" + std::to_string(hora) + "\" marco=\"7\"><aula" + aula +
         "><sesion>" + sesion + "</sesion>" +
         (*profesor ? "<profesor>" + std::string(profesor) + "</profesor>" : "<profesor/>") +
         "</aula></tramo>\n";
}

class SesionDeCadaClase : public Importar {
 protected:
  // Rows of code, name and a flag; lessons in A12 and A13 come back under the names "Aula 12" and
  // "Aula 13", and no lesson uses GIM1.
  const std::vector<Fila> kAulas = {
      {"A12", "Aula 12", "N"}, {"A13", "Aula 13", "N"}, {"GIM1", "Gimnasio", "S"}};
};

TEST_F(SesionDeCadaClase, EachLessonIsWrittenAsTheSessionItGoesTo) {
  // Rows of subject, group, teacher, session id and weekly hours: 101 asks for 4 and 102 for 2, so
  // together they ask for 6.
  const std::vector<Fila> gemelas = {{"MAT1", "1ESOA", "GARC", "101", "4"},
                                     {"MAT1", "1ESOA", "GARC", "102", "2"}};
  // 104 belongs to JUAN and asks for 1 hour; 103 has no teacher and asks for 3.
  const std::vector<Fila> sinProfesor = {{"MAT1", "1ESOA", "JUAN", "104", "1"},
                                         {"MAT1", "1ESOA", "", "103", "3"}};
  const std::vector<std::string> lasAulas = {"Aula 12", "Aula 13"};
  std::vector<Fila> seis;
  // Six Monday lessons in periods 1 to 6: odd periods in A12, even ones in A13.
  for (int d = 1; d <= 6; ++d) seis.push_back(leccion(d, d % 2 ? "A12" : "A13"));
  std::string seisEscritas;
  // The first 4 lessons fill 101's 4 hours and the last 2 fill 102's, in planner order; so period
  // 5 is written as 102 in Aula 12.
  for (int d = 1; d <= 6; ++d) {
    seisEscritas += tramo(d, d % 2 ? " id=\"Aula 12\"" : " id=\"Aula 13\"", d <= 4 ? "101" : "102");
  }
  struct Caso {
    const char* nombre;
    std::vector<Fila> asig, soluc;
    std::string xml;
    std::string escrito;  // the lessons written, in order; empty when refused
    std::string aviso;    // in red when written; the refusal's words otherwise
  } casos[] = {
      {"twins of 4 and 2 hours placed 6 times: 4 and 2 lessons", gemelas, seis,
       documento({101, 102}, lasAulas), seisEscritas, ""},
      {"a twin removed in Colmeda: its lessons left out and named", gemelas, seis,
       documento({101}, lasAulas),
       tramo(1, " id=\"Aula 12\"", "101") + tramo(2, " id=\"Aula 13\"", "101") +
           tramo(3, " id=\"Aula 12\"", "101") + tramo(4, " id=\"Aula 13\"", "101"),
       "2 clases no se han escrito porque su sesión ya no está en el documento"},
      {"one lesson past both twins' hours: of other tables", gemelas,
       [&] {
         std::vector<Fila> siete = seis;
         // Seven lessons against the 6 hours the twins ask for, so the whole import is refused.
         siete.push_back(leccion(7, "A12"));
         return siete;
       }(),
       documento({101, 102}, lasAulas), "", "7 clases, y sus sesiones piden 6"},
      {"a session without a teacher serves lessons with a teacher of no session and without "
       "one, placed or not",
       sinProfesor,
       {leccion(1, "A12"), leccion(2, "A12", ""), leccion(0, "A12", ""), leccion(3, "A12", "PEPA"),
        leccion(4, "A13", "JUAN")},
       documento({103, 104}, lasAulas),
       tramo(1, " id=\"Aula 12\"", "103") + tramo(2, " id=\"Aula 12\"", "103", "") +
           tramo(3, " id=\"Aula 12\"", "103", "PEPA") + tramo(4, " id=\"Aula 13\"", "104", "JUAN"),
       ""},
      {"one room renamed in Colmeda: its lessons without a room, the room named", gemelas, seis,
       documento({101, 102}, {"Aula 12", "Aula 31"}),
       tramo(1, " id=\"Aula 12\"", "101") + tramo(2, "", "101") +
           tramo(3, " id=\"Aula 12\"", "101") + tramo(4, "", "101") +
           tramo(5, " id=\"Aula 12\"", "102") + tramo(6, "", "102"),
       "1 aula ya no está en el documento con el nombre que tenía al exportar («Aula 13»)"},
      {"every room renamed: another document", gemelas, seis,
       documento({101, 102}, {"Aula 21", "Aula 31"}), "",
       "de las 6 clases en un aula, 6 son en aulas que en él no están"},
  };
  // Each case writes its own tables and deletes the result of the case before it, so the check
  // after a refusal only sees a file this case made.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    planner(c.soluc, kAulas, c.asig);
    fs::remove(dir / "ResultadoVestrancentro.xml");
    // A case either writes a result or throws ImportacionIncoherente; `escrito` says which of the
    // two is expected.
    try {
      const ResultadoImportacion r = importar(c.xml);
      // An empty `escrito` means a refusal was expected, so getting here fails the case.
      ASSERT_FALSE(c.escrito.empty()) << "written";
      // Compared as whole text, so both the order of the lessons and the session chosen for each
      // lesson count.
      EXPECT_EQ(horario(r.archivo), "<horario>\n" + c.escrito + "</horario>");
      const Resumen resumen = resumir(r);
      if (c.aviso.empty()) {
        EXPECT_TRUE(resumen.avisos.empty()) << resumen.avisos.front();
      } else {
        // Exactly one warning, however many lessons or rooms it covers.
        ASSERT_EQ(resumen.avisos.size(), 1u);
        EXPECT_NE(resumen.avisos[0].find(c.aviso), std::string::npos) << resumen.avisos[0];
      }
    } catch (const ImportacionIncoherente& e) {
      EXPECT_TRUE(c.escrito.empty()) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.aviso), std::string::npos) << e.what();
      // A refusal must leave no result behind, not even a partial one.
      EXPECT_FALSE(fs::exists(dir / "ResultadoVestrancentro.xml"));
    }
  }
}

// A solution the export that made the tables said it made stale, by its content: refused
// naming the codes, copied, touched or not; without that word in the record (another
// version's, or none) the content decides, and it fits.
TEST_F(SesionDeCadaClase, ASolutionTheExportMadeStaleIsRefusedWhateverItsTimesOrPath) {
  // One session of 4 hours against 2 lessons; with no record, this fits and is written.
  const std::vector<Fila> asig = {{"MAT1", "1ESOA", "GARC", "101", "4"}};
  const std::vector<Fila> soluc = {leccion(1, "A12"), leccion(2, "A12")};
  struct Caso {
    const char* nombre;
    bool conRegistro;
    std::function<void(const fs::path& carpeta)> despues;
  } casos[] = {
      {"as it was", true, [](const fs::path&) {}},
      {"touched", true,
       [](const fs::path& carpeta) {
         fs::last_write_time(carpeta / "SOLUC.DBF",
                             fs::file_time_type::clock::now() + std::chrono::hours(5));
       }},
      {"copied away and back", true,
       [](const fs::path& carpeta) {
         fs::copy_file(carpeta / "SOLUC.DBF", carpeta / "copia.dbf");
         fs::remove(carpeta / "SOLUC.DBF");
         fs::rename(carpeta / "copia.dbf", carpeta / "SOLUC.DBF");
       }},
      {"without the record", false, [](const fs::path&) {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The planner folder is written fresh for each case, so SOLUC starts as the export left it.
    planner(soluc, kAulas, asig);
    const fs::path carpeta = dir / "DTEMP";
    if (c.conRegistro) {
      RegistroDeTablas r;
      r.documento = dir / "centro.xml";
      // The fingerprint is taken before `despues` runs, so touching or copying the file later must
      // not stop it from matching.
      r.solucionCaducada = huellaDeArchivo(carpeta / "SOLUC.DBF");
      r.codigosCambiados = {"ASIGNOMT «MAT1»: era «Matemáticas», ahora «Música»"};
      writeFile(carpeta / "vestran-registro.txt", textoDelRegistro(r));
    }
    // Changes the file the record already fingerprinted: a later modification time, or a new file
    // with the same bytes.
    c.despues(carpeta);
    fs::remove(dir / "ResultadoVestrancentro.xml");
    try {
      importar(documento({101}, {"Aula 12"}));
      // Only the case without a record may be written.
      EXPECT_FALSE(c.conRegistro) << "written";
    } catch (const ImportacionIncoherente& e) {
      EXPECT_TRUE(c.conRegistro) << e.what();
      EXPECT_NE(std::string(e.what()).find("cambió lo que nombran algunos de sus códigos: "
                                           "ASIGNOMT «MAT1»: era «Matemáticas», ahora «Música»"),
                std::string::npos)
          << e.what();
    }
    // Without this, the third case's record would still be there when the fourth case runs.
    fs::remove(carpeta / "vestran-registro.txt");
  }
}

}  // namespace
}  // namespace vestran::test
