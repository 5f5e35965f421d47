#pragma once

// A map from 64-bit numbers to values for look-ups by the hundred thousand: the pairs in
// one array of slots probed in a row, so that adding allocates only when the array grows
// and a look-up touches one or two cache lines.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "store/hash.hpp"

namespace vestran {

template <typename Value>
class NumberMap {
 public:
  // Room for `count` pairs without growing.
  explicit NumberMap(std::size_t count = 0) : slots_(slotsFor(count)) {}

  // The value under the key, added as `value` when the key is new, and whether it was.
  // The reference holds until the next pair is added.
  std::pair<Value&, bool> tryEmplace(std::uint64_t key, Value value) {
    if (slotsTooFullFor(size_ + 1, slots_.size())) grow();
    Slot& s = slotOf(key);
    if (s.used) return {s.value, false};
    s = {key, std::move(value), true};
    ++size_;
    return {s.value, true};
  }

  // The value under the key; nullptr when there is none.
  const Value* find(std::uint64_t key) const {
    const Slot& s = const_cast<NumberMap*>(this)->slotOf(key);
    return s.used ? &s.value : nullptr;
  }

  std::size_t size() const { return size_; }

 private:
  struct Slot {
    std::uint64_t key = 0;
    Value value{};
    bool used = false;
  };

  // The slot of the key, or the empty one where it would go.
  Slot& slotOf(std::uint64_t key) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = mixBits(key) & mask;
    while (slots_[i].used && slots_[i].key != key) i = (i + 1) & mask;
    return slots_[i];
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (Slot& s : old) {
      if (s.used) slotOf(s.key) = std::move(s);
    }
  }

  std::vector<Slot> slots_;  // as full as slotsFor() allows
  std::size_t size_ = 0;
};

}  // namespace vestran
