#pragma once

// Reading whole files, and where links lead.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "store/os/file_error.hpp"
#include "store/os/replacing.hpp"

namespace vestran::os {

// Where a chain of symbolic links finally leads; the path itself when it is no link.
// Throws FileError for a loop.
std::filesystem::path followLinks(const std::filesystem::path& path);

// The whole content of a regular file (a link is followed). Throws FileError when it is
// missing, not a regular file (a folder, a named pipe, a device), cannot be read, or is
// larger than `maxBytes` (the code is then std::errc::value_too_large, and nothing was
// read); std::bad_alloc when it does not fit in memory.
std::string readWholeFile(const std::filesystem::path& path,
                          std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max());

// A file read to be copied elsewhere: its bytes, and its permissions for the copy.
struct FileCopy {
  std::string bytes;
  Permissions permissions;
};
// Reads a regular file whole as readWholeFile() does, but a link is refused (FileError
// with std::errc::too_many_symbolic_link_levels): what it points to may be a file no one
// meant to copy.
FileCopy readForCopy(const std::filesystem::path& path,
                     std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max());

}  // namespace vestran::os
