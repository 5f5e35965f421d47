// The result an import replaces is kept one level back, and put back on request, the one
// in place taking its place; what cannot be kept or put back is said, and nothing else is
// touched.

#include "importar/ResultadoAnterior.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "importar/importar_fixture.hpp"
#include "store/errors.hpp"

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
                              "importación, que esa importación reemplazó el "))
      << posible.que;
  volverAlResultadoAnterior(dir / "centro.xml");
  EXPECT_EQ(readFile(resultado), primero);
  EXPECT_EQ(readFile(guardado), segundo);
  volverAlResultadoAnterior(dir / "centro.xml");
  EXPECT_EQ(readFile(resultado), segundo);
  EXPECT_EQ(readFile(guardado), primero);
  EXPECT_EQ(listDir(dir.path()),
            (std::vector<std::string>{"DTEMP", "ResultadoVestrancentro.xml", "centro.xml",
                                      "vestran-resultado-anterior"}));
  EXPECT_EQ(listDir(dir / "vestran-resultado-anterior"),
            std::vector<std::string>{"ResultadoVestrancentro.xml"});
}

// What stands where the kept result goes, and is not a place for it, is left as it is; the
// import writes its result all the same and says why the replaced one was not kept.
TEST_F(Importar, AResultThatCannotBeKeptIsSaidAndTheImportGoesOn) {
  planner({{"1", "1", "0", "A12", "MAT1", "1ESOA", "GARC"}});
  importar();
  writeFile(dir / "vestran-resultado-anterior", "mío");
  const ResultadoImportacion r = importar();
  EXPECT_FALSE(r.anteriorGuardado);
  const auto informe = r.informe.lineasLlanas();
  EXPECT_EQ(std::count_if(informe.begin(), informe.end(),
                          [](const std::string& l) {
                            return l.find("no se ha guardado") != std::string::npos;
                          }),
            1);
  EXPECT_EQ(readFile(dir / "vestran-resultado-anterior"), "mío");
  EXPECT_FALSE(resultadoRestaurable(dir / "centro.xml").posible());
}

}  // namespace
}  // namespace vestran::test
