// The export run as a whole.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "exportar/export_fixture.hpp"
#include "intercambio/ConjuntoDeTablas.hpp"
#include "store/errors.hpp"
#include "vestran/version.hpp"

#ifndef _WIN32
#include "support/child_process.hpp"
#endif

namespace vestran::test {
namespace {

const std::string kDocumento = documento(
    "<materias><materia>Música</materia></materias>"
    "<profesores><profesor><nombre>JGL</nombre><nombreCompleto>J</nombreCompleto></profesor>"
    "</profesores><aulas><aula><nombre>Aula 1</nombre></aula></aulas>"
    "<grupos><grupo submarco=\"1\"><nombre>1A</nombre><nivel>E</nivel><curso>1</curso>"
    "<unidad>A</unidad></grupo></grupos><sesionesLectivas><sesion id=\"1\"><materia>Música"
    "</materia><profesor>JGL</profesor><grupo>1A</grupo><distribucionSemanal>"
    "<distribucionVariable><numSesiones>2</numSesiones></distribucionVariable>"
    "</distribucionSemanal><tarea/></sesion></sesionesLectivas>");

TEST(ExportRun, WritesTheSixTablesInOrderAndCountsTheirRows) {
  ExportFixture f;
  const auto r = f.exportar(kDocumento);
  const char* const enOrden[] = {"ASIGNOMT", "PROFT", "AULAT", "DIASHORAST", "GRUPOST", "ASIGT"};
  ASSERT_EQ(r.tablas.size(), 6u);
  ASSERT_EQ(nombresDelConjunto().size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(r.tablas[i].tabla, enOrden[i]);
    EXPECT_EQ(nombresDelConjunto()[i], enOrden[i]);
  }
  for (const auto& t : r.tablas) EXPECT_EQ(t.filas, 1u) << t.tabla;
  EXPECT_TRUE(r.informe.vacio());
  // Nothing but the tables, their record, the history and the run lock remains: no
  // temporary file, no staging folder.
  EXPECT_EQ(listDir(f.planner()),
            (std::vector<std::string>{"ASIGNOMT.DBF", "ASIGT.DBF", "AULAT.DBF", "DIASHORAST.DBF",
                                      "GRUPOST.DBF", "PROFT.DBF", "vestran-historial.txt",
                                      "vestran-registro.txt", "vestran.lck"}));
}

// The record says where the tables come from, in a text any editor shows, and reads back.
TEST(ExportRun, TheRecordNamesTheDocumentItsFramesAndRows) {
  ExportFixture f;
  const auto antes = std::chrono::system_clock::now() - std::chrono::seconds(1);
  f.exportar(kDocumento);
  const std::string texto = readFile(f.planner() / "vestran-registro.txt");
  EXPECT_EQ(texto.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(texto.find("\r\nmarco=1\r\n"), std::string::npos) << texto;
  EXPECT_NE(texto.find("\r\nfilas=ASIGT 1\r\n"), std::string::npos) << texto;
  const auto r = leerRegistro(f.planner());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->documento, std::filesystem::absolute(f.document()));
  EXPECT_EQ(r->huella, huellaDeArchivo(f.document()));
  EXPECT_EQ(r->huella->tamano, kDocumento.size());
  ASSERT_TRUE(r->exportadas);
  EXPECT_GE(*r->exportadas, std::chrono::floor<std::chrono::seconds>(antes));
  EXPECT_FALSE(r->restauradas);
  // Which build wrote the tables, as it names itself.
  EXPECT_EQ(r->version, kVersion);
  EXPECT_EQ(r->filas.size(), 6u);
  EXPECT_EQ(registroDelTexto(textoDelRegistro(*r))->huella, r->huella);
  const std::string historial = readFile(f.planner() / "vestran-historial.txt");
  EXPECT_NE(historial.find("  exportar  "), std::string::npos) << historial;
  EXPECT_NE(historial.find("ASIGT 1\r\n"), std::string::npos) << historial;
}

// A document's name may hold a line break (a file name on Linux, a forged path): written
// into the record and the history, it stays one value on one line and reads back whole.
TEST(ExportRun, ALineBreakInTheDocumentsNameMakesNoLineOfItsOwn) {
#ifdef _WIN32
  const char* saltos[] = {"\xE2\x80\xA8", "\xC2\x85", "%0A"};  // no control in a name
#else
  const char* saltos[] = {"\n", "\r", "\r\n", "\xE2\x80\xA8", "\xC2\x85", "%0A"};
#endif
  for (const std::string salto : saltos) {
    SCOPED_TRACE(salto);
    TempDir dir;
    const std::filesystem::path doc =
        dir / ("centro" + salto + "exportadas=2099-01-01T00:00:00Z" + salto + ".xml");
    writeFile(doc, kDocumento);
    OpcionesExportacion o;
    o.documento = doc;
    o.directorio = dir / "DTEMP";
    const auto antes = std::chrono::system_clock::now() - std::chrono::seconds(1);
    Exportacion(std::move(o)).ejecutar();
    const auto r = leerRegistro(dir / "DTEMP");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->documento, std::filesystem::absolute(doc));
    ASSERT_TRUE(r->exportadas);
    EXPECT_LT(*r->exportadas, antes + std::chrono::hours(1));
    // One line per key and per run, each ending as Windows ends lines.
    for (const std::string archivo : {"vestran-registro.txt", "vestran-historial.txt"}) {
      const std::string texto = readFile(dir / "DTEMP" / archivo);
      EXPECT_EQ(texto.find("\nexportadas=2099"), std::string::npos) << texto;
      std::size_t lineas = 0;
      for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '\n') ++lineas;
        if (texto[i] == '\n' || texto[i] == '\r') {
          EXPECT_TRUE(texto[i] == '\r' ? texto[i + 1] == '\n' : texto[i - 1] == '\r') << i;
        }
      }
      EXPECT_EQ(lineas, archivo == "vestran-registro.txt" ? 15u : 2u) << texto;
      EXPECT_EQ(texto.find("\xE2\x80\xA8"), std::string::npos) << texto;
    }
  }
}

