/*
 * Finds table files in a folder whatever their letter case. tableBaseName reduces a name to its
 * upper-case base, filesNamedIgnoringCase lists the folder's matching entries, and findTableFile
 * takes the first .DBF among them.
 */
#include "store/table/table_files.hpp"

#include <system_error>

#include "store/os/folders.hpp"
#include "store/os/paths.hpp"
#include "store/text.hpp"

namespace vestran {

namespace fs = std::filesystem;

std::string tableBaseName(std::string_view name) {
  std::string upper = asciiUpper(name);
  // "plan.dbf" and "PLAN" both give "PLAN". A name that is only ".DBF" keeps its suffix, because
  // the size must exceed 4.
  if (upper.size() > 4 && upper.ends_with(".DBF")) upper.resize(upper.size() - 4);
  return upper;
}

std::vector<fs::path> filesNamedIgnoringCase(const fs::path& dir, std::string_view fileName) {
  std::vector<fs::path> found;
  const fs::path exact = dir / os::pathFromUtf8(fileName);
  std::error_code ec;
  // The exact spelling goes first, so it is the one chosen when several spellings exist.
  // symlink_status also counts a link whose target is missing.
  if (fs::exists(fs::symlink_status(exact, ec))) found.push_back(exact);
  const std::string wanted = asciiUpper(fileName);
  for (const fs::path& entry : os::listFolder(dir, ec)) {
    // Without this skip the exact spelling would be listed a second time by the folder scan.
    if (entry.filename() == exact.filename()) continue;
    if (asciiUpper(os::pathToUtf8(entry.filename())) == wanted) found.push_back(entry);
  }
  return found;
}

std::optional<fs::path> findTableFile(const fs::path& dir, std::string_view table) {
  const auto files = filesNamedIgnoringCase(dir, tableBaseName(table) + ".DBF");
  if (files.empty()) return std::nullopt;
  return files.front();
}

}  // namespace vestran
