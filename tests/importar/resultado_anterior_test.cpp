// The result an import replaces is kept one level back, by the same keeper as the tables,
// and put back on request, the one in place taking its place; what stands where it is kept
// stops both jobs before they write, and is left as it is.

#include "importar/ResultadoAnterior.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "importar/importar_fixture.hpp"
#include "store/errors.hpp"
#include "store/os/paths.hpp"
#include "store/os/whole_files.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vestran::test {
namespace {

namespace fs = std::filesystem;

TEST_F(Importar, TheReplacedResultIsKeptAndPutBackAndAgainTheOther) {
  planner({{"1", "1", "0", "A12", "MAT1", "1ESOA", "GARC"}});
  const fs::path resultado = dir / "ResultadoVestrancentro.xml";
  const fs::path guardado = dir / "vestran-resultado-anterior" / "ResultadoVestrancentro.xml";
  const Restaurable antes = resultadoRestaurable(dir / "centro.xml");
  EXPECT_FALSE(antes.posible());
  EXPECT_NE(antes.porQueNo.find("No hay ningún resultado anterior de centro.xml"),
            std::string::npos);
  EXPECT_THROW(volverAlResultadoAnterior(dir / "centro.xml"), DocumentError);
  EXPECT_FALSE(fs::exists(resultado));

  ResultadoImportacion r = importar();
  EXPECT_FALSE(r.anteriorGuardado);
  EXPECT_FALSE(fs::exists(guardado));
  const std::string primero = readFile(resultado);
  planner({{"2", "3", "0", "A12", "MAT1", "1ESOA", "GARC"}});
  r = importar();
  EXPECT_TRUE(r.anteriorGuardado);
  EXPECT_NE(resumir(r).lineas[0].find("queda guardado para volver a él"), std::string::npos);
  const std::string segundo = readFile(resultado);
  ASSERT_NE(primero, segundo);
  EXPECT_EQ(readFile(guardado), primero);

  const Restaurable posible = resultadoRestaurable(dir / "centro.xml");
  ASSERT_TRUE(posible.posible()) << posible.porQueNo;
  EXPECT_TRUE(
      posible.que.starts_with("Vuelve el resultado de centro.xml que había antes de la última "
                              "importación (escrito el "))
      << posible.que;
  volverAlResultadoAnterior(dir / "centro.xml");
  EXPECT_EQ(readFile(resultado), primero);
  EXPECT_EQ(readFile(guardado), segundo);
  volverAlResultadoAnterior(dir / "centro.xml");
  EXPECT_EQ(readFile(resultado), segundo);
  EXPECT_EQ(readFile(guardado), primero);
  EXPECT_EQ(listDir(dir.path()),
            (std::vector<std::string>{"DTEMP", "ResultadoVestrancentro.xml", "centro.xml",
                                      "vestran-resultado-anterior", "vestran.lck"}));
  EXPECT_EQ(listDir(dir / "vestran-resultado-anterior"),
            std::vector<std::string>{"ResultadoVestrancentro.xml"});
}

// Another document's result kept in the same folder stays kept through this one's imports
// and returns; an import that replaced nothing leaves nothing of this document to go back
// to, not a result two imports old.
TEST_F(Importar, EachDocumentKeepsItsOwnEarlierResultAndOnlyTheLastImportsOne) {
  planner({{"1", "1", "0", "A12", "MAT1", "1ESOA", "GARC"}});
  const fs::path kept = dir / "vestran-resultado-anterior";
  writeFile(dir / "otro.xml", kDocumento);
  importar();
  vestran::importar({dir / "otro.xml", dir / "DTEMP"});
  vestran::importar({dir / "otro.xml", dir / "DTEMP"});
  const std::string otroGuardado = readFile(kept / "ResultadoVestranotro.xml");
  importar();
  EXPECT_EQ(readFile(kept / "ResultadoVestranotro.xml"), otroGuardado);
  fs::remove(dir / "ResultadoVestrancentro.xml");
  importar();  // replaces nothing
  EXPECT_FALSE(fs::exists(kept / "ResultadoVestrancentro.xml"));
  EXPECT_FALSE(resultadoRestaurable(dir / "centro.xml").posible());
  EXPECT_EQ(readFile(kept / "ResultadoVestranotro.xml"), otroGuardado);
  EXPECT_TRUE(resultadoRestaurable(dir / "otro.xml").posible());
}

#ifndef _WIN32
// Whatever stands at the names the way back uses, neither job goes on: each says what
// stands there and what to do, writes nothing, and nothing outside the document's folder
// is read or written.
TEST_F(Importar, WhatStandsWhereTheResultIsKeptStopsBothJobsBeforeTheyWrite) {
  struct Forma {
    const char* name;
    const char* at;     // inside the document's folder
    const char* words;  // what the message says stands there
    std::function<void(const fs::path& at, const fs::path& elsewhere)> make;
  } formas[] = {
      {"a link to another folder", "vestran-resultado-anterior", "un enlace",
       [](const fs::path& at, const fs::path& elsewhere) {
         fs::create_directory_symlink(elsewhere, at);
       }},
      {"a dangling link", "vestran-resultado-anterior", "un enlace",
       [](const fs::path& at, const fs::path& elsewhere) {
         fs::create_symlink(elsewhere / "no", at);
       }},
      {"a file", "vestran-resultado-anterior", "un archivo",
       [](const fs::path& at, const fs::path&) { writeFile(at, "mío"); }},
      {"a named pipe", "vestran-resultado-anterior", "una tubería",
       [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
      {"a folder at the kept result's name",
       "vestran-resultado-anterior/ResultadoVestrancentro.xml", "una carpeta",
       [](const fs::path& at, const fs::path&) {
         fs::create_directory(at);
         writeFile(at / "mio.txt", "mío");
       }},
  };
  for (const Forma& forma : formas) {
    for (const bool restaurar : {false, true}) {
      SCOPED_TRACE(std::string(forma.name) + (restaurar ? ", restaurar-resultado" : ", importar"));
      fs::remove_all(dir / "vestran-resultado-anterior");
      planner({{"1", "1", "0", "A12", "MAT1", "1ESOA", "GARC"}});
      importar();
      planner({{"2", "3", "0", "A12", "MAT1", "1ESOA", "GARC"}});
      importar();
      TempDir elsewhere;
      writeFile(elsewhere / "ResultadoVestrancentro.xml", "de otra carpeta");
      const fs::path at = dir / forma.at;
      if (std::string(forma.at).find('/') == std::string::npos) {
        fs::remove_all(at);
      } else {
        fs::remove(at);
      }
      forma.make(at, elsewhere.path());
      const std::string resultado = readFile(dir / "ResultadoVestrancentro.xml");
      planner({{"3", "4", "0", "A12", "MAT1", "1ESOA", "GARC"}});
      try {
        if (restaurar) {
          volverAlResultadoAnterior(dir / "centro.xml");
        } else {
          importar();
        }
        ADD_FAILURE() << "it went on";
      } catch (const Error& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find(forma.words), std::string::npos) << m;
        EXPECT_NE(m.find("Quite de ahí lo que hay"), std::string::npos) << m;
      }
      EXPECT_EQ(readFile(dir / "ResultadoVestrancentro.xml"), resultado);
      EXPECT_EQ(listDir(elsewhere.path()), std::vector<std::string>{"ResultadoVestrancentro.xml"});
      EXPECT_EQ(readFile(elsewhere / "ResultadoVestrancentro.xml"), "de otra carpeta");
      EXPECT_EQ(os::entryAt(dir / "vestran-importacion"), Entrada::ninguna);
    }
  }
}

// A document named from the folder it is in (vestran-cli importar centro.xml): what is
// said of its folder names the folder, not ".".
TEST_F(Importar, ADocumentNamedWithoutItsFolderHasItsFolderNamedWhole) {
  writeFile(dir / "vestran-resultado-anterior", "mío");
  const fs::path antes = fs::current_path();
  fs::current_path(dir.path());
  try {
    volverAlResultadoAnterior("centro.xml");
    ADD_FAILURE() << "it went on";
  } catch (const Error& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("carpeta del documento " + os::pathForUser(fs::current_path()) + " hay"),
              std::string::npos)
        << m;
  }
  fs::current_path(antes);
}

// A link at the result's own name is replaced itself, never followed, and said: it was no
// result to keep.
TEST_F(Importar, ALinkAtTheResultsNameIsReplacedNotFollowedAndSaid) {
  planner({{"1", "1", "0", "A12", "MAT1", "1ESOA", "GARC"}});
  TempDir elsewhere;
  writeFile(elsewhere / "suyo.xml", "de otro");
  fs::create_symlink(elsewhere / "suyo.xml", dir / "ResultadoVestrancentro.xml");
  const ResultadoImportacion r = importar();
  EXPECT_FALSE(r.anteriorGuardado);
  EXPECT_EQ(readFile(elsewhere / "suyo.xml"), "de otro");
  EXPECT_FALSE(fs::is_symlink(dir / "ResultadoVestrancentro.xml"));
  EXPECT_FALSE(fs::exists(dir / "vestran-resultado-anterior" / "ResultadoVestrancentro.xml"));
  const auto lineas = r.informe.lineasLlanas();
  EXPECT_EQ(std::count_if(lineas.begin(), lineas.end(),
                          [](const std::string& l) {
                            return l.find("era un enlace a otro archivo") != std::string::npos;
                          }),
            1);
}
#endif

}  // namespace
}  // namespace vestran::test
