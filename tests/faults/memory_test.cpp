// Running out of memory ends the job with a Spanish message naming what did not fit.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

#include "exportar/Exportacion.hpp"
#include "generar_centro/CentroGenerado.hpp"
#include "horario/Horario.hpp"
#include "horario/HorarioImprimible.hpp"
#include "importar/importar_fixture.hpp"
#include "store/errors.hpp"
#include "store/table/table.hpp"
#include "support/child_process.hpp"
#include "support/test_support.hpp"

namespace vestran::test {
namespace {

namespace fs = std::filesystem;

// Grows a file to `size` bytes without writing them: the disk holds none of them.
void makeSparse(const fs::path& file, std::uintmax_t size) { fs::resize_file(file, size); }

// Runs `job` in a child allowed 600 MB of address space, and returns 7 when it ended with
// an OutOfMemoryError whose message holds every one of `words`.
int outOfMemory(const std::function<void()>& job, const std::vector<std::string>& words) {
  return inChildProcess([&] {
    const rlimit limit{600u << 20, 600u << 20};
    setrlimit(RLIMIT_AS, &limit);
    try {
      job();
    } catch (const OutOfMemoryError& e) {
      for (const std::string& w : words) {
        if (std::string(e.what()).find(w) == std::string::npos) {
          std::fprintf(stderr, "Falta «%s» en: %s\n", w.c_str(), e.what());
          return 8;
        }
      }
      return 7;
    } catch (...) {
      return 9;
    }
    return 0;
  });
}

TEST(Memory, ATableOrADocumentTooBigForMemoryIsNamed) {
  TempDir dir;
  // A table whose header announces two gigabytes of rows, and has them, sparsely.
  Table::recreate(dir.path(), "SOLUC", kSoluc, TableFormat::level7);
  std::string header = readFile(dir / "SOLUC.DBF");
  const std::uint32_t rows = 20'000'000;
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<char>((rows >> (8 * i)) & 0xFF);
  writeFile(dir / "SOLUC.DBF", header);
  makeSparse(dir / "SOLUC.DBF", header.size() + std::uintmax_t{rows} * 83 + 1);
  EXPECT_EQ(outOfMemory([&] { Table::open(dir.path(), "SOLUC"); },
                        {"No hay memoria suficiente para leer la tabla SOLUC"}),
            7);

  // A document read in pieces whose tree of fifteen million elements does not fit. Memory
  // runs out inside the parser or in vestran's own code, as the layout of the moment has
  // it: either way the message says so, names the document and says nothing changed.
  std::string muchos = "<datosGHC>";
  for (int i = 0; i < 15'000'000; ++i) muchos += "<a/>";
  writeFile(dir / "centro.xml", muchos + "</datosGHC>");
  EXPECT_EQ(outOfMemory(
                [&] {
                  OpcionesExportacion o;
                  o.documento = dir / "centro.xml";
                  o.directorio = dir / "DTEMP";
                  Exportacion(std::move(o)).ejecutar();
                },
                {"memoria suficiente para", "centro.xml", "Cierre otros programas",
                 "No se ha modificado ninguna tabla"}),
            7);
}

// Files far larger than they should be are refused before they are read, in a child that
// could not hold them: a document past 2 GB, and a SOLUC of one row followed by 3 GB.
TEST(Memory, FilesFarLargerThanTheyShouldBeAreRefusedBeforeBeingRead) {
  TempDir dir;
  writeFile(dir / "centro.xml", "<datosGHC>");
  makeSparse(dir / "centro.xml", std::uintmax_t{3} << 30);
  Table::recreate(dir.path(), "SOLUC", kSoluc, TableFormat::level7);
  {
    Table t = Table::open(dir.path(), "SOLUC");
    t.append();
    t.setText("DIA", "1");
    t.post();
  }
  makeSparse(dir / "SOLUC.DBF", std::uintmax_t{3} << 30);
  const int code = inChildProcess([&] {
    const rlimit limit{600u << 20, 600u << 20};
    setrlimit(RLIMIT_AS, &limit);
    try {
      OpcionesExportacion o;
      o.documento = dir / "centro.xml";
      o.directorio = dir / "DTEMP";
      Exportacion(std::move(o)).ejecutar();
      return 1;
    } catch (const DocumentError& e) {
      if (std::string(e.what()).find("pasa de 2 GB") == std::string::npos) return 2;
    } catch (...) {
      return 3;
    }
    try {
      Table::open(dir.path(), "SOLUC");
      return 4;
    } catch (const TableError& e) {
      const std::string m = e.what();
      if (m.find("la cabecera anuncia 1 fila (") == std::string::npos) return 5;
    } catch (...) {
      return 6;
    }
    return 7;
  });
  EXPECT_EQ(code, 7);
}

// The three ways a document is read, each on a document a hostile hand made.
struct Lectura {
  const char* name;
  std::function<void(const fs::path& document, const fs::path& planner)> read;
};
const Lectura kLecturas[] = {
    {"exportar",
     [](const fs::path& d, const fs::path& p) {
       OpcionesExportacion o;
       o.documento = d;
       o.directorio = p;
       Exportacion(std::move(o)).ejecutar();
     }},
    {"importar",
     [](const fs::path& d, const fs::path& p) {
       importar({d, p});
     }},
    {"horario", [](const fs::path& d, const fs::path&) { Horario::leer(d); }},
    {"página para imprimir",
     [](const fs::path& d, const fs::path&) {
       const Horario h = Horario::leer(d);
       horarioParaImprimir(h, todasLasFichas(h, std::nullopt));
     }},
};

// A planner folder of a small school with its solution, for the import to get as far as
// the document.
void plannerOfASmallSchool(const fs::path& dir) {
  writeFile(dir / "pequeno.xml", generador::documentoDeCentro({40, false}));
  OpcionesExportacion o;
  o.documento = dir / "pequeno.xml";
  o.directorio = dir / "DTEMP";
  Exportacion(std::move(o)).ejecutar();
  generador::escribirSolucion(dir / "DTEMP");
}

// Documents made of what costs the most per byte: 5 MB of empty sessions (a report line
// for each would cost 80 times the document), 1 MB of entity references in texts (a piece
// of text for each). Each job stays within 20 times the document, whatever it then says
// of it.
TEST(Memory, AHostileDocumentCostsAtMostTwentyTimesItsSize) {
  TempDir dir;
  plannerOfASmallSchool(dir.path());
  const std::string marcos =
      "<datosGHC><marcosDeHorario><marcoHorario id=\"1\"><tramo><submarco>1</submarco><dia>0"
      "</dia><indice>1</indice><horaEntrada>08:00</horaEntrada><horaSalida>08:55</horaSalida>"
      "<Tipo>L</Tipo></tramo></marcoHorario></marcosDeHorario>";
  std::string vacias = marcos + "<sesionesLectivas>";
  while (vacias.size() < (5u << 20)) vacias += "<sesion/>";
  vacias += "</sesionesLectivas></datosGHC>";
  std::string referencias = "<!DOCTYPE datosGHC [<!ENTITY e \"é\"><!ENTITY c \"IES &e;\">]>" +
                            marcos + "<materias><materia>&e;&c;";
  while (referencias.size() < (1u << 20)) referencias += "&amp;&e;&lt;&c;&#233;";
  referencias += "</materia></materias><aulas><aula><nombre>";
  while (referencias.size() < (2u << 20)) referencias += "&gt;&e;&#8364;";
  referencias +=
      "</nombre></aula></aulas><horario><tramo dia=\"0\" indice=\"1\" marco=\"1\"><aula "
      "id=\"";
  while (referencias.size() < (3u << 20)) referencias += "&amp;&quot;";
  referencias += "\"><sesion>1</sesion><profesor>P</profesor></aula></tramo></horario></datosGHC>";
  const std::pair<const char*, const std::string*> documentos[] = {
      {"vacias.xml", &vacias}, {"referencias.xml", &referencias}};
  for (const auto& [nombre, texto] : documentos) {
    writeFile(dir / nombre, *texto);
    for (const Lectura& l : kLecturas) {
      SCOPED_TRACE(std::string(nombre) + ", " + l.name);
      const fs::path figura = dir / "kb.txt";
      const int code = inChildProcess([&] {
        rusage antes{};
        getrusage(RUSAGE_SELF, &antes);
        try {
          l.read(dir / nombre, dir / "DTEMP");
        } catch (const Error&) {
          // What it says of the document is not the point here.
        }
        rusage despues{};
        getrusage(RUSAGE_SELF, &despues);
        writeFile(figura, std::to_string(despues.ru_maxrss - antes.ru_maxrss));
        return 0;
      });
      ASSERT_EQ(code, 0);
      const long kb = std::stol(readFile(figura));
      std::cout << nombre << ", " << l.name << ": " << kb * 1024 / static_cast<long>(texto->size())
                << " veces el documento\n";
      EXPECT_LE(kb * 1024, 20 * static_cast<long>(texto->size())) << kb << " kB";
    }
  }
}

// 100,000 attributes on one element make libxml2 compare each with every other: the
// element is refused before the parser sees it, named with its line.
TEST(Memory, AnElementWithTooManyAttributesIsRefusedBeforeTheParserSeesIt) {
  TempDir dir;
  plannerOfASmallSchool(dir.path());
  std::string atributos = "<datosGHC>\n<sesionesLectivas>\n<sesion";
  for (int i = 0; i < 100'000; ++i) atributos += " a" + std::to_string(i) + "=\"1\"";
  writeFile(dir / "atributos.xml", atributos + "/></sesionesLectivas></datosGHC>");
  for (const Lectura& l : kLecturas) {
    SCOPED_TRACE(l.name);
    try {
      l.read(dir / "atributos.xml", dir / "DTEMP");
      ADD_FAILURE() << "read";
    } catch (const DocumentError& e) {
      EXPECT_NE(std::string(e.what()).find(
                    "el elemento <sesion> de la línea 3 tiene más de 500 atributos"),
                std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace vestran::test
