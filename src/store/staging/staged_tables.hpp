#pragma once

// A set of tables written together. The new tables are written in a folder beside the
// live ones and take their place only once the whole set is complete, so that the planner
// finds either the earlier set or the new one, never a mix and never half a table: an
// error half-way, a full disk or a kill leave the earlier set as it was.
//
// The set it replaces is kept as the earlier generation, in a folder of its own beside the
// live tables, so that it can be put back (restoreEarlierTables); a restore is a set of
// tables like any other, so a second restore brings the newer set back.
//
// Before anything moves, the commit checks that this user can finish it: that no other
// program holds a table, that no table is a link, a read-only file or another user's file
// in a shared folder, and that the earlier generation can be replaced. A run that could
// not finish is refused with every file as it was.
//
// The final step moves the tables into place one by one, in a few milliseconds. It is
// decided by a mark written once every new table and the copy of the earlier set are on
// disk: a run killed inside the step leaves the mark, and the next run on the folder
// completes the step before anything else (see recoverStagedTables); a run killed before
// it leaves no mark, and the next run discards the unfinished set. A move that fails for
// any other reason puts back what had moved. While the step runs, the tables it moves are
// held (on Windows, each until it is moved), so that a planner that respects the tables'
// locks cannot open any of them. Files of the folder that are not of the set (SOLUC, the
// planner's own) are never touched, nor are files of other programs in the folder of the
// earlier generation.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vestran {

// What a set holds: tables by base name ("ASIGT": ASIGT.DBF in any letter case, with its
// .MDX index), and files of exact names that travel with them (a record of the set). Such
// a file is small: one larger than `maxFileBytes`, a link, a pipe or one this user cannot
// read is not copied with the set it belongs to, and the new one takes its name all the
// same; a folder of that name is left alone, and the set goes without that file.
struct SetLayout {
  std::span<const std::string_view> tables;
  std::span<const std::string_view> files{};
  std::uint64_t maxFileBytes = 256 * 1024;
};

// How a commit ended, once the tables are in place.
struct CommitOutcome {
  std::chrono::microseconds duration{0};  // how long the final step took
  // Said when the tables replaced could not be kept for a restore (the new ones are in
  // place all the same); the next run tries again.
  std::optional<std::string> warning;
  // For the run report: the files of the set that were not copied or not placed, and why.
  std::vector<std::string> filesLeftOut;
};

// What a commit does with the earlier generation.
enum class EarlierGeneration {
  replace,  // the set replaced becomes the earlier generation
  keep,     // the earlier generation stays: the set replaced equals the new one, and
            // keeping it would lose the way back to the set before
};

// What taking a folder did with a set a stopped run left there.
struct Recovery {
  enum class Outcome {
    none,       // there was none
    discarded,  // not decided: the earlier tables stayed
    completed,  // decided: the set was put in place
  };
  Outcome outcome = Outcome::none;
  std::string kind;  // what the set was for, as its run named it (see StagedTables)
};

class StagedTables {
 public:
  // Starts a set of `layout` in `dir` (every member of the set, also those this set will
  // not have), with an empty folder of its own inside `dir`. `kind` says what the set is
  // for ("exportar", "restaurar"): a run that completes it after a kill is told. Requires
  // the folder's run lock: taking it (PlannerFolder::take) completes or discards a set a
  // stopped run left. Throws TableError.
  StagedTables(const std::filesystem::path& dir, SetLayout layout, std::string_view kind = {});
  // Discards the set unless it was committed.
  ~StagedTables();
  StagedTables(const StagedTables&) = delete;
  StagedTables& operator=(const StagedTables&) = delete;

  // Where the set's tables are created, written and read back.
  const std::filesystem::path& folder() const { return folder_; }

  // Throws TableLockedError when another program holds one of the live tables of the
  // set, and TableError when this user could not replace one of them or the earlier
  // generation (a link, a read-only table, another user's file or folder); nothing is
  // changed. Lets a run stop before its work rather than at its end.
  void requireReplaceable() const;

  // Puts every table of the set in the place of the live table of its name (removing its
  // .MDX index and copies of the name in another letter case), removes the live tables of
  // the set's names that the set does not have, and keeps the tables replaced as the
  // earlier generation (unless `earlier` says to keep the one there). Then calls
  // `afterPlaced` (the run notes what it did), and only then removes the set's folder: a
  // run killed anywhere after the set was decided, `afterPlaced` included, is told by the
  // next one that its set was completed (Recovery). Throws as requireReplaceable() does,
  // with nothing changed; and TableError when a move fails, after putting back what had
  // moved (or, when even that fails, saying what the folder holds: the next run completes
  // the set).
  CommitOutcome commit(EarlierGeneration earlier = EarlierGeneration::replace,
                       const std::function<void()>& afterPlaced = {});

 private:
  std::filesystem::path dir_;
  std::filesystem::path folder_;
  std::vector<std::string> tables_;
  std::vector<std::string> files_;
  std::string kind_;
  std::uint64_t maxFileBytes_;
  bool committed_ = false;
};

// Completes the final step of a set that a stopped run decided on, or discards a set it
// did not finish. Called with the folder's run lock held, before anything else. Throws
// TableLockedError when another program holds a table that the step must replace, and
// TableError when this user cannot complete it (saying who can) or when the folder holds
// a file of the names vestran keeps for itself.
Recovery recoverStagedTables(const std::filesystem::path& dir);

// The folder of the earlier generation in `dir`.
std::filesystem::path earlierFolder(const std::filesystem::path& dir);

// The tables of the earlier generation kept in `dir`, by name; empty when there is none.
// Throws TableError when the folder is there but cannot be read.
std::vector<std::string> earlierTables(const std::filesystem::path& dir);

// Puts the earlier generation of `layout` back in place of the live one, all or nothing,
// keeping the live one as the earlier generation; the set's kind is "restaurar". The
// files of the layout named in `given` get that content instead of the earlier one's (a
// record that notes the restore); `afterPlaced` as for StagedTables::commit.
// Requires the folder's run lock. Throws TableError when there is no earlier generation,
// when one of its tables is a link, when the disk lacks room for both sets (nothing is
// changed then), and as StagedTables::commit does.
CommitOutcome restoreEarlierTables(const std::filesystem::path& dir, SetLayout layout,
                                   const std::map<std::string, std::string>& given = {},
                                   const std::function<void()>& afterPlaced = {});

}  // namespace vestran
