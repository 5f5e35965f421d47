// The timetable write-back.

#include "importar/Importacion.hpp"

#include <gtest/gtest.h>

#include "comun/Mensajes.hpp"
#include "importar/importar_fixture.hpp"
#include "store/errors.hpp"
#include "store/table/table.hpp"
#include "store/xml/document.hpp"
#include "support/test_support.hpp"
#ifndef _WIN32
#include <unistd.h>

#include "support/child_process.hpp"
#endif

namespace vestran::test {
namespace {

// The third row has DIA 0, so it is left unplaced and `tramos` counts 2. SOLUC's DIA 3 comes out
// as dia="2", one less than the day. The row with no AULA comes out as an anonymous room named
// "Gimnasio", which is the NOMBRE shared by both AULAT rows marked "S".
TEST_F(Importar, WorkedExample) {
  planner({{"3", "3", "0", "A12", "MAT1", "1ESOA", "GARC"},
           {"3", "4", "0", "", "MAT1", "1ESOA", "GARC"},
           {"0", "5", "0", "A12", "MAT1", "1ESOA", "GARC"}});
  const auto r = importar();
  // The result goes beside the document, named "ResultadoVestran" followed by the document's file
  // name.
  EXPECT_EQ(r.archivo, dir / "ResultadoVestrancentro.xml");
  EXPECT_EQ(r.tramos, 2u);
  EXPECT_EQ(horario(r.archivo),
            "<horario>\n"
            "<tramo dia=\"2\" indice=\"3\" marco=\"7\"><aula id=\"Aula 12\"><sesion>345</sesion>"
            "<profesor>GARC</profesor></aula></tramo>\n"
            "<tramo dia=\"2\" indice=\"4\" marco=\"7\"><aula anonima=\"Gimnasio\"><sesion>345"
            "</sesion><profesor>GARC</profesor></aula></tramo>\n"
            "</horario>");
  // The write-back reads the chosen document but never changes it.
  EXPECT_EQ(readFile(dir / "centro.xml"), kDocumento);
}

// What the write-back makes of lessons that fit the tables in their less usual forms.
TEST_F(Importar, RoomsDaysAndSessionsInTheirLessUsualForms) {
  // MARCO "1" is frame letter 1, which DIASHORAST maps to "Tarde". DIA 1 comes out as dia="0". DIA
  // 2.4 is taken as day 2, so it comes out as dia="1".
  planner({{"1", "7", "1", "GIM1", "MAT1", "1ESOA", "GARC"},      // not an ordinary room
           {"2.4", "1", "0", " ", "MAT1", "1ESOA", "GARC"}},      // nearest whole day, no room
          {{"A12", "Aula 12", "N"}, {"GIM1", "Gimnasio", "X"}});  // no generic room
  const auto r = importar();
  EXPECT_EQ(horario(r.archivo),
            "<horario>\n"
            "<tramo dia=\"0\" indice=\"7\" marco=\"Tarde\"><aula><sesion>345</sesion>"
            "<profesor>GARC</profesor></aula></tramo>\n"
            "<tramo dia=\"1\" indice=\"1\" marco=\"7\"><aula anonima=\"\"><sesion>345</sesion>"
            "<profesor>GARC</profesor></aula></tramo>\n"
            "</horario>");
  // The avisos are empty, so `front()` in the failure message is reached only when the expectation
  // already fails.
  EXPECT_TRUE(resumir(r).avisos.empty()) << resumir(r).avisos.front();
}

// A lesson the tables in place have no room for was not placed by the planner on them:
// the solution is of other tables, and nothing is written, whatever else fits. Letter
// case counts in every code, as the planner's searches count it.
TEST_F(Importar, ALessonTheTablesHaveNoRoomForWritesNothing) {
  // Each case puts the bad row between two copies of this one, so the message has to count 3
  // placed lessons of which exactly 1 does not fit.
  const Fila buena = {"2", "1", "0", "A12", "MAT1", "1ESOA", "GARC"};
  struct Caso {
    const char* name;
    Fila fila;
    std::string palabras;
  } casos[] = {
      {"a room AULAT lacks", {"2", "2", "0", "a12", "MAT1", "1ESOA", "GARC"}, "(aula a12)"},
      {"a frame DIASHORAST lacks", {"2", "2", "X", "A12", "MAT1", "1ESOA", "GARC"}, "(marco X)"},
      {"a day the frame lacks",
       {"99", "1", "0", "A12", "MAT1", "1ESOA", "GARC"},
       "que su marco horario no tiene"},
      {"a period the frame lacks",
       {"2", "9", "0", "A12", "MAT1", "1ESOA", "GARC"},
       "que su marco horario no tiene"},
      {"Saturday in Tarde",
       {"6", "1", "1", "A12", "MAT1", "1ESOA", "GARC"},
       "el sábado a la 1ª hora"},
      {"a group in other letter case",
       {"2", "2", "0", "A12", "MAT1", "1esoa", "GARC"},
       "MAT1, 1esoa, GARC: no hay ninguna sesión suya"},
      {"an unknown subject",
       {"2", "2", "0", "A12", "ZZZ", "1ESOA", "GARC"},
       "ZZZ, 1ESOA, GARC: no hay ninguna sesión suya"},
      {"another teacher",
       {"2", "2", "0", "A12", "MAT1", "1ESOA", "OTRO"},
       "MAT1, 1ESOA, OTRO: no hay ninguna sesión suya"},
  };
  // Each case looks for the words that name its own misfit. Days beyond 5 and periods beyond 8 are
  // missing from every frame `semana()` writes.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.name);
    // `planner` rewrites every table in DTEMP, so each case starts from its own SOLUC and nothing
    // carries over from the previous one.
    planner({buena, c.fila, buena});
    try {
      importar();
      ADD_FAILURE() << "written";
    } catch (const ImportacionIncoherente& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("La solución del planificador no es de las tablas que hay en su carpeta: "
                       "de sus 3 clases colocadas, 1 no caben en ellas"),
                std::string::npos)
          << m;
      EXPECT_NE(m.find(c.palabras), std::string::npos) << m;
      EXPECT_NE(m.find("Resuelva el horario en Dalmerin con las tablas de ahora y vuelva a "
                       "importar.\nNo se ha escrito ningún archivo."),
                std::string::npos)
          << m;
    }
    // Since no case writes, no result can be left from an earlier iteration, and this check holds
    // for each case on its own.
    EXPECT_FALSE(std::filesystem::exists(dir / "ResultadoVestrancentro.xml"));
  }
}

