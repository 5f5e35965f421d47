/*
 * A NativeFile owns one handle: it is moved, never copied, and is closed on destruction.
 */
#include "store/os/detail/native_file.hpp"

// What an open file does alike on every system; the rest is in native_file_posix.cpp and
// native_file_windows.cpp.

namespace vestran::os::detail {

NativeFile::~NativeFile() { close(); }

NativeFile::NativeFile(NativeFile&& other) noexcept { *this = std::move(other); }

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
  if (this != &other) {
    // Closes the handle held here first, and leaves the source closed so that its destructor
    // releases nothing.
    close();
    handle_ = other.handle_;
    path_ = std::move(other.path_);
    other.handle_ = kClosed;
  }
  return *this;
}

bool NativeFile::isOpen() const { return handle_ != kClosed; }

std::string NativeFile::read(std::uint64_t offset, std::size_t length) const {
  std::string bytes(length, '\0');
  // Shrinks to what was read: past the end of the file the string comes back shorter.
  bytes.resize(readInto(offset, bytes.data(), length));
  return bytes;
}

void NativeFile::writeAllAndSync(std::span<const std::string_view> pieces) {
  std::uint64_t at = 0;
  for (std::string_view bytes : pieces) {
    writeAt(at, bytes);
    at += bytes.size();
  }
  // Truncates to the total written, so longer earlier content does not linger; pieces "ab" and
  // "cde" leave a 5-byte file.
  resizeAndSync(at);
}

}  // namespace vestran::os::detail
