// The printable timetable printed by a real browser: each group's week on one A4 page of
// its own, with its names and accents as written.

#include <gtest/gtest.h>

#include <functional>
#include <regex>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "exportar/Exportacion.hpp"
#include "horario/HorarioEnPalabras.hpp"
#include "horario/HorarioImprimible.hpp"
#include "importar/Importacion.hpp"
#include "simular_soluc/Planificador.hpp"
#include "store/errors.hpp"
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
    // Only groups with exactly one week are kept, because a group with weeks in two frames would
    // take two pages and break the rule that page p+1 belongs to title p.
    if (h.semanas(f.first, f.second).size() != 1) continue;  // one week each, one page each
    grupos.push_back(f);
    titulos.push_back(tituloDeFicha(h, f.first, f.second));
  }
  // Needs more than 15 single-week groups, so the page and title checks below run across many
  // pages.
  ASSERT_GT(grupos.size(), 15u);
  writeFile(dir / "grupos.html", horarioParaImprimir(h, grupos));

  // The profile folder inside the temporary directory keeps the browser's state out of the user's
  // own, and --no-pdf-header-footer keeps the browser's printed header and footer out of the page
  // text read below.
  const ProcessResult impreso =
      run({VESTRAN_CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
           "--no-first-run", "--disable-background-networking", "--disable-component-update",
           "--disable-sync", "--user-data-dir=" + utf8(dir / "perfil"), "--no-pdf-header-footer",
           "--print-to-pdf=" + utf8(dir / "grupos.pdf"), "file://" + utf8(dir / "grupos.html")});
  // When no PDF appears, the browser's error output explains why.
  ASSERT_TRUE(fs::exists(dir / "grupos.pdf")) << impreso.err;
  const std::string info = run({VESTRAN_PDFINFO, utf8(dir / "grupos.pdf")}).out;
  // pdfinfo pads its labels; a page count equal to the number of groups means one page per group
  // and no overflow onto a second page.
  EXPECT_NE(info.find("Pages:           " + std::to_string(grupos.size()) + "\n"),
            std::string::npos)
      << info;
  // A4 across: 842 points wide.
  EXPECT_TRUE(std::regex_search(info, std::regex(R"(Page size: +841\.\d+ x 59\d\.\d+ pts \(A4\))")))
      << info;
  // pdftotext's -f and -l pages start at 1, hence p + 1.
  for (std::size_t p = 0; p < grupos.size(); ++p) {
    SCOPED_TRACE(titulos[p]);
    const std::string pagina = run({VESTRAN_PDFTOTEXT, "-f", std::to_string(p + 1), "-l",
                                    std::to_string(p + 1), utf8(dir / "grupos.pdf"), "-"})
                                   .out;
    // Its own group's title, no other's, its frame and days, and accents as written.
    for (std::size_t q = 0; q < titulos.size(); ++q) {
      // Each title has its regex characters escaped and must be followed by whitespace, so "Grupo
      // 1A" does not match inside "Grupo 1AB"; for example "Grupo 1 (A)" becomes the pattern Grupo
      // 1 \(A\)\s.
      const bool esta = std::regex_search(
          pagina, std::regex(std::regex_replace(titulos[q], std::regex(R"([.^$|()\[\]{}*+?\\])"),
                                                R"(\$&)") +
                             "\\s"));
      EXPECT_EQ(esta, q == p) << titulos[q] << "\n" << pagina;
    }
    EXPECT_NE(pagina.find("Marco horario «"), std::string::npos) << pagina;
    // The weekday is looked for with its accent, so a page that lost its accents fails here.
    EXPECT_NE(pagina.find("Miércoles"), std::string::npos) << pagina;
    EXPECT_NE(pagina.find("centro-ejemplo.xml"), std::string::npos) << pagina;
  }
}

