// A planner folder that other users and other files share with the one running vestran:
// a set that this user could not put in place is refused before anything moves, and no
// link is ever followed into a copy.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "store/errors.hpp"
#include "store/staging/staged_set.hpp"
#include "store/table/table.hpp"
#include "support/test_support.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "support/child_process.hpp"
#endif

namespace vestran {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

const std::vector<FieldDef> kFields = {{"COD", FieldKind::character, 10}};
constexpr std::array<std::string_view, 2> kSet = {"A", "B"};
constexpr const char* kEarlier = "vestran-tablas-anteriores";

void writeTable(const fs::path& dir, std::string_view name, const char* code) {
  Table::recreate(dir, name, kFields, TableFormat::level7);
  Table t = Table::open(dir, name);
  t.append();
  t.setText("COD", code);
  t.post();
  t.close();
}

// A planner folder with live tables A and B ("viejo") and an earlier set ("anterior"), as
// two exports leave it.
void twoExports(const fs::path& dir) {
  for (const char* code : {"anterior", "viejo"}) {
    StagedSet set(dir, kTablePlace, {kSet}, "exportar");
    writeTable(set.folder(), "A", code);
    writeTable(set.folder(), "B", code);
    set.commit();
  }
}

// What a user does with the folder: an export of a new set, or a restore.
struct Job {
  const char* name;
  std::function<void(const fs::path&)> run;
};
const Job kJobs[] = {
    {"exportar",
     [](const fs::path& dir) {
       StagedSet set(dir, kTablePlace, {kSet}, "exportar");
       writeTable(set.folder(), "A", "nuevo");
       writeTable(set.folder(), "B", "nuevo");
       set.commit();
     }},
    {"restaurar",
     [](const fs::path& dir) { restoreEarlier(dir, kTablePlace, {kSet}, "restaurar"); }},
};

#ifndef _WIN32
// Every entry below `dir`, with what it is: a file's bytes and permissions, a link's
// target, or a folder.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    const fs::file_status s = fs::symlink_status(e.path());
    if (fs::is_symlink(s)) {
      entries[name] = "-> " + fs::read_symlink(e.path()).string();
    } else if (fs::is_regular_file(s)) {
      entries[name] =
          std::to_string(static_cast<unsigned>(s.permissions())) + " " + test::readFile(e.path());
    } else {
      entries[name] = "<carpeta>";
    }
  }
  return entries;
}

constexpr uid_t kAnotherUser = 65534;  // nobody

// Runs the job in a child process as `user` (this one when it is the same); returns 0
// when it completed, 1 with its message when it was refused, 2 for anything else.
int runAs(uid_t user, const Job& job, const fs::path& dir, std::string& message) {
  TempDir out;
  fs::permissions(out.path(), fs::perms::all);
  const int code = test::inChildProcess([&] {
    if (user != ::geteuid() && ::setuid(user) != 0) return 3;
    try {
      job.run(dir);
      return 0;
    } catch (const TableError& e) {
      test::writeFile(out / "mensaje", e.what());
      return 1;
    } catch (const std::exception& e) {
      test::writeFile(out / "mensaje", e.what());
      return 2;
    }
  });
  message = fs::exists(out / "mensaje") ? test::readFile(out / "mensaje") : "";
  return code;
}

void chownAll(const fs::path& p, uid_t user) {
  ASSERT_EQ(::lchown(p.c_str(), user, static_cast<gid_t>(-1)), 0) << p;
  if (fs::is_directory(fs::symlink_status(p))) {
    for (const auto& e : fs::recursive_directory_iterator(p)) {
      ASSERT_EQ(::lchown(e.path().c_str(), user, static_cast<gid_t>(-1)), 0) << e.path();
    }
  }
}