// A session gets no more placed lessons than its hours.
TEST_F(Importar, MoreLessonsThanTheSessionsHoursWriteNothing) {
  // The unplaced row has DIA 0 and does not count against HORAS. So two placed rows plus one
  // unplaced fit the session's 2 hours, while three placed rows do not.
  const Fila colocada = {"2", "1", "0", "A12", "MAT1", "1ESOA", "GARC"};
  const Fila sinColocar = {"0", "0", "0", "", "MAT1", "1ESOA", "GARC"};
  for (const auto& [soluc, escrita] :
       {std::pair{std::vector<Fila>{colocada, colocada, sinColocar}, true},
        std::pair{std::vector<Fila>{colocada, colocada, colocada}, false}}) {
    SCOPED_TRACE(soluc.size());
    // The fifth ASIGT value gives the session HORAS 2, which is what the lesson count is held
    // against.
    planner(soluc, {{"A12", "Aula 12", "N"}}, {{"MAT1", "1ESOA", "GARC", "345", "2"}});
    // The first pair writes a result, so it is removed here before the second pair checks that
    // nothing new appears.
    std::filesystem::remove(dir / "ResultadoVestrancentro.xml");
    if (escrita) {
      EXPECT_EQ(importar().tramos, 2u);
      continue;
    }
    try {
      importar();
      ADD_FAILURE() << "written";
    } catch (const ImportacionIncoherente& e) {
      EXPECT_NE(std::string(e.what()).find("MAT1, 1ESOA, GARC: 3 clases, y sus sesiones piden 2"),
                std::string::npos)
          << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "ResultadoVestrancentro.xml"));
  }
}

