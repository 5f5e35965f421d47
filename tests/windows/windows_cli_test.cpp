// The Windows build of vestran-cli under Wine, checked from the Linux side: the same bytes
// as the Linux build, read right by the independent tools, and the behaviour only Windows
// has (the planner folder on the current drive, UTF-16 environment and names, tables held
// by another Windows program). scripts/windows.sh runs it with VESTRAN_WINDOWS_BUILD
// naming the Windows build and WINEPREFIX a prefix of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "exportar/export_fixture.hpp"
#include "generar_centro/CentroGenerado.hpp"
#include "support/test_support.hpp"

namespace vestran::test {
namespace {

namespace fs = std::filesystem;

// Every Windows program the tests start goes through this Wine loader: the CLI in windows() and
// the holder helper in the held-table test.
constexpr const char* kWine = "/usr/lib/wine/wine64";

fs::path windowsBuild() {
  // Empty when VESTRAN_WINDOWS_BUILD is unset, which SetUp treats as the reason to skip every
  // test. Otherwise it is the folder where the CLI and the holder helper are looked up.
  const char* b = std::getenv("VESTRAN_WINDOWS_BUILD");
  return b ? fs::path(b) : fs::path();
}

// The program under test: the one of the zip, when VESTRAN_WINDOWS_CLI names it.
fs::path cli() {
  // When VESTRAN_WINDOWS_CLI is set, that program is the one checked. The holder helper still
  // comes from the build tree.
  if (const char* zip = std::getenv("VESTRAN_WINDOWS_CLI")) return zip;
  return windowsBuild() / "src" / "cli" / "vestran-cli.exe";
}

// A Linux path as the Windows program sees it, on Wine's drive Z:.
std::string onZ(const fs::path& p) {
  // Wine shows the Linux root as drive Z:, so an absolute path with its slashes turned to
  // backslashes names the same file. For example, /tmp/a/centro.xml becomes Z:\tmp\a\centro.xml.
  // Making the path absolute first stops it from resolving against the Windows program's own
  // current folder. Replacing bytes one at a time is sound for UTF-8, because '/' never occurs
  // inside a multibyte character.
  std::string s = "Z:" + utf8(fs::absolute(p));
  for (char& c : s) {
    if (c == '/') c = '\\';
  }
  return s;
}

class WindowsCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // With no build the suite is skipped instead of failing. A missing WINEPREFIX is an error,
    // because one test writes into that prefix's drive_c.
    if (windowsBuild().empty()) GTEST_SKIP() << "VESTRAN_WINDOWS_BUILD names no Windows build";
    ASSERT_TRUE(std::getenv("WINEPREFIX")) << "the Windows program runs in a prefix of its own";
  }
  // vestran-cli.exe under Wine; `args` as the Windows program gets them.
  ProcessResult windows(std::vector<std::string> args, Environment env = {},
                        const fs::path& cwd = {}) const {
    // The loader goes first and the executable second, so the remaining elements reach the Windows
    // program as its own arguments. Any path among them must already be a Z: path.
    args.insert(args.begin(), {kWine, utf8(cli())});
    return run(args, {}, env, cwd);
  }
  ProcessResult linux(std::vector<std::string> args, Environment env = {}) const {
    // The reference run gets plain Linux paths.
    args.insert(args.begin(), VESTRAN_CLI);
    return run(args, {}, env);
  }
  // A fresh folder for each test, removed when the fixture goes. The Windows side reaches it
  // through onZ.
  TempDir dir;
};

