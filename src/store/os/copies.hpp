#pragma once

// What vestran keeps of a file it replaces: a second copy that stays as it is, made
// without reading the file where the disk allows.

#include <filesystem>

#include "store/os/detail/native_file.hpp"

namespace vestran::os {

// How a copy was made.
enum class CopyMade {
  link,   // a second name of the same file: vestran replaces its files by renaming new ones
          // over them, never by writing into them, so the second name keeps what it had
  clone,  // the same blocks, shared until either changes (Btrfs, XFS)
  bytes,  // the bytes copied a piece at a time, the holes of a sparse file left holes
};

// Makes `copy` (a new name on the disk of `source`, which must not exist) hold what the
// open regular file `source` holds, with its permissions; durable on return, but for the
// entry in its folder (syncDirectory). Only a file of this user's own gets a second name:
// the copy of another user's file is this user's, so that no one else may change it. A
// file of any size costs no memory beyond a piece. Throws FileError, leaving no `copy`.
CopyMade keepCopy(const detail::NativeFile& source, const std::filesystem::path& copy);

// The same for the file at `source`, opened for reading; a link there is refused (FileError
// with std::errc::too_many_symbolic_link_levels), and so is anything but a regular file.
CopyMade keepCopy(const std::filesystem::path& source, const std::filesystem::path& copy);

}  // namespace vestran::os
