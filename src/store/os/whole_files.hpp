#pragma once

// Reading whole files, and where links lead.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "comun/Entradas.hpp"
#include "store/os/file_error.hpp"
#include "store/os/replacing.hpp"

namespace vestran::os {

// What stands at `path`, a link itself rather than what it points to.
Entrada entryAt(const std::filesystem::path& path);

// Whether `a` and `b` name the same entry of one folder: the folder resolved through links,
// the last name as it is (letter case aside on Windows, whose names ignore it).
bool sameEntry(const std::filesystem::path& a, const std::filesystem::path& b);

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

// A small file of vestran's beside the tables (a record, a history), as it was found.
struct SmallFile {
  enum class State {
    missing,
    read,        // `bytes` holds it
    link,        // a symbolic link: what it points to is not read
    folder,      // a folder of that name
    notAFile,    // a named pipe, a device or a socket
    tooBig,      // larger than it may be: not read at all
    unreadable,  // this user may not read it, or the disk failed: `error` says why
  };
  State state = State::missing;
  std::string bytes;
  std::error_code error;
};

// Reads `path` only when it is a regular file of at most `maxBytes`: never through a link,
// never waiting for a named pipe or a device, never more than `maxBytes` into memory.
// Never throws but std::bad_alloc.
SmallFile readSmallFile(const std::filesystem::path& path, std::uint64_t maxBytes);

// Why a small file was not read, in Spanish ("es un enlace a otro archivo"); empty when it
// was read or is missing.
std::string whyNotRead(const SmallFile& file, std::uint64_t maxBytes);

}  // namespace vestran::os
