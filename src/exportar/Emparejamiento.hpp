#pragma once

// The rows of a new table paired with those of the table it replaces: the k-th row of a
// key in one is the k-th row of that key in the other. Keys, contents and names are read
// as the tables store them when both store rows alike (the usual case: views of their
// records, nothing copied), else as texts. The tables stay open while their rows are used.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "store/text_map.hpp"

namespace vestran {

class Table;
struct DescripcionDeTabla;

// One table's live rows as the pairing reads them, in table order.
class FilasLeidas {
 public:
  // `comoSeGuardan`: both tables store rows alike, and their bytes are compared. Otherwise
  // a row's content is the texts of `campos`.
  FilasLeidas(Table& tabla, const DescripcionDeTabla& d, bool comoSeGuardan,
              const std::vector<std::string>& campos);

  std::size_t size() const { return numeros_.size(); }
  std::uint32_t numero(std::size_t i) const { return numeros_[i]; }  // in the table, from 1
  std::string_view clave(std::size_t i) const { return claves_[i]; }
  std::string_view contenido(std::size_t i) const { return contenidos_[i]; }
  // What names the row (a subject's name), trailing blanks aside; empty when the table has
  // no such field.
  std::string_view nombre(std::size_t i) const { return nombres_[i]; }

 private:
  std::vector<std::uint32_t> numeros_;
  std::vector<std::string_view> claves_, contenidos_, nombres_;
  std::deque<std::string> textos_;  // what is no view of the table's records
};

struct Emparejamiento {
  static constexpr std::uint32_t kSinPareja = UINT32_MAX;
  std::vector<std::uint32_t> deAhora;  // each row of `ahora`'s row of `antes`, or kSinPareja
  std::vector<bool> antesEmparejada;   // whether each row of `antes` has one of `ahora`
  // Each row of `ahora` is the vez-th of its key, from 0; empty unless asked for.
  std::vector<std::uint32_t> vez;
};

// Pairs the rows. Tables whose keys come in the same order (a table exported again with a
// few values changed) are paired in one pass; others by sorting their keys. Linear, or
// n log n when the order differs.
Emparejamiento emparejar(const FilasLeidas& ahora, const FilasLeidas& antes, bool conVez);

// The names of the table, each once, in the order of their first row (empty ones left
// out); found by hashing, not by sorting.
using NombresDistintos = TextMap<bool, std::string_view>;
NombresDistintos nombresDistintos(const FilasLeidas& filas);

}  // namespace vestran
