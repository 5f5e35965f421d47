/*
 * Decides, from the ICU converter opened for a document's declared encoding, which characters may
 * be written as that encoding's bytes. It then appends UTF-8 text with the other characters turned
 * into decimal references. Unicode converters keep every character. Other converters refuse the C1
 * controls, and they keep only ASCII when they are multi-byte, when their name lookup fails, or
 * when they are a Windows table opened under a standard name.
 */
#include "store/xml/detail/repertoire.hpp"

#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#include "store/text.hpp"

namespace vestran::detail {

Repertoire::Repertoire(const UConverter* converter, std::string_view declared) {
  switch (ucnv_getType(converter)) {
    case UCNV_UTF8:
    case UCNV_CESU8:
    case UCNV_UTF16:
    case UCNV_UTF16_BigEndian:
    case UCNV_UTF16_LittleEndian:
    case UCNV_UTF32:
    case UCNV_UTF32_BigEndian:
    case UCNV_UTF32_LittleEndian:
      return;
    default:
      break;
  }
  unicode_ = false;
  UErrorCode status = U_ZERO_ERROR;
  const std::string table = asciiLower(ucnv_getName(converter, &status));
  const std::string name = asciiLower(declared);
  // Declared TIS-620, opened as windows-874, keeps only ASCII; declared windows-874 keeps the
  // table's characters.
  const bool namedWindows = name.starts_with("windows-") || name.starts_with("cp") ||
                            name.starts_with("x-windows-") || name.starts_with("ms");
  asciiOnly_ = ucnv_getMaxCharSize(converter) > 1 || U_FAILURE(status) ||
               (table.starts_with("windows-") && !namedWindows);
}

void appendReference(std::string& out, char32_t c) {
  out += "&#";
  out += std::to_string(static_cast<std::uint32_t>(c));
  out += ';';
}

void appendWithReferences(std::string& out, std::string_view utf8, const Repertoire& repertoire) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  int32_t i = 0;
  while (i < length) {
    // ASCII, the most of any text, goes as it is in runs.
    const int32_t start = i;
    while (i < length && bytes[i] < 0x80) ++i;
    out.append(utf8.data() + start, static_cast<std::size_t>(i - start));
    if (i >= length) break;
    const int32_t lead = i;
    UChar32 c;
    // Malformed UTF-8 gives a negative c, and its bytes are copied as they are.
    U8_NEXT(bytes, i, length, c);
    if (c >= 0 && !repertoire.asIs(static_cast<char32_t>(c))) {
      appendReference(out, static_cast<char32_t>(c));
    } else {
      out.append(utf8.data() + lead, static_cast<std::size_t>(i - lead));
    }
  }
}

}  // namespace vestran::detail