// For each document, both builds export into separate folders and the tables are compared. One
// shared solution is then imported on both sides, and the result documents are compared byte for
// byte.
TEST_F(WindowsCli, WritesTheSameTablesAndResultsAsTheLinuxBuild) {
  struct Case {
    const char* name;
    std::string document;
    const char* marcos;
  } cases[] = {
      {"bundled example", readFile(fs::path(VESTRAN_EXAMPLES) / "centro-ejemplo.xml"), "1,2"},
      {"generated, one frame", generador::documentoDeCentro({2000, false}), "1"},
      {"generated, two frames", generador::documentoDeCentro({5000, true}), "2,1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Separate folders keep the two exports from overwriting each other, and both start from
    // identical document bytes.
    for (const char* side : {"linux", "windows"}) {
      fs::create_directories(dir / side);
      writeFile(dir / side / "centro.xml", c.document);
    }
    const auto l = linux({"exportar", utf8(dir / "linux" / "centro.xml"), "--dir",
                          utf8(dir / "linux" / "DTEMP"), "--marcos", c.marcos});
    const auto w = windows({"exportar", onZ(dir / "windows" / "centro.xml"), "--dir",
                            onZ(dir / "windows" / "DTEMP"), "--marcos", c.marcos});
    ASSERT_EQ(l.exitCode, 0) << l.err;
    ASSERT_EQ(w.exitCode, 0) << w.err;
    EXPECT_EQ(exportedTablesOf(dir / "windows" / "DTEMP"),
              exportedTablesOf(dir / "linux" / "DTEMP"));
    for (const std::string& t : exportedTableFiles()) {
      EXPECT_EQ(tdbfDump(dir / "windows" / "DTEMP" / t), tdbfDump(dir / "linux" / "DTEMP" / t))
          << t;
    }
    // The same solution on both sides, imported by each.
    ASSERT_EQ(run({VESTRAN_SIMULAR_SOLUC, "--dir", utf8(dir / "linux" / "DTEMP")}).exitCode, 0);
    // Copying the one SOLUC gives both imports identical input, so any difference in the results
    // comes from the import itself.
    fs::copy_file(dir / "linux" / "DTEMP" / "SOLUC.DBF", dir / "windows" / "DTEMP" / "SOLUC.DBF");
    ASSERT_EQ(linux({"importar", utf8(dir / "linux" / "centro.xml"), "--dir",
                     utf8(dir / "linux" / "DTEMP")})
                  .exitCode,
              0);
    const auto wi = windows(
        {"importar", onZ(dir / "windows" / "centro.xml"), "--dir", onZ(dir / "windows" / "DTEMP")});
    ASSERT_EQ(wi.exitCode, 0) << wi.err;
    // Each import writes its result beside the document, under the document's name prefixed with
    // ResultadoVestran.
    EXPECT_EQ(readFile(dir / "windows" / "ResultadoVestrancentro.xml"),
              readFile(dir / "linux" / "ResultadoVestrancentro.xml"));
    // The import must leave the source document unchanged.
    EXPECT_EQ(readFile(dir / "windows" / "centro.xml"), c.document);
    // Clearing both folders lets the next case start empty under the same names.
    fs::remove_all(dir / "linux");
    fs::remove_all(dir / "windows");
  }
}

TEST_F(WindowsCli, AccentedNamesInTheEnvironmentTheCommandLineAndTheResult) {
  const fs::path folder = dir / "Usuarios" / "José Núñez" / "Horarios del año";
  fs::create_directories(folder);
  writeFile(folder / "centro año 2027.xml", generador::documentoDeCentro({300, false}));
  // Without --dir, the planner folder comes from VESTRAN_DTEMP. This carries the accented folder
  // name through Wine's UTF-16 environment instead of the command line.
  const Environment env = {{"VESTRAN_DTEMP", onZ(folder / "DTEMP ñ")}};
  const auto e = windows({"exportar", onZ(folder / "centro año 2027.xml")}, env);
  ASSERT_EQ(e.exitCode, 0) << e.err;
  EXPECT_NE(e.out.find("Tablas en " + onZ(folder / "DTEMP ñ")), std::string::npos) << e.out;
  // Expects one LEVEL line, six FIELD lines and thirty ROW lines: PROFT has six fields here, and
  // 300 sessions give 300/10 = 30 teachers.
  EXPECT_EQ(tdbfDump(folder / "DTEMP ñ" / "PROFT.DBF").size(), 1u + 6u + 30u);
  // Writes SOLUC from the Linux side straight into the folder the Windows program exported to.
  generador::escribirSolucion(folder / "DTEMP ñ");
  const auto i = windows({"importar", onZ(folder / "centro año 2027.xml")}, env);
  ASSERT_EQ(i.exitCode, 0) << i.err;
  EXPECT_TRUE(fs::exists(folder / "ResultadoVestrancentro año 2027.xml"));
  EXPECT_NE(i.out.find("Resultado: " + onZ(folder / "ResultadoVestrancentro año 2027.xml")),
            std::string::npos)
      << i.out;
}

TEST_F(WindowsCli, TheHeldFolderIsDTEMPOnTheCurrentDrive) {
  const fs::path driveC = fs::path(std::getenv("WINEPREFIX")) / "drive_c";
  // Removing any leftover first keeps a DTEMP from an earlier run from making the existence check
  // pass.
  fs::remove_all(driveC / "DTEMP");
  fs::create_directories(driveC / "trabajo");
  writeFile(driveC / "trabajo" / "centro.xml", generador::documentoDeCentro({100, false}));
  const auto r =
      windows({"exportar", "C:\\trabajo\\centro.xml"}, {{"VESTRAN_DTEMP", ""}}, driveC / "trabajo");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Tablas en C:\\DTEMP"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(driveC / "DTEMP" / "ASIGT.DBF"));
  // The prefix outlives the test's TempDir, so the folders made in it are removed here.
  fs::remove_all(driveC / "DTEMP");
  fs::remove_all(driveC / "trabajo");
}

TEST_F(WindowsCli, ATableHeldByAnotherWindowsProgramStopsTheRunAndNothingChanges) {
  writeFile(dir / "centro.xml", generador::documentoDeCentro({300, false}));
  // The first export fills DTEMP, so the second run meets existing tables, one of them held.
  ASSERT_EQ(windows({"exportar", onZ(dir / "centro.xml"), "--dir", onZ(dir / "DTEMP")}).exitCode,
            0);
  const auto before = exportedTablesOf(dir / "DTEMP");
  // The helper opens PROFT with no sharing, as the planner does, and waits.
  Child planner({kWine, utf8(windowsBuild() / "tests" / "vestran-retener.exe"),
                 onZ(dir / "DTEMP" / "PROFT.DBF"), onZ(dir / "listo"), onZ(dir / "suelta")});
  // Waits up to about 2000 × 10 ms, roughly 20 s, for the helper. The helper renames its answer
  // into place, so listo is complete once it exists.
  for (int i = 0; i < 2000 && !fs::exists(dir / "listo"); ++i) {
    run({"/bin/sleep", "0.01"});
  }
  ASSERT_EQ(readFile(dir / "listo"), "y");
  const auto r = windows({"exportar", onZ(dir / "centro.xml"), "--dir", onZ(dir / "DTEMP")});
  // The run must fail with exit code 1, name the held table and leave the existing tables as they
  // were.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("La tabla PROFT"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("está abierta en otro programa"), std::string::npos) << r.err;
  // Creating suelta releases the helper. Waiting for it ensures PROFT is free before the checks
  // below.
  writeFile(dir / "suelta", "");
  planner.wait();
  EXPECT_EQ(exportedTablesOf(dir / "DTEMP"), before);
  // No work folder is left behind in DTEMP after the failed run.
  EXPECT_FALSE(fs::exists(dir / "DTEMP" / "vestran-exportacion"));
}

TEST_F(WindowsCli, TablaWritesTheSameCsvBytes) {
  writeFile(dir / "centro.xml", readFile(fs::path(VESTRAN_EXAMPLES) / "centro-ejemplo.xml"));
  ASSERT_EQ(
      linux({"exportar", utf8(dir / "centro.xml"), "--dir", utf8(dir / "DTEMP"), "--marcos", "1"})
          .exitCode,
      0);
  // Both builds read the same tables, written once on Linux, so only their CSV output can differ.
  for (const std::string& t : exportedTableFiles()) {
    const auto l = linux({"tabla", utf8(dir / "DTEMP" / t)});
    const auto w = windows({"tabla", onZ(dir / "DTEMP" / t)});
    EXPECT_EQ(w.exitCode, 0) << w.err;
    EXPECT_EQ(w.out, l.out) << t;
  }
}

}  // namespace
}  // namespace vestran::test
