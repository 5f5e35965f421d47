#include "store/xml/detail/source_form.hpp"

#include <libxml/encoding.h>
#include <unicode/ucnv.h>

#include <memory>

namespace vestran::detail {

namespace {

bool startsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

}  // namespace

SourceForm SourceForm::of(std::string_view bytes) {
  SourceForm source;
  if (startsWith(bytes, "\xEF\xBB\xBF")) {
    source.utf8Bom = true;
    source.declaration = startsWith(bytes.substr(3), "<?xml");
  } else if (startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF")) {
    source.encoding = "UTF-16";
    source.utf16BigEndian = bytes[0] == '\xFE';
    source.declaration = startsWith(bytes.substr(2), std::string_view("<\0?\0x\0m\0l", 9)) ||
                         startsWith(bytes.substr(2), std::string_view("\0<\0?\0x\0m\0l", 10));
  } else if (startsWith(bytes, std::string_view("<\0", 2)) ||
             startsWith(bytes, std::string_view("\0<", 2))) {
    source.encoding = "UTF-16";
    source.utf16BigEndian = bytes[0] == '\0';
    source.declaration = startsWith(bytes, std::string_view("<\0?\0x\0m\0l", 9)) ||
                         startsWith(bytes, std::string_view("\0<\0?\0x\0m\0l", 10));
  } else {
    source.declaration = startsWith(bytes, "<?xml");
  }
  return source;
}

std::string declaredEncoding(std::string_view start) {
  if (startsWith(start, "\xEF\xBB\xBF")) start.remove_prefix(3);
  if (!startsWith(start, "<?xml")) return {};
  start = start.substr(0, start.find("?>"));
  const std::size_t key = start.find("encoding");
  if (key == std::string_view::npos) return {};
  std::size_t at = start.find_first_of("\"'", key);
  if (at == std::string_view::npos) return {};
  const std::size_t end = start.find(start[at], at + 1);
  if (end == std::string_view::npos) return {};
  return std::string(start.substr(at + 1, end - at - 1));
}

bool bytesFitEncoding(std::string_view start, std::string_view encoding) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UConverter, void (*)(UConverter*)> converter(
      ucnv_open(std::string(encoding).c_str(), &status), ucnv_close);
  if (U_FAILURE(status)) return true;
  if (startsWith(start, "\xEF\xBB\xBF")) start.remove_prefix(3);
  // The declaration was read as single bytes: the encoding must write it so.
  char written[16];
  const UChar declaration[] = {'<', '?', 'x', 'm', 'l'};
  const int32_t n =
      ucnv_fromUChars(converter.get(), written, sizeof written, declaration, 5, &status);
  if (U_FAILURE(status) || std::string_view(written, static_cast<std::size_t>(n)) !=
                               start.substr(0, static_cast<std::size_t>(n))) {
    return false;
  }
  ucnv_reset(converter.get());
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  const char* source = start.data();
  const char* const end = start.data() + start.size();
  UChar units[1024];
  while (source < end && U_SUCCESS(status)) {
    UChar* target = units;
    ucnv_toUnicode(converter.get(), &target, units + 1024, &source, end, nullptr, false, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR;
  }
  return U_SUCCESS(status);
}

std::string SourceForm::encodingName() const {
  if (encoding == "UTF-16") return utf16BigEndian ? "UTF-16BE" : "UTF-16LE";
  return encoding.empty() ? "UTF-8" : encoding;
}

std::string encodingHidingMarkup(std::string_view start) {
  // By the first bytes, as the parser tells them: "<?xm" in EBCDIC, '<' in four bytes.
  if (startsWith(start, "\x4C\x6F\xA7\x94")) return "EBCDIC";
  for (std::string_view ucs4 :
       {std::string_view("\0\0\0<", 4), std::string_view("<\0\0\0", 4),
        std::string_view("\0\0<\0", 4), std::string_view("\0<\0\0", 4),
        std::string_view("\0\0\xFE\xFF", 4), std::string_view("\xFF\xFE\0\0", 4)}) {
    if (startsWith(start, ucs4)) return "UCS-4";
  }
  // By the declaration of a document written in single bytes: past it, the parser reads
  // the encoding it names.
  const std::string declared = declaredEncoding(start);
  if (declared.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UConverter, void (*)(UConverter*)> converter(
      ucnv_open(declared.c_str(), &status), ucnv_close);
  if (U_FAILURE(status)) {
    // One the parser's system converter knows and ICU does not (EBCDIC-US) cannot be
    // vouched for; one neither knows, the parse refuses by name.
    xmlCharEncodingHandler* handler = xmlFindCharEncodingHandler(declared.c_str());
    if (!handler) return {};
    xmlCharEncCloseFunc(handler);
    return declared;
  }
  switch (ucnv_getType(converter.get())) {
    case UCNV_UTF16:
    case UCNV_UTF16_BigEndian:
    case UCNV_UTF16_LittleEndian:
      return {};  // the parser holds a document of single bytes to them
    case UCNV_UTF7:
    case UCNV_IMAP_MAILBOX:
    case UCNV_ISO_2022:
    case UCNV_HZ:
    case UCNV_SCSU:
    case UCNV_BOCU1:
    case UCNV_EBCDIC_STATEFUL:
    case UCNV_UTF32:
    case UCNV_UTF32_BigEndian:
    case UCNV_UTF32_LittleEndian:
      return declared;  // a byte of ASCII may stand for another character
    default:
      break;
  }
  // Every character of markup must be its ASCII byte, alone.
  for (const char c : std::string_view("<>=\"'/!?-[]&;# \t\r\n")) {
    UChar unit = 0;
    ucnv_reset(converter.get());
    const int32_t n = ucnv_toUChars(converter.get(), &unit, 1, &c, 1, &status);
    if (U_FAILURE(status) || n != 1 || unit != static_cast<UChar>(c)) return declared;
  }
  return {};
}

}  // namespace vestran::detail
