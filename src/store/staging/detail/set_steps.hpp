#pragma once

// Inside the staging room: the steps of putting a set in place, each repeatable by the
// run that completes a stopped one. Not for use outside src/store/staging.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/os/exclusive_file.hpp"
#include "store/staging/detail/set_members.hpp"
#include "store/staging/detail/set_refusals.hpp"

namespace vestran::staging {

// What is held of one member while it is moved into place, and what became of it.
struct Held {
  Member member;
  std::filesystem::path staged;         // the new file; empty when there is none
  os::ExclusiveFile newFile;            // held across the move where the system allows it
  std::vector<os::ExclusiveFile> live;  // the file it replaces, in any letter case
  std::filesystem::path copiedFrom;     // the live file copied to the replaced set
  bool moved = false;                   // the new file is in place
  // The indexes of the live table, moved aside into the set's folder: where they were.
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> indexes;
  bool removed = false;  // the live file copied is gone
};

// Holds the live files of every member (but a link at a document's name, replaced unread)
// and the new files still staged; throws, holding nothing, when another program holds one
// or (for a run's own set) when one cannot be opened for its copy.
std::vector<Held> holdAll(const std::filesystem::path& dir, const SetPlace& place,
                          const std::filesystem::path& folder, const std::vector<Member>& members,
                          Step step);

// Holds the live files of a member, as holdAll does.
std::vector<os::ExclusiveFile> holdLive(const std::filesystem::path& dir, const SetPlace& place,
                                        const Member& m, Step step);

// Keeps a copy of each held live member in `copies`, as it is and with its own permissions
// (os::keepCopy: a second name of the file where the disk allows). A travelling file is
// copied only when it is a small regular file this user can read; `leftOut` says why
// another, or a link at a document's name, was not.
void keepLive(const std::filesystem::path& dir, const SetPlace& place, std::vector<Held>& held,
              const std::filesystem::path& copies, std::uint64_t maxFileBytes,
              std::vector<std::string>& leftOut);

// Moves every held new file into place, each in one step, then removes the live files the
// set does not have and the copies of a name in another letter case; the indexes of the
// tables replaced go last. Records what moved, for putBack. Throws os::FileError.
void moveAll(const std::filesystem::path& dir, const std::filesystem::path& folder,
             std::vector<Held>& held);

// Undoes what moveAll did, from the copy of the replaced set: after it the live files are
// those of before (but for copies of a name in another letter case). Throws os::FileError.
void putBack(const std::filesystem::path& dir, const std::filesystem::path& copies,
             const std::vector<Held>& held);

// The replaced set becomes the earlier version, unless the set keeps the one there.
// Repeatable after a kill at any point. Throws os::FileError.
void settleEarlier(const std::filesystem::path& dir, const SetPlace& place,
                   const std::filesystem::path& folder, const std::vector<Member>& members,
                   EarlierGeneration earlier);

// Removes the folder of a set that is placed and noted: first it takes the name of a done
// set, in one step, so that a kill during the removal still leaves word of the set.
void removeDoneFolder(const std::filesystem::path& dir, const std::filesystem::path& folder,
                      std::string_view kind);

}  // namespace vestran::staging
