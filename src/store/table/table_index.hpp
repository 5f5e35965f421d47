#pragma once

// An index kept in memory over one or more fields of a table: from the fields' values to
// the first live row that holds them, so that a search does not scan the table. It keeps
// row numbers and hashes only, sixteen bytes a row: a row's key is made again from the
// row (by the table, which the caller passes on) when a search must tell it from another
// of the same hash.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/dbase/dbase_format.hpp"

namespace vestran {

class TableIndex {
 public:
  // Makes a row's key, its values joined by appendToKey() in the order of fields().
  using KeyOfRow = std::function<std::string(std::size_t row)>;

  explicit TableIndex(std::vector<const dbase::Field*> fields) : fields_(std::move(fields)) {
    for (const dbase::Field* f : fields_) keyRoom_ += f->width + kRoomForLength;
  }

  // The fields, in the order their values make up a key.
  const std::vector<const dbase::Field*>& fields() const { return fields_; }
  // An empty key with room for the fields' values, as most keys need.
  std::string emptyKey() const {
    std::string key;
    key.reserve(keyRoom_);
    return key;
  }

  // Adds one field's value to a key made of the fields' values in order.
  static void appendToKey(std::string& key, std::string_view value);

  // Adds a row; an earlier row with the same key stays the one found.
  void add(std::size_t row, std::string_view key, const KeyOfRow& keyOfRow);
  std::optional<std::size_t> find(std::string_view key, const KeyOfRow& keyOfRow) const;
  void reserve(std::size_t rows);

 private:
  // Eight bytes a slot, so that the index of a large table stays small enough for the
  // processor's caches: the high half of the key's hash, which also places the slot, and
  // the row. A table holds fewer rows than 2^32 - 1 (its header counts them in 32 bits).
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t row = 0;  // + 1; 0 for an empty slot
  };
  static std::uint32_t tagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
  // The slot that holds the key, or the empty one where it would go.
  std::size_t slotOf(std::string_view key, std::uint32_t tag, const KeyOfRow& keyOfRow) const;
  void rehash(std::size_t slotCount);

  static constexpr std::size_t kRoomForLength = 4;  // "10:"

  std::vector<const dbase::Field*> fields_;
  std::size_t keyRoom_ = 0;
  std::vector<Slot> slots_;  // as full as slotsFor() allows
  std::size_t rows_ = 0;
};

}  // namespace vestran
