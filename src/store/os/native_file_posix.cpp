// The file primitives on Linux: open-file-description locks, which other processes and
// other opens in this one see, and rename for replacing in one step.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "store/os/detail/native_file.hpp"
#include "store/os/file_error.hpp"
#include "store/os/paths.hpp"

#ifndef F_OFD_SETLK
#error "vestran holds tables with open-file-description locks (Linux 3.15 or later)"
#endif

namespace vestran::os::detail {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what, const fs::path& path, int error) {
  throwFileError(what, path, {error, std::generic_category()});
}

int fdOf(std::intptr_t handle) { return static_cast<int>(handle); }

// Takes a lock over the whole file, without waiting.
bool lockWholeFile(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Closes `fd` and throws when it is not a regular file.
void requireRegular(int fd, const fs::path& path) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    fail("No se pudo abrir", path, error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    throwFileError("No se pudo abrir", path, std::make_error_code(std::errc::invalid_argument));
  }
}

// Flags of every open: never wait for the writer of a named pipe, never become the
// controlling terminal, never pass to a child.
constexpr int kOpenFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

int linkFlags(AtOpenLink atLink) { return atLink == AtOpenLink::refuse ? O_NOFOLLOW : 0; }

}  // namespace

void NativeFile::close() noexcept {
  if (handle_ != kClosed) ::close(fdOf(handle_));
  handle_ = kClosed;
}

NativeFile NativeFile::openHeld(const fs::path& path, WhenHeld, AtOpenLink atLink) {
  // Only Windows programs hold a file for a moment after it was written; here a hold is
  // another program's, and is reported at once.
  short lockType = F_WRLCK;
  const int flags = kOpenFlags | linkFlags(atLink);
  int fd = ::open(path.c_str(), O_RDWR | flags);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    fd = ::open(path.c_str(), O_RDONLY | flags);
    lockType = F_RDLCK;
  }
  if (fd < 0) fail("No se pudo abrir", path, errno);
  requireRegular(fd, path);
  if (!lockWholeFile(fd, lockType)) {
    const int error = errno;
    ::close(fd);
    if (error == EAGAIN || error == EACCES) throw FileHeld(pathToUtf8(path));
    fail("No se pudo bloquear", path, error);
  }
  return NativeFile(fd, path);
}

NativeFile NativeFile::openForReading(const fs::path& path, AtOpenLink atLink) {
  const int fd = ::open(path.c_str(), O_RDONLY | kOpenFlags | linkFlags(atLink));
  if (fd < 0) fail("No se pudo abrir", path, errno);
  requireRegular(fd, path);
  return NativeFile(fd, path);
}

std::optional<NativeFile> NativeFile::createHeld(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return std::nullopt;
    fail("No se pudo crear", path, errno);
  }
  NativeFile file(fd, path);
  // Held from the start, so that no one takes it for the litter of a killed run.
  if (!lockWholeFile(fd, F_WRLCK)) {
    const int error = errno;
    file.close();
    ::unlink(path.c_str());
    fail("No se pudo bloquear", path, error);
  }
  return file;
}

NativeFile NativeFile::takeLock(const fs::path& path) {
  // Open for writing where allowed, so that the run can say who it is; reading is all the
  // lock needs.
  const auto openExisting = [&] {
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | kOpenFlags);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
      fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | kOpenFlags);
    }
    return fd;
  };
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = openExisting();
    if (fd < 0 && errno == ENOENT) {
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | kOpenFlags, 0666);
      if (fd < 0 && errno == EEXIST) continue;  // another run created it meanwhile
      // Readable and writable by every user whatever the umask: any of them may take it and
      // say so in it. A file system without permissions (FAT, a Windows share) refuses, and
      // needs none.
      if (fd >= 0) (void)::fchmod(fd, 0666);
    }
    if (fd < 0) fail("No se pudo abrir", path, errno);
    requireRegular(fd, path);
    // flock() needs no write access to the file, unlike a write lock through fcntl().
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) throw FileHeld(pathToUtf8(path));
      fail("No se pudo bloquear", path, error);
    }
    return NativeFile(fd, path);
  }
  fail("No se pudo crear", path, EEXIST);
}

