// What stands in the way of changing a folder's entries, by the permissions of a POSIX
// system: write access to the folder, and in a folder with the sticky bit (a shared one,
// such as /tmp) ownership of the entry or the folder.

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "store/os/obstacles.hpp"
#include "store/os/paths.hpp"

namespace vestran::os {

namespace fs = std::filesystem;

namespace {

std::string userName(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
    return found->pw_name;
  }
  return std::to_string(uid);
}

bool mayChangeEntriesOf(const fs::path& folder) {
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

fs::path folderOf(const fs::path& entry) {
  return entry.has_parent_path() ? entry.parent_path() : fs::path(".");
}

}  // namespace

std::optional<Obstacle> obstacleToChanging(const fs::path& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return std::nullopt;
  if (mayChangeEntriesOf(folder)) return std::nullopt;
  return Obstacle{Obstacle::Kind::folderNotWritable, folder, userName(info.st_uid)};
}

std::optional<Obstacle> obstacleToMoving(const fs::path& entry) {
  struct stat self {};
  if (::lstat(entry.c_str(), &self) != 0) return std::nullopt;
  const fs::path folder = folderOf(entry);
  if (auto o = obstacleToChanging(folder)) return o;
  struct stat parent {};
  const uid_t me = ::geteuid();
  if (::stat(folder.c_str(), &parent) == 0 && (parent.st_mode & S_ISVTX) && me != 0 &&
      self.st_uid != me && parent.st_uid != me) {
    return Obstacle{Obstacle::Kind::ownedByAnother, entry, userName(self.st_uid)};
  }
  // A folder that changes parent rewrites its own ".." entry.
  if (S_ISDIR(self.st_mode) && !mayChangeEntriesOf(entry)) {
    return Obstacle{Obstacle::Kind::folderNotWritable, entry, userName(self.st_uid)};
  }
  return std::nullopt;
}

std::optional<Obstacle> obstacleToReplacing(const fs::path& file) {
  struct stat self {};
  if (::lstat(file.c_str(), &self) != 0) return std::nullopt;
  if (S_ISLNK(self.st_mode)) return Obstacle{Obstacle::Kind::link, file, userName(self.st_uid)};
  if (!S_ISREG(self.st_mode)) {
    return Obstacle{Obstacle::Kind::notAFile, file, userName(self.st_uid)};
  }
  if ((self.st_mode & 0222) == 0) {
    return Obstacle{Obstacle::Kind::readOnly, file, userName(self.st_uid)};
  }
  return obstacleToMoving(file);
}

bool isStickyFolder(const fs::path& folder) {
  struct stat info {};
  return ::stat(folder.empty() ? "." : folder.c_str(), &info) == 0 && (info.st_mode & S_ISVTX);
}

std::string currentUser() { return userName(::geteuid()); }

std::string machineName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::string ownerOf(const fs::path& entry) {
  struct stat info {};
  if (::lstat(entry.c_str(), &info) != 0) return {};
  return userName(info.st_uid);
}

}  // namespace vestran::os
