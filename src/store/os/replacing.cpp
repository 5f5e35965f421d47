/*
 * Writes a whole file by way of a temporary beside it. writeFileAtomically picks the target,
 * following a link only when asked, and hands it to writeThroughTemporary. That function reports
 * any FileError under the target's name. writeTemporaryAndRename does the work in a fixed order:
 * create the temporary, set its permissions, write the content, then rename it over the target. A
 * TemporaryGuard removes the temporary if any step before the rename throws.
 */
#include "store/os/replacing.hpp"

#include <vector>

#include "store/os/detail/native_file.hpp"
#include "store/os/detail/write_sequence.hpp"
#include "store/os/folders.hpp"
#include "store/os/paths.hpp"
#include "store/os/temporaries.hpp"
#include "store/os/whole_files.hpp"

namespace vestran::os {

namespace fs = std::filesystem;

namespace {

constexpr int kTemporaryAttempts = 100;

bool isRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

// Each try draws a fresh random name. createHeld gives nullopt only when that name already exists,
// so the error below comes only after 100 such collisions in a row.
detail::NativeFile createTemporaryBeside(const fs::path& target) {
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    if (auto file = detail::NativeFile::createHeld(temporaryPathFor(target)))
      return std::move(*file);
  }
  throwFileError("No se pudo crear un archivo temporal junto a", target,
                 std::make_error_code(std::errc::file_exists));
}

}  // namespace

namespace detail {

NativeFile writeThroughTemporary(const fs::path& target, std::span<const std::string_view> pieces,
                                 const std::function<void()>& beforeRename,
                                 Permissions permissions) {
  try {
    return writeTemporaryAndRename(target, pieces, beforeRename, permissions);
  } catch (const FileError& e) {
    // The temporary file is the program's own business: the user hears of the target.
    throwFileError("No se pudo escribir", target, e.code());
  }
}

NativeFile writeTemporaryAndRename(const fs::path& target, std::span<const std::string_view> pieces,
                                   const std::function<void()>& beforeRename,
                                   Permissions permissions) {
  // A link at the name is replaced, so only a file standing there can be read-only.
  const bool replacesFile = isRegularFile(target);
  if (replacesFile) requireWritable(target);
  NativeFile temporary = createTemporaryBeside(target);
  TemporaryGuard guard(temporary.path());
  // The replaced file lends its permissions only when a regular file stands at the target;
  // otherwise an empty path is passed.
  temporary.setPermissions(permissions, replacesFile ? target : fs::path());
  temporary.writeAllAndSync(pieces);
  // Windows cannot rename a file that is still open, so the handle is closed before the rename.
  if (!kRenamesOpenFiles) temporary.close();
  if (beforeRename) beforeRename();
  renameReplacing(temporary.path(), target);
  // The guard is released only after the rename has succeeded, so a throw at any earlier step
  // still removes the temporary.
  guard.release();
  os::syncDirectory(target.parent_path());
  return temporary;
}

}  // namespace detail

void writeFileAtomically(const fs::path& requested, std::string_view bytes, AtLink atLink,
                         Permissions permissions) {
  const std::string_view pieces[] = {bytes};
  writeFileAtomically(requested, pieces, atLink, permissions);
}

void writeFileAtomically(const fs::path& requested, std::span<const std::string_view> pieces,
                         AtLink atLink, Permissions permissions) {
  // With follow, the link's target is rewritten and the link stays; with replace, the link itself
  // gives way to a new file.
  const fs::path target = atLink == AtLink::follow ? followLinks(requested) : requested;
  detail::writeThroughTemporary(target, pieces, {}, permissions).close();
}

void replaceFile(const fs::path& from, const fs::path& to) { detail::renameReplacing(from, to); }

}  // namespace vestran::os
