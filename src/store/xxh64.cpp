/*
 * Computes XXH64 in pieces: update feeds bytes, whole 32-byte stripes go straight through four
 * lane accumulators, and a tail under 32 bytes waits in buffer_ until the next update fills it or
 * digest reads it. digest is const and leaves the state as it is, so it may be called between
 * updates. An input under 32 bytes in all never touches the lanes, and digest starts from the seed
 * instead.
 */
#include "store/xxh64.hpp"

#include <bit>
#include <cstring>

namespace vestran {

namespace {

constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kP2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kP3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kP4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t kP5 = 0x27D4EB2F165667C5ULL;

// Little-endian, as XXH64 reads its input, whatever the processor: one load where the
// processor is little-endian (most of the time goes here).
std::uint64_t read64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}
std::uint32_t read32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

// One lane step, multiply, rotate, multiply; with acc 0 it scrambles a single value, as mergeRound
// and the tail do.
std::uint64_t round(std::uint64_t acc, std::uint64_t input) {
  acc += input * kP2;
  return std::rotl(acc, 31) * kP1;
}

std::uint64_t mergeRound(std::uint64_t acc, std::uint64_t value) {
  acc ^= round(0, value);
  return acc * kP1 + kP4;
}

}  // namespace

Xxh64::Xxh64(std::uint64_t seed)
    : seed_(seed), acc_{seed + kP1 + kP2, seed + kP2, seed, seed - kP1} {}

void Xxh64::consume(const unsigned char* stripe) {
  for (int i = 0; i < 4; ++i) acc_[i] = round(acc_[i], read64(stripe + 8 * i));
}

void Xxh64::update(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  length_ += n;
  // Leftover bytes are topped up to a whole stripe first, so stripes fall at the same offsets
  // whatever the piece sizes: 20 buffered plus 15 new consume one stripe and leave 3 buffered.
  if (buffered_ > 0) {
    const std::size_t take = std::min(n, sizeof buffer_ - buffered_);
    std::memcpy(buffer_ + buffered_, p, take);
    buffered_ += take;
    p += take;
    n -= take;
    if (buffered_ < sizeof buffer_) return;
    consume(buffer_);
    buffered_ = 0;
  }
  for (; n >= 32; p += 32, n -= 32) consume(p);
  std::memcpy(buffer_, p, n);
  buffered_ = n;
}

std::uint64_t Xxh64::digest() const {
  std::uint64_t h;
  if (length_ >= 32) {
    h = std::rotl(acc_[0], 1) + std::rotl(acc_[1], 7) + std::rotl(acc_[2], 12) +
        std::rotl(acc_[3], 18);
    for (const std::uint64_t a : acc_) h = mergeRound(h, a);
  } else {
    h = seed_ + kP5;
  }
  h += length_;
  const unsigned char* p = buffer_;
  std::size_t n = buffered_;
  for (; n >= 8; p += 8, n -= 8) h = std::rotl(h ^ round(0, read64(p)), 27) * kP1 + kP4;
  if (n >= 4) {
    h = std::rotl(h ^ (static_cast<std::uint64_t>(read32(p)) * kP1), 23) * kP2 + kP3;
    p += 4;
    n -= 4;
  }
  for (; n > 0; ++p, --n) h = std::rotl(h ^ (*p * kP5), 11) * kP1;
  h ^= h >> 33;
  h *= kP2;
  h ^= h >> 29;
  h *= kP3;
  h ^= h >> 32;
  return h;
}

}  // namespace vestran
