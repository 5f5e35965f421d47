/*
 * Converts one field value between its raw record bytes and text or numbers. readText picks a
 * decoder by the storage that fieldType gives the letter and variant. readNumber decodes the
 * binary storages itself and otherwise parses what readText returns, so a character field yields
 * the number its text holds. The writers produce bytes the width of the field: writeText
 * dispatches on the type letter, numbers are padded with blanks on the left, and TableError is
 * thrown when a value does not fit. The byte-order helpers at the top serve both directions.
 */
#include "store/dbase/dbase_values.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "store/dbase/field_types.hpp"
#include "store/errors.hpp"
#include "store/text.hpp"

namespace vestran::dbase {

namespace {

// Reads the first n bytes, most significant first, and stops early on shorter input: bytes 01 02
// with n 4 give 0x0102.
std::uint64_t bigEndian(std::string_view raw, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n && i < raw.size(); ++i) {
    v = (v << 8) | static_cast<unsigned char>(raw[i]);
  }
  return v;
}

// Reads min(n, size) bytes with the last one most significant: bytes 01 02 give 0x0201.
std::uint64_t littleEndian(std::string_view raw, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = std::min(n, raw.size()); i > 0; --i) {
    v = (v << 8) | static_cast<unsigned char>(raw[i - 1]);
  }
  return v;
}

// Writes the low n bytes of v, the lowest last; higher bytes are dropped, so 0x0102 with n 1 gives
// the single byte 02.
std::string toBigEndian(std::uint64_t v, std::size_t n) {
  std::string out(n, '\0');
  for (std::size_t i = n; i > 0; --i) {
    out[i - 1] = static_cast<char>(v & 0xFF);
    v >>= 8;
  }
  return out;
}

std::string toLittleEndian(std::uint64_t v, std::size_t n) {
  std::string out(n, '\0');
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = static_cast<char>(v & 0xFF);
    v >>= 8;
  }
  return out;
}

double bitsToDouble(std::uint64_t bits) {
  double d = 0;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

bool allBytes(std::string_view raw, char c) {
  return raw.find_first_not_of(c) == std::string_view::npos;
}

bool isBinaryInteger(char type, Variant variant) {
  return fieldType(type, variant).storage == Storage::binaryInteger;
}

// Level 7 keeps integers big-endian with the sign bit flipped, so that bytes sort like
// values; all zero bytes mean empty. FoxPro keeps them little-endian.
std::optional<std::int32_t> readBinaryInteger(Variant variant, std::string_view raw) {
  // Fewer than four bytes read as empty. A stored 0x80000005 gives 5 and 0x7FFFFFFF gives -1. The
  // FoxPro form has no empty value, so zero bytes read as 0.
  if (raw.size() < 4) return std::nullopt;
  if (variant == Variant::level7) {
    const auto bits = static_cast<std::uint32_t>(bigEndian(raw, 4));
    if (bits == 0) return std::nullopt;
    return static_cast<std::int32_t>(bits ^ 0x80000000u);
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(littleEndian(raw, 4)));
}

// Level 7 doubles: big-endian, positive values with the sign bit set, negative ones with
// every bit inverted, so that bytes sort like values. All zero bytes mean empty.
std::optional<double> readOrderedDouble(std::string_view raw) {
  if (raw.size() < 8) return std::nullopt;
  const std::uint64_t bits = bigEndian(raw, 8);
  if (bits == 0) return std::nullopt;
  // 1.0, whose bits are 0x3FF0000000000000, is stored as 0xBFF0000000000000 and gets its sign bit
  // cleared here. A stored value with a clear sign bit was negative and is inverted back.
  if (bits & 0x8000000000000000ull) return bitsToDouble(bits ^ 0x8000000000000000ull);
  return bitsToDouble(~bits);
}

// Level 7 timestamps: milliseconds since 0001-01-01 (counted from day 1) as a big-endian
// double. They are never negative, so a clear sign bit means the plain double some
// writers store instead of the sign-flipped form.
std::optional<double> readTimestamp(std::string_view raw) {
  if (raw.size() < 8) return std::nullopt;
  const std::uint64_t bits = bigEndian(raw, 8);
  if (bits == 0) return std::nullopt;
  // Clearing the sign bit reads both forms alike, since a real timestamp's own sign bit is clear.
  return bitsToDouble(bits & ~0x8000000000000000ull);
}

// 0001-01-01 (proleptic Gregorian) is 719162 days before 1970-01-01.
constexpr std::int64_t kDaysFrom0001To1970 = 719162;

std::string formatDateTime(std::int64_t daysSince0001, std::int64_t millis) {
  // Days or milliseconds outside the range give "", the text of an empty value.
  if (daysSince0001 < 0 || daysSince0001 > 3652059 || millis < 0 || millis >= 86400000) {
    return {};
  }
  // daysSince0001 719162 becomes day 0 of the system clock, 1970-01-01.
  const std::chrono::year_month_day date{
      std::chrono::sys_days{std::chrono::days{daysSince0001 - kDaysFrom0001To1970}}};
  const int y = static_cast<int>(date.year());
  const unsigned m = static_cast<unsigned>(date.month());
  const unsigned d = static_cast<unsigned>(date.day());
  const auto seconds = millis / 1000;
  char out[40];
  std::snprintf(out, sizeof out, "%04d-%02u-%02u %02lld:%02lld:%02lld", y, m, d,
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  std::string text(out);
  // Milliseconds appear only when not zero: 3723004 gives 01:02:03.004, while 3723000 gives
  // 01:02:03.
  if (millis % 1000) {
    std::snprintf(out, sizeof out, ".%03lld", static_cast<long long>(millis % 1000));
    text += out;
  }
  return text;
}

// Julian day number of 0001-01-01.
constexpr std::int64_t kJulianDayOf0001 = 1721426;

std::string shortestDouble(double d) {
  char out[40];
  const auto [end, ec] = std::to_chars(out, out + sizeof out, d);
  // to_chars without a precision gives the shortest text that reads back as the same double, so
  // 0.1 prints as 0.1; a failure gives "".
  return ec == std::errc() ? std::string(out, end) : std::string();
}

// Stored numeric text without padding and without trailing zeros after the point.
std::string normalNumber(std::string_view stored) {
  std::string s = trim(stored);
  // Only text with a point and no exponent loses trailing zeros, so 100 stays 100, while '
  // 12.500' becomes 12.5 and 3.000 becomes 3.
  if (s.find('.') != std::string::npos && s.find_first_of("eE") == std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // '-0.00' ends here as '-0' and '-.0' as '-'; both become 0.
    if (s == "-0" || s == "-") s = "0";
  }
  return s;
}

std::string currencyText(std::int64_t tenThousandths) {
  const bool negative = tenThousandths < 0;
  // Negating in unsigned arithmetic keeps the smallest int64 from overflowing. -12345 gives -1 and
  // .2345, so -1.2345; 50000 gives 5.0000, trimmed to 5.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(tenThousandths)
                                           : static_cast<std::uint64_t>(tenThousandths);
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / 10000);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%04llu",
                static_cast<unsigned long long>(magnitude % 10000));
  return normalNumber(text + fraction);
}

