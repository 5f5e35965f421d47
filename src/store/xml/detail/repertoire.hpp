#pragma once

// Inside the document service: which characters a document's encoding is trusted to hold
// as its own bytes. Not for use outside src/store/xml.
//
// ICU opens some standard names as Windows' extension of them (TIS-620 as windows-874,
// GBK as windows-936, Big5 as windows-950), whose extra bytes the standard's readers
// (Python's, glibc's) take for errors or other characters; and the tables of the
// encodings of several bytes differ from reader to reader. Where a reader of the document
// could read a byte otherwise, a character is written as a character reference, which
// every reader reads the same.

#include <string>
#include <string_view>

struct UConverter;

namespace vestran::detail {

class Repertoire {
 public:
  // Every character as the bytes of its encoding (UTF-8, where there is no converter).
  Repertoire() = default;
  // For the converter ICU opened for the encoding the document declares as `declared`.
  Repertoire(const UConverter* converter, std::string_view declared);

  // Whether the character may be written as its encoding's bytes; otherwise it is written
  // as a reference. The converter's own references cover the characters it lacks.
  bool asIs(char32_t c) const {
    if (c < 0x80 || unicode_) return true;
    // The C1 controls: the Windows tables give them bytes their standards do not.
    if (c <= 0x9F) return false;
    return !asciiOnly_;
  }
  // Whether some character is not written as is: then texts are looked at one by one.
  bool filters() const { return !unicode_; }

 private:
  bool unicode_ = true;
  bool asciiOnly_ = false;
};

// Appends "&#N;", the decimal reference libxml2 writes for a character its encoding lacks.
void appendReference(std::string& out, char32_t c);

// The UTF-8 text with every character `repertoire` does not take as is written as a
// reference, appended to `out`. The text is whole characters.
void appendWithReferences(std::string& out, std::string_view utf8, const Repertoire& repertoire);

}  // namespace vestran::detail
