#include "store/xml/detail/attribute_scan.hpp"

namespace vestran::detail {

namespace {

constexpr std::size_t kLongestName = 64;  // of an element, as the message names it

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

AttributeScan::AttributeScan(std::string_view start) {
  const auto at = [&](std::size_t i) { return i < start.size() ? start[i] : '\x7f'; };
  if ((at(0) == '\xFF' && at(1) == '\xFE') || (at(0) == '<' && at(1) == '\0')) {
    unit_ = 2;
  } else if ((at(0) == '\xFE' && at(1) == '\xFF') || (at(0) == '\0' && at(1) == '<')) {
    unit_ = 2;
    bigEndian_ = true;
  }
}

bool AttributeScan::read(std::string_view bytes) {
  if (exceeded_) return false;
  if (unit_ == 1) {
    for (char c : bytes) {
      step(c);
      if (exceeded_) return false;
    }
    return true;
  }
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
        if (++count_ > kMaxAttributes) {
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
