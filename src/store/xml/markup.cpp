#include "store/xml/markup.hpp"

namespace vestran::markup {

namespace {

// A control character XML cannot hold, not even as a reference: written as U+FFFD, so
// that the document stays one every reader takes.
constexpr const char* kReplacement = "\xEF\xBF\xBD";

// The reference a character is written as, or nullptr when it stands as it is.
const char* textReference(char c) {
  if (c != '\t' && c != '\n' && c != '\r' && static_cast<unsigned char>(c) < 0x20) {
    return kReplacement;
  }
  switch (c) {
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '&':
      return "&amp;";
    case '\r':
      return "&#13;";
    default:
      return nullptr;
  }
}

const char* attributeReference(char c) {
  switch (c) {
    case '"':
      return "&quot;";
    case '\t':
      return "&#9;";
    case '\n':
      return "&#10;";
    default:
      return textReference(c);
  }
}

std::string_view untilNul(std::string_view text) { return text.substr(0, text.find('\0')); }

template <const char* (*reference)(char)>
void append(std::string& out, std::string_view text) {
  text = untilNul(text);
  std::size_t plain = 0;  // where the run of characters written as they are starts
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (const char* r = reference(text[i])) {
      out.append(text, plain, i - plain);
      out += r;
      plain = i + 1;
    }
  }
  out.append(text, plain);
}

}  // namespace

void appendText(std::string& out, std::string_view utf8) { append<textReference>(out, utf8); }

void appendAttributeValue(std::string& out, std::string_view utf8) {
  append<attributeReference>(out, utf8);
}

void appendTextElement(std::string& out, std::string_view name, std::string_view utf8) {
  out += '<';
  out += name;
  if (untilNul(utf8).empty()) {
    out += "/>";
    return;
  }
  out += '>';
  appendText(out, utf8);
  out += "</";
  out += name;
  out += '>';
}

}  // namespace vestran::markup
