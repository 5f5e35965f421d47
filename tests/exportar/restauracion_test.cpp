// Putting back the tables the last export replaced: only tables the planner can work with
// come back, and nothing else in the folder is touched.

#include "exportar/Restauracion.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "exportar/export_fixture.hpp"
#include "store/errors.hpp"

namespace vestran::test {
namespace {

namespace fs = std::filesystem;

const std::string kPrimero = documento("<materias><materia>Música</materia></materias>");
const std::string kSegundo =
    documento("<materias><materia>Música</materia><materia>Dibujo</materia></materias>");

std::map<std::string, std::uintmax_t> sizesOf(const fs::path& dir) {
  std::map<std::string, std::uintmax_t> sizes;
  for (const std::string& name : listDir(dir)) sizes[name] = fs::file_size(dir / name);
  return sizes;
}

TEST(Restaurar, PutsBackTheEarlierSetAndASecondRestoreTheNewerOne) {
  ExportFixture f;
  EXPECT_NE(tablasRestaurables(f.planner()).porQueNo.find("No hay tablas anteriores"),
            std::string::npos);
  f.exportar(kPrimero);
  EXPECT_FALSE(tablasRestaurables(f.planner()).posible());
  const auto primero = exportedTablesOf(f.planner());
  f.exportar(kSegundo);
  const auto segundo = exportedTablesOf(f.planner());
  // The question names both sets by their documents.
  const Restaurable antes = tablasRestaurables(f.planner());
  ASSERT_TRUE(antes.posible()) << antes.porQueNo;
  EXPECT_TRUE(
      antes.que.starts_with("Vuelven las tablas que había antes de la última exportación "
                            "(exportadas de centro.xml el "))
      << antes.que;
  EXPECT_NE(antes.que.find(". Las de ahora (exportadas de centro.xml el "), std::string::npos);
  const ResultadoRestauracion r = restaurarTablasAnteriores(f.planner());
  EXPECT_FALSE(r.terminabaUnaInterrumpida);
  EXPECT_EQ(exportedTablesOf(f.planner()), primero);
  EXPECT_EQ(resumir(r).cifras.front(),
            (std::pair<std::string, std::string>{"Materias y tareas (ASIGNOMT)", "1 fila"}));
  // Going back now undoes the restore, and says so.
  const Restaurable deshacer = tablasRestaurables(f.planner());
  EXPECT_TRUE(deshacer.deshaceUnaRestauracion);
  EXPECT_FALSE(antes.deshaceUnaRestauracion);
  EXPECT_TRUE(deshacer.que.starts_with(
      "Vuelven las tablas que había antes de la última restauración (exportadas de"))
      << deshacer.que;
  restaurarTablasAnteriores(f.planner());
  EXPECT_EQ(exportedTablesOf(f.planner()), segundo);
}

// What lies in the earlier set's folder in place of a table is refused before anything
// moves, naming the table; a file that is not vestran's there is left alone.
TEST(Restaurar, OnlyTablesOfThePlannersLayoutArePutBack) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& anteriores)> dano;
    std::string palabras;  // empty: the restore completes
  } cases[] = {
      {"no table at all",
       [](const fs::path& a) {
         for (const std::string& t : exportedTableFiles()) fs::remove(a / t);
       },
       "no hay tablas anteriores que restaurar"},
      {"one table of six",
       [](const fs::path& a) {
         for (const std::string& t : exportedTableFiles()) {
           if (t != "ASIGT.DBF") fs::remove(a / t);
         }
       },
       "faltan las tablas ASIGNOMT, PROFT, AULAT, DIASHORAST y GRUPOST"},
      {"five tables of six", [](const fs::path& a) { fs::remove(a / "AULAT.DBF"); },
       "falta la tabla AULAT, y el planificador se quedaría sin ella"},
      {"a text file as ASIGT",
       [](const fs::path& a) { writeFile(a / "ASIGT.DBF", "esto es un texto, no una tabla\n"); },
       "la copia de la tabla ASIGT"},
      {"a table cut short",
       [](const fs::path& a) {
         const std::string t = readFile(a / "ASIGT.DBF");
         writeFile(a / "ASIGT.DBF", t.substr(0, t.size() / 2));
       },
       "la copia de la tabla ASIGT"},
      {"a header that lies about the rows",
       [](const fs::path& a) {
         std::string t = readFile(a / "GRUPOST.DBF");
         t[4] = '\x40';  // 64 rows, where there are none
         writeFile(a / "GRUPOST.DBF", t);
       },
       "la copia de la tabla GRUPOST"},
      {"an oversize file", [](const fs::path& a) { fs::resize_file(a / "PROFT.DBF", 3ull << 30); },
       "la copia de la tabla PROFT"},
      {"another table's layout",
       [](const fs::path& a) { writeFile(a / "AULAT.DBF", readFile(a / "PROFT.DBF")); },
       "le falta el campo EDIFICIO"},
      {"a file of the user's", [](const fs::path& a) { writeFile(a / "notas.txt", "mías"); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportFixture f;
    f.exportar(kPrimero);
    f.exportar(kSegundo);
    const fs::path anteriores = f.planner() / "vestran-tablas-anteriores";
    c.dano(anteriores);
    // The live tables byte for byte; the earlier set by size (one of its files is 3 GB).
    const auto before = std::pair{exportedTablesOf(f.planner()), sizesOf(anteriores)};
    if (c.palabras.empty()) {
      restaurarTablasAnteriores(f.planner());
      EXPECT_EQ(readFile(anteriores / "notas.txt"), "mías");
      continue;
    }
    try {
      restaurarTablasAnteriores(f.planner());
      ADD_FAILURE() << "restored";
    } catch (const TableError& e) {
      EXPECT_NE(std::string(e.what()).find(c.palabras), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("No se ha modificado ninguna tabla."), std::string::npos)
          << e.what();
    }
    EXPECT_EQ((std::pair{exportedTablesOf(f.planner()), sizesOf(anteriores)}), before);
  }
}

}  // namespace
}  // namespace vestran::test