// The record is evidence only when it reads as vestran wrote it: a key that should stand
// once and stands twice, or a value that does not read, is left out.
TEST(ExportRun, TheRecordIsReadStrictly) {
  const std::string bueno =
      "exportadas=2026-12-13T10:00:00Z\r\ndocumento=/d/centro.xml\r\ntamano=12\r\n"
      "huella-xxh64=00000000000000ff\r\nfilas=ASIGT 3\r\n";
  const auto r = registroDelTexto(bueno);
  ASSERT_TRUE(r && r->exportadas && r->huella);
  EXPECT_EQ(r->huella->valor, 255u);
  struct Caso {
    const char* nombre;
    std::string texto;
    std::function<bool(const RegistroDeTablas&)> fuera;  // what must be left out
  } casos[] = {
      {"two times", bueno + "exportadas=2099-01-01T00:00:00Z\r\n",
       [](const RegistroDeTablas& x) { return !x.exportadas; }},
      {"a date 1970", "exportadas=1970-13-01T00:00:00Z\r\n" + bueno.substr(bueno.find("doc")),
       [](const RegistroDeTablas& x) { return !x.exportadas; }},
      {"two documents", bueno + "documento=/otro.xml\r\n",
       [](const RegistroDeTablas& x) { return x.documento.empty(); }},
      {"a size that is no number",
       "tamano=12x\r\n" + bueno.substr(0, bueno.find("tamano")) +
           bueno.substr(bueno.find("huella-xxh64")),
       [](const RegistroDeTablas& x) { return !x.huella; }},
      {"a fingerprint of another algorithm",
       bueno.substr(0, bueno.find("huella-xxh64")) + "huella=00000000000000ff\r\n",
       [](const RegistroDeTablas& x) { return !x.huella; }},
      {"rows that are no number", bueno + "filas=AULAT muchas\r\n",
       [](const RegistroDeTablas& x) { return x.filas.size() == 1; }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const auto leido = registroDelTexto(c.texto);
    ASSERT_TRUE(leido);
    EXPECT_TRUE(c.fuera(*leido));
  }
  EXPECT_EQ(desescaparLinea(escaparLinea("a%b\n\x01\xC2\x85ñ")), "a%b\n\x01\xC2\x85ñ");
  EXPECT_EQ(escaparLinea("a%b\nñ"), "a%25b%0Añ");
}

TEST(ExportRun, AWrongDocumentStopsTheRunBeforeAnyTableIsTouched) {
  struct Case {
    const char* name;
    std::string xml;
    const char* message;
  } cases[] = {
      {"does not parse", "<datosGHC>\n<materias>\n</datosGHC>", "línea 3"},
      {"wrong root", "<otraCosa><marcosDeHorario/></otraCosa>",
       "es un documento XML, pero no un documento de intercambio de Colmeda"},
      {"no time frame", "<datosGHC><materias/></datosGHC>", "ningún marco horario"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportFixture f;
    f.exportar(kDocumento);
    std::vector<std::string> before;
    for (const std::string& t : exportedTableFiles()) before.push_back(readFile(f.planner() / t));
    try {
      f.exportar(c.xml);
      FAIL();
    } catch (const DocumentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("No se ha modificado ninguna tabla"), std::string::npos);
    }
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(readFile(f.planner() / exportedTableFiles()[i]), before[i])
          << exportedTableFiles()[i];
    }
  }
}

