// The printable timetable printed by a real browser: each group's week on one A4 page of
// its own, with its names and accents as written.

#include <gtest/gtest.h>

#include <regex>

#include "exportar/Exportacion.hpp"
#include "horario/HorarioEnPalabras.hpp"
#include "horario/HorarioImprimible.hpp"
#include "importar/Importacion.hpp"
#include "simular_soluc/Planificador.hpp"
#include "support/test_support.hpp"

namespace vestran::test {
namespace {

namespace fs = std::filesystem;

TEST(Imprimible, ABrowserPrintsEachGroupsWeekOnAnA4PageOfItsOwn) {
  if (std::string(VESTRAN_CHROMIUM).empty()) {
    GTEST_SKIP() << "the browser is run from the Linux side";
  }
  // The bundled example's round trip, solved by the planner stand-in.
  TempDir dir;
  fs::copy_file(fs::path(VESTRAN_EXAMPLES) / "centro-ejemplo.xml", dir / "centro-ejemplo.xml");
  OpcionesExportacion o;
  o.documento = dir / "centro-ejemplo.xml";
  o.directorio = dir / "DTEMP";
  o.elegirMarcos = [](const SolicitudMarcos&) { return std::vector<std::size_t>{0, 1}; };
  Exportacion(std::move(o)).ejecutar();
  simulador::simular({dir / "DTEMP"});
  const auto resultado = importar({dir / "centro-ejemplo.xml", dir / "DTEMP"}).archivo;

  const Horario h = Horario::leer(resultado);
  std::vector<std::string> titulos;
  std::vector<FichaElegida> grupos;
  for (const FichaElegida& f : todasLasFichas(h, Vista::grupos)) {
    if (h.semanas(f.first, f.second).size() != 1) continue;  // one week each, one page each
    grupos.push_back(f);
    titulos.push_back(tituloDeFicha(h, f.first, f.second));
  }
  ASSERT_GT(grupos.size(), 15u);
  writeFile(dir / "grupos.html", horarioParaImprimir(h, grupos));

  const ProcessResult impreso =
      run({VESTRAN_CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
           "--no-first-run", "--disable-background-networking", "--disable-component-update",
           "--disable-sync", "--user-data-dir=" + utf8(dir / "perfil"), "--no-pdf-header-footer",
           "--print-to-pdf=" + utf8(dir / "grupos.pdf"), "file://" + utf8(dir / "grupos.html")});
  ASSERT_TRUE(fs::exists(dir / "grupos.pdf")) << impreso.err;
  const std::string info = run({VESTRAN_PDFINFO, utf8(dir / "grupos.pdf")}).out;
  EXPECT_NE(info.find("Pages:           " + std::to_string(grupos.size()) + "\n"),
            std::string::npos)
      << info;
  // A4 across: 842 points wide.
  EXPECT_TRUE(std::regex_search(info, std::regex(R"(Page size: +841\.\d+ x 59\d\.\d+ pts \(A4\))")))
      << info;
  for (std::size_t p = 0; p < grupos.size(); ++p) {
    SCOPED_TRACE(titulos[p]);
    const std::string pagina = run({VESTRAN_PDFTOTEXT, "-f", std::to_string(p + 1), "-l",
                                    std::to_string(p + 1), utf8(dir / "grupos.pdf"), "-"})
                                   .out;
    // Its own group's title, no other's, its frame and days, and accents as written.
    for (std::size_t q = 0; q < titulos.size(); ++q) {
      const bool esta = std::regex_search(
          pagina, std::regex(std::regex_replace(titulos[q], std::regex(R"([.^$|()\[\]{}*+?\\])"),
                                                R"(\$&)") +
                             "\\s"));
      EXPECT_EQ(esta, q == p) << titulos[q] << "\n" << pagina;
    }
    EXPECT_NE(pagina.find("Marco horario «"), std::string::npos) << pagina;
    EXPECT_NE(pagina.find("Miércoles"), std::string::npos) << pagina;
    EXPECT_NE(pagina.find("centro-ejemplo.xml"), std::string::npos) << pagina;
  }
}

}  // namespace
}  // namespace vestran::test
