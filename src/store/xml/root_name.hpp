#pragma once

// What kind of XML document a file is, by its root element, read from its first bytes
// only.

#include <filesystem>
#include <optional>
#include <string>

namespace vestran {

// The local name of the root element of the XML document in `file` (a regular file),
// from its first 64 kB; nullopt when those bytes do not start an XML document or the file
// cannot be read. Never throws but std::bad_alloc.
std::optional<std::string> rootNameOf(const std::filesystem::path& file);

}  // namespace vestran