TEST(ExportRun, ARepeatedExportStartsClean) {
  ExportFixture f;
  f.exportar(kDocumento);
  const Rows first = f.rows("ASIGNOMT", {"COD"});
  f.exportar(kDocumento);
  EXPECT_EQ(f.rows("ASIGNOMT", {"COD"}), first);
  EXPECT_EQ(f.rows("ASIGT", {"CASIG", "CPROF", "CGRUP"}), (Rows{{"Música", "JGL", "E1A"}}));
}

// A set the planner could not use (no groups, no lessons) does not replace the earlier
// one: the run stops with each cause and the earlier tables stay byte for byte.
#ifdef _WIN32
// A planner table that another program (an antivirus, a backup) holds for a second when the
// export puts the new set in place is replaced once it is let go.
TEST(ExportRun, ATableHeldForAMomentIsReplacedOnceLetGo) {
  ExportFixture f;
  f.exportar(kDocumento);
  {
    FileHolder antivirus(f.planner() / "ASIGT.DBF");
    antivirus.letGoAfter(std::chrono::seconds(1));
    const auto r = f.exportar(kDocumento);
    EXPECT_EQ(r.tablas.size(), 6u);
  }
  EXPECT_TRUE(std::filesystem::exists(f.planner() / "ASIGT.DBF"));
}
#endif

TEST(ExportRun, TheProgressNamesEachTableInTurnAndAnUnusableSetIsNotPutInPlace) {
  ExportFixture f;
  f.exportar(documento(""));
  const auto before = f.files();
  const std::string xml = documento("<materias><materia>Música</materia></materias>");
  writeFile(f.document(), xml);
  std::vector<std::string> tareas;
  OpcionesExportacion o;
  o.documento = f.document();
  o.directorio = f.planner();
  o.progreso = [&](const Progreso& p) {
    if (tareas.empty() || tareas.back() != p.tarea) tareas.emplace_back(p.tarea);
  };
  try {
    Exportacion(std::move(o)).ejecutar();
    FAIL() << "an unusable set was put in place";
  } catch (const ExportacionInservible& e) {
    ASSERT_EQ(e.avisos().size(), 2u);
    EXPECT_EQ(
        e.avisos()[0].find("El planificador no tendría grupos: el documento no tiene ninguno."),
        0u);
    EXPECT_EQ(
        e.avisos()[1].find("El planificador no tendría clases que colocar: el documento no tiene "
                           "ninguna sesión."),
        0u);
    const std::string m = e.what();
    EXPECT_EQ(m.find("Las tablas nuevas no servirían al planificador"), 0u) << m;
    EXPECT_NE(m.find("No se ha modificado ninguna tabla."), std::string::npos) << m;
  }
  EXPECT_EQ(tareas, (std::vector<std::string>{"Leyendo el documento", "ASIGNOMT", "DIASHORAST"}));
  EXPECT_EQ(f.files(), before);
}

