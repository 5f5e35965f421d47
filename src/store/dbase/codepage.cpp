/*
 * Converts text between UTF-8 and the code pages of dBase tables, and works out which code page a
 * table uses from its language-driver byte, its level-7 driver name or the text of a .cpg file.
 * Each CodePage owns one ICU converter. For a single-byte code page that keeps ASCII, the
 * constructor asks that converter once about bytes 0x80 to 0xFF and keeps the answers in tables,
 * so decode and encode handle most texts without ICU. Text the tables cannot encode goes back to
 * the converter, whose callback counts each substituted character. The converter is reset before
 * every conversion because it carries state over from the previous call.
 */
#include "store/dbase/codepage.hpp"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/utf8.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <stdexcept>

#include "store/text.hpp"

#include <utility>

namespace vestran {

namespace {

// Pairs a language-driver byte with its code page; lookups walk kLanguageDrivers in order and take
// the first entry whose id matches.
struct LanguageDriver {
  std::uint8_t id;
  int codePage;
};

// Language-driver bytes of dBase and FoxPro headers and the code pages they stand for.
constexpr LanguageDriver kLanguageDrivers[] = {
    {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x08, 865},   {0x09, 437},
    {0x0A, 850},  {0x0B, 437},  {0x0C, 850},  {0x0D, 437},   {0x0E, 850},   {0x0F, 437},
    {0x10, 850},  {0x11, 437},  {0x12, 850},  {0x13, 932},   {0x14, 850},   {0x15, 437},
    {0x16, 850},  {0x17, 865},  {0x18, 437},  {0x19, 437},   {0x1A, 850},   {0x1B, 437},
    {0x1C, 863},  {0x1D, 850},  {0x1F, 852},  {0x22, 852},   {0x23, 852},   {0x24, 860},
    {0x25, 850},  {0x26, 866},  {0x37, 850},  {0x40, 852},   {0x4D, 936},   {0x4E, 949},
    {0x4F, 950},  {0x50, 874},  {0x57, 1252}, {0x58, 1252},  {0x59, 1252},  {0x64, 852},
    {0x65, 866},  {0x66, 865},  {0x67, 861},  {0x6A, 737},   {0x6B, 857},   {0x78, 950},
    {0x79, 949},  {0x7A, 936},  {0x7B, 932},  {0x7C, 874},   {0x7D, 1255},  {0x7E, 1256},
    {0x86, 737},  {0x87, 852},  {0x88, 857},  {0x96, 10007}, {0x97, 10029}, {0x98, 10006},
    {0x9B, 1250}, {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254},  {0xCB, 1253},  {0xCC, 1257},
};

constexpr int kIso8859Base = 28590;  // 28591 is ISO-8859-1

// Returns the converter for the name icuConverterName gives, or nullptr when ICU cannot open one;
// the caller owns the result and closes it.
UConverter* openConverter(int codePage) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* c = ucnv_open(icuConverterName(codePage).c_str(), &status);
  if (U_FAILURE(status)) return nullptr;
  return c;
}

// Counts the characters the code page lacks, then substitutes them like ICU does.
void countingSubstitute(const void* context, UConverterFromUnicodeArgs* args,
                        const UChar* codeUnits, int32_t length, UChar32 codePoint,
                        UConverterCallbackReason reason, UErrorCode* status) {
  // Only characters that cannot be encoded are counted; other reasons, such as a reset or close of
  // the converter, pass straight on to ICU. context is the address of the caller's count, and a
  // null context counts nothing.
  if (reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR) {
    auto* counter = static_cast<std::size_t*>(const_cast<void*>(context));
    if (counter) ++*counter;
  }
  // Writes the converter's substitution characters, which the CodePage constructor sets to "?".
  UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, codeUnits, length, codePoint, reason, status);
}

}  // namespace

