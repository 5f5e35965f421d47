#include "store/xml/detail/attribute_scan.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace vestran::detail {

namespace {

constexpr std::size_t kLongestName = 64;  // of an element, as the message names it

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// A byte that goes on a start tag's name.
bool isNameByte(char c) { return !isSpace(c) && c != '/' && c != '>' && c != '='; }

}  // namespace

AttributeScan::AttributeScan(std::string_view start, std::size_t most) : most_(most) {
  const auto at = [&](std::size_t i) { return i < start.size() ? start[i] : '\x7f'; };
  if ((at(0) == '\xFF' && at(1) == '\xFE') || (at(0) == '<' && at(1) == '\0')) {
    unit_ = 2;
  } else if ((at(0) == '\xFE' && at(1) == '\xFF') || (at(0) == '\0' && at(1) == '<')) {
    unit_ = 2;
    bigEndian_ = true;
  }
}

namespace {

// What a byte is to a start tag, looked up in one step: most bytes are nothing to it.
// Line ends are nothing to it: the lines of a whole piece are counted at once.
enum : unsigned char { kNada, kIgual, kComilla, kCierre };
constexpr auto kEnEtiqueta = [] {
  std::array<unsigned char, 256> t{};
  t['='] = kIgual;
  t['"'] = kComilla;
  t['\''] = kComilla;
  t['>'] = kCierre;
  return t;
}();

// Line ends in [p, end), found by memchr, which reads many bytes at a step.
int lineasEn(const char* p, const char* end) {
  int n = 0;
  while (p < end) {
    const void* salto = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (!salto) break;
    ++n;
    p = static_cast<const char*>(salto) + 1;
  }
  return n;
}

// The first `c` in [p, end), or end.
const char* hasta(const char* p, const char* end, char c) {
  const void* q = std::memchr(p, c, static_cast<std::size_t>(end - p));
  return q ? static_cast<const char*>(q) : end;
}

}  // namespace

// The fast path of the state machine: text, values and end tags skipped by memchr, start
// tags by table, the rest handed to step(). Long for the same reason as step(): it is the inner
// loop of every read.
bool AttributeScan::read(std::string_view bytes) {
  if (exceeded_) return false;
  if (unit_ == 2) return readUnits(bytes);
  const char* const begin = bytes.data();
  const char* p = begin;
  const char* const end = p + bytes.size();
  const char* nombre = nullptr;  // where the current start tag's name begins, in `bytes`
  const int antes = line_;       // the lines before these bytes
  if (nameOpen_) {
    // The current start tag's name was cut at the end of the last bytes: the rest of it.
    const char* q = p;
    while (q < end && isNameByte(*q) && element_.size() < kLongestName) element_ += *q++;
    nameOpen_ = q == end && element_.size() < kLongestName;
  }
  // Text, values and tags are read in tight loops, without counting lines, which are
  // counted once for the whole piece; comments, sections, instructions and declarations,
  // and a tag cut between two reads, are stepped.
  while (p < end && !exceeded_) {
    switch (state_) {
      case State::text:
        p = hasta(p, end, '<');
        if (end - p < 2) break;
        if (p[1] == '/') {
          state_ = State::endTag;
          p += 2;
        } else if (p[1] == '!' || p[1] == '?') {
          step(*p++);
        } else {
          state_ = State::tag;  // a start tag: its name is kept only if it is needed
          count_ = 0;
          element_.clear();
          nameOpen_ = false;
          nombre = p + 1;
          p += 2;
        }
        continue;
      case State::endTag:
        p = hasta(p, end, '>');
        if (p < end) {
          state_ = State::text;
          ++p;
        }
        continue;
      case State::quote:
        p = hasta(p, end, quote_);
        if (p < end) {
          state_ = State::tag;
          ++p;
        }
        continue;
      case State::tag:
        for (; p < end; ++p) {
          const unsigned char k = kEnEtiqueta[static_cast<unsigned char>(*p)];
          if (k == kNada) continue;
          if (k == kIgual) {
            if (++count_ > most_) {
              exceeded_ = true;
              break;
            }
          } else if (k == kComilla) {
            quote_ = *p++;
            state_ = State::quote;
            break;
          } else {  // kCierre
            state_ = State::text;
            ++p;
            break;
          }
        }
        continue;
      default:
        // The steps count the lines they read; counted again below with the rest.
        line_ = antes;
        step(*p++);
        continue;
    }
    break;  // a '<' at the end of the bytes: stepped below
  }
  if (p < end && !exceeded_) step(*p++);
  const int alFinal = antes + lineasEn(begin, end);
  if (nombre && (state_ == State::tag || state_ == State::quote || exceeded_)) {
    // The start tag began in these bytes: its line and its name, for a message.
    tagLine_ = alFinal - lineasEn(nombre, end);
    if (element_.empty()) {
      const char* q = nombre;
      while (q < end && isNameByte(*q) && static_cast<std::size_t>(q - nombre) < kLongestName) {
        ++q;
      }
      element_.assign(nombre, q);
      nameOpen_ = q == end && element_.size() < kLongestName;
    }
  }
  line_ = exceeded_ ? tagLine_ : alFinal;
  return !exceeded_;
}