// Of several sessions of one subject and group, a lesson goes to its own teacher's, or to
// the one without a teacher.
TEST_F(Importar, OfSeveralSessionsOfOneSubjectAndGroupTheLessonsTeachersIsTaken) {
  // JUAN and PEPA each have a session of their own (501 and 502). OTRO has none, so its lesson
  // goes to 503, the session without a teacher.
  planner({{"1", "1", "0", "A12", "ING", "2B", "PEPA"},
           {"1", "2", "0", "A12", "ING", "2B", "JUAN"},
           {"1", "3", "0", "A12", "ING", "2B", "OTRO"}},
          {{"A12", "Aula 12", "N"}},
          {{"ING", "2B", "JUAN", "501"}, {"ING", "2B", "PEPA", "502"}, {"ING", "2B", "", "503"}});
  const std::string h = horario(importar().archivo);
  EXPECT_NE(h.find("indice=\"1\" marco=\"7\"><aula id=\"Aula 12\"><sesion>502"), std::string::npos);
  EXPECT_NE(h.find("indice=\"2\" marco=\"7\"><aula id=\"Aula 12\"><sesion>501"), std::string::npos);
  EXPECT_NE(h.find("indice=\"3\" marco=\"7\"><aula id=\"Aula 12\"><sesion>503"), std::string::npos);
}

// With no placed lesson, the output is the document byte for byte up to `</datosGHC>`, followed by
// an empty `<horario>` just before the root closes.
TEST_F(Importar, NoPlacedLessonGivesAnEmptyHorarioAtTheEnd) {
  planner({{"0", "1", "0", "A12", "MAT1", "1ESOA", "GARC"}});
  const auto r = importar();
  EXPECT_EQ(r.tramos, 0u);
  EXPECT_EQ(readFile(r.archivo), kDocumento.substr(0, kDocumento.rfind("</datosGHC>")) +
                                     "<horario>\n</horario></datosGHC>\n");
}

// An earlier result is imported again. Without a callback the import stops with
// ImportacionCancelada. With a callback, the callback is given the count of lessons already
// placed, and returning true lets the import go on.
TEST_F(Importar, AnEarlierResultChosenAgainGetsTheLessonsInItsFirstHorarioOnlyIfAskedTo) {
  planner({{"1", "1", "0", "A12", "MAT1", "1ESOA", "GARC"}});
  const auto first = importar();
  // Without a yes nothing is written: the lessons would be doubled.
  try {
    vestran::importar({first.archivo, dir / "DTEMP"});
    ADD_FAILURE() << "written";
  } catch (const ImportacionCancelada& e) {
    EXPECT_NE(std::string(e.what()).find("ya tiene un horario con 1 clase"), std::string::npos)
        << e.what();
  }
  // The cancelled run must not leave a result named by applying the prefix to the earlier result's
  // name.
  EXPECT_FALSE(std::filesystem::exists(dir / "ResultadoVestranResultadoVestrancentro.xml"));
  std::size_t preguntadas = 0;
  // The fourth member is the question callback. It records the count of earlier lessons it
  // receives and answers yes.
  const auto second = vestran::importar({first.archivo, dir / "DTEMP", {}, [&](std::size_t n) {
                                           preguntadas = n;
                                           return true;
                                         }});
  EXPECT_EQ(preguntadas, 1u);
  EXPECT_EQ(second.archivo, dir / "ResultadoVestranResultadoVestrancentro.xml");
  const std::string h = horario(second.archivo);
  // The new lessons are added to the first `<horario>`, and the document ends with a second, empty
  // `<horario/>`.
  EXPECT_EQ(h.find("<horario>\n<tramo"), 0u);
  EXPECT_EQ(h.size() - h.rfind("<horario/>"), std::string("<horario/>").size());
  // Three newlines means the first section's opening line plus two tramo lines: the earlier lesson
  // and the one just added.
  EXPECT_EQ(std::count(h.begin(), h.end(), '\n'), 3);  // two tramo lines in the first
  ASSERT_EQ(second.informe.lineas().size(), 1u);
  EXPECT_EQ(second.informe.lineas()[0].substr(0, 35), "El documento ya tenía un <horario>");
  // The summary says it, not only the report: the timetable is doubled.
  EXPECT_EQ(second.clasesPrevias, 1u);
  // The doubling must show up as exactly one aviso in the summary, and that aviso must point the
  // user back to the original document.
  const auto avisos = avisoCon(resumir(second),
                               "ya tenía un horario con 1 clase, y se le han "
                               "añadido 1 clase más");
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_NE(avisos[0].find("importe de nuevo eligiendo el documento original que exportó "
                           "Colmeda"),
            std::string::npos)
      << avisos[0];
}