// Order matters: UTF-8 first, then 28591 to 28606 as ISO-8859 parts (28605 gives "ISO-8859-15"),
// then pages whose ICU names differ, then windows-1250 to -1258; anything else becomes "cp" and
// the number, so 850 gives "cp850".
std::string icuConverterName(int codePage) {
  if (codePage == kUtf8) return "UTF-8";
  if (codePage > kIso8859Base && codePage <= kIso8859Base + 16) {
    return "ISO-8859-" + std::to_string(codePage - kIso8859Base);
  }
  switch (codePage) {
    case 874:
      return "windows-874";
    case 932:
      return "cp932";
    case 936:
      return "windows-936";
    case 949:
      return "windows-949";
    case 950:
      return "windows-950";
    case 10000:
      return "macintosh";
    case 10006:
      return "x-mac-greek";
    case 10007:
      return "x-mac-cyrillic";
    case 10029:
      return "x-mac-centraleurroman";
    default:
      break;
  }
  if (codePage >= 1250 && codePage <= 1258) return "windows-" + std::to_string(codePage);
  return "cp" + std::to_string(codePage);
}

// Linear search of the table; an id that is not in it, 0 included, gives nullopt.
std::optional<int> codePageOfLanguageDriver(std::uint8_t id) {
  for (const auto& d : kLanguageDrivers) {
    if (d.id == id) return d.codePage;
  }
  return std::nullopt;
}

std::optional<int> codePageOfLanguageDriverName(std::string_view name) {
  // Reads at most five decimal digits starting at from, so the value always fits an int; it gives
  // nullopt when no digit stands there. For "DB850WE0" read from 2, it stops at 'W' and gives 850.
  auto digitsAt = [&](std::size_t from) -> std::optional<int> {
    int value = 0;
    std::size_t i = from;
    while (i < name.size() && i < from + 5 && name[i] >= '0' && name[i] <= '9') {
      value = value * 10 + (name[i] - '0');
      ++i;
    }
    if (i == from) return std::nullopt;
    return value;
  };
  // A "DB" name spells its page after the prefix, with WIN and HEBREW as words, so "DBWINWE0"
  // gives 1252 and "DBHEBREW" gives 1255.
  if (name.substr(0, 2) == "DB") {
    if (name.substr(2, 3) == "WIN") return kWindows1252;
    if (name.substr(2, 6) == "HEBREW") return 1255;
    return digitsAt(2);
  }
  // A FOX name carries two more characters before its page, which starts at offset 5: "FOX..437"
  // gives 437. The size check keeps names shorter than eight bytes out of the substr calls.
  if (name.substr(0, 3) == "FOX" && name.size() >= 8) {
    if (name.substr(5, 3) == "WIN") return kWindows1252;
    return digitsAt(5);
  }
  return std::nullopt;
}

void CodePage::Closer::operator()(UConverter* c) const { ucnv_close(c); }

// Opens and then closes a converter only to learn whether ICU can build one for this number.
bool CodePage::available(int number) {
  UConverter* c = openConverter(number);
  ucnv_close(c);
  return c != nullptr;
}

// The list is UTF-8, then ISO-8859 parts 1 to 15 without 12, then each driver-table code page not
// already listed, in table order. The linear find keeps each number once.
std::vector<int> codePagesOfTables() {
  std::vector<int> pages = {kUtf8};
  for (int part = 1; part <= 15; ++part) {
    if (part != 12) pages.push_back(kIso8859Base + part);  // there is no ISO-8859-12
  }
  for (const auto& d : kLanguageDrivers) {
    if (std::find(pages.begin(), pages.end(), d.codePage) == pages.end())
      pages.push_back(d.codePage);
  }
  return pages;
}

