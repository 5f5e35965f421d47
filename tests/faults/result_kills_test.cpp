// The way back for a result under kills and races: an import or a return to the earlier
// result killed at every step of keeping and putting back, then the next run; and each of
// them stopped at a step while the other starts. Every result stays whole, in the result's
// place or the kept place, never only in a temporary file, and the way back brings exactly
// what the last completed import replaced.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <thread>

#include "faults/fault_sets.hpp"
#include "importar/importar_fixture.hpp"
#include "store/fault_points.hpp"
#include "store/os/obstacles.hpp"
#include "support/child_process.hpp"

namespace vestran::test {
namespace {

namespace fs = std::filesystem;

// The point to stop at, and how many times to pass it first; read in the child process.
std::string gPoint;
int gPassesLeft = 0;
fs::path gSignals;  // where a paused child says it stopped, and hears it may go on

void dieAtPoint(std::string_view point) {
  if (point == gPoint && gPassesLeft-- == 0) raise(SIGKILL);
}

void pauseAtPoint(std::string_view point) {
  if (point != gPoint || gPassesLeft-- != 0) return;
  writeFile(gSignals / "parado", "");
  while (!fs::exists(gSignals / "sigue")) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Every step of keeping a result and of putting one back.
constexpr const char* kPoints[] = {
    "guardar:copia",    "sincronizar:carpeta", "colocar:antes-de-decidir",
    "colocar:decidido", "colocar:archivo",     "colocar:sin-anteriores",
    "historial",        "colocar:terminada",   "carpeta:quitar",
};

enum class Job { importar, restaurar };
const char* nameOf(Job j) { return j == Job::importar ? "importar" : "restaurar-resultado"; }

class ResultKills : public Importar {
 protected:
  fs::path result() const { return dir / "ResultadoVestrancentro.xml"; }
  fs::path kept() const {
    return dir / "vestran-resultado-anterior" / "ResultadoVestrancentro.xml";
  }
  std::string contentOf(const fs::path& p) const { return fs::exists(p) ? readFile(p) : "none"; }

  static std::vector<Fila> soluc(int day) {
    return {{std::to_string(day), "1", "0", "A12", "MAT1", "1ESOA", "GARC"}};
  }

  // K0 kept and R1 in place; the planner's solution now gives R2.
  void prepare() {
    for (const char* name : {"ResultadoVestrancentro.xml", "vestran-resultado-anterior",
                             "vestran-importacion", "vestran-terminada-importar"}) {
      fs::remove_all(dir / name);
    }
    planner(soluc(1));
    importar();
    planner(soluc(2));
    importar();
    planner(soluc(3));
  }

  void run(Job job) {
    if (job == Job::importar) {
      importar();
    } else {
      volverAlResultadoAnterior(dir / "centro.xml");
    }
  }

  void SetUp() override {
    prepare();
    k0_ = readFile(kept());
    r1_ = readFile(result());
    importar();
    r2_ = readFile(result());
    ASSERT_NE(k0_, r1_);
    ASSERT_NE(r1_, r2_);
  }
  std::string k0_, r1_, r2_;
};

// A kill at every pass of every step, then the next run of each kind.
TEST_F(ResultKills, AKillAtAnyStepThenTheNextRunLeavesEveryResultWholeAndTheWayBackTrue) {
  std::map<std::string, int> seen;
  for (const Job killed : {Job::importar, Job::restaurar}) {
    for (const Job next : {Job::importar, Job::restaurar}) {
      for (const char* point : kPoints) {
        for (int passes = 0;; ++passes) {
          SCOPED_TRACE(std::string(nameOf(killed)) + " killed at " + point + " after " +
                       std::to_string(passes) + " passes, then " + nameOf(next));
          ASSERT_LT(passes, 60);
          prepare();
          gPoint = point;
          gPassesLeft = passes;
          const int code = inChildProcess([&] {
            faults::setHandler(dieAtPoint);
            run(killed);
            return 0;
          });
          if (code == 0) break;  // the run never got that far
          ASSERT_EQ(code, -SIGKILL);
          // Decided: the next run completes what the killed one did.
          const std::vector<std::string> left = litterIn(dir.path());
          const bool decided = fs::exists(dir / "vestran-importacion" / "COMPLETA") ||
                               std::any_of(left.begin(), left.end(), [](const std::string& n) {
                                 return n.starts_with("vestran-terminada");
                               });
          ++seen[decided ? "decided" : "not decided"];
          const std::string live = contentOf(result());
          EXPECT_TRUE(live == r1_ || live == (killed == Job::importar ? r2_ : k0_)) << live.size();
          run(next);
          // What each order of runs must leave: the result in place and the one kept.
          std::string expectedLive, expectedKept;
          if (killed == Job::importar && next == Job::importar) {
            expectedLive = r2_;
            expectedKept = decided ? r2_ : r1_;
          } else if (killed == Job::importar) {
            expectedLive = decided ? r1_ : k0_;
            expectedKept = decided ? r2_ : r1_;
          } else if (next == Job::restaurar) {
            expectedLive = k0_;  // a retry completes the killed return, or does it anew
            expectedKept = r1_;
          } else {
            expectedLive = r2_;
            expectedKept = decided ? k0_ : r1_;
          }
          EXPECT_EQ(contentOf(result()), expectedLive);
          EXPECT_EQ(contentOf(kept()), expectedKept);
          EXPECT_EQ(litterIn(dir.path()), std::vector<std::string>{});
          EXPECT_EQ(litterIn(dir / "vestran-resultado-anterior"), std::vector<std::string>{});
          EXPECT_EQ(listDir(dir / "vestran-resultado-anterior"),
                    std::vector<std::string>{"ResultadoVestrancentro.xml"});
        }
      }
    }
  }
  std::cout << "result kills: decided " << seen["decided"] << ", not decided "
            << seen["not decided"] << "\n";
  EXPECT_GT(seen["decided"], 0);
  EXPECT_GT(seen["not decided"], 0);
}

// One of the two jobs stopped at a step of its own while the other starts: the other is
// refused as busy, naming who holds the folder, and the first completes as if alone.
TEST_F(ResultKills, AReturnBesideAnImportOrAnotherReturnIsRefusedAsBusy) {
  struct Pair {
    Job first, second;
  } pairs[] = {{Job::importar, Job::restaurar},
               {Job::restaurar, Job::importar},
               {Job::restaurar, Job::restaurar}};
  const char* stops[] = {"guardar:copia", "colocar:antes-de-decidir", "colocar:decidido",
                         "colocar:archivo"};
  for (const Pair& p : pairs) {
    for (const char* stop : stops) {
      SCOPED_TRACE(std::string(nameOf(p.first)) + " stopped at " + stop + ", then " +
                   nameOf(p.second));
      prepare();
      TempDir signals;
      gSignals = signals.path();
      gPoint = stop;
      gPassesLeft = 0;
      const pid_t first = fork();
      if (first == 0) {
        faults::setHandler(pauseAtPoint);
        try {
          run(p.first);
        } catch (...) {
          _exit(1);
        }
        _exit(0);
      }
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!fs::exists(signals / "parado") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      EXPECT_TRUE(fs::exists(signals / "parado"));
      try {
        run(p.second);
        ADD_FAILURE() << "ran beside the other";
      } catch (const FolderBusyError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("(de " + os::currentUser()), std::string::npos) << m;
        EXPECT_NE(m.find("está usando la carpeta"), std::string::npos) << m;
      }
      writeFile(signals / "sigue", "");
      int status = 0;
      waitpid(first, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      EXPECT_EQ(contentOf(result()), p.first == Job::importar ? r2_ : k0_);
      EXPECT_EQ(contentOf(kept()), r1_);
      EXPECT_EQ(litterIn(dir.path()), std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace vestran::test
