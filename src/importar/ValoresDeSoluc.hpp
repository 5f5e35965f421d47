#pragma once

// The values one field of SOLUC stores, each read once: the planner repeats a handful of
// days, periods, frames, rooms, subjects, groups and teachers over hundreds of thousands
// of lessons, so what a value means (its text, what the tables say of it, its markup) is
// worked out the first time it is seen and found again by the bytes it is stored as.

#include <cstddef>
#include <cstdint>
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
  // to fill in). The reference holds until the next call: the meaning lives beside its
  // key, so that a look-up reads one entry.
  struct Visto {
    Valor& valor;
    std::uint32_t numero;
    bool nuevo;
  };
  Visto de(const Table& soluc) {
    const std::string_view guardado = soluc.storedValue(*campo_);
    // A row often stores the value of the row before (the lessons of one session, of one
    // day): that is compared first, and only a different value is looked up.
    if (anterior_ < valores_.size() && valores_.keyAt(anterior_) == guardado) {
      return {valores_.valueAt(anterior_), static_cast<std::uint32_t>(anterior_), false};
    }
    const auto [n, nuevo] = valores_.insert(guardado, Valor{});
    anterior_ = n;
    return {valores_.valueAt(n), static_cast<std::uint32_t>(n), nuevo};
  }

  const dbase::Field& campo() const { return *campo_; }
  // The meaning of the value numbered `numero`.
  const Valor& en(std::uint32_t numero) const { return valores_.valueAt(numero); }
  Valor& en(std::uint32_t numero) { return valores_.valueAt(numero); }
  std::size_t size() const { return valores_.size(); }

 private:
  const dbase::Field* campo_;
  TextMap<Valor> valores_;
  std::size_t anterior_ = static_cast<std::size_t>(-1);  // the value of the row before
};

}  // namespace vestran
