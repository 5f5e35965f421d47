// The run report's counts: how many cases of a kind, with the first few as examples.

#include "mensajes/Informe.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "comun/Mensajes.hpp"
#include "mensajes/Fallos.hpp"
#include "store/errors.hpp"
#include "store/os/file_error.hpp"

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

// What the user reads when a job stops, by what stopped it: vestran's own words for its
// errors; a failed file operation no job worded is the disk's, the permissions', a full
// disk's or another program's at the same time, each with its next step; memory; and only
// what nothing accounts for is vestran's own fault, with a technical detail.
TEST(Fallos, EachKindOfFailureIsSaidWithWhatToDo) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    std::vector<std::string> words;
    bool ownFault = false;
    std::string detail = {};
  } cases[] = {
      {"vestran's own error",
       [] { throw TableError("La tabla ASIGT no existe.\nExpórtela."); },
       {"La tabla ASIGT no existe.\nExpórtela."}},
      {"a disk that fails",
       [] {
         os::throwFileError("No se pudo leer", "DTEMP", std::make_error_code(std::errc::io_error));
       },
       {"error de entrada/salida del disco.", "Compruebe el disco"}},
      {"no permission",
       [] {
         os::throwFileError("No se pudo escribir", "DTEMP",
                            std::make_error_code(std::errc::permission_denied));
       },
       {"no hay permiso para hacerlo.", "Pida permiso a quien administra el equipo"}},
      {"a full disk",
       [] {
         os::throwFileError("No se pudo escribir", "DTEMP",
                            std::make_error_code(std::errc::no_space_on_device));
       },
       {"no queda espacio en el disco.", "Libere espacio en el disco"}},
      {"another program at the same time",
       [] {
         os::throwFileError("No se pudo reemplazar", "ASIGT.DBF",
                            std::make_error_code(std::errc::device_or_resource_busy));
       },
       {"otro programa lo está usando.", "espere a que termine"}},
      {"a file gone meanwhile",
       [] {
         os::throwFileError("No se pudo reemplazar", "ASIGT.DBF",
                            std::make_error_code(std::errc::no_such_file_or_directory));
       },
       {"no existe el archivo o la carpeta.", "ha movido o creado archivos"}},
      {"memory", [] { throw std::bad_alloc(); }, {"No hay memoria suficiente", "Cierre otros"}},
      {"a fault of vestran's",
       [] { throw std::logic_error("índice fuera de rango"); },
       {"vestran ha encontrado un fallo propio", "comuníquelo"},
       true,
       "Error interno: índice fuera de rango"},
      {"something unknown", [] { throw 7; }, {"vestran ha encontrado un fallo propio"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MensajeDeFallo m;
    try {
      c.fail();
    } catch (...) {
      m = mensajeDelFallo();
    }
    for (const std::string& w : c.words) EXPECT_NE(m.texto.find(w), std::string::npos) << m.texto;
    EXPECT_EQ(m.texto.find("fallo propio") != std::string::npos, c.ownFault) << m.texto;
    EXPECT_EQ(m.detalleTecnico, c.detail);
  }
}

}  // namespace
}  // namespace vestran
