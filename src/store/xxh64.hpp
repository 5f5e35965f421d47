#pragma once

// XXH64, the 64-bit hash of the xxHash family, as its authors define it: a
// fingerprint of bytes given in pieces of any size, the same on every system. Kept apart
// from the maps' hashes, which may change for speed; this one is stored in files.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vestran {

class Xxh64 {
 public:
  explicit Xxh64(std::uint64_t seed = 0);
  void update(std::string_view bytes);
  // The hash of all the bytes given so far.
  std::uint64_t digest() const;
  std::uint64_t length() const { return length_; }

 private:
  void consume(const unsigned char* stripe);
  std::uint64_t seed_;
  std::uint64_t acc_[4];
  std::uint64_t length_ = 0;
  unsigned char buffer_[32] = {};
  std::size_t buffered_ = 0;
};

}  // namespace vestran
