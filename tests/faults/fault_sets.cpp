/*
 * Builds two reference table sets once, then sorts any planner folder into one of them. The
 * constructor writes generated documents A and B, exports each into its own reference folder,
 * writes a solution into A's folder and takes a snapshot of both folders' exported tables. It also
 * imports A over A's folder to keep the expected result. Before each case, plannerWithA rebuilds a
 * folder from that snapshot. Afterwards, stateOf compares the folder's tables byte for byte with
 * the two snapshots.
 */
#include "faults/fault_sets.hpp"

#include <gtest/gtest.h>

#include "exportar/Exportacion.hpp"
#include "exportar/export_fixture.hpp"
#include "generar_centro/CentroGenerado.hpp"
#include "importar/Importacion.hpp"
#include "store/os/paths.hpp"
#include "store/os/temporaries.hpp"
#include "support/test_support.hpp"

namespace vestran::test {

namespace fs = std::filesystem;

namespace {

void exportInto(const fs::path& document, const fs::path& dir) {
  OpcionesExportacion o;
  o.documento = document;
  o.directorio = dir;
  // Answers any frame request with indices 0 and 1, without looking at what is offered.
  o.elegirMarcos = [](const SolicitudMarcos&) { return std::vector<std::size_t>{0, 1}; };
  Exportacion(std::move(o)).ejecutar();
}

}  // namespace

std::vector<std::string> litterIn(const fs::path& dir) {
  std::vector<std::string> litter;
  for (const std::string& name : listDir(dir)) {
    // Staging folders and names starting with "vestran-terminada" count as litter alongside
    // temporaries; a completed or recovered run must leave none.
    if (os::isTemporaryName(name) || name == "vestran-exportacion" ||
        name == "vestran-importacion" || name.starts_with("vestran-terminada")) {
      litter.push_back(name);
    }
  }
  return litter;
}

const char* nameOf(State s) {
  switch (s) {
    case State::setA:
      return "A";
    case State::setB:
      return "B";
    case State::mixed:
      return "mixed";
    case State::none:
      return "none";
  }
  // Reached only for a value outside the four enumerators.
  return "?";
}

TwoSchools::TwoSchools(const fs::path& work, int sessions) : work_(work) {
  documentA_ = work / "escuela-a.xml";
  documentB_ = work / "escuela-b.xml";
  writeFile(documentA_, generador::documentoDeCentro({sessions, false}));
  writeFile(documentB_, generador::documentoDeCentro({sessions + 10, true}));
  exportInto(documentA_, work / "ref-a");
  generador::escribirSolucion(work / "ref-a");
  exportInto(documentB_, work / "ref-b");
  setA_ = exportedTablesOf(work / "ref-a");
  setB_ = exportedTablesOf(work / "ref-b");
  // Each set has six tables, and the two sets must differ, otherwise stateOf could not tell A from
  // B.
  EXPECT_EQ(setA_.size(), 6u);
  EXPECT_NE(setA_, setB_);

  // Taken after escribirSolucion, so it is the import of A with A's own solution.
  resultOverA_ = readFile(importar({documentA_, work / "ref-a"}).archivo);
}

void TwoSchools::plannerWithA(const fs::path& dir) const {
  // Removing the folder first drops any earlier-tables folder and litter from the last case, and
  // it lets copy_file succeed, since that call fails when the target already exists.
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& [name, bytes] : setA_) writeFile(dir / name, bytes);
  fs::copy_file(work_ / "ref-a" / "SOLUC.DBF", dir / "SOLUC.DBF");
}

State TwoSchools::earlierStateOf(const fs::path& dir) const {
  return stateOf(dir / kEarlierTables);
}

State TwoSchools::stateOf(const fs::path& dir) const {
  const Files now = exportedTablesOf(dir);
  // A folder with no exported tables is none. Anything equal to neither snapshot, such as a
  // half-replaced set, is mixed.
  if (now.empty()) return State::none;
  if (now == setA_) return State::setA;
  if (now == setB_) return State::setB;
  return State::mixed;
}

}  // namespace vestran::test
