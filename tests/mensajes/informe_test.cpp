// The run report's counts: how many cases of a kind, with the first few as examples.

#include "mensajes/Informe.hpp"

#include <gtest/gtest.h>

#include "mensajes/Fallos.hpp"
#include "store/os/file_error.hpp"

#include "comun/Mensajes.hpp"

namespace vestran {
namespace {

TEST(Recuento, GivesTheCountAndTheFirstFiveExamplesAndSaysWhenThereAreMore) {
  struct Case {
    int cases;
    std::string line;  // what the report gets; none for no case
  } cases[] = {
      {0, ""},
      {1, "Filas con DIA 0: 1 (por ejemplo: fila 1)"},
      {5, "Filas con DIA 0: 5 (por ejemplo: fila 1; fila 2; fila 3; fila 4; fila 5)"},
      {7, "Filas con DIA 0: 7 (por ejemplo: fila 1; fila 2; fila 3; fila 4; fila 5; …)"},
  };
  for (const Case& c : cases) {
    Recuento r("Filas con DIA 0");
    for (int i = 1; i <= c.cases; ++i) r.contar("fila " + std::to_string(i));
    Informe informe;
    r.anotarEn(informe);
    EXPECT_EQ(informe.lineas(),
              c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    EXPECT_EQ(r.total(), static_cast<std::size_t>(c.cases));
  }
}

// A report keeps its first lines and counts the rest, in both registers, however it is
// read in between.
TEST(Informe, KeepsItsFirstLinesAndCountsTheRest) {
  Informe informe;
  for (std::size_t i = 0; i < Informe::kMaximo; ++i) informe.anotar("t" + std::to_string(i));
  EXPECT_EQ(informe.lineas().size(), Informe::kMaximo);
  informe.anotar("una", "llana");
  EXPECT_EQ(informe.lineas().back(),
            "… y 1 observación más, que no se guardan: las de arriba muestran de qué clase son.");
  for (int i = 0; i < 4; ++i) informe.anotar("otra", "llana");
  ASSERT_EQ(informe.lineas().size(), Informe::kMaximo + 1);
  EXPECT_TRUE(informe.lineas().back().starts_with("… y 5 observaciones más,"));
  EXPECT_EQ(informe.lineasLlanas(), std::vector<std::string>{informe.lineas().back()});
}

TEST(Mensajes, WindowsLineBreaksBecomePlainOnesForATerminal) {
  EXPECT_EQ(paraTerminal(kDemasiadosMarcos),
            "Demasiados Marcos Horarios seleccionados.\nComo máximo puede seleccionar 2 Marcos "
            "Horarios");
  EXPECT_EQ(paraTerminal("a\rb\r\n\r\nc\r"), "a\rb\n\nc\r");
}

// A failed file operation no job worded itself is the disk's trouble, with a next step;
// never vestran's own fault.
TEST(Fallos, AFileOperationThatFailedIsADiskProblemWithANextStep) {
  MensajeDeFallo m;
  try {
    os::throwFileError("No se pudo asegurar en el disco la carpeta", "DTEMP",
                       std::make_error_code(std::errc::io_error));
  } catch (...) {
    m = mensajeDelFallo();
  }
  EXPECT_NE(m.texto.find("error de entrada/salida del disco."), std::string::npos) << m.texto;
  EXPECT_NE(m.texto.find("Compruebe el disco"), std::string::npos) << m.texto;
  EXPECT_EQ(m.texto.find("fallo propio"), std::string::npos) << m.texto;
}

}  // namespace
}  // namespace vestran
