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
  // Makes a row's key, as key() makes it from the row's values.
  using KeyOfRow = std::function<std::string(std::size_t row)>;

  explicit TableIndex(std::vector<const dbase::Field*> fields) : fields_(std::move(fields)) {}

  // The fields, in the order their values make up a key.
  const std::vector<const dbase::Field*>& fields() const { return fields_; }

  // The key of the fields' values, one per field.
  static std::string key(const std::vector<std::string>& values);

  // Adds a row; an earlier row with the same key stays the one found.
  void add(std::size_t row, std::string_view key, const KeyOfRow& keyOfRow);
  std::optional<std::size_t> find(std::string_view key, const KeyOfRow& keyOfRow) const;
  void reserve(std::size_t rows);

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint64_t row = 0;  // + 1; 0 for an empty slot
  };
  // The slot that holds the key, or the empty one where it would go.
  std::size_t slotOf(std::string_view key, std::uint64_t hash, const KeyOfRow& keyOfRow) const;
  void rehash(std::size_t slotCount);

  std::vector<const dbase::Field*> fields_;
  std::vector<Slot> slots_;  // at most half full; a power of two of them
  std::size_t rows_ = 0;
};

}  // namespace vestran