bool AttributeScan::readUnits(std::string_view bytes) {
  for (char b : bytes) {
    pending_ += b;
    if (pending_.size() < 2) continue;
    const char high = bigEndian_ ? pending_[0] : pending_[1];
    const char low = bigEndian_ ? pending_[1] : pending_[0];
    pending_.clear();
    // Only ASCII marks markup; any other character is plain text here.
    step(high == 0 && static_cast<unsigned char>(low) < 0x80 ? low : 'x');
    if (exceeded_) return false;
  }
  return true;
}

// One byte of the scan's state machine: every state in one switch, kept whole rather than
// split, because it runs for every byte of every document and its states only read well
// side by side.
void AttributeScan::step(char c) {
  if (c == '\n') ++line_;
  // The last few characters, where an end mark ("-->", "]]>", "?>") is looked for.
  const auto remember = [&] {
    recent_ += c;
    if (recent_.size() > 9) recent_.erase(0, recent_.size() - 9);
  };
  switch (state_) {
    case State::text:
      if (c == '<') state_ = State::open;
      break;
    case State::open:
      recent_.clear();
      if (c == '!') {
        state_ = State::bang;
      } else if (c == '?') {
        state_ = State::pi;
      } else if (c == '/') {
        state_ = State::endTag;
      } else {
        state_ = State::name;
        element_.assign(1, c);
        count_ = 0;
        tagLine_ = line_;
      }
      break;
    case State::name:
      if (isSpace(c) || c == '/') {
        state_ = State::tag;
      } else if (c == '>') {
        state_ = State::text;
      } else if (element_.size() < kLongestName) {
        element_ += c;
      }
      break;
    case State::tag:
      if (c == '"' || c == '\'') {
        quote_ = c;
        state_ = State::quote;
      } else if (c == '=') {
        if (++count_ > most_) {
          exceeded_ = true;
          line_ = tagLine_;
        }
      } else if (c == '>') {
        state_ = State::text;
      }
      break;
    case State::quote:
      if (c == quote_) state_ = State::tag;
      break;
    case State::endTag:
      if (c == '>') state_ = State::text;
      break;
    case State::bang:
      remember();
      if (recent_ == "--") {
        recent_.clear();
        state_ = State::comment;
      } else if (recent_ == "[CDATA[") {
        recent_.clear();
        state_ = State::cdata;
      } else if (recent_.size() == 1 && recent_ != "-" && recent_ != "[") {
        depth_ = 0;
        quote_ = 0;
        state_ = State::doctype;
      } else if (recent_.size() >= 7) {
        state_ = State::doctype;
      }
      break;
    case State::comment:
      remember();
      if (recent_.ends_with("-->")) state_ = State::text;
      break;
    case State::cdata:
      remember();
      if (recent_.ends_with("]]>")) state_ = State::text;
      break;
    case State::pi:
      remember();
      if (recent_.ends_with("?>")) state_ = State::text;
      break;
    case State::doctype:
      if (quote_ != 0) {
        if (c == quote_) quote_ = 0;
      } else if (c == '"' || c == '\'') {
        quote_ = c;
      } else if (c == '[') {
        ++depth_;
      } else if (c == ']') {
        --depth_;
      } else if (c == '>' && depth_ <= 0) {
        state_ = State::text;
      }
      break;
  }
}

}  // namespace vestran::detail