// What stands in the way of a run in a shared planner folder, and what clears it.
struct Obstaculo {
  const char* name;
  bool needsRoot;  // to make files another user's
  std::function<void(const fs::path&)> arrange;
  std::vector<std::string> words;
  std::function<void(const fs::path&)> clear;  // what the other user or the technician does
};
const Obstaculo kObstaculos[] = {
    {"the earlier set is another user's",
     true,
     [](const fs::path& dir) {
       fs::permissions(dir, fs::perms::all);
       chownAll(dir / "A.DBF", kAnotherUser);
       chownAll(dir / "B.DBF", kAnotherUser);
       fs::permissions(dir / kEarlier, fs::perms::owner_all | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read |
                                           fs::perms::others_exec);
     },
     {"vestran-tablas-anteriores", "es del usuario root", "Pida a root que la borre",
      "No se ha modificado ninguna tabla."},
     [](const fs::path& dir) { chownAll(dir / kEarlier, kAnotherUser); }},
    {"another user's table in a sticky shared folder",
     true,
     [](const fs::path& dir) {
       fs::permissions(dir, fs::perms::all | fs::perms::sticky_bit);
       chownAll(dir / kEarlier, kAnotherUser);
       chownAll(dir / "A.DBF", kAnotherUser);
     },
     {"B.DBF es del usuario root", "solo root puede reemplazarlo", "Pida a root",
      "No se ha modificado ninguna tabla."},
     [](const fs::path& dir) { chownAll(dir / "B.DBF", kAnotherUser); }},
    {"another user's index of a table in a sticky shared folder",
     true,
     [](const fs::path& dir) {
       test::writeFile(dir / "B.MDX", "índice");
       fs::permissions(dir, fs::perms::all | fs::perms::sticky_bit);
       chownAll(dir / kEarlier, kAnotherUser);
       chownAll(dir / "A.DBF", kAnotherUser);
       chownAll(dir / "B.DBF", kAnotherUser);
     },
     {"B.MDX es del usuario root", "solo root puede reemplazarlo", "Pida a root",
      "No se ha modificado ninguna tabla."},
     [](const fs::path& dir) { chownAll(dir / "B.MDX", kAnotherUser); }},
    {"a read-only live table",
     false,
     [](const fs::path& dir) {
       fs::permissions(dir, fs::perms::all);
       chownAll(dir, kAnotherUser);
       fs::permissions(dir / "B.DBF",
                       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     {"La tabla B.DBF", "está marcada como de solo lectura", "quítele esa marca",
      "No se ha modificado ninguna tabla."},
     [](const fs::path& dir) {
       fs::permissions(dir / "B.DBF", fs::perms::owner_write, fs::perm_options::add);
     }},
};

// Runs each case of `kObstaculos` that does or does not need another user, with each job.
void probarObstaculos(bool deOtroUsuario) {
  const bool root = ::geteuid() == 0;
  for (const Obstaculo& c : kObstaculos) {
    if (c.needsRoot != deOtroUsuario) continue;
    for (const Job& job : kJobs) {
      SCOPED_TRACE(std::string(c.name) + ", " + job.name);
      TempDir work;
      const fs::path dir = work / "DTEMP";
      fs::create_directories(dir);
      twoExports(dir);
      c.arrange(dir);
      const uid_t user = root ? kAnotherUser : ::geteuid();
      const auto before = snapshot(dir);
      std::string message;
      EXPECT_EQ(runAs(user, job, dir, message), 1) << message;
      for (const std::string& w : c.words) {
        EXPECT_NE(message.find(w), std::string::npos) << w << "\n" << message;
      }
      EXPECT_EQ(snapshot(dir), before);

      c.clear(dir);
      EXPECT_EQ(runAs(user, job, dir, message), 0) << message;
      EXPECT_FALSE(fs::exists(dir / "vestran-exportacion"));
    }
  }
}

// Two users share a planner folder. Whatever of the other user's stands in the way, a run
// of this user either completes or changes nothing at all, and says whose files they are
// and what to do; once the obstacle is gone, the same run completes.
TEST(SharedFolder, ARunThatCouldNotFinishChangesNothingAndSaysWhatStandsInTheWay) {
  probarObstaculos(false);
}

TEST(SharedFolder, AnotherUsersFilesInTheWayAreNamedWithWhoCanRemoveThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to act as another user";
  probarObstaculos(true);
}

// A folder every user may change: what one user's run leaves there (the earlier set's
// folder) lets the others work there too.
TEST(SharedFolder, AFolderOpenToAllStaysUsableByEachOfItsUsers) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to act as another user";
  TempDir work;
  const fs::path dir = work / "DTEMP";
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::all);
  ::umask(022);
  twoExports(dir);
  EXPECT_EQ(fs::status(dir / kEarlier).permissions() & fs::perms::all, fs::perms::all);
  for (const Job& job : {kJobs[0], kJobs[1], kJobs[1]}) {
    SCOPED_TRACE(job.name);
    std::string message;
    EXPECT_EQ(runAs(kAnotherUser, job, dir, message), 0) << message;
  }
}

