// vestran-cli from the outside: exit codes, messages, and tables read by other programs.

#include <gtest/gtest.h>

#include <regex>

#include "exportar/export_fixture.hpp"
#include "store/table/table.hpp"
#include "support/test_support.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vestran::test {
namespace {

// Three frames: 1 and 2 have one period each, on dia 0 and dia 2, and 3 has none. The only group
// is on sub-frame 2 and has the only session, so the exports expected to succeed name frame 2.
const std::string kDosMarcos = documento(
    "<materias><materia>Música</materia></materias>"
    "<marcosDeHorario>"
    "<marcoHorario id=\"1\"><tramo><submarco>1</submarco><dia>0</dia><indice>1</indice>"
    "<horaEntrada>08:00:00</horaEntrada><horaSalida>08:55:00</horaSalida><Tipo>Lectiva</Tipo>"
    "</tramo></marcoHorario>"
    "<marcoHorario id=\"2\"><tramo><submarco>2</submarco><dia>2</dia><indice>1</indice>"
    "<horaEntrada>15:30:00</horaEntrada><horaSalida>16:25:00</horaSalida><Tipo>Lectiva</Tipo>"
    "</tramo></marcoHorario>"
    "<marcoHorario id=\"3\"/>"
    "</marcosDeHorario>"
    "<grupos><grupo submarco=\"2\"><nombre>2º Bach. B</nombre><nivel>BAC</nivel><curso>2</curso>"
    "<unidad>B</unidad></grupo></grupos>"
    "<sesionesLectivas><sesion id=\"101\"><materia>Música</materia><profesor/>"
    "<grupo>2º Bach. B</grupo><distribucionSemanal><distribucionVariable><numSesiones>1"
    "</numSesiones></distribucionVariable></distribucionSemanal><tarea/></sesion>"
    "</sesionesLectivas>");

class Cli : public ::testing::Test {
 protected:
  // Each test starts with centro.xml in its own temporary folder; DTEMP inside it is the planner
  // folder and does not exist until an export makes it.
  void SetUp() override { writeFile(dir / "centro.xml", kDosMarcos); }
  std::string doc() const { return utf8(dir / "centro.xml"); }
  std::string planner() const { return utf8(dir / "DTEMP"); }
  // vestran-cli with these arguments. Without --dir the planner folder is still this
  // test's own, so that no case can reach the developer's planner folder.
  ProcessResult cli(std::vector<std::string> args, Environment env = {}) const {
    // The executable goes in as the first argument, and VESTRAN_DTEMP is put at the front of the
    // environment, ahead of whatever the test passes.
    args.insert(args.begin(), VESTRAN_CLI);
    env.insert(env.begin(), {"VESTRAN_DTEMP", planner()});
    return run(args, {}, env);
  }
  TempDir dir;
};

TEST_F(Cli, ExportWritesLevel7TablesThatTDbfReads) {
  REQUIRE_INDEPENDENT_TOOLS();
  // Two frames at once, the most the command takes (see the three-frame case below); each gives
  // one row to DIASHORAST.
  const auto r = cli({"exportar", doc(), "--dir", planner(), "--marcos", "2,1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // 19 is the length of "Proceso finalizado" with its line end: 18 characters and one newline.
  EXPECT_EQ(r.out.substr(0, 19), "Proceso finalizado\n");
  EXPECT_NE(r.out.find("  Días y horas (DIASHORAST): 2 filas\n  Grupos (GRUPOST): 1 fila\n"),
            std::string::npos)
      << r.out;
  const auto dump = tdbfDump(dir / "DTEMP" / "DIASHORAST.DBF");
  // One header line, 17 field lines and one line per row, here 2 rows, one from each frame's
  // period.
  ASSERT_EQ(dump.size(), 1u + 17u + 2u);
  EXPECT_EQ(dump[0], "LEVEL 7 CP 1252");
  // Field lines start at index 1, so these are the 12th and 15th fields; level 7 keeps the 11- and
  // 12-character names whole, unlike the dBase III test below.
  EXPECT_EQ(dump[12], "FIELD CL_MARCO_ID C 2 0");
  EXPECT_EQ(dump[15], "FIELD CL_HORADESDE C 8 0");
  // Frame 1's period on dia 0 comes out as day 1, Lunes, and frame 2's on dia 2 as day 3,
  // Miércoles; the key joins that day number and the period index, giving 11 and 31.
  EXPECT_EQ(dump[18],
            "ROW|11|<null>|1|Lunes|1|1-08:00-08:55|08:00|08:55|55|0|1|1|1|0|08:00:00|"
            "08:55:00|Lectiva");
  EXPECT_EQ(dump[19],
            "ROW|31|<null>|3|Miércoles|1|1-15:30-16:25|15:30|16:25|55|1|2|2|2|2|"
            "15:30:00|16:25:00|Lectiva");
  // The group's code is its level, year and unit joined: BAC, 2, B.
  EXPECT_EQ(tdbfDump(dir / "DTEMP" / "GRUPOST.DBF").back(),
            "ROW|BAC2B|<null>|BAC|2|B|2º Bach. B|1");
}

TEST_F(Cli, ExportInDbase3FormIsReadByDbfread) {
  REQUIRE_INDEPENDENT_TOOLS();
  // The format comes from the environment here rather than --formato, and with frame 2 alone the
  // table has only the Wednesday row.
  const auto r = cli({"exportar", doc(), "--marcos", "2"}, {{"VESTRAN_FORMATO", "dbase3"}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // A Python DBF reader outside the program prints the field names from the twelfth on, then four
  // fields of each row; the names show dBase III cutting them to ten characters, CL_MARCO_I for
  // CL_MARCO_ID.
  EXPECT_EQ(python(R"(
import sys, dbfread
t = dbfread.DBF(sys.argv[1])
print([f.name for f in t.fields][11:])
for r in t: print(r['DIHO'], r['TEXTODIA'], r['CL_HORADES'], r['MARCO'])
)",
                   {(dir / "DTEMP" / "DIASHORAST.DBF").string()}),
            "['CL_MARCO_I', 'CL_SUBMARC', 'CL_DIA', 'CL_HORADES', 'CL_HORAHAS', 'CL_TIPO']\n"
            "31 Miércoles 15:30:00 0\n");
}

TEST_F(Cli, ExitCodesAndMessages) {
  // A document cut off inside marcosDeHorario, and one whose two frame ids differ only by blanks
  // around them, which the command counts as the same id '1'.
  writeFile(dir / "roto.xml", "<datosGHC><marcosDeHorario>");
  const std::string roto = utf8(dir / "roto.xml");
  writeFile(dir / "gemelos.xml", documento("<marcosDeHorario><marcoHorario id=\"1\"/>"
                                           "<marcoHorario id=\" 1 \"/></marcosDeHorario>"));
  const std::string gemelos = utf8(dir / "gemelos.xml");
  const std::string no = utf8(dir / "no.xml");
  // The cases show three exit codes: 2 for a wrong command line (frames named wrongly, bad
  // options, unknown commands), 1 for a document, table or folder the command cannot use, 3 for a
  // document that does not exist.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  } cases[] = {
      {"several frames and no --marcos",
       {"exportar", doc(), "--dir", planner()},
       2,
       "El documento tiene 3 marcos horarios; elija uno o dos con --marcos ID[,ID]:\n  1\n  2\n  "
       "3\n"},
      {"three frames",
       {"exportar", doc(), "--dir", planner(), "--marcos", "1,2,3"},
       2,
       "Demasiados Marcos Horarios seleccionados.\nComo máximo puede seleccionar 2 Marcos "
       "Horarios\n"},
      {"unknown frame",
       {"exportar", doc(), "--dir", planner(), "--marcos", "1,7"},
       2,
       "El documento no tiene ningún marco horario con el identificador '7'.\n"},
      {"one frame named twice",
       {"exportar", doc(), "--dir", planner(), "--marcos", "1, 1"},
       2,
       "El marco horario '1' está nombrado dos veces"},
      {"two frames of one identifier",
       {"exportar", gemelos, "--dir", planner(), "--marcos", "1"},
       1,
       "tiene 2 marcos horarios con el mismo identificador '1'"},
      {"a document that does not parse, with --marcos",
       {"exportar", roto, "--marcos", "1"},
       1,
       "no se puede usar: el documento se acaba sin cerrar el elemento <marcosDeHorario>"},
      {"missing document", {"exportar", no}, 3, "No existe archivo\n"},
      {"missing document to import", {"importar", no}, 3, "No existe archivo XML.\n"},
      {"import without a planner folder",
       {"importar", doc(), "--dir", planner()},
       1,
       " no existe.\nElija la carpeta donde están las tablas de Dalmerin, o exporte antes el "
       "documento a esta, resuelva el horario y vuelva a importar.\nNo se ha escrito ningún "
       "archivo.\n"},
      {"a file for a planner folder",
       {"restaurar", "--dir", doc()},
       1,
       "no es una carpeta, sino un archivo.\nElija la carpeta donde están las tablas de "
       "Dalmerin.\nNo se ha modificado nada.\n"},
      {"a file for a planner folder to export to",
       {"exportar", doc(), "--dir", doc() + "/DTEMP", "--marcos", "1"},
       1,
       "Elija como carpeta del planificador una carpeta, no un archivo.\nNo se ha modificado "
       "ninguna tabla.\n"},
      {"an empty --dir", {"importar", doc(), "--dir", ""}, 2, "La opción --dir se ha dado vacía"},
      {"--dir twice",
       {"importar", doc(), "--dir", planner(), "--dir=otra"},
       2,
       "La opción --dir se ha dado dos veces"},
      {"two documents",
       {"exportar", doc(), no, "--marcos", "1"},
       2,
       "La orden exportar lleva un solo DOCUMENTO, y se han dado 2: "},
      {"unknown format",
       {"exportar", doc(), "--formato", "dbase5"},
       2,
       "Formato de tabla desconocido"},
      {"unknown command", {"borrar"}, 2, "Orden desconocida: 'borrar'"},
      {"missing argument", {"tabla"}, 2, "La orden tabla necesita FICHERO.DBF"},
      {"option of another command",
       {"tabla", "x.dbf", "--marcos", "1"},
       2,
       "no admite la opción --marcos"},
      {"unreadable table",
       {"tabla", doc()},
       1,
       "no se puede leer: no es una tabla dBase (primer byte 0x3C).\nElija una tabla dBase"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs against the same fixture, and the trace names the failing case; only a piece
    // of standard error has to match.
    const auto r = cli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "DTEMP"));  // no usage error touched a table
}

#ifndef _WIN32
// Something that exists but is no file is not "missing": it is read, and refused for what
// it is, as an unreadable document is (exit 1, not 3).
TEST_F(Cli, ADocumentThatIsNoFileIsNotReportedAsMissing) {
  // Both exist but neither is a regular file: a pipe with no writer and a link to an endless
  // source of zero bytes.
  ASSERT_EQ(mkfifo((dir / "tuberia.xml").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", dir / "cero.xml");
  // The planner's tables, so that the import reaches the document.
  ASSERT_EQ(cli({"exportar", doc(), "--dir", planner(), "--marcos", "2"}).exitCode, 0);
  ASSERT_EQ(run({VESTRAN_SIMULAR_SOLUC, "--dir", planner()}).exitCode, 0);
  for (const auto& [nombre, dice] :
       {std::pair{"tuberia.xml", "no es un documento: es una tubería."},
        std::pair{"cero.xml", "no es un archivo normal."}}) {
    SCOPED_TRACE(nombre);
    // Both commands, so export and import refuse the same path with the same words, and neither
    // calls it missing.
    for (const char* orden : {"exportar", "importar"}) {
      const auto r = cli({orden, utf8(dir / nombre), "--dir", planner()});
      EXPECT_EQ(r.exitCode, 1) << r.err;
      EXPECT_NE(r.err.find(dice), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("No existe archivo"), std::string::npos) << r.err;
    }
  }
}
#endif

TEST_F(Cli, TablaQuotesCsvFieldsAndWritesTheSameBytesEverywhere) {
  const std::vector<FieldDef> campos = {{"TEXTO", FieldKind::character, 20},
                                        {"N", FieldKind::integer}};
  // A level 7 table written through the program's own Table: each record is appended, set and
  // posted, and the table is closed before the command reads the file.
  Table::recreate(dir.path(), "CSV", campos, TableFormat::level7);
  Table t = Table::open(dir.path(), "CSV");
  // One text for each CSV rule: a comma, a quote or a line end puts the field in quotes, and an
  // inner quote is doubled.
  for (const char* texto : {"llano", "con, coma", "con \"comillas\"", "dos\nlíneas", "fin\r\n"}) {
    t.append();
    t.setText("TEXTO", texto);
    t.setInteger("N", 7);
    t.post();
  }
  t.close();
  const auto r = cli({"tabla", utf8(dir / "CSV.DBF")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Records end in a bare \n, while the CR LF inside the last text is kept as it is, so the output
  // has the same bytes on every system.
  EXPECT_EQ(r.out,
            "TEXTO,N\nllano,7\n\"con, coma\",7\n\"con \"\"comillas\"\"\",7\n"
            "\"dos\nlíneas\",7\n\"fin\r\n\",7\n");
}

TEST_F(Cli, TablaPrintsTablesOfOtherProgramsAsCsv) {
  REQUIRE_INDEPENDENT_TOOLS();
  // A Visual FoxPro table in code page 850, written by a Python library outside the program, with
  // its second record marked deleted.
  python(R"(
import sys, dbf
t = dbf.Table(sys.argv[1], 'nombre C(12); dia I; hora B', dbf_type='vfp', codepage='cp850')
t.open(dbf.READ_WRITE)
t.append(('Año', 1, 2.5))
t.append(('Borrada', 2, 0.0))
t.append(('Ñu', -3, 0.125))
dbf.delete(t[1])
t.close()
)",
         {(dir / "vfp.dbf").string()});
  auto r = cli({"tabla", utf8(dir / "vfp.dbf")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The deleted record is left out, field names come out in capitals, the cp850 letters as UTF-8,
  // and 2.5 and 0.125 without trailing zeros.
  EXPECT_EQ(r.out, "NOMBRE,DIA,HORA\nAño,1,2.5\nÑu,-3,0.125\n");

  // Field names of twelve characters, more than dBase III allows, must come out whole.
  tdbfWrite(dir / "largos.dbf", 7, "CL_HORADESDE:S:8:0;CL_GENERICA:S:1:0\n08:30:00|S\n");
  r = cli({"tabla", utf8(dir / "largos.dbf")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "CL_HORADESDE,CL_GENERICA\n08:30:00,S\n");
}

TEST_F(Cli, ImportWritesTheResultBesideTheDocument) {
  ASSERT_EQ(cli({"exportar", doc(), "--dir", planner(), "--marcos", "2"}).exitCode, 0);
  ASSERT_EQ(run({VESTRAN_SIMULAR_SOLUC, "--dir", planner()}).exitCode, 0);
  // Export, a solution written into the folder, then import: the result goes beside the document,
  // named ResultadoVestran followed by the document's own file name.
  const auto r = cli({"importar", doc(), "--dir", planner()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 19), "Proceso finalizado\n");
  EXPECT_NE(r.out.find("Resultado: " + utf8(dir / "ResultadoVestrancentro.xml") + "\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Clases escritas en el horario: 1\n"), std::string::npos) << r.out;

  // A result chosen again is written to only when the command line says so.
  const std::string resultado = utf8(dir / "ResultadoVestrancentro.xml");
  // Importing into that result, which already holds one class, is refused with exit 1 and writes
  // nothing, not even a ResultadoVestranResultadoVestran file; with --aunque-tenga-horario it goes
  // ahead and only warns.
  auto otra = cli({"importar", resultado, "--dir", planner()});
  EXPECT_EQ(otra.exitCode, 1);
  EXPECT_NE(otra.err.find("ya tiene un horario con 1 clase"), std::string::npos) << otra.err;
  EXPECT_NE(otra.err.find("use --aunque-tenga-horario"), std::string::npos) << otra.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "ResultadoVestranResultadoVestrancentro.xml"));
  otra = cli({"importar", resultado, "--dir", planner(), "--aunque-tenga-horario"});
  EXPECT_EQ(otra.exitCode, 0) << otra.err;
  EXPECT_NE(otra.out.find("Aviso: El documento elegido ya tenía un horario con 1 clase"),
            std::string::npos)
      << otra.out;
}

// The export says what it sent: the document and the frames, and the rows against the
// tables it replaced.
TEST_F(Cli, AnExportSaysWhichDocumentAndFramesItSentAndWhatChanged) {
  // The first export into an empty folder has nothing to compare against and says so.
  auto r = cli({"exportar", doc(), "--dir", planner(), "--marcos", "2"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Documento exportado: " + doc() + "\nMarco horario: 2\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("es la primera exportación a esta carpeta"), std::string::npos) << r.out;
  // A refused export does not count as one: the export of frame 2 that follows still compares
  // against the first.
  r = cli({"exportar", doc(), "--dir", planner(), "--marcos", "1"});
  ASSERT_EQ(r.exitCode, 1) << r.err;  // frame 1 has no group: nothing replaced
  r = cli({"exportar", doc(), "--dir", planner(), "--marcos", "2"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The same tables again: the set kept for a restore is still the one from before them.
  EXPECT_NE(r.out.find("iguales a las que había"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Sesiones (ASIGT): 1 fila, como antes\n"), std::string::npos) << r.out;
  // Two subjects of one first ten letters listed the other way round keep their codes,
  // and the details say which the scheme alone would have moved.
  const auto dosMaterias = [&](const char* primera, const char* segunda) {
    // Puts Música and the two given subjects in the subject list; a first argument with its own
    // </materia><materia> inside adds one more, so each call here makes four subjects.
    std::string xml = kDosMarcos;
    xml.replace(xml.find("<materia>Música</materia></materias>"),
                std::string_view("<materia>Música</materia></materias>").size(),
                std::string("<materia>Música</materia><materia>") + primera +
                    "</materia><materia>" + segunda + "</materia></materias>");
    writeFile(dir / "centro.xml", xml);
  };
  // «Geografía e Historia» keeps the code the scheme gives it too ("Geografía", cut at a
  // blank): nothing to say of it.
  dosMaterias("Educación Física</materia><materia>Geografía e Historia", "Educación Plástica");
  // Here Educación Física comes first of the two that share their first ten letters, so Educación
  // Plástica gets the numbered code «Educación1».
  ASSERT_EQ(cli({"exportar", doc(), "--dir", planner(), "--marcos", "2"}).exitCode, 0);
  dosMaterias("Educación Plástica</materia><materia>Geografía e Historia", "Educación Física");
  r = cli({"exportar", doc(), "--dir", planner(), "--marcos", "2"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Listed the other way round, Plástica would now get the plain code; the earlier tables keep
  // «Educación1», standard error says so, and the row count stays as before.
  EXPECT_NE(r.err.find("ASIGNOMT: «Educación Plástica» conserva su código «Educación1» (sin las "
                       "tablas anteriores habría sido «Educación»)."),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("«Geografía e Historia» conserva"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("  Materias y tareas (ASIGNOMT): 4 filas, como antes\n"), std::string::npos)
      << r.out;
}

TEST_F(Cli, AnExportThePlannerCouldNotUseStopsAndSaysWhy) {
  // A frame id of 12 characters; the message must quote it whole, never cut to the ten characters
  // 'MAÑANA-LAR'.
  writeFile(
      dir / "largo.xml",
      documento(
          "<marcosDeHorario><marcoHorario id=\"MAÑANA-LARGA\"><tramo><submarco>MAÑANA-LARGA"
          "</submarco><dia>0</dia><indice>1</indice><horaEntrada>08:00</horaEntrada>"
          "<horaSalida>08:55</horaSalida><Tipo>L</Tipo></tramo></marcoHorario></marcosDeHorario>"));
  const auto r = cli({"exportar", utf8(dir / "largo.xml"), "--dir", planner()});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  // A refusal prints nothing on standard output, only the reason on standard error.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("El marco horario 'MAÑANA-LARGA' no daría ninguna hora al planificador: su "
                       "identificador tiene 12 caracteres"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("No se ha modificado ninguna tabla."), std::string::npos) << r.err;
  // In the user's words: no element, table or cut identifier.
  for (const char* jerga : {"<submarco>", "GRUPOST", "'MAÑANA-LAR'", "no tendrán grupo"}) {
    EXPECT_EQ(r.err.find(jerga), std::string::npos) << jerga << "\n" << r.err;
  }
  EXPECT_EQ(exportedTablesOf(dir / "DTEMP").size(), 0u);
}

// An export of the wrong document is undone: the first set comes back byte for byte, and a
// second restore brings the wrong one back again. SOLUC is never touched.
TEST_F(Cli, RestaurarUndoesTheLastExport) {
  // Restore before any export: there is nothing to bring back, exit 1.
  auto r = cli({"restaurar", "--dir", planner()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no hay tablas anteriores que restaurar"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Si quiere otras tablas, exporte el documento del que salieron."),
            std::string::npos)
      << r.err;

  ASSERT_EQ(cli({"exportar", doc(), "--dir", planner(), "--marcos", "2"}).exitCode, 0);
  // SOLUC.DBF gets content of its own, to show that no restore touches it.
  writeFile(dir / "DTEMP" / "SOLUC.DBF", "la solución del planificador");
  const auto first = exportedTablesOf(dir / "DTEMP");
  // Replaces the first Música, the one in the subject list, so the session still names Música; 7
  // is its length in UTF-8 bytes, ú taking two.
  writeFile(dir / "otro.xml",
            std::string(kDosMarcos).replace(kDosMarcos.find("Música"), 7, "Dibujo"));
  ASSERT_EQ(cli({"exportar", utf8(dir / "otro.xml"), "--dir", planner(), "--marcos", "2"}).exitCode,
            1);  // Dibujo has no session: the planner could not use it, nothing changed
  EXPECT_EQ(exportedTablesOf(dir / "DTEMP"), first);
  // A second document that exports without --marcos and gives other tables: the export restaurar
  // is to undo.
  writeFile(
      dir / "otro.xml",
      documento(
          "<materias><materia>Dibujo</materia></materias><grupos><grupo submarco=\"1\"><nombre>1A"
          "</nombre><nivel>E</nivel><curso>1</curso><unidad>A</unidad></grupo></grupos>"
          "<sesionesLectivas><sesion id=\"7\"><materia>Dibujo</materia><profesor/><grupo>1A</grupo>"
          "<distribucionSemanal><distribucionVariable><numSesiones>3</numSesiones>"
          "</distribucionVariable></distribucionSemanal><tarea/></sesion></sesionesLectivas>"));
  ASSERT_EQ(cli({"exportar", utf8(dir / "otro.xml"), "--dir", planner()}).exitCode, 0);
  const auto wrong = exportedTablesOf(dir / "DTEMP");
  ASSERT_NE(wrong, first);

  // One restore brings back the first set byte for byte; a second brings the wrong set back, so
  // the current set and the kept one trade places each time.
  r = cli({"restaurar", "--dir", planner()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 19), "Proceso finalizado\n");
  EXPECT_NE(r.out.find("  Sesiones (ASIGT): 1 fila\n"), std::string::npos) << r.out;
  EXPECT_EQ(exportedTablesOf(dir / "DTEMP"), first);
  EXPECT_EQ(readFile(dir / "DTEMP" / "SOLUC.DBF"), "la solución del planificador");
  ASSERT_EQ(cli({"restaurar", "--dir", planner()}).exitCode, 0);
  EXPECT_EQ(exportedTablesOf(dir / "DTEMP"), wrong);
  // restaurar takes no document: an extra argument is a usage error, exit 2.
  EXPECT_EQ(cli({"restaurar", "otro", "--dir", planner()}).exitCode, 2);
}

TEST_F(Cli, MarcosListsTheFramesAndTheirFirstDayPeriods) {
  // Each frame id, then its periods on the first day, indented. Frame 2's only period is on dia 2,
  // so it lists none; frame 3, with no period at all, gets a warning instead.
  const auto r = cli({"marcos", doc()});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            "1\n  1-08:00:00-08:55:00-Lectiva\n2\n3\n  Aviso: No se puede exportar: no "
            "tiene ninguna hora (tramo) suya en el documento.\n");
  // A document without frames says so, instead of listing nothing.
  const std::filesystem::path sinMarcos = dir / "sin-marcos.xml";
  // A root with no frames at all still exits 0, with a message rather than an empty list.
  writeFile(sinMarcos, "<datosGHC/>");
  const auto vacio = cli({"marcos", utf8(sinMarcos)});
  EXPECT_EQ(vacio.exitCode, 0);
  EXPECT_NE(vacio.out.find("no tiene ningún marco horario"), std::string::npos) << vacio.out;
}

TEST_F(Cli, HelpAndVersion) {
  const auto help = cli({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("exportar DOCUMENTO"), std::string::npos);
  // The build names itself: the release, and past it the commits since and the commit.
  const std::string version = cli({"--version"}).out;
  EXPECT_TRUE(std::regex_match(
      version,
      std::regex("vestran-cli [0-9]+\\.[0-9]+\\.[0-9]+(\\+[0-9]+\\.g[0-9a-f]{7}(\\.local)?)?\n")))
      << version;
  // Every command the help lists is one the command line takes as itself.
  const std::string ordenes = help.out.substr(
      help.out.find("Órdenes:\n"), help.out.find("Opciones:") - help.out.find("Órdenes:\n"));
  std::vector<std::string> nombres;
  // Command lines in the help start with exactly two spaces; description lines have a third and
  // are skipped, and each name ends at the next space.
  for (std::size_t at = ordenes.find("\n  "); at != std::string::npos;
       at = ordenes.find("\n  ", at + 1)) {
    if (ordenes[at + 3] == ' ') continue;  // a description's line
    nombres.push_back(ordenes.substr(at + 3, ordenes.find(' ', at + 3) - at - 3));
  }
  EXPECT_EQ(nombres, (std::vector<std::string>{"exportar", "importar", "marcos", "horario",
                                               "restaurar", "restaurar-resultado", "tabla"}));
  // Each listed command must refuse an unknown option by its own name with exit 2, not fall into
  // "Orden desconocida".
  for (const std::string& n : nombres) {
    const auto r = cli({n, "--no-existe"});
    EXPECT_EQ(r.exitCode, 2) << n;
    EXPECT_NE(r.err.find("La orden " + n + " no admite la opción --no-existe"), std::string::npos)
        << r.err;
  }
}

}  // namespace
}  // namespace vestran::test
