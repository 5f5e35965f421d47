#include "store/os/folders.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#endif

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
    faults::reach("carpeta:quitar");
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

Permissions sharedAccessIn(const fs::path& folder, NewEntry entry) {
#ifdef _WIN32
  (void)folder;
  (void)entry;
  return std::nullopt;
#else
  struct stat info {};
  if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0) return std::nullopt;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t full = entry == NewEntry::folder ? 0777 : 0666;
  const mode_t owner = full & ~mask & 0700;
  // The group's and the others' bits of the folder; a file takes no pass (x) bit. A folder
  // in a shared folder with the sticky bit gets it too, so that no other user may rename or
  // remove what this one keeps in it.
  const mode_t shared = info.st_mode & (entry == NewEntry::folder ? 0077 | S_ISVTX : 0066);
  return static_cast<std::uint32_t>(owner | shared);
#endif
}

void createSharedFolder(const fs::path& folder, std::error_code& ec) {
  if (!fs::create_directory(folder, ec) || ec) return;
  if (const Permissions p = sharedAccessIn(folder.parent_path(), NewEntry::folder)) {
    std::error_code ignored;  // a file system without permissions has none to give
    fs::permissions(folder, static_cast<fs::perms>(*p), ignored);
  }
}

}  // namespace vestran::os
