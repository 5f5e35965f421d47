// The document service's byte-level readers held to libxml2 on the same bytes. The first
// byte of the input gives the scan's limit of attributes (0 to 7), the second the size of
// the pieces it reads; the rest is both a document and the content of an element.
// - The check of new markup: content it takes, libxml2 takes inside an element; content
//   libxml2 takes, it takes too, unless it holds what it refuses on purpose (comments,
//   sections, instructions).
// - The attribute scan: for a document libxml2 reads whose tags are in its bytes (as
//   ASCII or UTF-16; any other is refused before it), it stops at the first start tag in
//   the document's bytes with more attributes than its limit, and only there: the same
//   element, on the line the tag begins on.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "store/xml/detail/attribute_scan.hpp"
#include "store/xml/detail/markup_check.hpp"
#include "store/xml/detail/source_form.hpp"

namespace {

constexpr int kQuiet = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

bool libxml2Reads(std::string_view bytes, const char* encoding) {
  xmlDoc* doc =
      xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding, kQuiet);
  xmlFreeDoc(doc);
  return doc != nullptr;
}

void checkContent(std::string_view content) {
  const bool taken = vestran::detail::isWellFormedContent(content);
  const bool read = libxml2Reads("<r>" + std::string(content) + "</r>", "UTF-8");
  if (taken && !read) std::abort();
  // libxml2 ends a document at a NUL character, which the check refuses wherever it is.
  const bool onPurpose = content.find("<!") != std::string_view::npos ||
                         content.find("<?") != std::string_view::npos ||
                         content.find('\0') != std::string_view::npos;
  if (read && !taken && !onPurpose) std::abort();
}

// The first element in document order, in the document's own bytes (not in an entity's
// text), with more than `most` attributes, namespace declarations included.
const xmlNode* firstCrowded(const xmlNode* node, std::size_t most) {
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    std::size_t n = 0;
    for (const xmlAttr* a = node->properties; a; a = a->next) ++n;
    for (const xmlNs* ns = node->nsDef; ns; ns = ns->next) ++n;
    if (n > most) return node;
    if (const xmlNode* inner = firstCrowded(node->children, most)) return inner;
  }
  return nullptr;
}

bool holdsNul(std::string_view document) {
  if (vestran::detail::SourceForm::of(document).encoding != "UTF-16") {
    return document.find('\0') != std::string_view::npos;
  }
  for (std::size_t at = 0; at + 1 < document.size(); at += 2) {
    if (document[at] == '\0' && document[at + 1] == '\0') return true;
  }
  return false;
}

void checkAttributes(std::string_view document, std::size_t most, std::size_t piece) {
  // A document whose tags are not in its bytes is refused before the scan. libxml2 ends a
  // document at a NUL character, where the scan reads on: a start tag past it is not
  // compared.
  if (!vestran::detail::encodingHidingMarkup(document).empty()) return;
  if (holdsNul(document)) return;
  // The tree's count of attributes is the tags' when its namespaces are well-formed too (a
  // declaration libxml2 refuses is in the tag, not in the tree).
  xmlParserCtxt* context = xmlNewParserCtxt();
  if (!context) return;
  xmlDoc* doc = xmlCtxtReadMemory(context, document.data(), static_cast<int>(document.size()),
                                  nullptr, nullptr, kQuiet);
  const bool namespacesWell = context->nsWellFormed != 0;
  xmlFreeParserCtxt(context);
  if (doc && !namespacesWell) {
    xmlFreeDoc(doc);
    return;
  }
  if (!doc) return;
  const xmlNode* crowded = firstCrowded(doc->children, most);
  std::string name;
  int line = 0;
  if (crowded) {
    if (crowded->ns && crowded->ns->prefix) {
      name = reinterpret_cast<const char*>(crowded->ns->prefix) + std::string(":");
    }
    name += reinterpret_cast<const char*>(crowded->name);
    line = static_cast<int>(xmlGetLineNo(crowded));
  }
  xmlFreeDoc(doc);

  vestran::detail::AttributeScan scan(document, most);
  for (std::size_t at = 0; at < document.size() && !scan.exceeded(); at += piece) {
    scan.read(document.substr(at, piece));
  }
  if (scan.exceeded() != (crowded != nullptr)) std::abort();
  if (!crowded) return;
  // libxml2 numbers an element by the line its start tag ends on.
  if (scan.line() > line) std::abort();
  const bool ascii = std::all_of(name.begin(), name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii && scan.element() != name.substr(0, 64)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t most = data[0] % 8;
  const std::size_t piece = 1 + data[1] % 64;
  const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
  checkContent(input);
  checkAttributes(input, most, piece);
  return 0;
}
