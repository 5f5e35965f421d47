/*
 * Inspects and reads whole files without being misled by links. entryAt and readSmallFile look at
 * an entry itself through symlink_status, so a link is reported, never followed. followLinks walks
 * a chain of links up to a fixed bound. readWholeFile and readForCopy both open a NativeFile and
 * hand it to readAllOf, which checks the size against the cap before reading anything.
 * readSmallFile turns each failure of readForCopy into a SmallFile::State, and whyNotRead words
 * that state for the user.
 */
#include "store/os/whole_files.hpp"

#include "store/os/detail/native_file.hpp"
#include "store/os/paths.hpp"
#include "store/text.hpp"

namespace vestran::os {

namespace fs = std::filesystem;

namespace {

// Bound on hops in followLinks; a chain this long is treated as a loop.
constexpr int kSymlinkHops = 40;

}  // namespace

Entrada entryAt(const fs::path& path) {
  std::error_code ec;
  // With `ec` given, an entry that cannot be examined yields type none and so reads as
  // Entrada::ninguna, the same as a missing one.
  switch (fs::symlink_status(path, ec).type()) {
    case fs::file_type::not_found:
    case fs::file_type::none:
      return Entrada::ninguna;
    case fs::file_type::regular:
      return Entrada::archivo;
    case fs::file_type::directory:
      return Entrada::carpeta;
    case fs::file_type::symlink:
      return Entrada::enlace;
    case fs::file_type::fifo:
    case fs::file_type::socket:
      return Entrada::tuberia;
    default:
      return Entrada::otra;
  }
}

namespace {

// The folder entry a path names (its folder resolved, its last name as it is).
fs::path entryOf(const fs::path& p) {
  std::error_code ec;
  // A bare name such as "DATOS" has an empty parent, so the current folder stands in for it.
  const fs::path folder = p.parent_path().empty() ? fs::current_path(ec) : p.parent_path();
  const fs::path real = fs::canonical(folder, ec);
  // When the folder cannot be resolved (it is missing, say), the unresolved folder is used, so the
  // comparison falls back to the paths as written.
  return (ec ? folder : real) / p.filename();
}

}  // namespace

bool sameEntry(const fs::path& a, const fs::path& b) {
  const fs::path x = entryOf(a);
  const fs::path y = entryOf(b);
#ifdef _WIN32
  // Only the last name ignores letter case; the resolved folders must match exactly.
  return x.parent_path() == y.parent_path() &&
         equalsIgnoringCase(pathToUtf8(x.filename()), pathToUtf8(y.filename()));
#else
  return x == y;
#endif
}

fs::path followLinks(const fs::path& path) {
  fs::path current = path;
  for (int hop = 0; hop < kSymlinkHops; ++hop) {
    std::error_code ec;
    // is_symlink with `ec` is false on error, so a missing or unreadable entry ends the walk and
    // is returned as it is.
    if (!fs::is_symlink(current, ec)) return current;
    const fs::path next = fs::read_symlink(current, ec);
    if (ec) return current;
    // A relative target is taken from the link's own folder: a link "a/b" pointing to "c" leads to
    // "a/c".
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  throwFileError("No se pudo seguir el enlace", path,
                 std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

namespace {

std::string readAllOf(const detail::NativeFile& file, std::uint64_t maxBytes) {
  const std::uint64_t size = file.size();
  // The size is checked before any read, so an oversized file is refused with nothing loaded into
  // memory.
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

SmallFile readSmallFile(const fs::path& path, std::uint64_t maxBytes) {
  using State = SmallFile::State;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  // A missing entry gives the default SmallFile, whose state is missing.
  if (!fs::exists(status)) return {};
  // These checks come before any open, so a pipe or a device is never opened and never waited on.
  if (fs::is_symlink(status)) return {State::link, {}, {}};
  if (fs::is_directory(status)) return {State::folder, {}, {}};
  if (!fs::is_regular_file(status)) return {State::notAFile, {}, {}};
  try {
    return {State::read, readForCopy(path, maxBytes).bytes, {}};
  } catch (const FileError& e) {
    // The entry changed between the look and the open, or cannot be read.
    const auto c = e.code().default_error_condition();
    // The refused link of readForCopy reports this code; the entry became a link after the look
    // above.
    if (c == std::errc::too_many_symbolic_link_levels) return {State::link, {}, {}};
    if (c == std::errc::value_too_large) return {State::tooBig, {}, {}};
    if (c == std::errc::invalid_argument) return {State::notAFile, {}, {}};
    // Removed between the look and the open: reported as missing, not as an error.
    if (c == std::errc::no_such_file_or_directory) return {};
    return {State::unreadable, {}, e.code()};
  }
}

std::string whyNotRead(const SmallFile& file, std::uint64_t maxBytes) {
  using State = SmallFile::State;
  switch (file.state) {
    case State::missing:
    case State::read:
      // Both give an empty reason, so an empty string tells a caller there is nothing to report.
      return {};
    case State::link:
      return "es un enlace a otro archivo, y vestran no lee lo que señala un enlace";
    case State::folder:
      return "es una carpeta";
    case State::notAFile:
      return "no es un archivo (es una tubería o un dispositivo)";
    case State::tooBig:
      // The limit is truncated to whole kB: 65536 gives "64 kB", 1500 gives "1 kB".
      return "mide más de " + std::to_string(maxBytes / 1024) + " kB, mucho más de lo que " +
             "vestran escribe en él";
    case State::unreadable:
      return "no se puede leer: " + describe(file.error);
  }
  // Reached only for a value outside the enumerators.
  return {};
}

}  // namespace vestran::os