// An earlier set this user cannot read is not "missing": the user hears it cannot be read.
TEST(SharedFolder, AnEarlierSetThisUserCannotReadIsSaidSo) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to act as another user";
  TempDir work;
  const fs::path dir = work / "DTEMP";
  fs::create_directories(dir);
  twoExports(dir);
  fs::permissions(dir / kEarlier, fs::perms::owner_all);
  std::string message;
  EXPECT_EQ(runAs(kAnotherUser, kJobs[1], dir, message), 1);
  EXPECT_NE(message.find("No se puede leer la carpeta"), std::string::npos) << message;
  EXPECT_NE(message.find("Pida a quien administra el equipo permiso de lectura"), std::string::npos)
      << message;
}

// A link at a table's name, live or in the earlier set, is refused: what it points to
// (another user's private file, nothing, a named pipe) is never read into a table anyone
// may read, and nothing changes.
TEST(SharedFolder, ALinkAtATablesNameIsNeverFollowedIntoACopy) {
  const std::string secret = "secreto de otro usuario";
  struct Target {
    const char* name;
    std::function<fs::path(const fs::path&)> make;
  } targets[] = {
      {"a private file",
       [&](const fs::path& elsewhere) {
         test::writeFile(elsewhere / "privado", secret);
         fs::permissions(elsewhere / "privado", fs::perms::owner_read | fs::perms::owner_write);
         return elsewhere / "privado";
       }},
      {"nothing", [](const fs::path& elsewhere) { return elsewhere / "no-existe"; }},
      {"a named pipe",
       [](const fs::path& elsewhere) {
         EXPECT_EQ(::mkfifo((elsewhere / "tuberia").c_str(), 0666), 0);
         return elsewhere / "tuberia";
       }},
  };
  struct Where {
    const char* name;
    const char* link;  // relative to the planner folder
    const Job& job;
  } places[] = {
      {"in the earlier set, restored", "vestran-tablas-anteriores/A.DBF", kJobs[1]},
      {"live, exported over", "A.DBF", kJobs[0]},
      {"live, restored over", "A.DBF", kJobs[1]},
  };
  for (const Target& t : targets) {
    for (const Where& w : places) {
      SCOPED_TRACE(std::string(t.name) + ", " + w.name);
      TempDir work;
      TempDir elsewhere;
      const fs::path dir = work / "DTEMP";
      fs::create_directories(dir);
      twoExports(dir);
      fs::remove(dir / w.link);
      fs::create_symlink(t.make(elsewhere.path()), dir / w.link);
      const auto before = snapshot(dir);
      try {
        w.job.run(dir);
        ADD_FAILURE() << "the link was taken";
      } catch (const TableError& e) {
        EXPECT_NE(std::string(e.what()).find("A.DBF es un enlace a otro archivo"),
                  std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("No se ha modificado ninguna tabla."),
                  std::string::npos)
            << e.what();
      }
      EXPECT_EQ(snapshot(dir), before);
      for (const auto& [name, content] : snapshot(dir)) {
        EXPECT_EQ(content.find(secret), std::string::npos) << name;
      }
    }
  }
}

// The folders vestran makes beside the tables and beside a result take the sharing of the
// folder they are in, its sticky bit included.
TEST(SharedFolder, WhatVestranCreatesTakesTheFoldersSharingAndItsStickyBit) {
  const mode_t mask = ::umask(022);
  for (const fs::perms mode :
       {fs::perms(0755), fs::perms(0777), fs::perms(0777) | fs::perms::sticky_bit}) {
    SCOPED_TRACE(std::to_string(static_cast<unsigned>(mode)));
    TempDir work;
    const fs::path dir = work / "compartida";
    fs::create_directories(dir);
    fs::permissions(dir, mode);
    twoExports(dir);
    const std::string_view documents[] = {"R.xml"};
    for (const char* content : {"uno", "dos"}) {
      StagedSet result(dir, kResultPlace, {.documents = documents}, "importar");
      test::writeFile(result.folder() / "R.xml", content);
      result.commit();
    }
    for (const char* made : {kEarlier, "vestran-resultado-anterior"}) {
      EXPECT_EQ(fs::status(dir / made).permissions(), mode) << made;
    }
    EXPECT_EQ(test::readFile(dir / "vestran-resultado-anterior" / "R.xml"), "uno");
  }
  ::umask(mask);
}

