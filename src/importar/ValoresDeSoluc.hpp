#pragma once

// The values one field of SOLUC stores, each read once: the planner repeats a handful of
// days, periods, frames, rooms, subjects, groups and teachers over hundreds of thousands
// of lessons, so what a value means (its text, what the tables say of it, its markup) is
// worked out the first time it is seen and found again by the bytes it is stored as.

#include <cstdint>
#include <deque>
#include <string_view>

#include "store/table/table.hpp"
#include "store/text_map.hpp"

namespace vestran {

template <typename Valor>
class ValoresDeSoluc {
 public:
  explicit ValoresDeSoluc(const dbase::Field& campo) : campo_(&campo) {}

  // The value the current row of `soluc` stores in the field: its meaning, its number
  // (0 for the first value seen), and whether it is new (its meaning is then the caller's
  // to fill in). The reference holds while the object lives.
  struct Visto {
    Valor& valor;
    std::uint32_t numero;
    bool nuevo;
  };
  Visto de(const Table& soluc) {
    const std::string_view guardado = soluc.storedValue(*campo_);
    const auto siguiente = static_cast<std::uint32_t>(valores_.size());
    const std::uint32_t n = indices_.tryEmplace(guardado, siguiente);
    if (n != siguiente) return {valores_[n], n, false};
    return {valores_.emplace_back(), n, true};
  }

  const dbase::Field& campo() const { return *campo_; }

 private:
  const dbase::Field* campo_;
  TextMap<std::uint32_t> indices_;
  std::deque<Valor> valores_;
};

}  // namespace vestran