// Each case fails at a different stage: parsing, the root element, and opening a table. Each must
// write no result, and afterwards each listed table must open again, which shows the import did
// not keep them held.
TEST_F(Importar, AWrongDocumentOrAMissingTableWritesNothingAndReleasesEveryTable) {
  struct Case {
    const char* name;
    std::string xml;
    const char* removeTable;
    const char* message;
  } cases[] = {
      {"does not parse", "<datosGHC><a></datosGHC>", nullptr,
       "no se puede usar: la etiqueta de cierre </datosGHC> (línea 1) no cierra el elemento <a>"},
      {"wrong root", "<otro/>", nullptr,
       "es un documento XML, pero no un documento de intercambio de Colmeda"},
      {"missing table", kDocumento, "ASIGT.DBF", "No existe la tabla ASIGT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    planner({{"1", "1", "0", "A12", "MAT1", "1ESOA", "GARC"}});
    // Only the missing-table case deletes a file; the other two keep the tables and spoil the XML
    // instead.
    if (c.removeTable) std::filesystem::remove(dir / "DTEMP" / c.removeTable);
    try {
      importar(c.xml);
      FAIL();
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "ResultadoVestrancentro.xml"));
    for (const char* t : {"SOLUC", "GRUPOST", "PROFT", "AULAT"}) {
      EXPECT_NO_THROW(Table::open(dir / "DTEMP", t)) << t;
    }
  }
}

// An open Table on DIASHORAST holds it, as the planner would, so the import throws
// TableLockedError before writing.
TEST_F(Importar, ATableThePlannerStillHoldsStopsTheRun) {
  planner({{"1", "1", "0", "A12", "MAT1", "1ESOA", "GARC"}});
  Table held = Table::open(dir / "DTEMP", "DIASHORAST");
  EXPECT_THROW(importar(), TableLockedError);
  EXPECT_FALSE(std::filesystem::exists(dir / "ResultadoVestrancentro.xml"));
}