std::optional<double> parseNumber(std::string_view text) {
  std::string s = trim(text);
  // Commas count as decimal points, so '1,5' reads as 1.5.
  for (char& c : s) {
    if (c == ',') c = '.';
  }
  if (s.empty()) return std::nullopt;
  const char* begin = s.data();
  // from_chars accepts no leading plus, so it is skipped here.
  if (*begin == '+') ++begin;
  double value = 0;
  const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), value);
  // Text left over, as in '12abc', fails. So do the infinities and NaN that from_chars accepts.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string rightAligned(const Field& field, const std::string& digits) {
  if (digits.size() > field.width) {
    throw TableError("El valor " + digits + " no cabe en el campo " + field.name + " (" +
                     std::to_string(field.width) + " posiciones)");
  }
  // Blanks on the left fill the width: 12.5 in a field of 6 becomes '  12.5'. A longer text throws
  // instead of being cut.
  return std::string(field.width - digits.size(), ' ') + digits;
}

std::string fixedNumber(const Field& field, double value) {
  // Whole numbers, the usual case, written as the C library would, without it.
  if (value == std::trunc(value) && std::fabs(value) < 1e15 && !std::signbit(value)) {
    std::string whole = std::to_string(static_cast<long long>(value));
    // 7 in a field with two decimals becomes 7.00.
    if (field.decimals > 0) {
      whole += '.';
      whole.append(field.decimals, '0');
    }
    return rightAligned(field, whole);
  }
  // Negative, fractional, -0 and very large values are rounded to the field's decimals by
  // snprintf.
  char out[400];
  std::snprintf(out, sizeof out, "%.*f", static_cast<int>(field.decimals), value);
  return rightAligned(field, out);
}

std::string binaryInteger(const Field& field, Variant variant, std::int64_t value) {
  // Level 7 refuses the smallest int32 because it would be stored as all zero bytes, which read
  // back as empty.
  if (value < std::numeric_limits<std::int32_t>::min() + (variant == Variant::level7 ? 1 : 0) ||
      value > std::numeric_limits<std::int32_t>::max()) {
    throw TableError("El valor " + std::to_string(value) + " no cabe en el campo entero " +
                     field.name);
  }
  const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
  if (variant == Variant::level7) return toBigEndian(bits ^ 0x80000000u, 4);
  return toLittleEndian(bits, 4);
}

