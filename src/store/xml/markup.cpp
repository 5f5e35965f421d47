#include "store/xml/markup.hpp"

#include <libxml/tree.h>

#include <memory>
#include <new>

#include "store/xml/detail/splicing.hpp"

namespace vestran::markup {

namespace {

// A control character XML cannot hold, not even as a reference: written as U+FFFD, so
// that the document stays one every reader takes.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The text as libxml2 takes it (up to its first NUL), the controls XML lacks replaced.
std::string holdable(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    if (c != '\t' && c != '\n' && c != '\r' && static_cast<unsigned char>(c) < 0x20) {
      s += kReplacement;
    } else {
      s += c;
    }
  }
  return s;
}

const xmlChar* xml(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// Plain ASCII that neither text nor a value escapes: libxml2 writes it as it is, and so is
// it written here without making a document for it (a school has thousands of such).
bool asItIs(std::string_view s) {
  for (char c : s) {
    if (c < 0x20 || c > 0x7E || c == '<' || c == '>' || c == '&' || c == '"') return false;
  }
  return true;
}

struct FreeDoc {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// One element, made by libxml2 in a document of its own and written as it writes it: the
// bytes every piece below is cut from.
std::string written(std::string_view name, std::string_view attributeName,
                    const std::string* attribute, const std::string* text) {
  const std::unique_ptr<xmlDoc, FreeDoc> doc(xmlNewDoc(BAD_CAST "1.0"));
  if (!doc) throw std::bad_alloc();
  const std::string n(name);
  xmlNode* element = xmlNewDocNode(doc.get(), nullptr, xml(n), nullptr);
  if (!element) throw std::bad_alloc();
  xmlDocSetRootElement(doc.get(), element);
  const std::string a(attributeName);
  if (attribute && !xmlNewProp(element, xml(a), xml(*attribute))) throw std::bad_alloc();
  if (text && !text->empty()) {
    xmlNode* t = xmlNewDocTextLen(doc.get(), xml(*text), static_cast<int>(text->size()));
    if (!t || !xmlAddChild(element, t)) throw std::bad_alloc();
  }
  return detail::dump(doc.get(), element);
}

}  // namespace

void appendText(std::string& out, std::string_view utf8) {
  const std::string text = holdable(utf8);
  if (text.empty()) return;
  const std::string e = written("a", {}, nullptr, &text);  // <a>…</a>
  out.append(e, 3, e.size() - 7);
}

void appendAttributeValue(std::string& out, std::string_view utf8) {
  if (asItIs(utf8)) {
    out += utf8;
    return;
  }
  const std::string value = holdable(utf8);
  const std::string e = written("a", "v", &value, nullptr);  // <a v="…"/>
  out.append(e, 6, e.size() - 9);
}

void appendTextElement(std::string& out, std::string_view name, std::string_view utf8) {
  if (asItIs(utf8) && asItIs(name)) {
    out.append("<").append(name);
    if (utf8.empty()) {
      out += "/>";
      return;
    }
    out.append(">").append(utf8).append("</").append(name).append(">");
    return;
  }
  const std::string text = holdable(utf8);
  out += written(name, {}, nullptr, &text);
}

void appendStartTag(std::string& out, std::string_view name, std::string_view attribute,
                    std::string_view utf8Value) {
  if (asItIs(name) && asItIs(attribute) && asItIs(utf8Value)) {
    out.append("<").append(name);
    if (!attribute.empty())
      out.append(" ").append(attribute).append("=\"").append(utf8Value).append("\"");
    out += '>';
    return;
  }
  const std::string value = holdable(utf8Value);
  const std::string e =
      written(name, attribute, attribute.empty() ? nullptr : &value, nullptr);  // <name …/>
  out.append(e, 0, e.size() - 2);
  out += '>';
}

}  // namespace vestran::markup
