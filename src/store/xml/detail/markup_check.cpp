#include "store/xml/detail/markup_check.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace vestran::detail {

namespace {

// XML's name characters, as libxml2 holds a document of XML 1.0 to them.
constexpr bool isNameStart(std::uint32_t u) {
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' ||
         (u >= 0xC0 && u <= 0xD6) || (u >= 0xD8 && u <= 0xF6) || (u >= 0xF8 && u <= 0x2FF) ||
         (u >= 0x370 && u <= 0x37D) || (u >= 0x37F && u <= 0x1FFF) || u == 0x200C || u == 0x200D ||
         (u >= 0x2070 && u <= 0x218F) || (u >= 0x2C00 && u <= 0x2FEF) ||
         (u >= 0x3001 && u <= 0xD7FF) || (u >= 0xF900 && u <= 0xFDCF) ||
         (u >= 0xFDF0 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0xEFFFF);
}
constexpr bool isNameChar(std::uint32_t u) {
  return isNameStart(u) || (u >= '0' && u <= '9') || u == '-' || u == '.' || u == 0xB7 ||
         (u >= 0x300 && u <= 0x36F) || u == 0x203F || u == 0x2040;
}
// What each ASCII character may be in a name, as isNameStart and isNameChar say.
constexpr std::uint8_t kEmpieza = 1;
constexpr std::uint8_t kSigue = 2;
constexpr std::array<std::uint8_t, 128> kNombreAscii = [] {
  std::array<std::uint8_t, 128> t{};
  for (std::uint32_t c = 0; c < 128; ++c) {
    t[c] =
        static_cast<std::uint8_t>((isNameStart(c) ? kEmpieza : 0) | (isNameChar(c) ? kSigue : 0));
  }
  return t;
}();

// Bytes of plain text, and of a value, that need no look: ASCII from the blank on, but for
// what starts markup or a reference (and ']' in text, which may end a section).
constexpr auto plainBytes = [](std::string_view stops) {
  std::array<bool, 256> t{};
  for (unsigned c = 0x20; c < 0x7F; ++c) t[c] = stops.find(static_cast<char>(c)) == stops.npos;
  return t;
};
constexpr std::array<bool, 256> kTextoLlano = plainBytes("<&]");
constexpr std::array<bool, 256> kValorLlano = plainBytes("<&");

class Checker {
 public:
  explicit Checker(std::string_view s) : s_(s) {}

  bool content() {
    while (i_ < s_.size()) {
      if (kTextoLlano[static_cast<unsigned char>(s_[i_])]) {
        ++i_;  // plain text, most of it
        continue;
      }
      const char c = s_[i_];
      if (c == '<') {
        if (!tag()) return false;
      } else if (c == '&') {
        if (!reference()) return false;
      } else if (c == ']' && s_.substr(i_, 3) == "]]>") {
        return false;
      } else if (!character()) {
        return false;
      }
    }
    return open_.empty();
  }

 private:
  static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  static bool isAllowed(std::uint32_t u) {
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) ||
           (u >= 0xE000 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0x10FFFF);
  }

  bool at(char c) const { return i_ < s_.size() && s_[i_] == c; }
  void spaces() {
    while (i_ < s_.size() && isSpace(s_[i_])) ++i_;
  }

  // The character of valid UTF-8 at i_ and its length in bytes; length 0 when the bytes
  // there are no UTF-8.
  std::pair<std::uint32_t, std::size_t> decode() const {
    const auto c = static_cast<unsigned char>(s_[i_]);
    if (c < 0x80) return {c, 1};
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
    if (extra < 0 || c > 0xF4 || i_ + static_cast<std::size_t>(extra) >= s_.size()) return {0, 0};
    std::uint32_t u = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(s_[i_ + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) return {0, 0};
      u = (u << 6) | (b & 0x3F);
    }
    const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (u < least[extra]) return {0, 0};
    return {u, static_cast<std::size_t>(extra) + 1};
  }

  // One character of text or of a value, XML's and valid UTF-8; moves past it.
  bool character() {
    const auto [u, length] = decode();
    i_ += length;
    return length > 0 && isAllowed(u);
  }

  std::string_view name() {
    const std::size_t begin = i_;
    // ASCII, nearly every name, by a table: the first character, then the rest.
    if (i_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[i_]);
      if (c < 0x80) {
        if (!(kNombreAscii[c] & kEmpieza)) return {};
        ++i_;
      }
    }
    while (i_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[i_]);
      if (c < 0x80) {
        if (!(kNombreAscii[c] & kSigue)) break;
        ++i_;
        continue;
      }
      const auto [u, length] = decode();
      if (length == 0 || !(i_ == begin ? isNameStart(u) : isNameChar(u))) break;
      i_ += length;
    }
    return s_.substr(begin, i_ - begin);
  }

  // &lt; &gt; &amp; &quot; &apos; &#N; &#xH;
  bool reference() {
    ++i_;  // '&'
    if (at('#')) {
      ++i_;
      const bool hex = at('x');
      if (hex) ++i_;
      std::uint32_t u = 0;
      std::size_t digits = 0;
      for (; i_ < s_.size() && s_[i_] != ';'; ++i_, ++digits) {
        const char d = s_[i_];
        int v = d >= '0' && d <= '9' ? d - '0' : -1;
        if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
        if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
        if (v < 0) return false;
        // Leading zeros are allowed, however many; past U+10FFFF it stays past.
        u = std::min<std::uint32_t>(u * (hex ? 16 : 10) + static_cast<std::uint32_t>(v), 0x110000);
      }
      if (!at(';') || digits == 0) return false;
      ++i_;
      return isAllowed(u);
    }
    const std::string_view n = name();
    if (!at(';')) return false;
    ++i_;
    return n == "lt" || n == "gt" || n == "amp" || n == "quot" || n == "apos";
  }

  bool tag() {
    ++i_;  // '<'
    if (at('/')) {
      ++i_;
      const std::string_view n = name();
      spaces();
      if (!at('>') || open_.empty() || open_.back() != n) return false;
      ++i_;
      open_.pop_back();
      return true;
    }
    const std::string_view n = name();
    if (n.empty()) return false;  // a comment, a section, an instruction: none here
    std::vector<std::string_view>& seen = seen_;
    seen.clear();
    for (;;) {
      const std::size_t before = i_;
      spaces();
      if (at('>')) {
        ++i_;
        open_.push_back(n);
        return true;
      }
      if (s_.substr(i_, 2) == "/>") {
        i_ += 2;
        return true;
      }
      if (i_ == before) return false;  // an attribute follows a space
      const std::string_view a = name();
      if (a.empty()) return false;
      for (std::string_view other : seen) {
        if (other == a) return false;
      }
      seen.push_back(a);
      spaces();
      if (!at('=')) return false;
      ++i_;
      spaces();
      if (!value()) return false;
    }
  }

  bool value() {
    if (!at('"') && !at('\'')) return false;
    const char quote = s_[i_++];
    while (i_ < s_.size() && s_[i_] != quote) {
      if (kValorLlano[static_cast<unsigned char>(s_[i_])]) {
        ++i_;
        continue;
      }
      const char c = s_[i_];
      if (c == '<') return false;
      if (c == '&' ? !reference() : !character()) return false;
    }
    if (!at(quote)) return false;
    ++i_;
    return true;
  }

  std::string_view s_;
  std::size_t i_ = 0;
  std::vector<std::string_view> open_;
  std::vector<std::string_view> seen_;  // the attributes of the tag being read
};

}  // namespace

bool isWellFormedContent(std::string_view utf8) { return Checker(utf8).content(); }

}  // namespace vestran::detail
