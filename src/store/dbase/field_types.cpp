/*
 * Maps a type letter, and for B the variant, to how its value is stored, its fixed width if any,
 * whether an empty value is zero bytes, whether it holds numbers, and its name for the user. The
 * value readers and writers choose their paths by it.
 */
#include "store/dbase/field_types.hpp"

namespace vestran::dbase {

FieldType fieldType(char letter, Variant variant) {
  const bool visualFoxPro = variant == Variant::visualFoxPro;
  switch (letter) {
    case 'C':
      return {Storage::text, {}, false, true, "texto"};
    case 'N':
    case 'F':
      return {Storage::decimal, {}, false, true, "número"};
    case 'I':
    case '+':
      return {Storage::binaryInteger, 4, true, true, {}};
    case 'O':
      return {Storage::orderedDouble, 8, true, true, {}};
    case 'B':
      // A double in Visual FoxPro; a memo block number elsewhere.
      return visualFoxPro ? FieldType{Storage::binaryDouble, 8, true, true, "número"}
                          : FieldType{Storage::elsewhere, {}, true, false, "memo binario"};
    case 'Y':
      return {Storage::currency, 8, true, true, {}};
    case 'L':
      return {Storage::logical, 1, false, false, "lógico"};
    case 'D':
      return {Storage::date, 8, false, false, "fecha"};
    // T has no fixed width: dBase stores it as 14 digits of text, FoxPro as eight binary bytes.
    case 'T':
      return {Storage::dateTime, {}, true, false, "fecha y hora"};
    case '@':
      return {Storage::timestamp, 8, true, false, "marca de tiempo"};
    case 'M':
      return {Storage::elsewhere, {}, false, false, "memo"};
    case 'G':
      return {Storage::elsewhere, {}, false, false, "objeto"};
    case 'P':
    case 'W':
    case 'Q':
      return {Storage::elsewhere, {}, false, false, {}};
    case '0':
      return {Storage::elsewhere, {}, true, false, {}};
    // Unknown letters read as text, but they hold no numbers and cannot be written.
    default:
      return {Storage::text, {}, false, false, {}};
  }
}

}  // namespace vestran::dbase