// In a folder with the sticky bit another user cannot rename a file of theirs over what
// vestran keeps; and what another user put there all the same (a folder an earlier version
// of vestran made without the bit) is never put back in place of this user's files.
TEST(SharedFolder, InAStickyFolderWhatIsKeptIsNoOtherUsersToReplace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to act as another user";
  TempDir work;
  const fs::path dir = work / "compartida";
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::all | fs::perms::sticky_bit);
  twoExports(dir);
  const std::string_view documents[] = {"R.xml"};
  for (const char* content : {"uno", "dos"}) {
    StagedSet result(dir, kResultPlace, {.documents = documents}, "importar");
    test::writeFile(result.folder() / "R.xml", content);
    result.commit();
  }
  // Another user's attempt: a file of theirs renamed over each kept one.
  const auto replaceAs = [&](uid_t user, const fs::path& kept) {
    return test::inChildProcess([&] {
      if (::setuid(user) != 0) return 3;
      const fs::path mine = kept.parent_path() / "mio.tmp";
      if (::rename((dir / "suyo").c_str(), mine.c_str()) != 0) {
        test::writeFile(mine, "de otro usuario");
      }
      return ::rename(mine.c_str(), kept.c_str()) == 0 ? 0 : 1;
    });
  };
  const fs::path keptTable = dir / kEarlier / "A.DBF";
  const fs::path keptResult = dir / "vestran-resultado-anterior" / "R.xml";
  for (const fs::path& kept : {keptTable, keptResult}) {
    SCOPED_TRACE(kept.string());
    const std::string before = test::readFile(kept);
    EXPECT_EQ(replaceAs(kAnotherUser, kept), 1);
    EXPECT_EQ(test::readFile(kept), before);
    // The same folder without its sticky bit, as an earlier vestran left it: the other
    // user can, and this user's restore refuses what they put there, naming them.
    fs::permissions(kept.parent_path(), fs::perms::sticky_bit, fs::perm_options::remove);
    fs::remove(kept.parent_path() / "mio.tmp");
    EXPECT_EQ(replaceAs(kAnotherUser, kept), 0);
    const auto snapshotBefore = snapshot(dir);
    try {
      if (kept == keptTable) {
        restoreEarlier(dir, kTablePlace, {kSet}, "restaurar");
      } else {
        restoreEarlier(dir, kResultPlace, {.documents = documents}, "restaurar-resultado");
      }
      ADD_FAILURE() << "put back";
    } catch (const TableError& e) {
      EXPECT_NE(std::string(e.what()).find("es del usuario nobody, no de usted (root)"),
                std::string::npos)
          << e.what();
    }
    EXPECT_EQ(snapshot(dir), snapshotBefore);
  }
}

// A copy, in the earlier set or back in place, has the permissions of what it copies.
TEST(SharedFolder, ACopiedTableKeepsItsReaders) {
  TempDir work;
  const fs::path dir = work / "DTEMP";
  fs::create_directories(dir);
  twoExports(dir);
  const fs::perms privada = fs::perms::owner_read | fs::perms::owner_write;
  fs::permissions(dir / "A.DBF", privada);
  kJobs[0].run(dir);
  EXPECT_EQ(fs::status(dir / kEarlier / "A.DBF").permissions(), privada);
  kJobs[1].run(dir);
  EXPECT_EQ(fs::status(dir / "A.DBF").permissions(), privada);
}
#endif

// Files that are not vestran's in the folder of the earlier set stay there through every
// export and restore.
TEST(SharedFolder, OtherFilesInTheEarlierSetsFolderAreLeftAlone) {
  TempDir work;
  const fs::path dir = work / "DTEMP";
  fs::create_directories(dir);
  twoExports(dir);
  test::writeFile(dir / kEarlier / "notas.txt", "mis notas");
  for (const Job& job : {kJobs[0], kJobs[1], kJobs[1]}) {
    SCOPED_TRACE(job.name);
    job.run(dir);
    EXPECT_EQ(test::readFile(dir / kEarlier / "notas.txt"), "mis notas");
    EXPECT_EQ(earlierTables(dir), (std::vector<std::string>{"A", "B"}));
  }
}

}  // namespace
}  // namespace vestran
