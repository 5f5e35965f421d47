/*
 * keepCopy first tries a second name for a file the user owns. Otherwise it creates the copy
 * exclusively, under a guard that is released only once the copy is durable, and fills it by a
 * clone or, failing that, by copying the data ranges a megabyte at a time. resizeAndSync then
 * gives the copy the source's length, so trailing holes count too.
 */
#include "store/os/copies.hpp"

#include <algorithm>
#include <string>

#include "store/fault_points.hpp"
#include "store/os/file_error.hpp"
#include "store/os/temporaries.hpp"

namespace vestran::os {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPiece = 1 << 20;

void copyBytes(const detail::NativeFile& source, detail::NativeFile& target) {
  std::string piece(kPiece, '\0');
  for (const auto& [start, end] : source.dataRanges()) {
    for (std::uint64_t at = start; at < end;) {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, end - at));
      const std::size_t n = source.readInto(at, piece.data(), want);
      if (n == 0) break;  // the file was cut meanwhile: what is left reads as zeros
      target.writeAt(at, std::string_view(piece.data(), n));
      at += n;
    }
  }
}

}  // namespace

CopyMade keepCopy(const detail::NativeFile& source, const fs::path& copy) {
  // linkAs and cloneInto return an error code, so a false one means success.
  if (source.ownedByCurrentUser() && !source.linkAs(copy)) {
    faults::reach("guardar:copia");
    return CopyMade::link;
  }
  std::optional<detail::NativeFile> target = detail::NativeFile::createHeld(copy);
  if (!target) {
    // createHeld gives nullopt only when the name is taken, hence file_exists.
    throwFileError("No se pudo crear", copy, std::make_error_code(std::errc::file_exists));
  }
  TemporaryGuard guard(copy);
  target->setPermissions(source.permissions(), {});
  CopyMade made = CopyMade::clone;
  // A failed clone falls back to copying bytes.
  if (source.cloneInto(*target)) {
    made = CopyMade::bytes;
    copyBytes(source, *target);
  }
  target->resizeAndSync(source.size());
  guard.release();
  faults::reach("guardar:copia");
  return made;
}

CopyMade keepCopy(const fs::path& source, const fs::path& copy) {
  return keepCopy(detail::NativeFile::openForReading(source, detail::AtOpenLink::refuse), copy);
}

}  // namespace vestran::os
