#pragma once

// Inside the document service: how a document's bytes are written (byte-order mark,
// declaration, encoding), as its first bytes tell. Not for use outside src/store/xml.

#include <string>
#include <string_view>

namespace vestran::detail {

struct SourceForm {
  bool declaration = true;
  bool utf8Bom = false;
  bool utf16BigEndian = false;
  std::string encoding;  // as the output should name it; empty for UTF-8

  // What the first bytes say; the encoding a declaration names is learnt by the parse.
  static SourceForm of(std::string_view start);
  // The encoding as the document service names it: "UTF-8" when nothing names one,
  // "UTF-16LE" or "UTF-16BE" for UTF-16.
  std::string encodingName() const;
};

// The encoding the declaration of a document written in single bytes names ("GBK"); empty
// when it names none, or the document is not written so.
std::string declaredEncoding(std::string_view start);

// Whether a document whose first bytes are `start` can be written in `encoding`, as far as
// those bytes tell: its declaration is written as that encoding writes it, and they hold
// no sequence that encoding does not have (a character cut at their end aside). True for
// an encoding ICU does not know, which the parse names itself.
bool bytesFitEncoding(std::string_view start, std::string_view encoding);

// The encoding of a document whose first bytes are `start` when its markup is written
// otherwise than as ASCII bytes or UTF-16 units (EBCDIC, UCS-4, UTF-7, ISO-2022-JP…), where
// what reads its bytes before the parser cannot see its tags, or that only the system's
// converter knows; empty otherwise, and for an encoding unknown to both (the parse then
// refuses it by name).
std::string encodingHidingMarkup(std::string_view start);

}  // namespace vestran::detail
