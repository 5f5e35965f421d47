/*
 * Names, recognises and cleans up the temporary files written beside a target. temporaryPathFor
 * appends ".vestran-", eight random characters and ".tmp" to the target's name, and
 * isTemporaryName checks a name for exactly that shape. removeStaleTemporaries lists a folder and
 * keeps only such names that are regular files. It removes one only when it can be opened unshared
 * without waiting.
 */
#include "store/os/temporaries.hpp"

#include <random>
#include <string>

#include "store/os/detail/native_file.hpp"
#include "store/os/folders.hpp"
#include "store/os/paths.hpp"

namespace vestran::os {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryMark = ".vestran-";
constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::size_t kTemporaryLetters = 8;
constexpr std::string_view kTemporaryAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";

std::string randomLetters() {
  // The generator is seeded once per process and shared by every call; each character is the
  // generator's value modulo 36.
  static std::mt19937_64 generator{std::random_device{}()};
  std::string s;
  for (std::size_t i = 0; i < kTemporaryLetters; ++i) {
    s += kTemporaryAlphabet[generator() % kTemporaryAlphabet.size()];
  }
  return s;
}

}  // namespace

// For example, "state.json" becomes "state.json.vestran-k3x9q0ab.tmp".
fs::path temporaryPathFor(const fs::path& target) {
  fs::path p = target;
  p += std::string(kTemporaryMark) + randomLetters() + std::string(kTemporaryEnd);
  return p;
}

bool isTemporaryName(std::string_view name, std::string_view target) {
  // The suffix is 9 + 8 + 4 = 21 characters long. A name must be longer than that, so the base is
  // never empty: "a.vestran-k3x9q0ab.tmp" yields base "a".
  const std::size_t tail = kTemporaryMark.size() + kTemporaryLetters + kTemporaryEnd.size();
  if (name.size() <= tail || !name.ends_with(kTemporaryEnd)) return false;
  const std::string_view base = name.substr(0, name.size() - tail);
  const std::string_view rest = name.substr(base.size());
  if (!rest.starts_with(kTemporaryMark)) return false;
  const std::string_view letters = rest.substr(kTemporaryMark.size(), kTemporaryLetters);
  // Only lowercase letters and digits pass, so an uppercase character rejects the name.
  if (letters.find_first_not_of(kTemporaryAlphabet) != std::string_view::npos) return false;
  return target.empty() || base == target;
}

void removeStaleTemporaries(const fs::path& dir, std::string_view target) {
  std::error_code ec;
  for (const fs::path& candidate : listFolder(dir, ec)) {
    if (!isTemporaryName(pathToUtf8(candidate.filename()), target)) continue;
    std::error_code notAFile;
    if (fs::symlink_status(candidate, notAFile).type() != fs::file_type::regular) continue;
    try {
      // A run that is still writing holds its temporary file.
      detail::NativeFile::openHeld(candidate, detail::WhenHeld::fail).close();
    } catch (const std::exception&) {
      // The open fails when another run holds the file, or for any other reason; in either case
      // the file is left alone.
      continue;
    }
    std::error_code ignored;
    fs::remove(candidate, ignored);
  }
}

}  // namespace vestran::os
