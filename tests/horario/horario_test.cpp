// The timetable of a result document as people read it: every group's, teacher's and
// room's week, the hours placed against those asked for, and what must be checked.

#include "horario/Horario.hpp"

#include <gtest/gtest.h>

#include "horario/HorarioEnPalabras.hpp"
#include "horario/HorarioImprimible.hpp"
#include "store/xml/compact_document.hpp"

namespace vestran {
namespace {

// A result of two frames: Mañana (M, Monday and Tuesday, periods 1-2) and Tarde (T,
// Monday, period 1); groups 1A (M) and 2B (T); teachers JGL and PRR; rooms A1 and A2; a
// generic room set; sessions 10 (Música, 1A, JGL, 2 hours), 11 (Inglés, 1A, PRR, 1 hour),
// 12 (Dibujo, 2B, JGL, 1 hour); and `tramos` as the <horario>.
std::string resultado(const std::string& tramos) {
  std::string marcos = "<marcosDeHorario><marcoHorario id=\"M\" nombre=\"Mañana\">";
  for (int dia : {0, 1}) {
    for (int h : {1, 2}) {
      marcos += "<tramo><submarco>M</submarco><dia>" + std::to_string(dia) + "</dia><indice>" +
                std::to_string(h) + "</indice><horaEntrada>0" + std::to_string(7 + h) +
                ":00:00</horaEntrada><horaSalida>0" + std::to_string(7 + h) +
                ":55:00</horaSalida><Tipo>Lectiva</Tipo></tramo>";
    }
  }
  marcos +=
      "</marcoHorario><marcoHorario id=\"T\" nombre=\"Tarde\"><tramo><submarco>T</submarco><dia>0"
      "</dia><indice>1</indice><horaEntrada>16:00:00</horaEntrada><horaSalida>16:55:00"
      "</horaSalida><Tipo>Lectiva</Tipo></tramo></marcoHorario></marcosDeHorario>";
  const auto sesion = [](const char* id, const char* materia, const char* grupo,
                         const char* profesor, const char* horas) {
    return std::string("<sesion id=\"") + id + "\"><materia>" + materia + "</materia><profesor>" +
           profesor + "</profesor><grupo>" + grupo +
           "</grupo><distribucionSemanal><distribucionVariable><numSesiones>" + horas +
           "</numSesiones></distribucionVariable></distribucionSemanal><tarea/></sesion>";
  };
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<datosGHC>"
         "<profesores><profesor><nombre>JGL</nombre><nombreCompleto>García López, Juana"
         "</nombreCompleto></profesor><profesor><nombre>PRR</nombre><nombreCompleto>Pérez Ruiz, "
         "Rosa</nombreCompleto></profesor></profesores>"
         "<aulas><aula><nombre>A1</nombre></aula><aula><nombre>A2</nombre></aula></aulas>"
         "<conjuntoDeAulas><general nombre=\"Desdoble\" numero=\"2\"/></conjuntoDeAulas>" +
         marcos +
         "<grupos><grupo submarco=\"M\"><nombre>1A</nombre></grupo><grupo submarco=\"T\">"
         "<nombre>2B</nombre></grupo></grupos><sesionesLectivas>" +
         sesion("10", "Música", "1A", "JGL", "2") + sesion("11", "Inglés", "1A", "PRR", "1") +
         sesion("12", "Dibujo", "2B", "JGL", "1") + "</sesionesLectivas>\n<horario>\n" + tramos +
         "</horario></datosGHC>\n";
}

std::string tramo(int dia, int indice, const char* marco, const char* aula, const char* sesion,
                  const char* profesor = "JGL") {
  return "<tramo dia=\"" + std::to_string(dia) + "\" indice=\"" + std::to_string(indice) +
         "\" marco=\"" + marco + "\"><aula " + aula + "><sesion>" + sesion + "</sesion><profesor>" +
         profesor + "</profesor></aula></tramo>\n";
}

Horario horarioDe(const std::string& tramos) {
  return Horario::deDocumento(CompactDocument::parse(resultado(tramos)), "centro.xml");
}

// What a ficha's week holds: for each cell with lessons, "day/period: subject|…".
std::vector<std::string> celdas(const Horario& h, Vista v, std::string_view nombre) {
  std::vector<std::string> out;
  const auto f = h.buscar(v, nombre);
  EXPECT_TRUE(f) << nombre;
  if (!f) return out;
  for (const Semana& s : h.semanas(v, *f)) {
    const MarcoDelHorario& m = h.marcos()[s.marco];
    for (std::size_t hora = 0; hora < s.celdas.size(); ++hora) {
      for (std::size_t d = 0; d < s.celdas[hora].size(); ++d) {
        for (std::size_t c : s.celdas[hora][d]) {
          std::string texto =
              m.id + std::to_string(m.dias[d]) + "/" + std::to_string(m.horas[hora].indice) + ":";
          for (const std::string& l : h.enCelda(v, h.clases()[c])) texto += " " + l;
          out.push_back(texto + (h.enChoque(c) ? " !" : ""));
        }
      }
    }
  }
  return out;
}

TEST(Horario, EveryGroupTeacherAndRoomHasItsWeekWithNamesNotCodes) {
  const Horario h = horarioDe(
      tramo(0, 1, "M", "id=\"A1\"", "10") + tramo(1, 2, "M", "anonima=\"Desdoble\"", "10") +
      tramo(0, 2, "M", "id=\"A2\"", "11", "PRR") + tramo(0, 1, "T", "id=\"A1\"", "12"));
  EXPECT_EQ(celdas(h, Vista::grupos, "1A"),
            (std::vector<std::string>{"M0/1: Música García López, Juana A1",
                                      "M0/2: Inglés Pérez Ruiz, Rosa A2",
                                      "M1/2: Música García López, Juana Desdoble"}));
  // A teacher in two frames has a week in each.
  EXPECT_EQ(celdas(h, Vista::profesores, "JGL"),
            (std::vector<std::string>{"M0/1: Música 1A A1", "M1/2: Música 1A Desdoble",
                                      "T0/1: Dibujo 2B A1"}));
  EXPECT_EQ(celdas(h, Vista::aulas, "A1"),
            (std::vector<std::string>{"M0/1: Música 1A García López, Juana",
                                      "T0/1: Dibujo 2B García López, Juana"}));
  const Ficha& grupo = h.fichas(Vista::grupos)[*h.buscar(Vista::grupos, "1A")];
  EXPECT_EQ(horasDeFicha(grupo), "3 de 3 horas");
  EXPECT_EQ(horasDeFicha(h.fichas(Vista::profesores)[*h.buscar(Vista::profesores, "jgl")]),
            "3 de 3 horas");
  EXPECT_TRUE(h.choques().empty());
  EXPECT_TRUE(h.problemas().empty());
  EXPECT_EQ(h.marcos()[0].enPalabras(), "«Mañana» (M)");
  EXPECT_EQ(etiquetaDeHora(h.marcos()[0].horas[1]), "2ª 09:00–09:55");
}

// A session is found by its number however large or below zero, or by its text; the
// first of an identifier counts; a number no session has is reported, near or far.
TEST(Horario, SessionsAreFoundByAnyNumberOrText) {
  std::string documento = resultado(
      tramo(0, 1, "M", "id=\"A1\"", "02000000") + tramo(0, 2, "M", "id=\"A2\"", " 011 ", "PRR") +
      tramo(1, 1, "M", "id=\"A1\"", "-12") + tramo(1, 2, "M", "id=\"A1\"", "S1") +
      tramo(0, 1, "T", "id=\"A1\"", "900") + tramo(1, 2, "M", "id=\"A2\"", "7000", "PRR"));
  const auto otra = [](const char* id) {
    return std::string("<sesion id=\"") + id +
           "\"><materia>Otra</materia><profesor>PRR</profesor><grupo>2B</grupo></sesion>";
  };
  for (const auto& [antes, despues] :
       {std::pair<std::string, std::string>{"id=\"10\"", "id=\"2000000\""},
        {"id=\"12\"", "id=\"-12\""},
        {"</sesionesLectivas>",
         "<sesion id=\"S1\"><materia>Latín</materia><profesor>JGL"
         "</profesor><grupo>2B</grupo></sesion>" +
             otra("11") + otra("2000000") + "</sesionesLectivas>"}}) {
    documento.replace(documento.find(antes), antes.size(), despues);
  }
  const Horario h = Horario::deDocumento(CompactDocument::parse(documento), "centro.xml");
  EXPECT_EQ(celdas(h, Vista::profesores, "JGL"),
            (std::vector<std::string>{"M0/1: Música 1A A1", "M1/1: Dibujo 2B A1",
                                      "M1/2: Latín 2B A1", "T0/1: (sin sesión) A1"}));
  EXPECT_EQ(celdas(h, Vista::profesores, "PRR"),
            (std::vector<std::string>{"M0/2: Inglés 1A A2", "M1/2: (sin sesión) A2"}));
  ASSERT_EQ(h.problemas().size(), 2u);
  EXPECT_NE(h.problemas()[0].find("la sesión que nombra (900) no está"), std::string::npos);
  EXPECT_NE(h.problemas()[1].find("la sesión que nombra (7000) no está"), std::string::npos);
}

// What the secretary must look at before sending the timetable back, case by case.
TEST(Horario, ClashesAndLessonsTheDocumentCannotPlaceAreMarked) {
  struct Case {
    const char* name;
    std::string tramos;
    std::size_t choques;
    std::vector<std::string> problemas;  // fragments, one per problem line
    std::string horasDe1A;
  } cases[] = {
      {"a teacher in two lessons at once",
       tramo(0, 1, "M", "id=\"A1\"", "10") + tramo(0, 1, "T", "id=\"A2\"", "12") +
           tramo(0, 1, "M", "id=\"A2\"", "12"),
       1,
       {},
       "1 de 3 horas"},
      {"a room in two lessons at once, and a generic room twice (no clash)",
       tramo(0, 1, "M", "id=\"A1\"", "10") + tramo(0, 1, "M", "id=\"A1\"", "11", "PRR") +
           tramo(1, 1, "M", "anonima=\"Desdoble\"", "11", "PRR") +
           tramo(1, 1, "M", "anonima=\"Desdoble\"", "12"),
       2,
       {},
       "3 de 3 horas"},  // the room, and group 1A (Música and Inglés at M0/1)
      {"a lesson without a session",
       tramo(0, 1, "M", "id=\"A1\"", "10") + "<tramo dia=\"0\" indice=\"2\" marco=\"M\"><aula "
                                             "id=\"A1\"><sesion/><profesor>JGL</profesor></aula>"
                                             "</tramo>\n",
       0,
       {"sin sesión, García López, Juana, el lunes, 2ª 09:00–09:55, «Mañana»",
        "no dice de qué sesión es"},
       "1 de 3 horas"},
      {"a session, a frame and a room the document does not have",
       tramo(0, 1, "X", "id=\"Z9\"", "99"),
       0,
       {"el lunes, 1ª: la sesión que nombra (99) no está en el documento",
        "su marco horario «X» no está en el documento", "su aula «Z9» no está en el documento"},
       "0 de 3 horas"},
      {"sessions named by their number with other digits or spaces",
       tramo(0, 1, "T", "id=\"A1\"", "012") + tramo(0, 2, "M", "id=\"A2\"", " 11 ", "PRR"),
       0,
       {},
       "1 de 3 horas"},
      {"a period the frame does not have",
       tramo(4, 7, "M", "id=\"A1\"", "10"),
       0,
       {"su marco horario no tiene esa hora"},
       "1 de 3 horas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Horario h = horarioDe(c.tramos);
    EXPECT_EQ(h.choques().size(), c.choques);
    for (const Choque& ch : h.choques()) {
      for (std::size_t i : ch.clases) EXPECT_TRUE(h.enChoque(i));
    }
    std::string todos;
    for (const std::string& p : h.problemas()) todos += p + "\n";
    EXPECT_EQ(h.problemas().size(), c.problemas.empty() ? 0u : 1u) << todos;
    for (const std::string& p : c.problemas) EXPECT_NE(todos.find(p), std::string::npos) << todos;
    EXPECT_EQ(horasDeFicha(h.fichas(Vista::grupos)[*h.buscar(Vista::grupos, "1A")]), c.horasDe1A);
  }
  const Horario h =
      horarioDe(tramo(0, 1, "M", "id=\"A1\"", "10") + tramo(0, 1, "T", "id=\"A2\"", "12") +
                tramo(0, 1, "M", "id=\"A2\"", "12"));
  EXPECT_EQ(h.enPalabras(h.choques()[0]),
            "El profesor García López, Juana tiene 2 clases a la vez el lunes, 1ª 08:00–08:55, "
            "«Mañana»: Música (1A, A1); Dibujo (2B, A2).");
  EXPECT_NE(celdas(h, Vista::profesores, "JGL")[0].find(" !"), std::string::npos);
}

// The sessions whose lessons are not the hours they ask for, named in each group's and
// teacher's list (a room asks for no hours): too few, none, too many, and a second
// session of one identifier, which no lesson can name.
TEST(Horario, TheSessionsThatMissTheirHoursAreNamedForEachGroupTeacherAndRoom) {
  std::string documento =
      resultado(tramo(0, 1, "M", "id=\"A1\"", "10") + tramo(0, 1, "T", "id=\"A2\"", "12") +
                tramo(0, 2, "T", "id=\"A1\"", "12"));
  const std::string fin = "</sesionesLectivas>";
  documento.insert(documento.find(fin),
                   "<sesion id=\"11\"><materia>Latín</materia><profesor>PRR</profesor><grupo>2B"
                   "</grupo><distribucionSemanal><distribucionVariable><numSesiones>2"
                   "</numSesiones></distribucionVariable></distribucionSemanal></sesion>");
  const Horario h = Horario::deDocumento(CompactDocument::parse(documento), "centro.xml");
  const auto descuadradas = [&](Vista v, std::string_view nombre) {
    std::vector<std::string> out;
    for (std::uint32_t s : h.fichas(v)[*h.buscar(v, nombre)].descuadradas) {
      out.push_back(h.enPalabras(h.sesionesDescuadradas()[s]));
    }
    return out;
  };
  const std::string musica = "Música, 1A, García López, Juana: 1 de 2 horas";
  const std::string ingles = "Inglés, 1A, Pérez Ruiz, Rosa: 0 de 1 hora";
  const std::string dibujo = "Dibujo, 2B, García López, Juana: 2 de 1 hora";
  const std::string latin = "Latín, 2B, Pérez Ruiz, Rosa: 0 de 2 horas";
  struct Caso {
    Vista vista;
    const char* nombre;
    std::vector<std::string> esperadas;
  } casos[] = {
      {Vista::grupos, "1A", {musica, ingles}},
      {Vista::grupos, "2B", {dibujo, latin}},
      {Vista::profesores, "JGL", {musica, dibujo}},
      {Vista::profesores, "PRR", {ingles, latin}},
      {Vista::aulas, "A1", {}},
      {Vista::aulas, "A2", {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(descuadradas(c.vista, c.nombre), c.esperadas);
  }
}

// Twin sessions (one subject, group and teacher) each count their own lessons, as the
// import writes them; a result of an earlier version, which wrote them all as the first,
// is right when together they are the hours asked for. A teacher's two subjects in one
// group are no twins: one over and one under its hours are both named.
TEST(Horario, TwinSessionsEachCountTheirOwnLessons) {
  const auto con = [](const std::string& tramos) {
    std::string documento = resultado(tramos);
    documento.insert(documento.find("</sesionesLectivas>"),
                     "<sesion id=\"14\"><materia>Música</materia><profesor>JGL</profesor>"
                     "<grupo>1A</grupo><distribucionSemanal><distribucionVariable><numSesiones>1"
                     "</numSesiones></distribucionVariable></distribucionSemanal></sesion>"
                     "<sesion id=\"15\"><materia>Dibujo</materia><profesor>JGL</profesor>"
                     "<grupo>1A</grupo><distribucionSemanal><distribucionVariable><numSesiones>1"
                     "</numSesiones></distribucionVariable></distribucionSemanal></sesion>");
    return Horario::deDocumento(CompactDocument::parse(documento), "centro.xml");
  };
  const auto musica = [](const char* sesion, int dia, int hora) {
    return tramo(dia, hora, "M", "id=\"A1\"", sesion);
  };
  // The other sessions with their hours; Dibujo (15) given its lesson where asked.
  const std::string otras =
      tramo(1, 2, "M", "id=\"A2\"", "11", "PRR") + tramo(0, 1, "T", "id=\"A2\"", "12");
  const std::string dibujo = tramo(2, 1, "M", "", "15");
  struct Caso {
    const char* nombre;
    std::string tramos;
    std::vector<std::string> descuadradas;
  } casos[] = {
      {"each twin its own hours",
       musica("10", 0, 1) + musica("10", 0, 2) + musica("14", 1, 1) + dibujo,
       {}},
      {"all on the first, as an earlier version wrote them",
       musica("10", 0, 1) + musica("10", 0, 2) + musica("10", 1, 1) + dibujo,
       {}},
      {"one too many on the first",
       musica("10", 0, 1) + musica("10", 0, 2) + musica("10", 1, 1) + musica("14", 1, 2) + dibujo,
       {"Música, 1A, García López, Juana: 3 de 2 horas"}},
      {"the second twin without its lesson",
       musica("10", 0, 1) + musica("10", 0, 2) + dibujo,
       {"Música, 1A, García López, Juana: 0 de 1 hora"}},
      // Counted together with Dibujo, Música's four lessons would make up the three
      // sessions' hours, all on the first.
      {"two subjects of the teacher, one over and one under",
       musica("10", 0, 1) + musica("10", 0, 2) + musica("10", 1, 1) + musica("10", 1, 2),
       {"Música, 1A, García López, Juana: 4 de 2 horas",
        "Música, 1A, García López, Juana: 0 de 1 hora",
        "Dibujo, 1A, García López, Juana: 0 de 1 hora"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Horario h = con(c.tramos + otras);
    std::vector<std::string> nombradas;
    for (const SesionDescuadrada& d : h.sesionesDescuadradas()) {
      nombradas.push_back(h.enPalabras(d));
    }
    EXPECT_EQ(nombradas, c.descuadradas);
  }
}

// A document without lessons (the exchange document chosen instead of its result) says
// so, instead of naming every session as missing its hours.
TEST(Horario, ADocumentWithoutLessonsSaysSoInsteadOfNamingEverySession) {
  const std::vector<std::string> l = resumenDelHorario(horarioDe(""));
  ASSERT_GE(l.size(), 2u);
  EXPECT_TRUE(l[1].starts_with("El documento no tiene ninguna clase en su horario.")) << l[1];
  for (const std::string& linea : l) EXPECT_EQ(linea.find(": 0 de 2 horas"), std::string::npos);
}

TEST(Horario, AWeekAsTextAndAsPagesToPrint) {
  const Horario h =
      horarioDe(tramo(0, 1, "M", "id=\"A1\"", "10") + tramo(1, 2, "M", "id=\"A2\"", "11", "PRR"));
  EXPECT_EQ(semanaEnTexto(h, Vista::grupos, *h.buscar(Vista::grupos, "1A"), 10),
            "Grupo 1A: 2 de 3 horas\n"
            "Sesiones que no tienen en el horario las horas que piden:\n"
            "  Música, 1A, García López, Juana: 1 de 2 horas\n"
            "\n"
            "Marco horario «Mañana» (M)\n"
            "+------------------------+------------+------------+\n"
            "| Hora                   | Lunes      | Martes     |\n"
            "+------------------------+------------+------------+\n"
            "| 1ª 08:00–08:55         | Música     |            |\n"
            "|                        | García Ló… |            |\n"
            "|                        | A1         |            |\n"
            "+------------------------+------------+------------+\n"
            "| 2ª 09:00–09:55         |            | Inglés     |\n"
            "|                        |            | Pérez Rui… |\n"
            "|                        |            | A2         |\n"
            "+------------------------+------------+------------+\n");
  const std::string html = horarioParaImprimir(h, todasLasFichas(h, Vista::grupos));
  // A page for each group's week, titled with the group, the document and the frame.
  std::size_t paginas = 0;
  for (std::size_t at = html.find("<section class=\"semana\">"); at != std::string::npos;
       at = html.find("<section class=\"semana\">", at + 1)) {
    ++paginas;
  }
  EXPECT_EQ(paginas, 2u);
  EXPECT_NE(html.find("<h1>Grupo 1A</h1>\n<p class=\"datos\">centro.xml · Marco horario «Mañana» "
                      "(M) · 2 de 3 horas</p>"),
            std::string::npos);
  EXPECT_NE(html.find("<p class=\"nota\">Sesiones que no tienen en el horario las horas que "
                      "piden:<br>Música, 1A, García López, Juana: 1 de 2 horas</p>"),
            std::string::npos);
  EXPECT_NE(html.find("<h1>Grupo 2B</h1>"), std::string::npos);
  EXPECT_NE(html.find("@page { size: A4 landscape"), std::string::npos);
}

}  // namespace
}  // namespace vestran
