#pragma once

// Inside the document service: a document written by libxml2 into an encoding that
// libxml2 does not convert to by itself, through ICU. Not for use outside src/store/xml.

#include <memory>
#include <string>
#include <string_view>

struct _xmlOutputBuffer;
struct UConverter;

namespace vestran::detail {

// Whether libxml2 writes this encoding with a converter of its own (UTF-8, UTF-16,
// ISO-8859-1, US-ASCII); any other it hands to iconv or ICU.
bool convertedByLibxml2(std::string_view encoding);

// An output buffer for libxml2 that appends what it is given to a string, converted to
// `encoding` by ICU: a character the encoding lacks becomes a character reference, as
// libxml2 does with its own converters. (The ICU converter some builds of libxml2 use
// miscounts what it consumed when a character is missing from the encoding, and writes
// the characters that follow wrongly.) One at a time on each thread.
class IcuOutput {
 public:
  // Throws std::invalid_argument when ICU does not know the encoding.
  IcuOutput(std::string_view encoding, std::string& out);
  ~IcuOutput();
  IcuOutput(const IcuOutput&) = delete;
  IcuOutput& operator=(const IcuOutput&) = delete;
  // The buffer, for xmlSaveFileTo, which closes it; nullptr when the memory runs out.
  _xmlOutputBuffer* buffer();

  // libxml2's output function for the IcuOutput alive on this thread: converts the whole
  // characters of `in` that fit in `out` (libxml2 gives four bytes of room a byte), one
  // that does not yet fit left for the next call (-1); a character cut at the end of `in`
  // is left for the next call too.
  static int convert(unsigned char* out, int* outlen, const unsigned char* in, int* inlen);

 private:
  struct Close {
    void operator()(UConverter* c) const;
  };
  std::unique_ptr<UConverter, Close> converter_;
  std::string& out_;
};

}  // namespace vestran::detail
