#pragma once

// A set of files written together: the planner's tables, or a document's result. The new
// set is written in a folder beside the live files and takes their place only once it is
// complete, so that the planner (or Colmeda) finds either the earlier set or the new one,
// never a mix and never half a file: an error half-way, a full disk or a kill leave the
// earlier set as it was.
//
// The set it replaces is kept as the earlier version, in a folder of its own beside the
// live files (see SetPlace), so that it can be put back (restoreEarlier); putting back is
// a set like any other, so doing it again brings the newer set back.
//
// Before anything moves, the commit checks that this user can finish it: that no other
// program holds a member, that no member is a link, a read-only file or another user's
// file in a shared folder, and that the earlier version can be replaced. A run that could
// not finish is refused with every file as it was.
//
// The final step moves the members into place one by one, in a few milliseconds. It is
// decided by a mark written once every new member and the copy of the set it replaces
// are on disk: a run killed inside the step leaves the mark, and the next run on the
// folder completes the step before anything else (see recoverStagedSets); a run killed
// before it leaves no mark, and the next run discards the unfinished set. A move that
// fails for any other reason puts back what had moved. While the step runs, the members it
// moves are held (on Windows, each until it is moved), so that a program that respects
// their locks cannot open any of them. Files of the folder that are not of the set (SOLUC,
// the planner's own, other documents) are never touched, nor are files of other programs
// in the folder of earlier versions.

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

#include "store/staging/set_place.hpp"

namespace vestran {

// What a set holds:
// - tables, by base name ("ASIGT": ASIGT.DBF in any letter case, with its .MDX index);
// - files of exact names that travel with them (a record of the set). Such a file is
//   small: one larger than `maxFileBytes`, a link, a pipe or one this user cannot read is
//   not copied with the set it belongs to, and the new one takes its name all the same; a
//   folder of that name is left alone, and the set goes without that file;
// - documents of exact names, of any size (a result): a link at a document's name is
//   replaced itself, unread and not kept; anything else but a regular file there is
//   refused.
// The members replaced are kept as they are, without reading them where the disk allows
// (os::keepCopy).
struct SetLayout {
  std::span<const std::string_view> tables{};
  std::span<const std::string_view> files{};
  std::span<const std::string_view> documents{};
  std::uint64_t maxFileBytes = 256 * 1024;
};

// How a commit ended, once the set is in place.
struct CommitOutcome {
  std::chrono::microseconds duration{0};  // how long the final step took
  // Said when the set replaced could not be kept for going back (the new one is in place
  // all the same); the next run tries again.
  std::optional<std::string> warning;
  // For the run report: the files of the set that were not copied or not placed, and why.
  std::vector<std::string> filesLeftOut;
};

// What a commit does with the earlier version.
enum class EarlierGeneration {
  replace,  // the set replaced becomes the earlier version
  keep,     // the earlier version stays: the set replaced equals the new one, and keeping
            // it would lose the way back to the set before
};

// What taking a folder did with a set a stopped run left there.
struct Recovery {
  enum class Outcome {
    none,       // there was none
    discarded,  // not decided: the earlier files stayed
    completed,  // decided: the set was put in place
  };
  Outcome outcome = Outcome::none;
  std::string kind;  // what the set was for, as its run named it (see StagedSet)
};

class StagedSet {
 public:
  // Starts a set of `layout` in `dir` (every member of the set, also those this set will
  // not have), with an empty folder of its own inside `dir`, named by `place`. `kind` says
  // what the set is for ("exportar", "restaurar"): a run that completes it after a kill is
  // told. Requires the folder's run lock: taking it (HeldFolder::take) completes or
  // discards a set a stopped run left. Throws TableError.
  StagedSet(const std::filesystem::path& dir, const SetPlace& place, SetLayout layout,
            std::string_view kind = {});
  // Discards the set unless it was committed.
  ~StagedSet();
  StagedSet(const StagedSet&) = delete;
  StagedSet& operator=(const StagedSet&) = delete;

  // Where the set's members are created, written and read back.
  const std::filesystem::path& folder() const { return folder_; }

  // Throws TableLockedError when another program holds one of the live members of the
  // set, and TableError when this user could not replace one of them or the earlier
  // version (a link, a read-only file, another user's file or folder, something else than
  // a file at a document's name or at a name in the folder of earlier versions); nothing
  // is changed. Lets a run stop before its work rather than at its end.
  void requireReplaceable() const;

  // Puts every member of the set in the place of the live one of its name (removing a
  // table's .MDX index and copies of its name in another letter case), removes the live
  // members the set does not have, and keeps those replaced as the earlier version
  // (unless `earlier` says to keep the one there). Then calls `afterPlaced` (the run
  // notes what it did), and only then removes the set's folder: a run killed anywhere
  // after the set was decided, `afterPlaced` included, is told by the next one that its
  // set was completed (Recovery). Throws as requireReplaceable() does, with nothing
  // changed; and TableError when a move fails, after putting back what had moved (or,
  // when even that fails, saying what the folder holds: the next run completes the set).
  CommitOutcome commit(EarlierGeneration earlier = EarlierGeneration::replace,
                       const std::function<void()>& afterPlaced = {});

 private:
  std::filesystem::path dir_;
  const SetPlace* place_;
  std::filesystem::path folder_;
  SetLayout layout_;
  std::vector<std::string> tables_, files_, documents_;
  std::string kind_;
  bool committed_ = false;
};

// Completes the final step of every set a stopped run decided on in `dir`, of any kind,
// or discards a set it did not finish. Called with the folder's run lock held, before
// anything else. Throws TableLockedError when another program holds a file that the step
// must replace, and TableError when this user cannot complete it (saying who can) or when
// the folder holds something else than a folder at the names vestran keeps for its own.
Recovery recoverStagedSets(const std::filesystem::path& dir);

// The folder of the earlier versions of `place`'s sets in `dir`.
std::filesystem::path earlierFolder(const std::filesystem::path& dir, const SetPlace& place);

// The tables kept as the earlier version in `dir`, by name; empty when there is none.
// Throws TableError when the folder is there but cannot be read.
std::vector<std::string> earlierTables(const std::filesystem::path& dir);

// Throws TableError, saying why, when there is no earlier version of `layout` to put back,
// or when one of its tables or documents is not a regular file or is another user's in a
// shared folder with the sticky bit (naming that user). Changes nothing.
void requireRestorable(const std::filesystem::path& dir, const SetPlace& place,
                       const SetLayout& layout);

// Puts the earlier version of `layout` back in place of the live one, all or nothing,
// keeping the live one as the earlier version; the set's kind is `kind`. The files of the
// layout named in `given` get that content instead of the earlier one's (a record that
// notes the restore); `afterPlaced` as for StagedSet::commit. Requires the folder's run
// lock. Throws TableError when there is no earlier version, when one of its tables or
// documents is not a regular file, or is another user's in a shared folder with the
// sticky bit (naming that user), when the disk lacks room (nothing is changed then), and
// as StagedSet::commit does.
CommitOutcome restoreEarlier(const std::filesystem::path& dir, const SetPlace& place,
                             SetLayout layout, std::string_view kind,
                             const std::map<std::string, std::string>& given = {},
                             const std::function<void()>& afterPlaced = {});

}  // namespace vestran