bool isNumericText(char type) { return type == 'N' || type == 'F'; }

[[noreturn]] void unsupportedWrite(const Field& field) {
  throw TableError(std::string("No se puede escribir en el campo ") + field.name + " de tipo " +
                   field.type);
}

}  // namespace

namespace {

std::string logicalText(std::string_view raw) {
  // Only the first byte counts: T, t, Y and y read as true, and F, f, N and n as false. A blank,
  // any other byte or an empty raw value gives "", the empty value.
  const char c = raw.empty() ? ' ' : raw[0];
  if (c == 'T' || c == 't' || c == 'Y' || c == 'y') return "T";
  if (c == 'F' || c == 'f' || c == 'N' || c == 'n') return "F";
  return {};
}

// YYYYMMDD as YYYY-MM-DD; other text as it is.
std::string dateText(std::string_view raw) {
  const std::string s = trim(raw);
  // '20261209' gives 2026-12-09. Blanks trim to "", and any other text is returned unchanged.
  if (s.size() != 8 || s.find_first_not_of("0123456789") != std::string::npos) return s;
  return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2);
}

// FoxPro keeps a day and a time as two binary numbers; dBase as the text YYYYMMDDhhmmss.
std::string dateTimeText(Variant variant, std::string_view raw) {
  // Outside level 7, eight bytes are two little-endian 32-bit numbers: a Julian day and the
  // milliseconds into it. All zeros mean empty. Day 2440588 less kJulianDayOf0001 is 719162, which
  // formats as 1970-01-01.
  if (raw.size() == 8 && variant != Variant::level7) {
    if (allBytes(raw, '\0')) return {};
    const auto jdn = static_cast<std::int32_t>(littleEndian(raw, 4));
    const auto ms = static_cast<std::int32_t>(littleEndian(raw.substr(4), 4));
    return formatDateTime(jdn - kJulianDayOf0001, ms);
  }
  const std::string s = trim(raw);
  // Otherwise 14 digits, such as 20261209083000, give 2026-12-09 08:30:00, and other text stays as
  // it is.
  if (s.size() != 14 || s.find_first_not_of("0123456789") != std::string::npos) return s;
  return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2) + " " + s.substr(8, 2) + ":" +
         s.substr(10, 2) + ":" + s.substr(12, 2);
}

std::string timestampText(std::string_view raw) {
  const auto v = readTimestamp(raw);
  if (!v) return {};
  const auto ms = static_cast<std::int64_t>(std::llround(*v));
  // The count starts at day 1, hence the minus one. 90000000 ms gives day 0, which is 0001-01-01,
  // at 01:00:00.
  return formatDateTime(ms / 86400000 - 1, ms % 86400000);
}

// Doubles ('O', 'B') and currency ('Y'), kept in binary.
std::string binaryNumberText(const Field& field, Variant variant, std::string_view raw,
                             const CodePage& codePage) {
  // readNumber decides emptiness and size, so a short or empty value gives "".
  const auto v = readNumber(field, variant, raw, codePage);
  if (!v) return {};
  // Currency prints from its integer count of ten-thousandths, not from the double, so the
  // decimals come out exact.
  if (field.type == 'Y') return currencyText(static_cast<std::int64_t>(littleEndian(raw, 8)));
  return shortestDouble(*v);
}

std::string characterText(std::string_view raw, const CodePage& codePage) {
  while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\0')) raw.remove_suffix(1);
  return codePage.decode(raw);
}

}  // namespace

std::string readText(const Field& field, Variant variant, std::string_view raw,
                     const CodePage& codePage) {
  switch (fieldType(field.type, variant).storage) {
    case Storage::decimal:
      // Numeric text goes through normalNumber without being decoded by the code page.
      return normalNumber(raw);
    case Storage::binaryInteger: {
      const auto v = readBinaryInteger(variant, raw);
      return v ? std::to_string(*v) : std::string();
    }
    case Storage::logical:
      return logicalText(raw);
    case Storage::date:
      return dateText(raw);
    case Storage::dateTime:
      return dateTimeText(variant, raw);
    case Storage::timestamp:
      return timestampText(raw);
    case Storage::orderedDouble:
    case Storage::binaryDouble:
    case Storage::currency:
      return binaryNumberText(field, variant, raw, codePage);
    case Storage::elsewhere:
      return {};  // memo and system fields: their data is elsewhere
    case Storage::text:
      return characterText(raw, codePage);
  }
  // Reached only by a Storage value outside the cases above, which is read as text.
  return characterText(raw, codePage);
}

