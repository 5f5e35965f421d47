#pragma once

// A map from texts to values for look-ups by the hundred thousand: the entries in one
// array in the order they were added, found through a table of slots probed in a row, so
// that a look-up touches little memory and allocates nothing. `Key` is how an entry keeps
// its key: a copy of its own, or a view of bytes that outlive the map (a table's rows),
// which adds without allocating.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/hash.hpp"

namespace vestran {

template <typename Value, typename Key = std::string>
class TextMap {
 public:
  // Adds the pair unless the key is there already; the value under the key either way.
  Value& tryEmplace(std::string_view key, Value value) {
    return entries_[insert(key, std::move(value)).first].value;
  }

  // Adds the pair unless the key is there already: the key's place in the order of adding,
  // and whether it was added now.
  std::pair<std::size_t, bool> insert(std::string_view key, Value value) {
    const std::uint64_t h = hash(key);
    if (const std::size_t k = lookup(key, h); k != kNone) return {k, false};
    if (slotsTooFullFor(entries_.size() + 1, slots_.size())) grow();
    entries_.push_back({Key(key), h, std::move(value)});
    place(entries_.size() - 1);
    return {entries_.size() - 1, true};
  }

  // The value under the key; nullptr when there is none.
  const Value* find(std::string_view key) const {
    const std::size_t k = lookup(key, hash(key));
    return k == kNone ? nullptr : &entries_[k].value;
  }
  Value* find(std::string_view key) {
    const std::size_t k = lookup(key, hash(key));
    return k == kNone ? nullptr : &entries_[k].value;
  }

  // The key's place in the order of adding; none when it is not there.
  std::optional<std::size_t> position(std::string_view key) const {
    const std::size_t k = lookup(key, hash(key));
    return k == kNone ? std::nullopt : std::optional<std::size_t>(k);
  }

  std::size_t size() const { return entries_.size(); }
  // The key added i-th, and its value.
  const Key& keyAt(std::size_t i) const { return entries_[i].key; }
  Value& valueAt(std::size_t i) { return entries_[i].value; }
  const Value& valueAt(std::size_t i) const { return entries_[i].value; }

  // Room for `count` entries without growing.
  void reserve(std::size_t count) {
    entries_.reserve(count);
    const std::size_t wanted = slotsFor(count, slots_.size());
    if (wanted != slots_.size()) rehash(wanted);
  }

  void clear() {
    entries_.clear();
    slots_.clear();
  }

 private:
  struct Entry {
    Key key;
    std::uint64_t hash;
    Value value;
  };

  static std::uint64_t hash(std::string_view s) { return textHash(s); }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // A slot holds the entry's index + 1 (0 for an empty slot) and the high bits of its
  // hash, so that a probe rarely reads an entry that is not the one sought.
  struct Slot {
    std::uint32_t entry = 0;
    std::uint32_t tag = 0;
  };
  static std::uint32_t tagOf(std::uint64_t h) { return static_cast<std::uint32_t>(h >> 32); }

  // The index of the entry of that key; kNone when there is none.
  std::size_t lookup(std::string_view key, std::uint64_t h) const {
    if (slots_.empty()) return kNone;
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = tagOf(h);
    for (std::size_t i = h & mask; slots_[i].entry != 0; i = (i + 1) & mask) {
      if (slots_[i].tag != tag) continue;
      const Entry& e = entries_[slots_[i].entry - 1];
      if (e.hash == h && e.key == key) return slots_[i].entry - 1;
    }
    return kNone;
  }

  void place(std::size_t entry) {
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t h = entries_[entry].hash;
    std::size_t i = h & mask;
    while (slots_[i].entry != 0) i = (i + 1) & mask;
    slots_[i] = {static_cast<std::uint32_t>(entry + 1), tagOf(h)};
  }

  void grow() { rehash(slots_.empty() ? 64 : slots_.size() * 2); }

  void rehash(std::size_t slotCount) {
    slots_.assign(slotCount, Slot{});
    for (std::size_t k = 0; k < entries_.size(); ++k) place(k);
  }

  std::vector<Entry> entries_;
  std::vector<Slot> slots_;  // as full as slotsFor() allows
};

}  // namespace vestran