#ifndef _WIN32
// A document in a folder the user may not write to (a read-only USB stick, another user's
// folder): the message names the result once and says where to copy the document.
TEST_F(Importar, AResultThatCannotBeWrittenBesideTheDocumentSaysWhatToDo) {
  // The child switches to uid 65534, which only root can do, so without root the test is skipped.
  if (::geteuid() != 0) GTEST_SKIP() << "needs to act as another user";
  planner({{"1", "1", "0", "A12", "MAT1", "1ESOA", "GARC"}});
  const auto usb = dir / "USB";
  std::filesystem::create_directories(usb);
  writeFile(usb / "centro.xml", kDocumento);
  // The folder becomes 755, so the new user can read the document in it but cannot create the
  // result beside it.
  std::filesystem::permissions(
      usb, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
               std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
               std::filesystem::perms::others_exec);
  // DTEMP and every table in it are opened to all, so that the only thing the child cannot do is
  // write in the document's folder.
  std::filesystem::permissions(dir / "DTEMP", std::filesystem::perms::all);
  for (const std::string& t : listDir(dir / "DTEMP")) {
    std::filesystem::permissions(dir / "DTEMP" / t, std::filesystem::perms::all);
  }
  TempDir out;
  std::filesystem::permissions(out.path(), std::filesystem::perms::all);
  // Child exit codes: 3 means setuid failed, 1 means an Error was caught and its message saved to
  // `out`, and 0 means the import wrote.
  const int code = inChildProcess([&] {
    if (::setuid(65534) != 0) return 3;
    try {
      vestran::importar({usb / "centro.xml", dir / "DTEMP"});
    } catch (const Error& e) {
      writeFile(out / "m", e.what());
      return 1;
    }
    return 0;
  });
  ASSERT_EQ(code, 1);
  // Said before the document is read: the folder, once, and where to copy the document.
  const std::string m = readFile(out / "m");
  const std::string ruta = usb.string();
  // The first and last occurrence of the folder path coincide, so the path is named at most once.
  EXPECT_EQ(m.find(ruta), m.rfind(ruta)) << m;  // once
  EXPECT_NE(m.find("No se puede escribir en la carpeta del documento"), std::string::npos) << m;
  EXPECT_NE(m.find("no hay permiso para hacerlo"), std::string::npos) << m;
  EXPECT_NE(m.find("copie el documento de Colmeda a una carpeta suya"), std::string::npos) << m;
  EXPECT_NE(m.find(kNingunArchivoEscrito), std::string::npos) << m;
}

TEST_F(Importar, AFailedSaveLeavesTheEarlierResultIntactAndNoTemporaryFile) {
  planner({{"1", "1", "0", "A12", "MAT1", "1ESOA", "GARC"}});
  // An earlier result stands at the target name, and it must survive the failed save unchanged.
  writeFile(dir / "ResultadoVestrancentro.xml", "anterior");
  // A document that parses and is larger than what the disk takes.
  writeFile(dir / "centro.xml", "<datosGHC><!--" + std::string(4000, '.') +
                                    "--><sesionesLectivas><sesion id=\"345\"><profesor>GARC"
                                    "</profesor></sesion></sesionesLectivas></datosGHC>");
  // The child returns 7 only when the DocumentError names both the failed save and the full disk,
  // 8 for any other DocumentError, and 0 if the import succeeded.
  const int code = inChildProcess(
      [&] {
        try {
          vestran::importar({dir / "centro.xml", dir / "DTEMP"});
        } catch (const DocumentError& e) {
          const std::string m = e.what();
          return m.find("No se pudo guardar el documento") != std::string::npos &&
                         m.find("no queda espacio en el disco") != std::string::npos
                     ? 7
                     : 8;
        }
        return 0;
      },
      2000);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(readFile(dir / "ResultadoVestrancentro.xml"), "anterior");
  // The folder listing shows no leftover temporary file: only the tables, the earlier result, the
  // document and the lock file.
  EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"DTEMP", "ResultadoVestrancentro.xml",
                                                           "centro.xml", "vestran.lck"}));
}
#endif

// A folder at the result's name is no result to replace: the user hears what to do.
TEST_F(Importar, AFolderAtTheResultsNameIsLeftAndSaidWhatToDo) {
  planner({{"1", "1", "0", "A12", "MAT1", "1ESOA", "GARC"}});
  // A directory holding a user's file sits at the result's name.
  std::filesystem::create_directory(dir / "ResultadoVestrancentro.xml");
  writeFile(dir / "ResultadoVestrancentro.xml" / "mio.txt", "mío");
  try {
    importar();
    ADD_FAILURE() << "written";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("ResultadoVestrancentro.xml es una carpeta, y no un "
                                         "archivo.\nQuite de ahí lo que hay (o cámbiele el "
                                         "nombre) y vuelva a intentarlo.\nNo se ha escrito "
                                         "ningún archivo."),
              std::string::npos)
        << e.what();
  }
  // The folder's contents are untouched after the refusal.
  EXPECT_EQ(readFile(dir / "ResultadoVestrancentro.xml" / "mio.txt"), "mío");
}

}  // namespace
}  // namespace vestran::test
