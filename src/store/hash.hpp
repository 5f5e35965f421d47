#pragma once

// Hashes for the flat maps: fast, well mixed, not cryptographic, free to change for speed
// (nothing stored depends on them; the record's fingerprint is XXH64, in xxh64.hpp).
//
// Three tables probe in a row with them, each shaped by what it holds: TextMap keeps its
// entries apart in the order of adding (the import and the export name texts by that
// place) with only their places in the slots; NumberMap keeps the pairs in the slots
// themselves, numbers being small; TableIndex keeps row numbers and hashes only, a row's
// key being made again from the table. One map for all three would give up one of those.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vestran {

// Mixes the bits of a number so that every bit of the result depends on every bit of it.
inline std::uint64_t mixBits(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

// A text's hash: eight bytes at a time, mixed by multiplication; fast on short texts, and
// good enough for a table that probes in a row.
inline std::uint64_t textHash(std::string_view s) {
  std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ s.size();
  const char* p = s.data();
  std::size_t n = s.size();
  const auto mix = [&h](std::uint64_t w) {
    h = (h ^ w) * 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 31;
  };
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    mix(w);
  }
  std::uint64_t w = 0;
  std::memcpy(&w, p, n);
  mix(w);
  return h * 0x94D049BB133111EBULL;
}

// How full the flat maps and table indexes keep their slots, probed in a row: at most
// three quarters, so that probes stay short, and no emptier, so that a large school's
// slots, read at random, stay small enough for the processor's caches.
inline bool slotsTooFullFor(std::size_t entries, std::size_t slotCount) {
  return entries * 4 > slotCount * 3;
}
// The slots for that many entries: a power of two, at least 64 and at least `atLeast`
// (itself a power of two, or 0).
inline std::size_t slotsFor(std::size_t entries, std::size_t atLeast = 0) {
  std::size_t slotCount = std::max<std::size_t>(atLeast, 64);
  while (slotsTooFullFor(entries, slotCount)) slotCount *= 2;
  return slotCount;
}

}  // namespace vestran
