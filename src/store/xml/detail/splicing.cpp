/*
 * Finds where chosen elements end in a document's own bytes, and turns new markup that libxml2
 * writes in UTF-8 into the document's encoding and line ends, so that the markup can be inserted
 * there without rewriting the rest. unitsOf decides whether markup can be found by its ASCII
 * characters, and in which code-unit layout. locate walks the bytes through Input, keeping a stack
 * of sibling positions, and reports end positions in bytes. dump writes the new nodes in UTF-8,
 * and an Encoder converts them a piece at a time; for one-byte encodings it caches each non-ASCII
 * character's output.
 */
#include "store/xml/detail/splicing.hpp"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

#include "store/text.hpp"

namespace vestran::detail {

namespace {

// Equal to Location::kNone, so positions returned by after() and afterDoctype() can be stored in a
// Location unchanged and tested with one comparison.
constexpr std::size_t kNotFound = Location::kNone;

// The input as code units; markup is found by its ASCII characters.
class Input {
 public:
  Input(std::string_view bytes, Units units) : bytes_(bytes), units_(units) {}
  // For two-byte units a trailing odd byte is dropped by the division; locate and usesCrlf refuse
  // such input before building an Input.
  std::size_t size() const { return bytes_.size() / units_.width; }
  char32_t at(std::size_t i) const {
    if (units_.width == 1) return static_cast<unsigned char>(bytes_[i]);
    const auto a = static_cast<unsigned char>(bytes_[2 * i]);
    const auto b = static_cast<unsigned char>(bytes_[2 * i + 1]);
    // The two bytes are combined in the input's byte order. For example, 0x3C 0x00 read
    // little-endian gives 0x003C, which is '<'. Surrogate halves come back as separate units and
    // never equal an ASCII mark.
    return units_.bigEndian ? (a << 8 | b) : (b << 8 | a);
  }
  bool startsWith(std::size_t i, std::string_view ascii) const {
    if (i + ascii.size() > size()) return false;
    if (units_.width == 1) return bytes_.substr(i, ascii.size()) == ascii;
    for (std::size_t k = 0; k < ascii.size(); ++k) {
      // A unit above 0xFF can never equal the ASCII byte, so non-Latin text never matches markup.
      if (at(i + k) != static_cast<unsigned char>(ascii[k])) return false;
    }
    return true;
  }
  // The index of the next `c` from i; size() when there is none.
  std::size_t next(std::size_t i, char c) const {
    if (units_.width == 1) {
      const void* p =
          i < bytes_.size() ? std::memchr(bytes_.data() + i, c, bytes_.size() - i) : nullptr;
      return p ? static_cast<std::size_t>(static_cast<const char*>(p) - bytes_.data()) : size();
    }
    while (i < size() && at(i) != static_cast<unsigned char>(c)) ++i;
    return i;
  }
  // The index just after the next `ascii` from i; kNotFound when there is none.
  std::size_t after(std::size_t i, std::string_view ascii) const {
    if (units_.width == 1) {
      const std::size_t at = bytes_.find(ascii, i);
      return at == std::string_view::npos ? kNotFound : at + ascii.size();
    }
    for (; i + ascii.size() <= size(); ++i) {
      if (startsWith(i, ascii)) return i + ascii.size();
    }
    return kNotFound;
  }
  // The index of the '>' that ends a start tag whose name begins at i (attribute values
  // may hold '>'); size() when there is none. A value is skipped to its closing quote.
  std::size_t endOfStartTag(std::size_t i) const {
    for (; i < size(); ++i) {
      const char32_t c = at(i);
      if (c == '>') return i;
      // A quote that never closes makes next() return size(); the increment then ends the loop, so
      // the function returns size(). In `a t="x>y">`, the '>' inside the value is skipped.
      if (c == '"' || c == '\'') i = next(i + 1, static_cast<char>(c));
    }
    return size();
  }
  // Unit 5 of UTF-16 input is byte 10.
  std::size_t byteOffset(std::size_t unit) const { return unit * units_.width; }

