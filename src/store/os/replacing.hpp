#pragma once

// Writing whole files in one step, so that a failure or a crash leaves the earlier file or
// the new one and never half of one (through the temporary files of temporaries.hpp).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "store/os/file_error.hpp"

namespace vestran::os {

// Whether the system can rename a file that is open (Windows cannot).
#ifdef _WIN32
inline constexpr bool kRenamesOpenFiles = false;
#else
inline constexpr bool kRenamesOpenFiles = true;
#endif

// A file's permission bits, where the system has them; none means those of the file
// replaced, or the usual ones for a new file.
using Permissions = std::optional<std::uint32_t>;

// What a write does when the name it writes is a symbolic link.
enum class AtLink {
  follow,   // the link's target gets the new content (the status file: users link it)
  replace,  // the link itself is replaced by a new file, and what it pointed to stays
};

// Writes `bytes` to `target` through a temporary file beside it, which is made durable and
// then takes the target's name in one step: a failure or a crash leaves the earlier file
// intact and no temporary behind. Refuses a target marked read-only. The new file gets
// `permissions` when given (a copy keeps its source's), otherwise the replaced file's.
// Throws FileError.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, AtLink atLink,
                         Permissions permissions = std::nullopt);
// The same with the content given in pieces, written one after another.
void writeFileAtomically(const std::filesystem::path& target,
                         std::span<const std::string_view> pieces, AtLink atLink,
                         Permissions permissions = std::nullopt);

// Gives `from` the name `to` in one step, replacing any file of that name; both lie in
// one folder. Throws FileError; then both files are as they were.
void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace vestran::os