std::optional<double> readNumber(const Field& field, Variant variant, std::string_view raw,
                                 const CodePage& codePage) {
  const FieldType type = fieldType(field.type, variant);
  // Types that hold no numbers, such as L, D, T, @, memos and unknown letters, give nullopt
  // without looking at the bytes.
  if (!type.holdsNumbers) return std::nullopt;
  switch (type.storage) {
    case Storage::binaryInteger: {
      const auto v = readBinaryInteger(variant, raw);
      return v ? std::optional<double>(*v) : std::nullopt;
    }
    case Storage::orderedDouble:
      return readOrderedDouble(raw);
    case Storage::binaryDouble:
      // Unlike the ordered double, which needs at least eight bytes, these two need exactly eight.
      if (raw.size() != 8) return std::nullopt;
      return bitsToDouble(littleEndian(raw, 8));
    case Storage::currency:
      if (raw.size() != 8) return std::nullopt;
      // A stored 12345 reads as 1.2345.
      return static_cast<double>(static_cast<std::int64_t>(littleEndian(raw, 8))) / 10000.0;
    default:
      // For N, F and C this is the number in the value's text, so ' 12.50' gives 12.5 and blank
      // text gives nullopt.
      return parseNumber(readText(field, variant, raw, codePage));
  }
}

std::string emptyValue(const Field& field, Variant variant) {
  // Zero-filled types get NUL bytes and the rest get blanks, as many as the field's width.
  return std::string(field.width, fieldType(field.type, variant).zeroFilled ? '\0' : ' ');
}

std::string characterBytes(std::string_view utf8, std::size_t width, const CodePage& codePage,
                           std::size_t* substituted) {
  std::string bytes = codePage.encode(firstChars(utf8, width), substituted);
  // A code page with several bytes per character can exceed the width after encoding, so the bytes
  // are cut before padding.
  if (bytes.size() > width) bytes.resize(width);
  bytes.resize(width, ' ');
  return bytes;
}

std::string_view characterKey(std::string_view bytes) {
  while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
  return bytes;
}

std::string writeText(const Field& field, Variant variant, std::string_view utf8,
                      const CodePage& codePage, std::size_t* substituted) {
  // Only 'C' takes text as it is. An unknown letter, though read as text, reaches
  // unsupportedWrite.
  if (field.type == 'C') return characterBytes(utf8, field.width, codePage, substituted);
  if (isNumericText(field.type)) {
    // Blank text writes the empty value rather than a zero.
    if (trim(utf8).empty()) return emptyValue(field, variant);
    // Without decimals the field holds whole numbers, as an integer field does.
    if (field.decimals == 0) return fixedNumber(field, toInt32(trim(utf8)));
    // parseNumber accepts a comma as the point, so '3,25' in a field with two decimals writes
    // 3.25.
    const auto value = parseNumber(utf8);
    if (!value) {
      throw ConversionError("'" + std::string(utf8) + "' no es un número válido.");
    }
    return fixedNumber(field, *value);
  }
  if (isBinaryInteger(field.type, variant)) {
    if (trim(utf8).empty()) return emptyValue(field, variant);
    // The number is encoded in four bytes; binaryInteger refuses it when it lies outside int32.
    return binaryInteger(field, variant, toInt32(utf8));
  }
  if (field.type == 'L') {
    const std::string s = trim(utf8);
    if (s.empty()) return emptyValue(field, variant);
    const char c = s[0];
    // Only the first character decides: T, Y, S and 1, in either case, write true, and anything
    // else writes false.
    return writeLogical(
        field, variant,
        c == 'T' || c == 't' || c == 'Y' || c == 'y' || c == 'S' || c == 's' || c == '1', codePage);
  }
  unsupportedWrite(field);
}

std::string writeInteger(const Field& field, Variant variant, std::int64_t value,
                         const CodePage& codePage) {
  if (field.type == 'C') {
    std::size_t ignored = 0;
    // The digits are written as text, and the count of substituted characters is not passed on.
    return writeText(field, variant, std::to_string(value), codePage, &ignored);
  }
  if (isNumericText(field.type)) return fixedNumber(field, static_cast<double>(value));
  if (isBinaryInteger(field.type, variant)) return binaryInteger(field, variant, value);
  unsupportedWrite(field);
}

std::string writeLogical(const Field& field, Variant, bool value, const CodePage&) {
  if (field.type != 'L') unsupportedWrite(field);
  // The result is one byte, the width that fieldType gives logicals.
  return value ? "T" : "F";
}

}  // namespace vestran::dbase