 private:
  std::string_view bytes_;
  Units units_;
};

// The index after a DOCTYPE declaration starting at i, internal subset included.
std::size_t afterDoctype(const Input& in, std::size_t i) {
  // Counts the '[' and ']' of an internal subset, so a '>' that ends a declaration inside it does
  // not end the DOCTYPE. Quoted literals, comments and processing instructions are skipped whole,
  // so their brackets and '>' do not count. The initial `i += 2` skips "<!".
  int depth = 0;
  for (i += 2; i < in.size();) {
    const char32_t c = in.at(i);
    if (c == '"' || c == '\'') {
      i = in.after(i + 1, c == '"' ? "\"" : "'");
    } else if (in.startsWith(i, "<!--")) {
      i = in.after(i + 4, "-->");
    } else if (in.startsWith(i, "<?")) {
      i = in.after(i + 2, "?>");
    } else {
      if (c == '[') ++depth;
      if (c == ']') --depth;
      ++i;
      if (c == '>' && depth == 0) return i;
    }
    // An unclosed literal, comment or instruction makes after() return kNotFound; it is passed on
    // so that the caller stops.
    if (i == kNotFound) return kNotFound;
  }
  return kNotFound;
}

// Finds the elements at `paths` in a well-formed input, in code units.
std::optional<std::vector<Location>> locateUnits(
    const Input& in, const std::vector<std::vector<std::size_t>>& paths) {
  std::map<std::vector<std::size_t>, std::size_t> wanted;
  // If a path is given twice, emplace keeps only its first index. The second Location then stays
  // empty, and the whole result becomes nullopt.
  for (std::size_t k = 0; k < paths.size(); ++k) wanted.emplace(paths[k], k);
  std::size_t deepest = 0;
  // The lookup in `wanted` is skipped for elements deeper than any requested path.
  for (const auto& p : paths) deepest = std::max(deepest, p.size());
  std::vector<Location> found(paths.size());
  std::vector<std::size_t> path;
  // `path` holds the sibling positions of the open elements. `children` holds, for the document
  // level and for each open element, how many element children have been seen so far; the first
  // counter belongs to the document, so the root gets position 0.
  std::vector<std::size_t> children{0};
  std::size_t i = 0;
  while (i != kNotFound && i < in.size()) {
    // Most marks are tags: what follows '<' tells them apart before any longer mark is
    // compared.
    const char32_t second = i + 1 < in.size() ? in.at(i + 1) : 0;
    const bool tag = second != '!' && second != '?' && second != '/';
    // Text between marks is skipped to the next '<'.
    if (in.at(i) != '<') {
      i = in.next(i, '<');
    } else if (tag) {
      const std::size_t j = in.endOfStartTag(i + 1);
      // A start tag with no closing '>' is not well-formed input.
      if (j >= in.size()) return std::nullopt;
      // Takes the next position at this level and advances the counter; for example, the root's
      // third child element gets path {0, 2}.
      path.push_back(children.back()++);
      // emptyTagEnd points at the '/' of "/>".
      const bool empty = in.at(j - 1) == '/';
      if (empty) {
        if (path.size() <= deepest) {
          if (const auto w = wanted.find(path); w != wanted.end()) {
            found[w->second].emptyTagEnd = j - 1;
          }
        }
        // An empty element opened no level for children, so only its position is removed.
        path.pop_back();
      } else {
        children.push_back(0);
      }
      i = j + 1;
    } else if (in.startsWith(i, "<!--")) {
      i = in.after(i + 4, "-->");
    } else if (in.startsWith(i, "<![CDATA[")) {
      i = in.after(i + 9, "]]>");
    } else if (in.startsWith(i, "<!")) {
      i = afterDoctype(in, i);
    } else if (in.startsWith(i, "<?")) {
      i = in.after(i + 2, "?>");
    } else {  // an end tag
      // An end tag with no open element is not well-formed input.
      if (path.empty()) return std::nullopt;
      if (path.size() <= deepest) {
        // endTag is the unit index of the '<' of "</", where new children go.
        if (const auto w = wanted.find(path); w != wanted.end()) found[w->second].endTag = i;
      }
      path.pop_back();
      children.pop_back();
      i = in.next(i + 2, '>');
      if (i < in.size()) ++i;
    }
  }
  // Each requested path must have been met as an end tag or as an empty-element tag.
  for (const Location& l : found) {
    if (l.endTag == kNotFound && l.emptyTagEnd == kNotFound) return std::nullopt;
  }
  return found;
}

}  // namespace

std::optional<Units> unitsOf(std::string_view encoding) {
  // Names are compared in upper case, so "utf-8" and "Latin1" are recognised.
  const std::string e = asciiUpper(encoding);
  // A bare "UTF-16" is taken as little-endian.
  if (e == "UTF-16LE" || e == "UTF-16") return Units{2, false};
  if (e == "UTF-16BE") return Units{2, true};
  if (e == "UTF-8" || e == "UTF8" || e == "US-ASCII" || e == "ASCII") return Units{};
  for (std::string_view prefix :
       {"ISO-8859-", "ISO8859-", "ISO_8859-", "ISO-LATIN-", "LATIN", "WINDOWS-125", "CP125"}) {
    if (e.starts_with(prefix)) return Units{};
  }
  // Any other encoding of one byte a character whose ASCII is ASCII (TIS-620, KOI8-R, the
  // DOS code pages).
  UErrorCode status = U_ZERO_ERROR;
  UConverter* c = ucnv_open(e.c_str(), &status);
  // A name ICU cannot open gives nullopt, so no splicing is attempted.
  if (U_FAILURE(status)) return std::nullopt;
  // The encoding qualifies only if it has exactly one byte per character and each of the 128 ASCII
  // bytes converts to the same code point.
  bool ascii = ucnv_getMaxCharSize(c) == 1 && ucnv_getMinCharSize(c) == 1;
  char bytes[0x80];
  for (int b = 0; b < 0x80; ++b) bytes[b] = static_cast<char>(b);
  UChar units[0x80];
  const int32_t n = ascii ? ucnv_toUChars(c, units, 0x80, bytes, 0x80, &status) : 0;
  ascii = ascii && U_SUCCESS(status) && n == 0x80;
  for (int b = 0; ascii && b < 0x80; ++b) ascii = units[b] == b;
  ucnv_close(c);
  if (ascii) return Units{};
  return std::nullopt;
}

std::optional<std::vector<Location>> locate(std::string_view input, Units units,
                                            const std::vector<std::vector<std::size_t>>& paths) {
  // A two-byte input with an odd byte count cannot be walked unit by unit.
  if (input.size() % units.width != 0) return std::nullopt;
  const Input in(input, units);
  auto found = locateUnits(in, paths);
  if (!found) return std::nullopt;
  for (Location& l : *found) {
    // The walk works in code units; callers receive byte offsets.
    if (l.endTag != kNotFound) l.endTag = in.byteOffset(l.endTag);
    if (l.emptyTagEnd != kNotFound) l.emptyTagEnd = in.byteOffset(l.emptyTagEnd);
  }
  return found;
}

bool usesCrlf(std::string_view input, Units units) {
  if (input.size() % units.width != 0) return false;
  const Input in(input, units);
  // Only the first LF is looked at. If there is no LF, or the first line ends in a bare LF, the
  // result is false; an LF as the very first unit also gives false.
  const std::size_t i = in.next(0, '\n');
  return i < in.size() && i > 0 && in.at(i - 1) == '\r';
}

void Encoder::Close::operator()(UConverter* c) const { ucnv_close(c); }

Encoder::Encoder(std::string_view encoding, bool crlf) : crlf_(crlf) {
  const std::string e = asciiUpper(encoding);
  // For UTF-8, converter_ stays null, so the conversion depends only on the line ends.
  if (e == "UTF-8" || e == "UTF8") return;
  UErrorCode status = U_ZERO_ERROR;
  converter_.reset(ucnv_open(std::string(encoding).c_str(), &status));
  // usable() reports a converter that cannot be opened or configured.
  if (U_FAILURE(status)) {
    converter_.reset();
    failed_ = true;
    return;
  }
  // The escape callback writes each character the encoding lacks as a decimal character reference.
  ucnv_setFromUCallBack(converter_.get(), UCNV_FROM_U_CALLBACK_ESCAPE, UCNV_ESCAPE_XML_DEC, nullptr,
                        nullptr, &status);
  failed_ = U_FAILURE(status);
  repertoire_ = Repertoire(converter_.get(), encoding);
  const auto units = unitsOf(encoding);
  // Character-by-character caching is used only when both unitsOf and ICU agree that each
  // character is a single ASCII-compatible byte.
  singleByte_ = units && units->width == 1 && ucnv_getMaxCharSize(converter_.get()) == 1;
}

Encoder::~Encoder() = default;
Encoder::Encoder(Encoder&&) noexcept = default;
Encoder& Encoder::operator=(Encoder&&) noexcept = default;

namespace {

// The length of the UTF-8 sequence its first byte starts; 0 for a byte that starts none.
std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // Continuation bytes, 0xC0, 0xC1 and bytes from 0xF5 up return 0. For example, 0xE2 returns 3.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The code point of one whole UTF-8 sequence.
char32_t codePointOf(std::string_view sequence) {
  int32_t i = 0;
  UChar32 c;
  U8_NEXT(reinterpret_cast<const uint8_t*>(sequence.data()), i,
          static_cast<int32_t>(sequence.size()), c);
  // A malformed sequence gives a negative code point from U8_NEXT, which becomes U+FFFD.
  return static_cast<char32_t>(c < 0 ? 0xFFFD : c);
}

}  // namespace

std::optional<std::string> Encoder::operator()(std::string_view utf8) {
  if (unchanged()) return std::string(utf8);
  std::string out;
  // The reservation leaves room for some growth from references and CRs.
  out.reserve(utf8.size() + utf8.size() / 8 + 16);
  // Pieces of whole lines, or of whole characters where a line is long.
  constexpr std::size_t kPiece = 64 * 1024;
  while (!utf8.empty()) {
    std::size_t n = std::min(utf8.size(), kPiece);
    while (n < utf8.size() && n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    // If only continuation bytes were found back to the start, the full piece is taken, and
    // convert() then sees the malformed sequence.
    if (n == 0) n = std::min(utf8.size(), kPiece);
    if (!convert(utf8.substr(0, n), out)) return std::nullopt;
    utf8.remove_prefix(n);
  }
  return out;
}

bool Encoder::convert(std::string_view utf8, std::string& out) {
  std::string_view text = utf8;
  if (crlf_) {
    scratch_.clear();
    for (char c : utf8) {
      // A CR is inserted before each LF.
      if (c == '\n') scratch_ += '\r';
      scratch_ += c;
    }
    text = scratch_;
  }
  // For UTF-8 output only the line ends change.
  if (!converter_) {
    out += text;
    return true;
  }
  if (singleByte_) return convertByCharacter(text, out);
  if (repertoire_.filters()) {
    filtered_.clear();
    // Characters the repertoire picks become references before ICU sees them, so ICU never writes
    // them as bytes.
    appendWithReferences(filtered_, text, repertoire_);
    text = filtered_;
  }
  // The buffer allows each input byte to grow twelvefold. A larger output makes ICU report an
  // overflow, which fails the piece.
  std::string converted(text.size() * 12 + 16, '\0');
  UErrorCode status = U_ZERO_ERROR;
  // Each piece is converted on its own, without state left by the previous piece.
  ucnv_reset(converter_.get());
  const int32_t n = ucnv_fromAlgorithmic(converter_.get(), UCNV_UTF8, converted.data(),
                                         static_cast<int32_t>(converted.size()), text.data(),
                                         static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return false;
  out.append(converted, 0, static_cast<std::size_t>(n));
  return true;
}

bool Encoder::convertByCharacter(std::string_view utf8, std::string& out) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    const std::size_t length = sequenceLength(lead);
    // An invalid lead byte, or a character cut at the end, fails the conversion.
    if (length == 0 || i + length > utf8.size()) return false;
    std::uint32_t key = 0;
    // Up to four bytes are packed into the key, with the rest zero. The lead byte fixes the
    // length, so different sequences give different keys.
    std::memcpy(&key, utf8.data() + i, length);
    auto known = characters_.find(key);
    if (known == characters_.end() && !repertoire_.asIs(codePointOf(utf8.substr(i, length)))) {
      std::string reference;
      appendReference(reference, codePointOf(utf8.substr(i, length)));
      known = characters_.emplace(key, std::move(reference)).first;
    }
    // A character not yet cached that the repertoire keeps as-is is converted by ICU once. If the
    // encoding lacks it, the escape callback writes a reference instead.
    if (known == characters_.end()) {
      // One character, or its decimal reference of at most ten bytes, fits.
      char converted[32];
      UErrorCode status = U_ZERO_ERROR;
      ucnv_reset(converter_.get());
      const int32_t n = ucnv_fromAlgorithmic(
          converter_.get(), UCNV_UTF8, converted, static_cast<int32_t>(sizeof converted),
          utf8.data() + i, static_cast<int32_t>(length), &status);
      if (U_FAILURE(status)) return false;
      known = characters_.emplace(key, std::string(converted, static_cast<std::size_t>(n))).first;
    }
    out += known->second;
    i += length;
  }
  return true;
}

std::string dump(xmlDoc* doc, xmlNode* first) {
  // An output buffer without an encoder collects the output in UTF-8.
  xmlOutputBufferPtr buffer = xmlAllocOutputBuffer(nullptr);
  if (!buffer) throw std::bad_alloc();
  // libxml2 writes the letters of attribute values as character references when the
  // document names no encoding; named UTF-8 it writes them as they are, and the encoder
  // makes references only of what the document's encoding lacks.
  const xmlChar* declared = doc->encoding;
  // The document's own encoding name is swapped out only while the nodes are written, and restored
  // afterwards.
  doc->encoding = BAD_CAST "UTF-8";
  for (xmlNode* n = first; n && buffer->error == 0; n = n->next) {
    // The nodes are written at level 0 without formatting, so no indentation is added.
    xmlNodeDumpOutput(buffer, doc, n, 0, 0, "UTF-8");
  }
  doc->encoding = declared;
  // A buffer in memory fails only when the memory runs out: no markup cut short is kept.
  if (buffer->error != 0 || xmlOutputBufferFlush(buffer) < 0) {
    xmlOutputBufferClose(buffer);
    throw std::bad_alloc();
  }
  // The content is copied before the buffer is closed, because closing frees it.
  std::string out(reinterpret_cast<const char*>(xmlOutputBufferGetContent(buffer)),
                  xmlOutputBufferGetSize(buffer));
  if (xmlOutputBufferClose(buffer) < 0) throw std::bad_alloc();
  return out;
}

}  // namespace vestran::detail
