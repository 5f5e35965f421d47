// What stands in the way of changing a folder's entries on Windows: links and the
// read-only mark. Access rights are left to the operations themselves, which report them.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "store/os/obstacles.hpp"
#include "store/os/paths.hpp"

namespace vestran::os {

namespace fs = std::filesystem;

std::optional<Obstacle> obstacleToChanging(const fs::path&) { return std::nullopt; }

std::optional<Obstacle> obstacleToMoving(const fs::path&) { return std::nullopt; }

std::optional<Obstacle> obstacleToReplacing(const fs::path& file) {
  const DWORD attributes = ::GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return Obstacle{Obstacle::Kind::link, file, {}};
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Obstacle{Obstacle::Kind::notAFile, file, {}};
  if (attributes & FILE_ATTRIBUTE_READONLY) return Obstacle{Obstacle::Kind::readOnly, file, {}};
  return std::nullopt;
}

bool isStickyFolder(const fs::path&) { return false; }

std::string currentUser() {
  wchar_t name[257] = {};
  DWORD size = 257;
  if (!::GetUserNameW(name, &size)) return {};
  return pathToUtf8(fs::path(name));
}

std::string machineName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!::GetComputerNameW(name, &size)) return {};
  return pathToUtf8(fs::path(name));
}

std::string ownerOf(const fs::path&) { return {}; }

}  // namespace vestran::os