// The page to print goes where the user says, but never over what she would miss: the
// result she is looking at, a school's document, a folder, a device or a pipe. A link at
// that name is replaced, and what it points to stays.
TEST(Imprimible, ThePageNeverReplacesAResultADocumentOrWhatIsNoFile) {
  TempDir dir;
  const std::string documento =
      "<?xml version=\"1.0\"?>\n<!-- de Colmeda -->\n<datosGHC><horario/></datosGHC>\n";
  // This file is the result being viewed; its bytes are compared again after every case.
  writeFile(dir / "ResultadoVestrancentro.xml", documento);
  const Horario h = Horario::leer(dir / "ResultadoVestrancentro.xml");
  struct Caso {
    const char* nombre;
    std::function<fs::path()> poner;  // what stands at the page's name, and that name
    std::string palabras;             // empty: written
  } casos[] = {
      {"the result shown", [&] { return dir / "ResultadoVestrancentro.xml"; },
       "es el resultado cuyo horario está viendo"},
      {"another name of it",
       [&] {
         // A hard link is the same file under a harmless-looking name, and it must still be
         // refused as the result.
         fs::create_hard_link(dir / "ResultadoVestrancentro.xml", dir / "otro-nombre.html");
         return dir / "otro-nombre.html";
       },
       "es el resultado cuyo horario está viendo"},
      {"an exchange document in UTF-16",
       [&] {
         // The exchange document is encoded as UTF-16, so it must be recognised in that encoding
         // too.
         writeFile(dir / "centro.xml",
                   encodeAs("<?xml version=\"1.0\" encoding=\"UTF-16\"?><datosGHC/>", "UTF-16"));
         return dir / "centro.xml";
       },
       "es un documento de intercambio de Colmeda"},
      {"a folder",
       [&] {
         fs::create_directory(dir / "carpeta.html");
         return dir / "carpeta.html";
       },
       "es una carpeta"},
#ifndef _WIN32
      {"a device", [] { return fs::path("/dev/null"); }, "es un dispositivo"},
      {"a pipe",
       [&] {
         // EXPECT rather than ASSERT, since a lambda returning a path cannot use ASSERT.
         EXPECT_EQ(::mkfifo((dir / "tuberia.html").c_str(), 0666), 0);
         return dir / "tuberia.html";
       },
       "es una tubería"},
      {"a link to the document",
       [&] {
         writeFile(dir / "centro2.xml", documento);
         // The link points to a copy of the document; writing must replace the link itself, and
         // the check at the end shows that centro2.xml is left unchanged.
         fs::create_symlink(dir / "centro2.xml", dir / "enlace.html");
         return dir / "enlace.html";
       },
       ""},
#endif
      {"a page written before",
       [&] {
         writeFile(dir / "antes.html", "<html>antes</html>");
         return dir / "antes.html";
       },
       ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const fs::path destino = c.poner();
    // symlink_status reports a link as a link and not as its target; the type must be the same
    // after a refusal.
    const auto estado = fs::symlink_status(destino).type();
    // Earlier content is read only from regular files, since reading a pipe would block and a
    // folder or device has no content to compare.
    const std::string antes =
        fs::is_regular_file(fs::symlink_status(destino)) ? readFile(destino) : std::string();
    if (c.palabras.empty()) {
      guardarParaImprimir(destino, "<html>horario</html>", h);
      EXPECT_EQ(readFile(destino), "<html>horario</html>");
      // Still a regular file under symlink_status, so a link at this name has been replaced rather
      // than followed.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(destino)));
      continue;
    }
    try {
      guardarParaImprimir(destino, "<html>horario</html>", h);
      // Reached only when the refusal did not throw.
      ADD_FAILURE() << "written";
    } catch (const DocumentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.palabras), std::string::npos) << e.what();
      // Every refusal, whatever its reason, asks the user to choose another name.
      EXPECT_NE(std::string(e.what()).find("Elija otro nombre"), std::string::npos) << e.what();
    }
    EXPECT_EQ(fs::symlink_status(destino).type(), estado);
    if (estado == fs::file_type::regular) {
      EXPECT_EQ(readFile(destino), antes);
    }
  }
  // The viewed result is unchanged even after the hard link to it was offered as the page's name.
  EXPECT_EQ(readFile(dir / "ResultadoVestrancentro.xml"), documento);
#ifndef _WIN32
  EXPECT_EQ(readFile(dir / "centro2.xml"), documento);  // the link went, not its target
#endif
}

}  // namespace
}  // namespace vestran::test