// Throws before anything else when no converter opens. The substitution character is set once
// here, so every later encoding that meets a missing character writes "?".
CodePage::CodePage(int number) : number_(number), converter_(openConverter(number)) {
  if (!converter_) {
    throw std::invalid_argument("no converter for code page " + std::to_string(number));
  }
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setSubstChars(converter_.get(), "?", 1, &status);
  if (U_FAILURE(status)) {
    throw std::logic_error("substitution character for code page " + std::to_string(number) + ": " +
                           u_errorName(status));
  }
  // Most texts are plain ASCII; where the code page keeps ASCII as it is, they need no
  // conversion at all.
  std::string ascii;
  // Covers bytes 1 to 0x7F and leaves byte 0 out. Both flags are still false at this point, so the
  // decode and encode calls below go through the converter.
  for (int c = 1; c < 0x80; ++c) ascii += static_cast<char>(c);
  // Both directions must give the text back. If a code page maps an ASCII byte elsewhere either
  // way, asciiCompatible_ stays false and every text goes through ICU.
  asciiCompatible_ = decode(ascii) == ascii && encode(ascii) == ascii;
  // The tables are built only for code pages of one byte per character; multibyte pages such as
  // UTF-8 always use the converter.
  if (asciiCompatible_ && ucnv_getMaxCharSize(converter_.get()) == 1) learnUpperHalf();
}

// Runs once from the constructor while singleByte_ is still false. The flag is set last, so decode
// and encode use the tables only after all three are filled.
void CodePage::learnUpperHalf() {
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string byte(1, static_cast<char>(b));
    std::string text = decodeWithConverter(byte);
    // A character that converts back to its byte is encoded from the table; any other
    // text goes through the converter, which knows its fallbacks and substitutions.
    UChar32 c = 0;
    std::int32_t i = 0;
    // U8_NEXT reads the first character and moves i past it. If i then equals the size, the byte
    // decoded to exactly one character. The test c > 0x7F rules out ASCII and also the negative
    // value U8_NEXT gives for malformed text.
    U8_NEXT(text.data(), i, static_cast<std::int32_t>(text.size()), c);
    if (c > 0x7F && i == static_cast<std::int32_t>(text.size()) &&
        encodeWithConverter(text, nullptr) == byte) {
      // The converter encodes a given character to a single byte, so each character enters
      // upperByte_ at most once.
      upperByte_.emplace_back(static_cast<char32_t>(c), static_cast<unsigned char>(b));
    }
    // The text is stored even when the byte has no round trip, so decode gives each byte what the
    // converter would.
    upperText_[static_cast<std::size_t>(b - 0x80)] = std::move(text);
  }
  // Sorted by character for the binary search in byteOf.
  std::sort(upperByte_.begin(), upperByte_.end());
  for (const auto& [c, byte] : upperByte_) {
    // Characters U+0080 to U+01FF are also indexed directly; latinByte_ stays 0 for any the page
    // lacks.
    if (c < 0x200) latinByte_[c - 0x80] = byte;
  }
  singleByte_ = true;
}

CodePage::~CodePage() = default;
CodePage::CodePage(CodePage&&) noexcept = default;
CodePage& CodePage::operator=(CodePage&&) noexcept = default;

// Empty input returns at once. When ASCII keeps its meaning, text that isAscii accepts is copied
// unchanged. A single-byte page copies ASCII bytes and appends the learnt UTF-8 for each upper
// byte; every other page asks the converter.
std::string CodePage::decode(std::string_view bytes) const {
  if (bytes.empty()) return {};
  if (asciiCompatible_ && isAscii(bytes)) return std::string(bytes);
  if (singleByte_) {
    std::string out;
    // Reserves two UTF-8 bytes per input byte; longer entries only make the string grow.
    out.reserve(bytes.size() * 2);
    for (const char b : bytes) {
      const auto u = static_cast<unsigned char>(b);
      if (u < 0x80) {
        out += b;
      } else {
        out += upperText_[u - 0x80];
      }
    }
    return out;
  }
  return decodeWithConverter(bytes);
}

