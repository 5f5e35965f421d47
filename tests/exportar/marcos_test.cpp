// DIASHORAST: the periods of the frames used, and the frame letters.

#include <gtest/gtest.h>

#include "exportar/export_fixture.hpp"
#include "store/errors.hpp"

namespace vestran::test {
namespace {

struct Tramo {
  // Periods default to type X, so most test periods give only the first five fields.
  std::string submarco, dia, indice, entrada, salida, tipo = "X";
};

// A period's submarco is written as given, so a period can name a different frame than the one
// that encloses it.
std::string marcos(const std::vector<std::pair<std::string, std::vector<Tramo>>>& lista) {
  std::string s = "<marcosDeHorario>";
  for (const auto& [id, tramos] : lista) {
    s += "<marcoHorario id=\"" + id + "\">";
    for (const Tramo& t : tramos) {
      s += "<tramo><submarco>" + t.submarco + "</submarco><dia>" + t.dia + "</dia><indice>" +
           t.indice + "</indice><horaEntrada>" + t.entrada + "</horaEntrada><horaSalida>" +
           t.salida + "</horaSalida><Tipo>" + t.tipo + "</Tipo></tramo>";
    }
    s += "</marcoHorario>";
  }
  return s + "</marcosDeHorario>";
}

const std::vector<std::string> kTodos = {
    "DIHO",        "CODDIHO",   "DIA",          "TEXTODIA",     "HORA",     "TEXTOHOR",
    "HORADESDE",   "HORAHASTA", "MINUTOS",      "MARCO",        "MARCOXML", "CL_MARCO_ID",
    "CL_SUBMARCO", "CL_DIA",    "CL_HORADESDE", "CL_HORAHASTA", "CL_TIPO"};

// Frame 1 has two periods on day 0 starting at 08:00, and frame 2 has one starting at 07:30.
const auto kDosMarcos = marcos(
    {{"1", {{"1", "0", "1", "08:00:00", "08:55:00"}, {"1", "0", "2", "08:55:00", "09:50:00"}}},
     {"2", {{"2", "0", "1", "07:30:00", "08:25:00"}}}});

TEST(ExportarMarcos, WorkedExample) {
  ExportFixture f;
  f.exportar(documento(kDosMarcos), {1, 0});
  // Rows follow document order even though the chooser lists frame 2 first. DIA is the document's
  // day plus one, and DIHO joins DIA and HORA, so day 0 period 2 gives 12. MINUTOS for 08:00 to
  // 08:55 is 55. Frame 2 starts at 07:30, so it takes letter 0. The CL_ fields keep the document's
  // raw values.
  EXPECT_EQ(f.rows("DIASHORAST", kTodos),
            (Rows{{"11", "", "1", "Lunes", "1", "1-08:00-08:55", "08:00", "08:55", "55", "1", "1",
                   "1", "1", "0", "08:00:00", "08:55:00", "X"},
                  {"12", "", "1", "Lunes", "2", "2-08:55-09:50", "08:55", "09:50", "55", "1", "1",
                   "1", "1", "0", "08:55:00", "09:50:00", "X"},
                  {"11", "", "1", "Lunes", "1", "1-07:30-08:25", "07:30", "08:25", "55", "0", "2",
                   "2", "2", "0", "07:30:00", "08:25:00", "X"}}));
}

// When two frames start at the same time, the one listed first gets 0. When A has only a day-1
// period, A still gets 0. When a period in A's element is marked B, that period counts for frame
// B.
TEST(ExportarMarcos, FrameLetters) {
  struct Case {
    const char* name;
    std::string section;
    std::vector<std::size_t> chosen;
    Rows marcoAndXml;
  } cases[] = {
      {"only frame 1 of the worked example", kDosMarcos, {0}, {{"0", "1"}, {"0", "1"}}},
      {"equal starts: the upper frame gets 0",
       marcos({{"A", {{"A", "0", "1", "08:00", "09:00"}}},
               {"B", {{"B", "0", "1", "08:00", "09:00"}}}}),
       {0, 1},
       {{"0", "A"}, {"1", "B"}}},
      {"only the second has Monday period 1",
       marcos({{"A", {{"A", "1", "1", "07:00", "08:00"}}},
               {"B", {{"B", "0", "1", "08:00", "09:00"}}}}),
       {0, 1},
       {{"0", "A"}, {"1", "B"}}},
      {"periods stand where their submarco says, mixed as in the document",
       marcos({{"A", {{"B", "0", "1", "07:00", "08:00"}, {"A", "0", "1", "09:00", "10:00"}}},
               {"B", {}}}),
       {0, 1},
       {{"0", "B"}, {"1", "A"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportFixture f;
    // In the last case, the 07:00 period marked B makes frame B the earlier one, so B gets 0 even
    // though its own element is empty.
    f.exportar(documento(c.section), c.chosen);
    EXPECT_EQ(f.rows("DIASHORAST", {"MARCO", "MARCOXML"}), c.marcoAndXml);
  }
}

TEST(ExportarMarcos, ASingleFrameIsUsedWithoutAskingAndGetsLetterZero) {
  ExportFixture f;
  f.exportar(documento(marcos({{" 7 ",
                                {{"7", "0", "1", "08:00", "09:00"},
                                 {"", "0", "2", "09:00", "10:00"},  // equals the empty 2nd
                                 {"8", "0", "3", "10:00", "11:00"}}}})));
  EXPECT_EQ(f.chooserCalls(), 0);
  // The lone frame is used without calling the chooser. Its period marked 7 gets letter 0 and the
  // one with an empty submarco gets letter 1. The period marked 8 matches neither and is left out.
  EXPECT_EQ(f.rows("DIASHORAST", {"DIHO", "MARCO", "MARCOXML"}),
            (Rows{{"11", "0", "7"}, {"12", "1", ""}}));
}

TEST(ExportarMarcos, ASingleIdentifierOfTwentyCharactersIsSplitLikeTwoFrames) {
  ExportFixture f;
  f.exportar(documento(marcos({{"AAAAAAAAAABBBBBBBBBB",
                                {{"AAAAAAAAAA", "0", "1", "09:00", "10:00"},
                                 {"BBBBBBBBBB", "0", "1", "08:00", "09:00"}}}})));
  // The twenty-character identifier splits into two ten-character parts. The B part starts at
  // 08:00, earlier, so it gets 0.
  EXPECT_EQ(f.rows("DIASHORAST", {"MARCO", "MARCOXML"}),
            (Rows{{"1", "AAAAAAAAAA"}, {"0", "BBBBBBBBBB"}}));
}

TEST(ExportarMarcos, DaysTimesAndIdentifiersOutsideTheUsualRange) {
  ExportFixture f;
  const auto r = f.exportar(
      documento(marcos({{"1",
                         {{"1", "7", "1", "10:00", "09:30"},
                          {"1", "-1", "10", "08:00", "08:00:59"},
                          {"1", "12", "2", "08:00", "25:99"},
                          {"1", "2", "0", "08:00", "09:00"}}},
                        {"CATORCECHARS12", {{"CATORCECHARS12", "0", "1", "08:00", "09:00"}}}})),
      {0});
  // Days 7, -1 and 12 get no day name but keep DIA as day plus one, so day -1 with period 10 gives
  // DIHO 010. MINUTOS is end minus start in hour×60+minutes: 10:00 to 09:30 gives -30. 25:99 is
  // 1599, and minus 480 for 08:00 that gives 1119. Seconds are ignored, so 08:00 to 08:00:59 gives
  // 0.
  EXPECT_EQ(f.rows("DIASHORAST", {"DIHO", "DIA", "TEXTODIA", "MINUTOS", "CL_DIA"}),
            (Rows{{"81", "8", "", "-30", "7"},
                  {"010", "0", "", "0", "-"},
                  {"132", "13", "", "1119", "1"},
                  {"30", "3", "Miércoles", "60", "2"}}));
  // The rows stay as the document has them, and the report names each period.
  const auto dias = linesWith(r.informe, "no es un día de la semana");
  // The second of the three day warnings is the period with day -1, the second <tramo>.
  ASSERT_EQ(dias.size(), 3u);
  EXPECT_NE(dias[1].find("<tramo> nº 2"), std::string::npos) << dias[1];
  EXPECT_NE(dias[1].find("<dia> -1"), std::string::npos) << dias[1];
  // Only the fourth period, numbered 0, falls below 1.
  const auto horas = linesWith(r.informe, "es menor que 1");
  ASSERT_EQ(horas.size(), 1u);
  EXPECT_NE(horas[0].find("<tramo> nº 4"), std::string::npos) << horas[0];
  // The summary names them in red, with what to correct in Colmeda.
  std::string avisos;
  // The warnings are joined so that each expected text can be searched for as a substring.
  for (const std::string& a : resumir(r).avisos) avisos += a + "\n";
  for (const char* aviso :
       {"3 horas de los marcos horarios están en un día que no es de la semana (el día 7, hora 1 "
        "del marco '1'; el día -1, hora 10 del marco '1'; el día 12, hora 2 del marco '1'): se "
        "han exportado igual",
        "1 hora de los marcos horarios tiene un número menor que 1 (el día 2, hora 0 del marco "
        "'1')",
        "1 hora de los marcos horarios empieza o acaba a una hora que no existe (el día 12, hora "
        "2 del marco '1', de 08:00 a 25:99)"}) {
    EXPECT_NE(avisos.find(aviso), std::string::npos) << aviso << "\n" << avisos;
  }
}

TEST(ExportarMarcos, ABadTimeStopsTheRunNamingThePeriod) {
  ExportFixture f;
  // The second period's start '9:00' lacks the leading zero. The run stops with ConversionError,
  // whose detail quotes the piece '9:' that did not read as a number.
  const std::string m = f.failingExport<ConversionError>(documento(
      marcos({{"1", {{"1", "0", "1", "08:00", "09:00"}, {"1", "0", "2", "9:00", "10:00"}}}})));
  EXPECT_NE(m.find("\nDetalle: '9:' is not a valid integer value"), std::string::npos) << m;
  EXPECT_GT(m.find("is not a valid integer value"), m.find("Detalle: ")) << m;
  EXPECT_NE(m.find("<tramo> nº 2"), std::string::npos) << m;
}

TEST(ExportarMarcos, TheChooserIsAskedAgainUntilOneOrTwoFramesAreChosen) {
  TempDir dir;
  writeFile(dir / "c.xml", documento(kDosMarcos));
  int calls = 0;
  OpcionesExportacion o;
  o.documento = dir / "c.xml";
  o.directorio = dir / "DTEMP";
  // The chooser is asked again until its answer, with repeats and out-of-range indexes dropped,
  // names one or two frames. The empty first answer is refused. The second reduces to {0, 1}, so a
  // third call never happens.
  o.elegirMarcos = [&](const SolicitudMarcos& s) -> std::vector<std::size_t> {
    EXPECT_EQ(s.documento, dir / "c.xml");
    EXPECT_EQ(s.marcos.size(), 2u);
    ++calls;
    if (calls == 1) return {};
    if (calls == 2) return {0, 1, 1, 7};  // duplicates and strangers do not count
    return {1};
  };
  o.siNoSirven = SiNoSirven::colocar;  // the document has no groups nor sessions
  Exportacion(std::move(o)).ejecutar();
  EXPECT_EQ(calls, 2);
  // With both frames chosen, frame 1's two periods come first, then frame 2's one.
  EXPECT_EQ(rowsOf(dir / "DTEMP", "DIASHORAST", {"MARCOXML"}), (Rows{{"1"}, {"1"}, {"2"}}));
}

// Values the planner cannot work with as they stand are named in the report: a period
// given twice in one frame is written once, and an impossible time keeps the minutes the
// rule gives.
TEST(ExportarMarcos, RepeatedPeriodsAndImpossibleTimesAreReported) {
  ExportFixture f;
  const auto r = f.exportar(documento(marcos({{"1",
                                               {{"1", "0", "1", "08:00", "08:55"},
                                                {"1", "0", "1", "09:00", "09:55"},
                                                {"1", "0", "2", "25:99", "08:00"}}}})));
  // The repeated day 0 period 1 is dropped, so the third period is written as DIHO 12. Its start
  // 25:99 counts as 1599 minutes, and 480 minus 1599 gives -1119.
  EXPECT_EQ(f.rows("DIASHORAST", {"DIHO", "HORADESDE", "MINUTOS"}),
            (Rows{{"11", "08:00", "55"}, {"12", "25:99", "-1119"}}));
  EXPECT_EQ(linesWith(r.informe, "<tramo> nº 2").front(),
            "<tramo> nº 2 (línea 2): repite el día 0 y la hora 1 del marco '1' de otro <tramo> "
            "anterior; se omite.");
  EXPECT_EQ(linesWith(r.informe, "<tramo> nº 3").front(),
            "<tramo> nº 3 (línea 2): la hora de entrada '25:99' no es una hora del día; MINUTOS "
            "queda en -1119.");
}

}  // namespace
}  // namespace vestran::test
