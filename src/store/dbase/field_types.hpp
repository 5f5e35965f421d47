#pragma once

// What a field's type letter means: how its value is stored, whether every field of the
// type has one width, what an empty value is, and how the user calls it. One table, read
// by the header, the values and the table alike.

#include <cstddef>
#include <optional>
#include <string_view>

#include "store/dbase/dbase_format.hpp"

namespace vestran::dbase {

// How a value is stored.
enum class Storage {
  text,           // C, and letters we do not know: its bytes as text
  decimal,        // N, F: a number written in digits
  binaryInteger,  // I, +: a 32-bit binary integer
  orderedDouble,  // O: a double whose bytes sort as its value
  binaryDouble,   // B in Visual FoxPro: a little-endian double
  currency,       // Y: a 64-bit count of ten-thousandths
  logical,        // L
  date,           // D
  dateTime,       // T
  timestamp,      // @
  elsewhere,      // M, G, P, W, Q, 0, and B outside Visual FoxPro: memo and system fields
};

struct FieldType {
  Storage storage = Storage::text;
  std::optional<std::size_t> width;  // the width every field of the type has, if one
  bool zeroFilled = false;           // an empty value is zero bytes, not blanks
  bool holdsNumbers = false;         // a whole number can be read from it
  std::string_view words;            // the type as the user reads it ("texto"); may be empty
};

// The meaning of the letter in tables of that variant.
FieldType fieldType(char letter, Variant variant);

}  // namespace vestran::dbase
