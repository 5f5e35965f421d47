/*
 * An open-addressing hash table from a key to a row. It is probed linearly, and each slot holds
 * only a 32-bit tag and the row plus one. A candidate's full key is rebuilt through the caller's
 * KeyOfRow only when the tags agree. add keeps the first row given for each key, find returns that
 * row, and reserve and rehash resize the slot array to the size that slotsFor chooses.
 */
#include "store/table/table_index.hpp"

#include <charconv>
#include <iterator>

#include "store/hash.hpp"

namespace vestran {

void TableIndex::appendToKey(std::string& key, std::string_view value) {
  // Each value is preceded by its length, so that no two lists of values give one key.
  char digits[24];
  // Example: the values "AB" and "C" give "2:AB1:C", while "A" and "BC" give "1:A2:BC".
  // Twenty-four chars hold any size_t in decimal.
  const char* end = std::to_chars(std::begin(digits), std::end(digits), value.size()).ptr;
  key.append(digits, static_cast<std::size_t>(end - digits));
  key += ':';
  key += value;
}

std::size_t TableIndex::slotOf(std::string_view key, std::uint32_t tag,
                               const KeyOfRow& keyOfRow) const {
  const std::size_t mask = slots_.size() - 1;
  // Probing starts at the tag's low bits and steps one slot at a time, wrapping through the mask.
  // It ends at an empty slot, which add() keeps available by growing first.
  for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.row == 0) return i;
    // Comparing tags first means a key is rebuilt from its row only for a likely match.
    if (s.tag == tag && keyOfRow(s.row - 1) == key) return i;
  }
}

void TableIndex::add(std::size_t row, std::string_view key, const KeyOfRow& keyOfRow) {
  if (slotsTooFullFor(rows_ + 1, slots_.size())) rehash(slotsFor(rows_ + 1, slots_.size()));
  const std::uint32_t tag = tagOf(textHash(key));
  Slot& s = slots_[slotOf(key, tag, keyOfRow)];
  // A key that is already present keeps its earlier row, so rows_ counts distinct keys only.
  if (s.row != 0) return;
  s = {tag, static_cast<std::uint32_t>(row + 1)};
  ++rows_;
}

std::optional<std::size_t> TableIndex::find(std::string_view key, const KeyOfRow& keyOfRow) const {
  // An index that has never had a row added has no slots, and the mask would underflow.
  if (slots_.empty()) return std::nullopt;
  const Slot& s = slots_[slotOf(key, tagOf(textHash(key)), keyOfRow)];
  if (s.row == 0) return std::nullopt;
  return s.row - 1;
}

void TableIndex::reserve(std::size_t rows) {
  const std::size_t wanted = slotsFor(rows, slots_.size());
  if (wanted != slots_.size()) rehash(wanted);
}

void TableIndex::rehash(std::size_t slotCount) {
  std::vector<Slot> old(slotCount);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.row == 0) continue;
    std::size_t i = s.tag & mask;
    while (slots_[i].row != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

}  // namespace vestran
