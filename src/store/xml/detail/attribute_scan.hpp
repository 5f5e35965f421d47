#pragma once

// Inside the document service: the attributes of each start tag counted in the bytes, as
// they are handed to the parser and before it sees them. libxml2 compares each attribute
// of an element with every one before it, so that 100,000 attributes on one element of a
// 1 MB document take seconds; no exchange document has more than a handful. Not for use
// outside src/store/xml.

#include <cstddef>
#include <string>
#include <string_view>

namespace vestran::detail {

class AttributeScan {
 public:
  // More than this many attributes on one element stops the parse.
  static constexpr std::size_t kMaxAttributes = 500;

  // For a document whose first bytes are `start`: UTF-16 (by its byte-order mark or its
  // first '<') is read by its 16-bit units, anything else byte by byte. `most` is the
  // number of attributes a start tag may have (a test may ask for fewer).
  explicit AttributeScan(std::string_view start, std::size_t most = kMaxAttributes);

  // Reads the next bytes of the document; false once a start tag has more attributes than
  // `most` (and from then on).
  bool read(std::string_view bytes);

  bool exceeded() const { return exceeded_; }
  // The element whose start tag had too many, and the line it starts on.
  const std::string& element() const { return element_; }
  int line() const { return line_; }

 private:
  void step(char c);
  bool readUnits(std::string_view bytes);  // for UTF-16

  enum class State { text, open, name, tag, quote, endTag, bang, comment, cdata, doctype, pi };
  State state_ = State::text;
  int unit_ = 1;            // bytes per character: 1, or 2 for UTF-16
  bool bigEndian_ = false;  // for UTF-16
  std::string pending_;     // the first byte of a 16-bit unit split between two reads
  std::string recent_;      // the last few characters of a comment, a section or a bang
  char quote_ = 0;          // the quote a value or a declaration's literal is in
  int depth_ = 0;           // of brackets in a DOCTYPE
  std::size_t count_ = 0;   // attributes of the current start tag
  std::string element_;     // the current start tag's name
  int line_ = 1;            // the current line
  int tagLine_ = 1;         // the line the current start tag began on
  bool exceeded_ = false;
  bool nameOpen_ = false;  // the current start tag's name may go on in the next bytes
  std::size_t most_;
};

}  // namespace vestran::detail
