// Start modes and the status file.

#include "modos/Arranque.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "modos/ArchivoIni.hpp"
#include "modos/CarpetaPlanificador.hpp"
#include "store/errors.hpp"
#include "support/test_support.hpp"

namespace vestran {
namespace {

// Exactly two parameters give ModoLote 2 and any other count gives 0. The first parameter is
// matched to a job by exact spelling with ASCII case ignored, with no trimming. So "exportar "
// with a trailing space and "EXPORTÁR" with an accented letter still give batch mode 2, but with
// Trabajo::ninguno. An empty second parameter counts like any other.
TEST(Arranque, ExactlyTwoParametersMakeBatchModeAndTheFirstNamesTheJob) {
  struct Case {
    std::vector<std::string> parametros;
    int modoLote;
    Trabajo trabajo;
  } cases[] = {
      {{}, 0, Trabajo::ninguno},
      {{"exportar"}, 0, Trabajo::ninguno},
      {{"exportar", "x", "y"}, 0, Trabajo::ninguno},
      {{"EXPORTAR", "cualquiera"}, 2, Trabajo::exportar},
      {{"Importar", ""}, 2, Trabajo::importar},
      {{"exportar ", "x"}, 2, Trabajo::ninguno},
      {{"EXPORTÁR", "x"}, 2, Trabajo::ninguno},
      {{"otra", "x"}, 2, Trabajo::ninguno},
  };
  // Each case is parsed on its own, so no state passes from one case to the next.
  for (const Case& c : cases) {
    const Arranque a = arranqueDesdeParametros(c.parametros);
    EXPECT_EQ(a.ModoLote, c.modoLote);
    EXPECT_EQ(a.trabajo, c.trabajo);
  }
}

// textoConValorIni returns the whole text with one value set. Line endings follow the text: CRLF
// for a new file, and LF where the text uses LF. A replaced key keeps its indentation, its
// spelling and everything up to the '=', and only what follows is rewritten ("  TRANSFORMADO = 0"
// becomes "  TRANSFORMADO =1"). Only the first matching key in the section is changed; the later
// "transformado=5" stays.
TEST(IniFile, SetsOneValueAndKeepsEveryOtherByte) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"new file", "", "[Transformadores]\r\nTransformado=1\r\n"},
      {"key replaced, names matched ignoring case",
       "; cabecera\r\n[General]\r\nRuta = C:\\x ; dato\r\n\r\n[transformadores]\r\n"
       "; nota\r\n  TRANSFORMADO = 0\r\ntransformado=5\r\nSinIgual\r\n",
       "; cabecera\r\n[General]\r\nRuta = C:\\x ; dato\r\n\r\n[transformadores]\r\n"
       "; nota\r\n  TRANSFORMADO =1\r\ntransformado=5\r\nSinIgual\r\n"},
      {"key added at the end of its section, before the blank line",
       "[Transformadores]\nOtra=2\n\n[Siguiente]\nA=1",
       "[Transformadores]\nOtra=2\nTransformado=1\n\n[Siguiente]\nA=1"},
      {"section added at the end of a file without a last line ending", "[General]\nA=1",
       "[General]\nA=1\n[Transformadores]\nTransformado=1\n"},
      {"a key of another section is not taken", "[Otra]\nTransformado=9\n",
       "[Otra]\nTransformado=9\n[Transformadores]\nTransformado=1\n"},
  };
  // The trace names the failing case, since all cases share one EXPECT.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(textoConValorIni(c.before, "Transformadores", "Transformado", "1"), c.after);
  }
}

// In the program's folder the status file is named Dalmerin.ini. sinArchivo writes -1 and
// terminado writes 1, each on a file that is created first and then rewritten. A folder that does
// not exist is not created: the write throws ArchivoIniError.
TEST(IniFile, TheStatusFileIsCreatedOrUpdatedAndAnUnwritableOneIsAnError) {
  test::TempDir dir;
  const auto ini = archivoDeEstado(dir.path()).ruta;
  EXPECT_EQ(ini, dir / "Dalmerin.ini");
  escribirEstado(ini, EstadoTransformado::sinArchivo);
  EXPECT_EQ(test::readFile(ini), "[Transformadores]\r\nTransformado=-1\r\n");
  escribirEstado(ini, EstadoTransformado::terminado);
  EXPECT_EQ(test::readFile(ini), "[Transformadores]\r\nTransformado=1\r\n");
  EXPECT_THROW(escribirEstado(dir / "no-existe" / "Dalmerin.ini", EstadoTransformado::terminado),
               ArchivoIniError);
}

