// The files vestran keeps beside the tables (the record, the history, the earlier set's
// record) in a folder anyone may write to: whatever stands at their names, no job reads
// through a link, waits for a pipe, copies a huge file or replaces another user's
// history, and none of them is a reason to refuse the job.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "exportar/Exportacion.hpp"
#include "exportar/Restauracion.hpp"
#include "exportar/export_fixture.hpp"
#include "generar_centro/CentroGenerado.hpp"
#include "importar/Importacion.hpp"
#include "intercambio/Registro.hpp"
#include "support/child_process.hpp"
#include "support/test_support.hpp"

namespace vestran::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
const std::string kSecret = "secreto que solo su dueño puede leer";

void chownAll(const fs::path& p, uid_t user) {
  ASSERT_EQ(::lchown(p.c_str(), user, static_cast<gid_t>(-1)), 0) << p;
  if (!fs::is_directory(fs::symlink_status(p))) return;
  for (const auto& e : fs::recursive_directory_iterator(p)) {
    ASSERT_EQ(::lchown(e.path().c_str(), user, static_cast<gid_t>(-1)), 0) << e.path();
  }
}

// Every file below `dir` but `except` whose bytes hold `text`.
std::vector<std::string> filesHolding(const fs::path& dir, const std::string& text,
                                      const fs::path& except) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.path() != except && fs::is_regular_file(fs::symlink_status(e.path())) &&
        fs::file_size(e.path()) < (1 << 24) && readFile(e.path()).find(text) != std::string::npos) {
      found.push_back(fs::relative(e.path(), dir).string());
    }
  }
  return found;
}

struct Forma {
  const char* name;
  bool otherUser;  // stands for another user: only as root
  // Puts it at `at`; `elsewhere` is a folder outside the planner folder, the user's own.
  std::function<void(const fs::path& at, const fs::path& elsewhere)> make;
};

TEST(FolderFiles, WhateverStandsAtTheirNamesNoJobReadsThroughItNorStopsForIt) {
  const bool root = ::geteuid() == 0;
  // As root every file is readable: the jobs run as another user, whose private file the
  // links point to.
  const uid_t user = root ? kNobody : ::geteuid();
  const Forma formas[] = {
      {"a link to the user's private file", false,
       [&](const fs::path& at, const fs::path& elsewhere) {
         writeFile(elsewhere / "privado.txt", "exportadas=2099-01-01T00:00:00Z\n" + kSecret);
         chownAll(elsewhere / "privado.txt", user);
         fs::permissions(elsewhere / "privado.txt", fs::perms::owner_read | fs::perms::owner_write);
         fs::create_symlink(elsewhere / "privado.txt", at);
       }},
      {"a dangling link", false,
       [](const fs::path& at, const fs::path& elsewhere) {
         fs::create_symlink(elsewhere / "no-existe", at);
       }},
      {"a named pipe", false,
       [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
      {"a folder", false,
       [](const fs::path& at, const fs::path&) {
         fs::create_directory(at);
         writeFile(at / "mio.txt", "de otro");
       }},
      {"a sparse file of 1 GB", false,
       [](const fs::path& at, const fs::path&) {
         writeFile(at, "huella=1\n");
         fs::resize_file(at, 1ull << 30);
       }},
      {"another user's file this one cannot read", true,
       [](const fs::path& at, const fs::path&) {
         writeFile(at, kSecret);
         chownAll(at, 0);
         fs::permissions(at, fs::perms::owner_read | fs::perms::owner_write);
       }},
  };
  const char* names[] = {"vestran-historial.txt", "vestran-registro.txt",
                         "vestran-tablas-anteriores/vestran-registro.txt"};
  const char* jobs[] = {"exportar", "importar", "restaurar"};

  TempDir work;
  fs::permissions(work.path(), fs::perms::all);
  const fs::path docA = work / "a.xml";
  const fs::path docB = work / "b.xml";
  writeFile(docA, generador::documentoDeCentro({60, false}));
  writeFile(docB, generador::documentoDeCentro({70, false}));
  for (const Forma& forma : formas) {
    for (const char* name : names) {
      for (const char* job : jobs) {
        SCOPED_TRACE(std::string(forma.name) + " at " + name + ", " + job);
        if (forma.otherUser && !root) continue;
        const fs::path dir = work / "DTEMP";
        TempDir elsewhere;
        fs::remove_all(dir);
        for (const fs::path& doc : {docA, docB}) {
          OpcionesExportacion o;
          o.documento = doc;
          o.directorio = dir;
          Exportacion(std::move(o)).ejecutar();
        }
        generador::escribirSolucion(dir);
        fs::remove(work / "ResultadoVestranb.xml");
        chownAll(dir, user);
        chownAll(elsewhere.path(), user);
        const fs::path at = dir / name;
        fs::remove(at);
        forma.make(at, elsewhere.path());
        if (!forma.otherUser) chownAll(at, user);
        const auto untouched = fs::is_regular_file(fs::symlink_status(at)) ? fs::file_size(at) : 0;

        const int code = inChildProcess([&] {
          if (user != ::geteuid() && ::setuid(user) != 0) return 3;
          limitAddressSpace(std::uint64_t{1} << 29);
          try {
            if (std::string(job) == "exportar") {
              OpcionesExportacion o;
              o.documento = docA;
              o.directorio = dir;
              Exportacion(std::move(o)).ejecutar();
            } else if (std::string(job) == "importar") {
              importar({docB, dir});
            } else {
              restaurarTablasAnteriores(dir);
            }
            return 0;
          } catch (const std::exception& e) {
            writeFile(elsewhere / "fallo.txt", e.what());
            return 1;
          }
        });
        EXPECT_EQ(code, 0) << (fs::exists(elsewhere / "fallo.txt")
                                   ? readFile(elsewhere / "fallo.txt")
                                   : std::string());
        // Not a byte of what the link points to, nor of another user's file, was copied.
        EXPECT_EQ(filesHolding(dir, kSecret, at), std::vector<std::string>{});
        EXPECT_EQ(filesHolding(dir, "2099-01-01", at), std::vector<std::string>{});
        // No file of vestran's in the folder is larger than a few hundred kB.
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
          if (!fs::is_regular_file(fs::symlink_status(e.path()))) continue;
          const auto size = fs::file_size(e.path());
          if (e.path() == at && size == untouched) continue;  // read by no one, left
          if (e.path().extension() == ".txt") {
            EXPECT_LT(size, kMayorArchivoDeCarpeta) << e.path();
          }
        }
        if (std::string(forma.name) == "a folder") {
          EXPECT_EQ(readFile(at / "mio.txt"), "de otro");
        }
        if (forma.otherUser && std::string(name) == "vestran-historial.txt") {
          EXPECT_EQ(readFile(at), kSecret);  // left as it is, not replaced
        }
      }
    }
  }
}

}  // namespace
}  // namespace vestran::test
