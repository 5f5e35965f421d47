#include "store/os/whole_files.hpp"

#include "store/os/detail/native_file.hpp"

namespace vestran::os {

namespace fs = std::filesystem;

namespace {

constexpr int kSymlinkHops = 40;

}  // namespace

fs::path followLinks(const fs::path& path) {
  fs::path current = path;
  for (int hop = 0; hop < kSymlinkHops; ++hop) {
    std::error_code ec;
    if (!fs::is_symlink(current, ec)) return current;
    const fs::path next = fs::read_symlink(current, ec);
    if (ec) return current;
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  throwFileError("No se pudo seguir el enlace", path,
                 std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

namespace {

std::string readAllOf(const detail::NativeFile& file, std::uint64_t maxBytes) {
  const std::uint64_t size = file.size();
  if (size > maxBytes) {
    throwFileError("No se pudo leer", file.path(),
                   std::make_error_code(std::errc::value_too_large));
  }
  return file.read(0, static_cast<std::size_t>(size));
}

}  // namespace

std::string readWholeFile(const fs::path& path, std::uint64_t maxBytes) {
  return readAllOf(detail::NativeFile::openForReading(path), maxBytes);
}

FileCopy readForCopy(const fs::path& path, std::uint64_t maxBytes) {
  const detail::NativeFile file =
      detail::NativeFile::openForReading(path, detail::AtOpenLink::refuse);
  return {readAllOf(file, maxBytes), file.permissions()};
}

}  // namespace vestran::os
