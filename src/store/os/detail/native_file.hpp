#pragma once

// The primitives the file layer needs from the operating system, one implementation per
// system (native_file_posix.cpp, native_file_windows.cpp). Only the os room uses them;
// everything else goes through ExclusiveFile, the writes in replacing.hpp and RunLock.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "store/os/replacing.hpp"

namespace vestran::os::detail {

// What an open does when another program holds the file.
enum class WhenHeld {
  fail,   // throw FileHeld at once
  retry,  // try again for about two seconds first: on Windows an antivirus, the search
          // indexer or a backup client holds a file just written for a moment
};

// What an open does when the name is a symbolic link.
enum class AtOpenLink {
  follow,  // opens what it points to
  refuse,  // throws FileError with std::errc::too_many_symbolic_link_levels
};

// An open file: a descriptor on POSIX systems, a HANDLE on Windows. Closed when destroyed.
class NativeFile {
 public:
  NativeFile() = default;
  ~NativeFile();
  NativeFile(NativeFile&& other) noexcept;
  NativeFile& operator=(NativeFile&& other) noexcept;
  NativeFile(const NativeFile&) = delete;
  NativeFile& operator=(const NativeFile&) = delete;

  // Opens an existing regular file for this process alone (share mode on Windows; an
  // open-file-description lock elsewhere, which other programs and other opens in this
  // process see), for writing where allowed and for reading otherwise. Throws FileHeld
  // when another program holds it, FileError for anything else: a folder, a named pipe
  // or a device is refused without waiting for it.
  static NativeFile openHeld(const std::filesystem::path& path, WhenHeld whenHeld,
                             AtOpenLink atLink = AtOpenLink::follow);

  // Opens a regular file for reading only, holding nothing. Throws FileError (a named pipe
  // or a device is refused without waiting for it).
  static NativeFile openForReading(const std::filesystem::path& path,
                                   AtOpenLink atLink = AtOpenLink::follow);

  // Creates the file, held as openHeld() holds, and never over an existing one: nullopt
  // when the name is taken. Throws FileError.
  static std::optional<NativeFile> createHeld(const std::filesystem::path& path);

  // The lock file of a run: opened (created when missing, so that any user who can use
  // the folder can open it too) without following a link and without needing write
  // access to it, and locked for this process alone. Throws FileHeld when another
  // process holds it, FileError otherwise.
  static NativeFile takeLock(const std::filesystem::path& path);

  bool isOpen() const;
  std::uint64_t size() const;
  // Reads up to `length` bytes from `offset`; fewer at the end of the file.
  std::string read(std::uint64_t offset, std::size_t length) const;
  // The same into `buffer`; returns how many bytes it read.
  std::size_t readInto(std::uint64_t offset, char* buffer, std::size_t length) const;
  // Replaces the whole content by the pieces, one after another, and makes it durable.
  void writeAllAndSync(std::span<const std::string_view> pieces);
  // Writes `bytes` at `offset`, the file growing as needed.
  void writeAt(std::uint64_t offset, std::string_view bytes);
  // Cuts or extends the file to `size` bytes (an extension reads as zeros and takes no
  // room where the disk allows holes) and makes it durable.
  void resizeAndSync(std::uint64_t size);
  // The parts of the file that hold data, as [start, end) in bytes, in order: the holes of
  // a sparse file are left out where the system tells them; the whole file otherwise.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> dataRanges() const;
  // Gives this open file a second name, `name` (which must not exist), on the same disk:
  // the same file, not a copy. Fails with an error code where the disk has no such names
  // (FAT, many network shares), or where the name it was opened by leads elsewhere now.
  std::error_code linkAs(const std::filesystem::path& name) const;
  // Makes the empty file `target` share this file's blocks (a clone, on disks that can:
  // Btrfs, XFS). Fails with an error code elsewhere.
  std::error_code cloneInto(const NativeFile& target) const;
  // Whether the file belongs to the user running this process (always on Windows, where
  // a file's access comes from its folder).
  bool ownedByCurrentUser() const;
  // The file's permissions (none on Windows, where a file takes its folder's).
  Permissions permissions() const;
  // Gives this new file `permissions` when there are some; otherwise those of the file it
  // will replace, or the usual ones when `replaced` is empty or missing (nothing to do on
  // Windows).
  void setPermissions(Permissions permissions, const std::filesystem::path& replaced);
  void close() noexcept;

  // For the messages of a failing operation.
  const std::filesystem::path& path() const { return path_; }

 private:
  NativeFile(std::intptr_t handle, std::filesystem::path path)
      : handle_(handle), path_(std::move(path)) {}

  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t handle_ = kClosed;  // the descriptor, or the HANDLE's value
  std::filesystem::path path_;
};

// Gives `from` the name `to` in one step, replacing a file of that name (a link of that
// name is replaced, not followed); both lie in one folder. On Windows a transient hold is
// retried for about two seconds. Throws FileError; then both are as they were.
void renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Throws FileError when `path` is a file no one may write to (the read-only attribute on
// Windows; no write permission at all elsewhere, which stops even the root user).
void requireWritable(const std::filesystem::path& path);

// Makes the renames and removals in the folder durable (nothing to do on Windows).
// Throws FileError.
void syncDirectory(const std::filesystem::path& dir);

// Whether this process may create files in the folder.
bool canCreateIn(const std::filesystem::path& dir);

// The names of the entries of a folder, "." and ".." aside, in no particular order; on
// Windows also past 260 characters, where the library's own listing finds nothing. Sets
// `ec` when the folder cannot be read.
std::vector<std::filesystem::path> entryNames(const std::filesystem::path& dir,
                                              std::error_code& ec);

}  // namespace vestran::os::detail