std::string CodePage::decodeWithConverter(std::string_view bytes) const {
  // Allows four UTF-8 bytes per input byte plus four, so 3 bytes get a 16-byte buffer, later
  // trimmed to the length ICU returns.
  std::string out(bytes.size() * 4 + 4, '\0');
  UErrorCode status = U_ZERO_ERROR;
  // Every call on this CodePage shares the converter, so any state left by the previous conversion
  // is cleared first.
  ucnv_reset(converter_.get());
  const int32_t n =
      ucnv_toAlgorithmic(UCNV_UTF8, converter_.get(), out.data(), static_cast<int32_t>(out.size()),
                         bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  // On failure the bytes come back unchanged instead of an exception being thrown.
  if (U_FAILURE(status)) return std::string(bytes);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string CodePage::encode(std::string_view utf8, std::size_t* substituted) const {
  if (utf8.empty()) return {};
  if (asciiCompatible_ && isAscii(utf8)) return std::string(utf8);
  if (singleByte_) {
    // One byte a character: never longer than the UTF-8.
    std::string out(utf8.size(), '\0');
    std::size_t n = 0;
    const auto size = static_cast<std::int32_t>(utf8.size());
    // ASCII bytes are copied one at a time. Any other character is read whole by U8_NEXT, which
    // moves i past it, so "é" takes two bytes of input and one of output.
    for (std::int32_t i = 0; i < size;) {
      const auto lead = static_cast<unsigned char>(utf8[static_cast<std::size_t>(i)]);
      if (lead < 0x80) {
        out[n++] = static_cast<char>(lead);
        ++i;
        continue;
      }
      UChar32 c = 0;
      U8_NEXT(utf8.data(), i, size, c);
      // A result of 0 means no entry, which also covers the negative value of malformed UTF-8. The
      // partial output is then dropped and the whole text starts over in the converter, which
      // substitutes and counts.
      const unsigned char byte = byteOf(c);
      // Anything else (a character it lacks, bad UTF-8) as the converter does it.
      if (byte == 0) return encodeWithConverter(utf8, substituted);
      out[n++] = static_cast<char>(byte);
    }
    out.resize(n);
    return out;
  }
  return encodeWithConverter(utf8, substituted);
}

// Uses the direct index for U+0080 to U+01FF and a binary search in upperByte_ above that.
// Returning 0 means "none", because every learnt byte is at least 0x80.
unsigned char CodePage::byteOf(std::int32_t c) const {
  if (c >= 0x80 && c < 0x200) return latinByte_[static_cast<std::size_t>(c - 0x80)];
  if (c < 0x200) return 0;  // bad UTF-8
  const auto found = std::lower_bound(upperByte_.begin(), upperByte_.end(),
                                      std::pair<char32_t, unsigned char>(c, 0));
  return found != upperByte_.end() && found->first == static_cast<char32_t>(c) ? found->second : 0;
}

bool CodePage::keepsEachCharacter(std::string_view utf8) const {
  // Only a page with tables can answer; any other page says false, even for pure ASCII text. ASCII
  // bytes are skipped below because a page with tables always keeps ASCII.
  if (!singleByte_) return false;
  const auto size = static_cast<std::int32_t>(utf8.size());
  for (std::int32_t i = 0; i < size;) {
    if (static_cast<unsigned char>(utf8[static_cast<std::size_t>(i)]) < 0x80) {
      ++i;
      continue;
    }
    UChar32 c = 0;
    U8_NEXT(utf8.data(), i, size, c);
    if (byteOf(c) == 0) return false;
  }
  return true;
}

std::string CodePage::encodeWithConverter(std::string_view utf8, std::size_t* substituted) const {
  // count lives on this call's stack, so the callback that points at it is replaced below before
  // the function returns.
  std::size_t count = 0;
  UErrorCode status = U_ZERO_ERROR;
  ucnv_reset(converter_.get());
  // The counting callback gets &count as its context; the callback installed before is not kept.
  ucnv_setFromUCallBack(converter_.get(), countingSubstitute, &count, nullptr, nullptr, &status);
  if (U_FAILURE(status)) throw std::runtime_error("ucnv_setFromUCallBack failed");
  // No code page needs more than four bytes per UTF-8 byte.
  std::string out(utf8.size() * 4 + 4, '\0');
  const int32_t n = ucnv_fromAlgorithmic(converter_.get(), UCNV_UTF8, out.data(),
                                         static_cast<int32_t>(out.size()), utf8.data(),
                                         static_cast<int32_t>(utf8.size()), &status);
  UErrorCode restored = U_ZERO_ERROR;
  // Restored before the status is checked, so a failed conversion still leaves no pointer to count
  // inside the converter.
  ucnv_setFromUCallBack(converter_.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr,
                        nullptr, &restored);
  // Invalid UTF-8 cannot reach here: every text comes from the document service, or from
  // a table through decode().
  if (U_FAILURE(status) || n < 0) {
    throw std::logic_error("encoding to code page " + std::to_string(number_) + ": " +
                           u_errorName(status));
  }
  out.resize(static_cast<std::size_t>(n));
  // Added rather than assigned, so one counter can total several encodings.
  if (substituted) *substituted += count;
  return out;
}

// Normalises first: a to z become upper case, each run of blanks and control bytes becomes one
// space, and leading and trailing blanks are dropped, so "  ansi\t1252\n" becomes "ANSI 1252".
std::optional<int> codePageOfCpgText(std::string_view text) {
  std::string s;
  for (char c : text) {
    if (static_cast<unsigned char>(c) > ' ')
      s += (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    else if (!s.empty() && s.back() != ' ')
      s += ' ';
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (s == "UTF-8" || s == "UTF8" || s == "65001") return kUtf8;
  // After the prefix it accepts only 1 to 5 decimal digits and nothing else, which keeps stoi
  // within an int: "CP850" gives 850 and "CP850X" gives nullopt.
  const auto numberAfter = [&](std::string_view prefix) -> std::optional<int> {
    if (!s.starts_with(prefix)) return std::nullopt;
    const std::string digits = s.substr(prefix.size());
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
    return std::stoi(digits);
  };
  // Each ISO form gives 28590 plus a part from 1 to 16, so "ISO-8859-15" gives 28605.
  for (std::string_view iso :
       {"ISO-8859-", "ISO8859-", "ISO_8859-", "ISO 8859-", "8859_", "8859-", "ISO8859_"}) {
    if (const auto part = numberAfter(iso); part && *part >= 1 && *part <= 16) {
      return kIso8859Base + *part;
    }
  }
  // ESRI writes ISO-8859-1 as 88591 and ISO-8859-15 as 885915.
  if (const auto n = numberAfter("8859"); n && *n >= 1 && *n <= 16) return kIso8859Base + *n;
  // The ISO checks must come first, or the empty prefix below would read "88591" as code page
  // 88591. Prefixes are tried in order and the first number found wins, so "1252" gives 1252 and
  // "OEM 850" gives 850.
  std::optional<int> number;
  for (std::string_view prefix : {"", "CP", "ANSI ", "OEM ", "WINDOWS-", "IBM", "MS"}) {
    if ((number = numberAfter(prefix))) break;
  }
  return number;
}

// U8_NEXT gives a negative c for malformed bytes, which returns false at once. Texts that are all
// ASCII, or an empty list, also give false.
bool looksLikeUtf8(const std::vector<std::string_view>& texts) {
  bool beyondAscii = false;
  for (std::string_view t : texts) {
    std::int32_t i = 0;
    const auto length = static_cast<std::int32_t>(t.size());
    while (i < length) {
      UChar32 c = 0;
      U8_NEXT(t.data(), i, length, c);
      if (c < 0) return false;
      if (c > 0x7F) beyondAscii = true;
    }
  }
  return beyondAscii;
}

// Windows-1250 to -1258 and the ISO-8859 parts get their own spellings; every other number prints
// as "CP" followed by the number, so 850 gives "CP850".
std::string codePageName(int codePage) {
  if (codePage == kUtf8) return "UTF-8";
  if (codePage >= 1250 && codePage <= 1258) return "Windows-" + std::to_string(codePage);
  if (codePage > kIso8859Base && codePage <= kIso8859Base + 16) return icuConverterName(codePage);
  return "CP" + std::to_string(codePage);
}

// The planner's CodePage is built on the first call and kept for later ones. Text the page keeps
// character for character is returned unchanged; any other text is encoded, with "?" for missing
// characters, and decoded back.
std::string asPlannerTableWould(std::string_view utf8) {
  static const CodePage planner(kPlannerCodePage);
  if (planner.keepsEachCharacter(utf8)) return std::string(utf8);
  return planner.decode(planner.encode(utf8));
}

}  // namespace vestran
