#pragma once

// Inside the document service: texts come out in Unicode normal form C. Not for use
// outside src/store/xml.

#include <string>

namespace vestran::detail {

// The text in NFC. A text of characters below U+0300 (no UTF-8 byte from 0xCC up) is in
// it already, as ICU's own quick check knows: so are almost all texts.
std::string nfc(std::string text);

}  // namespace vestran::detail
