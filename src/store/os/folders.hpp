#pragma once

// Folders as vestran uses them: listed, and removed with what they hold, at any path
// length; their changes made durable.

#include <filesystem>
#include <system_error>
#include <vector>

#include "store/os/replacing.hpp"

namespace vestran::os {

// The entries of `dir`, as paths inside it, in no particular order. Sets `ec` when the
// folder cannot be read (then the list is what was read).
std::vector<std::filesystem::path> listFolder(const std::filesystem::path& dir,
                                              std::error_code& ec);

// Removes a folder and what it holds, as far as it can: an entry that cannot be removed
// is left, and so is the folder then. Never throws, and never loops: each entry is tried
// once (the library's own removal can spin on an entry it cannot read, as with a path
// past 260 characters on Windows).
void removeFolder(const std::filesystem::path& folder);

// Makes the renames and removals in the folder durable. Throws FileError.
void syncDirectory(const std::filesystem::path& dir);

// Whether this process may create files in the folder.
bool canCreateFilesIn(const std::filesystem::path& dir);

enum class NewEntry { file, folder };

// The permissions of a new entry vestran makes in `folder`: its owner's as usual, and for
// the group and the others what the folder itself gives them (reading, writing and, for a
// folder, passing), so that a folder several users share stays usable by each of them; a
// new folder in a folder with the sticky bit gets it too. None on Windows, where an entry
// takes its folder's access.
Permissions sharedAccessIn(const std::filesystem::path& folder, NewEntry entry);

// Creates the folder `folder` (its parent exists) with sharedAccessIn() its parent; sets
// `ec` when it cannot. A folder already there is left as it is.
void createSharedFolder(const std::filesystem::path& folder, std::error_code& ec);

}  // namespace vestran::os