TEST(IniFile, AReadOnlyStatusFileIsNotReplaced) {
  test::TempDir dir;
  const auto ini = archivoDeEstado(dir.path()).ruta;
  // The file starts with a known value, so the check at the end can show that the failed write
  // left it untouched.
  test::writeFile(ini, "[Transformadores]\r\nTransformado=0\r\n");
  namespace fs = std::filesystem;
  fs::permissions(ini, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // With write permission removed for everyone, the write must throw rather than replace the file
  // by another route.
  EXPECT_THROW(escribirEstado(ini, EstadoTransformado::terminado), ArchivoIniError);
  EXPECT_EQ(test::readFile(ini), "[Transformadores]\r\nTransformado=0\r\n");
  // Owner write is given back even if a check above failed, because EXPECT does not leave the
  // test.
  fs::permissions(ini, fs::perms::owner_write, fs::perm_options::add);
}

#ifndef _WIN32
// A program in a folder that takes no new file (an installed one) writes its status in the
// user's folder for vestran's data, and says so.
TEST(IniFile, AProgramFolderThatTakesNoNewFileSendsTheStatusToTheUsersFolder) {
  test::TempDir dir;
  // The old value is kept apart from "unset", so that the end of the test can either restore it or
  // unset it again.
  const char* antes = std::getenv("XDG_STATE_HOME");
  const std::string guardado = antes ? antes : "";
  ::setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
  // A program folder that does not exist stands for one that takes no new file. The status then
  // goes under XDG_STATE_HOME/vestran, and junto is false.
  const ArchivoDeEstado a = archivoDeEstado(dir / "no-existe" / "bin");
  EXPECT_FALSE(a.junto);
  EXPECT_EQ(a.ruta, dir / "vestran" / "Dalmerin.ini");
  // The vestran folder under the state folder did not exist beforehand, so this write also has to
  // create it.
  escribirEstado(a, EstadoTransformado::terminado);
  EXPECT_EQ(test::readFile(a.ruta), "[Transformadores]\r\nTransformado=1\r\n");
  // An empty file beside the program is enough for it to be preferred over the user's folder.
  test::writeFile(dir / "Dalmerin.ini", "");
  EXPECT_TRUE(archivoDeEstado(dir.path()).junto);  // one beside the program is used
  if (antes)
    ::setenv("XDG_STATE_HOME", guardado.c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");
}

// The link has a relative target. The write must go through it: the link stays a link, the target
// keeps its comment line and its LF line endings, and nothing else is left beside the target.
TEST(IniFile, ALinkToTheStatusFileIsFollowedAndItsTargetUpdated) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "real");
  test::writeFile(dir / "real" / "Dalmerin.ini",
                  "; del planificador\n[Transformadores]\nTransformado=0\n");
  std::filesystem::create_symlink("real/Dalmerin.ini", dir / "Dalmerin.ini");
  escribirEstado(dir / "Dalmerin.ini", EstadoTransformado::terminado);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "Dalmerin.ini"));
  EXPECT_EQ(test::readFile(dir / "real" / "Dalmerin.ini"),
            "; del planificador\n[Transformadores]\nTransformado=1\n");
  EXPECT_EQ(test::listDir(dir / "real"), std::vector<std::string>{"Dalmerin.ini"});
}
#endif

#ifndef _WIN32
// Without HOME the default planner folder is still under the user's home folder, never
// under whatever folder the program was started in.
TEST(CarpetaPlanificador, WithoutHomeTheUsersHomeFolderIsAskedOfTheSystem) {
  // HOME and WINEPREFIX are restored right after the call, before any EXPECT, so a failing check
  // cannot leave them unset for later tests. The result must be an absolute .../drive_c/DTEMP.
  const char* home = std::getenv("HOME");
  const std::string saved = home ? home : "";
  const char* prefix = std::getenv("WINEPREFIX");
  const std::string savedPrefix = prefix ? prefix : "";
  ::unsetenv("HOME");
  ::unsetenv("WINEPREFIX");
  const std::filesystem::path carpeta = carpetaPorOmision();
  if (home) ::setenv("HOME", saved.c_str(), 1);
  if (prefix) ::setenv("WINEPREFIX", savedPrefix.c_str(), 1);
  EXPECT_TRUE(carpeta.is_absolute()) << carpeta;
  EXPECT_EQ(carpeta.filename(), "DTEMP");
  EXPECT_EQ(carpeta.parent_path().filename(), "drive_c");
}
#endif

}  // namespace
}  // namespace vestran