TEST(ExportRun, CharactersTheTablesCannotHoldAreReported) {
  ExportFixture f;
  const auto r = f.exportar(documento("<materias><materia>Matemáticas ∑</materia></materias>"));
  EXPECT_EQ(f.rows("ASIGNOMT", {"NOMBRE"}), (Rows{{"Matemáticas ?"}}));
  EXPECT_EQ(linesWith(r.informe, "ASIGNOMT, fila 1, campo CODLARGO").size(), 0u);
  EXPECT_EQ(linesWith(r.informe, "ASIGNOMT, fila 1, campo NOMBRE: 'Matemáticas ∑'").size(), 1u);
}

#ifndef _WIN32
// A disk that fills while the new tables are written: the message says so and what to do,
// names no file of vestran's own, and the earlier tables stay byte for byte.
TEST(ExportRun, AFullDiskLeavesTheEarlierTablesAndSaysWhatToDo) {
  ExportFixture f;
  f.exportar(kDocumento);
  const auto before = f.files();
  std::string sesiones;
  for (int i = 0; i < 200; ++i) {
    sesiones += "<sesion id=\"" + std::to_string(i) +
                "\"><materia>Música</materia><profesor>"
                "JGL</profesor><grupo>1A</grupo><distribucionSemanal><distribucionVariable>"
                "<numSesiones>2</numSesiones></distribucionVariable></distribucionSemanal>"
                "<tarea/></sesion>";
  }
  std::string xml = kDocumento;
  xml.insert(xml.find("</sesionesLectivas>"), sesiones);
  writeFile(f.document(), xml);
  const int code = inChildProcess(
      [&] {
        try {
          OpcionesExportacion o;
          o.documento = f.document();
          o.directorio = f.planner();
          Exportacion(std::move(o)).ejecutar();
        } catch (const TableError& e) {
          const std::string m = e.what();
          const bool dice =
              m.find(
                  "No se pudo guardar la tabla ASIGT: no queda espacio en el "
                  "disco.") == 0 &&
              m.find("Libere espacio en el disco y vuelva a exportar.") != std::string::npos &&
              m.find("No se ha modificado ninguna tabla.") != std::string::npos;
          const bool calla = m.find(".tmp") == std::string::npos &&
                             m.find("vestran-exportacion") == std::string::npos;
          if (!(dice && calla)) std::fprintf(stderr, "%s\n", m.c_str());
          return dice && calla ? 7 : 8;
        }
        return 0;
      },
      16 * 1024);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(f.files(), before);
}
#endif

// The record's fingerprint is XXH64: the values of its reference implementation (libxxhash
// 0.8), which a record written by any version must keep giving.
TEST(Huella, IsXxh64AsItsReferenceGivesIt) {
  std::string largo;
  for (int i = 0; i < 4; ++i) {
    for (int b = 0; b < 256; ++b) largo += static_cast<char>(b);
  }
  largo += "xyz";
  const std::pair<std::string, std::uint64_t> casos[] = {
      {"", 0xef46db3751d8e999ULL},
      {"a", 0xd24ec4f1a98c6e5bULL},
      {"abc", 0x44bc2cf5ad770999ULL},
      {"Nobody inspects the spammish repetition", 0xfbcea83c8a378bf1ULL},
      {"0123456789abcdef0123456789abcdef01234567", 0x02595bf45a790442ULL},
      {largo, 0xe146cb31b65bc21aULL},
  };
  for (const auto& [bytes, xxh64] : casos) {
    SCOPED_TRACE(bytes.size());
    EXPECT_EQ(huellaDeBytes(bytes), (Huella{bytes.size(), xxh64}));
  }
}

// The export folds the document's bytes as the parser reads them, in pieces of any size.
TEST(Huella, PiecesOfAnySizeFoldAsTheWholeDoes) {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 131 % 251);
  for (const std::size_t paso : {1u, 3u, 7u, 8u, 13u, 4000u}) {
    SCOPED_TRACE(paso);
    Plegado p;
    for (std::size_t at = 0; at < bytes.size(); at += paso + at % 5) {
      p.anadir(std::string_view(bytes).substr(at, paso + at % 5));
    }
    EXPECT_EQ(p.huella(), huellaDeBytes(bytes));
  }
}

}  // namespace
}  // namespace vestran::test
