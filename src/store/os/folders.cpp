#include "store/os/folders.hpp"

#include "store/fault_points.hpp"
#include "store/os/detail/native_file.hpp"

namespace vestran::os {

namespace fs = std::filesystem;

namespace {

// How deep removeFolder goes: vestran's own folders are one or two levels deep.
constexpr int kFolderDepth = 8;

void removeFolderAt(const fs::path& folder, int depth) {
  std::error_code ec;
  for (const fs::path& entry : listFolder(folder, ec)) {
    std::error_code ignored;
    const fs::file_status status = fs::symlink_status(entry, ignored);
    if (fs::is_directory(status) && depth < kFolderDepth) removeFolderAt(entry, depth + 1);
    fs::remove(entry, ignored);
  }
  fs::remove(folder, ec);
}

}  // namespace

std::vector<fs::path> listFolder(const fs::path& dir, std::error_code& ec) {
  std::vector<fs::path> entries = detail::entryNames(dir, ec);
  for (fs::path& e : entries) e = dir / e;
  return entries;
}

void removeFolder(const fs::path& folder) { removeFolderAt(folder, 0); }

void syncDirectory(const fs::path& dir) {
  faults::reach("sincronizar:carpeta");
  detail::syncDirectory(dir);
}

bool canCreateFilesIn(const fs::path& dir) { return detail::canCreateIn(dir); }

}  // namespace vestran::os
