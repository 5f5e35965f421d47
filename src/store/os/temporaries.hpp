#pragma once

// The temporary files vestran writes beside a file it replaces: their names, the litter of
// killed runs, and removing one that was not put in place.

#include <filesystem>
#include <string_view>
#include <system_error>

namespace vestran::os {

// The temporary files vestran writes beside a target are named
// "<target's name>.vestran-<8 letters or digits>.tmp".
std::filesystem::path temporaryPathFor(const std::filesystem::path& target);
// Whether a file name has that form; with `target` not empty, for that target only.
bool isTemporaryName(std::string_view fileName, std::string_view target = {});

// Removes the temporary files of vestran's naming in `dir` (those of `target` only, when
// given) that no live process holds: the litter of runs that were killed. Never throws.
void removeStaleTemporaries(const std::filesystem::path& dir, std::string_view target = {});

// Removes a temporary file when it goes out of scope, unless it was put in place.
class TemporaryGuard {
 public:
  explicit TemporaryGuard(std::filesystem::path path) : path_(std::move(path)) {}
  ~TemporaryGuard() {
    if (!path_.empty()) {
      std::error_code ignored;
      std::filesystem::remove(path_, ignored);
    }
  }
  void release() { path_.clear(); }
  TemporaryGuard(const TemporaryGuard&) = delete;
  TemporaryGuard& operator=(const TemporaryGuard&) = delete;

 private:
  std::filesystem::path path_;
};

}  // namespace vestran::os
