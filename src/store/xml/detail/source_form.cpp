#include "store/xml/detail/source_form.hpp"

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

}  // namespace vestran::detail
