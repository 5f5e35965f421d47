#include "store/xml/detail/icu_output.hpp"

#include <libxml/encoding.h>
#include <libxml/xmlIO.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "store/xml/detail/repertoire.hpp"

namespace vestran::detail {

namespace {

// libxml2's output functions take no context: the converter of the one document being
// written on this thread.
thread_local UConverter* tConverter = nullptr;
// And which characters it writes as its own bytes rather than as references.
thread_local Repertoire tRepertoire;

// Room in the buffer of units for one more character, as a reference at the longest.
constexpr int32_t kUnits = 256;
constexpr int32_t kLongestReference = 10;  // "&#1114111;"

// The most bytes one character can take written: a character reference ("&#1114111;")
// with the shifts of a stateful encoding around it.
constexpr int kMostPerCharacter = 16;

// Whether one character's conversion fits in `room` bytes, tried on a copy of the converter
// so that the converter itself (a stateful encoding's shifts) is not changed.
bool fits(const UChar* units, int32_t count, std::ptrdiff_t room) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* copia = ucnv_clone(tConverter, &status);
  if (U_FAILURE(status)) return false;
  char trial[64];
  char* t = trial;
  const UChar* source = units;
  ucnv_fromUnicode(copia, &t, trial + sizeof trial, &source, units + count, nullptr, false,
                   &status);
  ucnv_close(copia);
  return U_SUCCESS(status) && t - trial <= room;
}

}  // namespace

int IcuOutput::convert(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
  if (!in || !tConverter) {
    *outlen = 0;
    if (inlen) *inlen = 0;
    return in ? -3 : 0;
  }
  char* target = reinterpret_cast<char*>(out);
  char* const end = target + *outlen;
  const int32_t length = *inlen;
  int32_t i = 0;  // the input converted
  const auto hecho = [&](int resultado) {
    *inlen = i;
    *outlen = static_cast<int>(target - reinterpret_cast<char*>(out));
    return resultado;
  };
  UChar units[kUnits];
  while (i < length) {
    // A run of whole characters whose conversion surely fits what is left of `out`; one
    // character when less is left than a character may take.
    const auto room = static_cast<int32_t>((end - target) / kMostPerCharacter);
    const int32_t most = std::clamp<int32_t>(room, 1, 128);
    int32_t characters = 0;
    int32_t count = 0;
    int32_t next = i;
    bool cortado = false;
    bool malo = false;
    while (next < length && characters < most && count <= kUnits - kLongestReference) {
      const int32_t lead = next;
      UChar32 c;
      U8_NEXT(in, next, length, c);
      if (c < 0) {
        next = lead;
        (lead + U8_COUNT_TRAIL_BYTES(in[lead]) + 1 > length ? cortado : malo) = true;
        break;
      }
      ++characters;
      if (tRepertoire.asIs(static_cast<char32_t>(c))) {
        U16_APPEND_UNSAFE(units, count, c);
      } else {
        // Its reference goes through the converter as ASCII, shifts and all.
        std::string reference;
        appendReference(reference, static_cast<char32_t>(c));
        for (char r : reference) units[count++] = static_cast<UChar>(r);
      }
    }
    if (count > 0) {
      // That one character waits for more room when it does not fit: libxml2 makes it.
      if (room == 0 && !fits(units, count, end - target)) return hecho(-1);
      const UChar* source = units;
      UErrorCode status = U_ZERO_ERROR;
      ucnv_fromUnicode(tConverter, &target, end, &source, units + count, nullptr, false, &status);
      if (U_FAILURE(status)) return hecho(-3);
      i = next;
    }
    if (malo) return hecho(-2);  // no UTF-8 here: libxml2 says so
    if (cortado) break;          // a character cut at the end comes whole with the next piece
  }
  return hecho(0);
}

namespace {

int appendTo(void* context, const char* buffer, int length) {
  static_cast<std::string*>(context)->append(buffer, static_cast<std::size_t>(length));
  return length;
}

int closeNothing(void*) { return 0; }

}  // namespace

bool convertedByLibxml2(std::string_view encoding) {
  switch (xmlParseCharEncoding(std::string(encoding).c_str())) {
    case XML_CHAR_ENCODING_UTF8:
    case XML_CHAR_ENCODING_UTF16LE:
    case XML_CHAR_ENCODING_UTF16BE:
    case XML_CHAR_ENCODING_8859_1:
    case XML_CHAR_ENCODING_ASCII:
      return true;
    default:
      return false;
  }
}

void IcuOutput::Close::operator()(UConverter* c) const { ucnv_close(c); }

IcuOutput::IcuOutput(std::string_view encoding, std::string& out) : out_(out) {
  UErrorCode status = U_ZERO_ERROR;
  converter_.reset(ucnv_open(std::string(encoding).c_str(), &status));
  if (U_SUCCESS(status)) {
    ucnv_setFromUCallBack(converter_.get(), UCNV_FROM_U_CALLBACK_ESCAPE, UCNV_ESCAPE_XML_DEC,
                          nullptr, nullptr, &status);
  }
  if (U_FAILURE(status)) throw std::invalid_argument("unknown encoding");
  tConverter = converter_.get();
  tRepertoire = Repertoire(converter_.get(), encoding);
}

IcuOutput::~IcuOutput() {
  tConverter = nullptr;
  tRepertoire = Repertoire();
}

_xmlOutputBuffer* IcuOutput::buffer() {
  // A handler of libxml2's own kind with only an output function: libxml2 neither frees
  // it nor looks for it by name, so documents read in this encoding keep their reader.
  static xmlCharEncodingHandler handler = [] {
    xmlCharEncodingHandler h;
    std::memset(&h, 0, sizeof h);
    h.name = const_cast<char*>("vestran-icu");
    h.output = IcuOutput::convert;
    return h;
  }();
  return xmlOutputBufferCreateIO(appendTo, closeNothing, &out_, &handler);
}

}  // namespace vestran::detail
