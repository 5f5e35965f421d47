#pragma once

// A folder held for one vestran run, from its first look at the files it changes to its
// end: a second run on the same folder, from this process or another, stops at once
// instead of mixing its files with this one's. The planner folder is held by every
// export, import and restore; the folder of a document by every import of it and every
// return to an earlier result.

#include <filesystem>

#include "store/os/exclusive_file.hpp"
#include "store/staging/staged_set.hpp"

namespace vestran {

class HeldFolder {
 public:
  // Takes the folder through the lock file vestran.lck inside it, which any user who can
  // read the folder can take, and writes into it who holds it (user, computer, since
  // when), where it may. Then, before anything else, completes or discards every set a
  // stopped run left there (recoverStagedSets) and removes the temporary files killed runs
  // left. `place` names the folder in the messages. Throws FolderBusyError when another run
  // holds the folder (naming who, when the lock file says), TableLockedError when a set
  // left half-placed cannot be completed because another program holds one of its files,
  // and TableError when the lock cannot be had in a folder this user can write to. Only a
  // folder that is missing or that this user cannot write to is taken without a lock:
  // nothing of it can be changed.
  static HeldFolder take(const std::filesystem::path& dir, const SetPlace& place = kTablePlace);

  const std::filesystem::path& dir() const { return dir_; }
  // True when the folder was taken without a lock (see take).
  bool unlocked() const { return unlocked_; }
  // What taking it did with a set a stopped run left.
  const Recovery& recovered() const { return recovered_; }

 private:
  std::filesystem::path dir_;
  os::LockFile lock_;
  bool unlocked_ = false;
  Recovery recovered_;
};

// Whether `a` and `b` name the same folder (through links, and in any spelling).
bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace vestran