std::uint64_t NativeFile::size() const {
  struct stat info {};
  if (::fstat(fdOf(handle_), &info) != 0) fail("No se pudo leer", path_, errno);
  return static_cast<std::uint64_t>(info.st_size);
}

std::size_t NativeFile::readInto(std::uint64_t offset, char* buffer, std::size_t length) const {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n =
        ::pread(fdOf(handle_), buffer + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("No se pudo leer", path_, errno);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void NativeFile::writeAt(std::uint64_t offset, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fdOf(handle_), bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("No se pudo escribir", path_, errno);
    done += static_cast<std::size_t>(n);
  }
}

void NativeFile::resizeAndSync(std::uint64_t size) {
  if (::ftruncate(fdOf(handle_), static_cast<off_t>(size)) != 0 || ::fsync(fdOf(handle_)) != 0) {
    fail("No se pudo escribir", path_, errno);
  }
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> NativeFile::dataRanges() const {
  const auto end = static_cast<off_t>(size());
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  for (off_t at = 0; at < end;) {
    const off_t data = ::lseek(fdOf(handle_), at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;                        // only a hole is left
    if (data < 0) return {{0, static_cast<std::uint64_t>(end)}};  // no telling: all of it
    off_t hole = ::lseek(fdOf(handle_), data, SEEK_HOLE);
    if (hole < 0 || hole > end) hole = end;
    ranges.emplace_back(static_cast<std::uint64_t>(data), static_cast<std::uint64_t>(hole));
    at = hole;
  }
  return ranges;
}

std::error_code NativeFile::linkAs(const fs::path& name) const {
  // Through the descriptor: the name the file was opened by may lead elsewhere by now.
  const std::string self = "/proc/self/fd/" + std::to_string(fdOf(handle_));
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return {};
  }
  return {errno, std::generic_category()};
}

std::error_code NativeFile::cloneInto(const NativeFile& target) const {
  if (::ioctl(fdOf(target.handle_), FICLONE, fdOf(handle_)) == 0) return {};
  return {errno, std::generic_category()};
}

bool NativeFile::ownedByCurrentUser() const {
  struct stat info {};
  return ::fstat(fdOf(handle_), &info) == 0 && info.st_uid == ::geteuid();
}

Permissions NativeFile::permissions() const {
  struct stat info {};
  if (::fstat(fdOf(handle_), &info) != 0) fail("No se pudo leer", path_, errno);
  return static_cast<std::uint32_t>(info.st_mode & 07777);
}

void NativeFile::setPermissions(Permissions permissions, const fs::path& replaced) {
  struct stat info {};
  mode_t mode = 0;
  if (permissions) {
    mode = static_cast<mode_t>(*permissions);
  } else if (!replaced.empty() && ::stat(replaced.c_str(), &info) == 0) {
    mode = info.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fdOf(handle_), mode) != 0) {
    // A file system without permissions (FAT, a Windows share) has none to give.
    if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP) return;
    fail("No se pudo escribir", path_, errno);
  }
}

void renameReplacing(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) fail("No se pudo reemplazar", to, errno);
}

void requireWritable(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 0222) == 0) {
    fail("No se pudo escribir", path, EACCES);
  }
}

void syncDirectory(const fs::path& dir) {
  const fs::path folder = dir.empty() ? fs::path(".") : dir;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail("No se pudo asegurar en el disco la carpeta", folder, errno);
  const int result = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  // Some file systems (FUSE and network mounts) cannot sync a folder: nothing to do there.
  if (result != 0 && error != EINVAL && error != ENOTSUP && error != EOPNOTSUPP) {
    fail("No se pudo asegurar en el disco la carpeta", folder, error);
  }
}

bool canCreateIn(const fs::path& dir) { return ::access(dir.c_str(), W_OK | X_OK) == 0; }

std::vector<fs::path> entryNames(const fs::path& dir, std::error_code& ec) {
  std::vector<fs::path> names;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename());
  }
  return names;
}

}  // namespace vestran::os::detail
