/*
 * Wraps a libxml2 tree as a Document that loads, queries, edits and saves an XML file while
 * keeping the way its bytes were written. Loading goes through guarded parses that report failures
 * as a LoadProblem instead of throwing. fromOutcome records the source form (byte-order mark,
 * declaration, encoding) from the first bytes, so that serialize can write the same form back,
 * through ICU when libxml2 does not convert that encoding itself. Element is a handle on a node of
 * the tree that Document owns: reads on an empty handle give empty results, edits on one throw
 * logic_error, and text and attribute values come back in NFC. Saving replaces the file atomically
 * and turns file errors into DocumentError messages for the user.
 */
#include "store/xml/document.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>

#include "comun/Mensajes.hpp"
#include "store/errors.hpp"
#include "store/os/file_reader.hpp"
#include "store/os/paths.hpp"
#include "store/os/replacing.hpp"
#include "store/os/temporaries.hpp"
#include "store/text.hpp"
#include "store/xml/detail/icu_output.hpp"
#include "store/xml/detail/normal_form.hpp"
#include "store/xml/detail/parse_guard.hpp"
#include "store/xml/detail/source_form.hpp"

namespace vestran {

namespace {

// Copies the view into holder to get a NUL-terminated string. The pointer is valid only while
// holder lives unchanged, so each argument needs its own holder.
const xmlChar* xml(std::string_view s, std::string& holder) {
  holder.assign(s);
  return reinterpret_cast<const xmlChar*>(holder.c_str());
}

// Compares without measuring the node's name first.
bool sameName(const xmlChar* nodeName, std::string_view name) {
  const auto* s = reinterpret_cast<const char*>(nodeName);
  // strncmp stops at a NUL in the node's name, so s[name.size()] is read only after the first
  // name.size() characters matched, which means s is at least that long. For example, "item"
  // against "it" fails on 'e'.
  return std::strncmp(s, name.data(), name.size()) == 0 && s[name.size()] == '\0';
}

bool nameIs(const xmlNode* node, std::string_view name) {
  return node->type == XML_ELEMENT_NODE && sameName(node->name, name);
}

// Takes a string that libxml2 allocated and frees it. A null pointer gives an empty string.
std::string owned(xmlChar* s) {
  if (!s) return {};
  std::string out(reinterpret_cast<const char*>(s));
  xmlFree(s);
  return detail::nfc(std::move(out));
}

// Write callback for xmlSaveToIO. Returning the full length tells libxml2 that every byte was
// taken.
int appendToString(void* context, const char* buffer, int length) {
  static_cast<std::string*>(context)->append(buffer, static_cast<std::size_t>(length));
  return length;
}

// The string belongs to the caller, so closing it has nothing to release.
int closeNothing(void*) { return 0; }

struct CloseSaveContext {
  void operator()(xmlSaveCtxt* c) const { xmlSaveClose(c); }
};

[[noreturn]] void noElement(const char* operation) {
  throw std::logic_error(std::string(operation) + " on an empty element handle");
}

}  // namespace

LoadProblem LoadProblem::tooLargeFile() {
  return {Kind::tooLarge, "pasa de 2 GB, más de lo que admite el lector de XML", 0, 0};
}

LoadProblem LoadProblem::outOfMemory() {
  return {Kind::outOfMemory, "no hay memoria suficiente para leerlo", 0, 0};
}

std::string Element::name() const {
  return node_ ? std::string(reinterpret_cast<const char*>(node_->name)) : std::string();
}

// 0 for an empty handle.
int Element::line() const { return node_ ? static_cast<int>(xmlGetLineNo(node_)) : 0; }

// Only the first element child with that name is returned; text, comments and other node types are
// passed over.
Element Element::child(std::string_view name) const {
  if (!node_) return {};
  for (xmlNode* c = node_->children; c; c = c->next) {
    if (nameIs(c, name)) return Element(c);
  }
  return {};
}

Element Element::firstChildElement() const {
  if (!node_) return {};
  for (xmlNode* c = node_->children; c; c = c->next) {
    if (c->type == XML_ELEMENT_NODE) return Element(c);
  }
  return {};
}

Element Element::nextSiblingElement() const {
  if (!node_) return {};
  for (xmlNode* c = node_->next; c; c = c->next) {
    if (c->type == XML_ELEMENT_NODE) return Element(c);
  }
  return {};
}

bool Element::hasName(std::string_view name) const { return node_ && sameName(node_->name, name); }

std::vector<Element> Element::children(std::string_view name) const {
  std::vector<Element> found;
  if (!node_) return found;
  for (xmlNode* c = node_->children; c; c = c->next) {
    if (nameIs(c, name)) found.push_back(Element(c));
  }
  return found;
}

std::size_t Element::countChildren(std::string_view name) const {
  std::size_t n = 0;
  if (!node_) return n;
  for (xmlNode* c = node_->children; c; c = c->next) n += nameIs(c, name) ? 1 : 0;
  return n;
}

bool Element::hasChildNodes() const { return node_ && node_->children; }

// Returns a view into the node's own content, which stays valid only while the tree is unchanged.
// An empty handle or an element with no children gives an empty view. Several children, a child
// that is not text, or non-ASCII text give nullopt, and the caller falls back to text().
std::optional<std::string_view> Element::asciiText() const {
  if (!node_) return std::string_view();
  const xmlNode* only = node_->children;
  if (!only) return std::string_view();
  if (only->next || (only->type != XML_TEXT_NODE && only->type != XML_CDATA_SECTION_NODE) ||
      !only->content) {
    return std::nullopt;
  }
  const std::string_view text(reinterpret_cast<const char*>(only->content));
  if (!isAscii(text)) return std::nullopt;
  return text;
}

std::string Element::text() const {
  if (!node_) return {};
  // Most elements hold one piece of text, or none: no need to gather and copy twice.
  const xmlNode* only = node_->children;
  if (!only) return {};
  // A single text or CDATA child is normalised directly. Otherwise xmlNodeGetContent joins the
  // text of all descendants.
  if (!only->next && (only->type == XML_TEXT_NODE || only->type == XML_CDATA_SECTION_NODE) &&
      only->content) {
    return detail::nfc(std::string(reinterpret_cast<const char*>(only->content)));
  }
  return owned(xmlNodeGetContent(node_));
}

std::vector<Attribute> Element::attributes() const {
  std::vector<Attribute> list;
  if (!node_) return list;
  for (xmlAttr* a = node_->properties; a; a = a->next) {
    // With the last argument 1, entity references in the value are replaced by their text.
    // Namespaced attributes are listed too, by their local name.
    list.push_back({reinterpret_cast<const char*>(a->name),
                    owned(xmlNodeListGetString(node_->doc, a->children, 1))});
  }
  return list;
}

std::optional<Attribute> Element::firstAttribute() const {
  if (!node_ || !node_->properties) return std::nullopt;
  const xmlAttr* a = node_->properties;
  // A value of one piece of text, as most are, is taken as it stands.
  const xmlNode* only = a->children;
  // Otherwise the value is rebuilt from its child nodes, as attribute() does.
  if (only && !only->next && only->type == XML_TEXT_NODE && only->content) {
    return Attribute{reinterpret_cast<const char*>(a->name),
                     detail::nfc(reinterpret_cast<const char*>(only->content))};
  }
  return Attribute{reinterpret_cast<const char*>(a->name),
                   owned(xmlNodeListGetString(node_->doc, a->children, 1))};
}

std::optional<std::string> Element::attribute(std::string_view name) const {
  if (!node_) return std::nullopt;
  for (xmlAttr* a = node_->properties; a; a = a->next) {
    // Only attributes without a namespace match; xml:lang is not found under "lang".
    if (std::string_view(reinterpret_cast<const char*>(a->name)) == name && !a->ns) {
      return owned(xmlNodeListGetString(node_->doc, a->children, 1));
    }
  }
  return std::nullopt;
}

void Element::setAttribute(std::string_view name, std::string_view value) {
  if (!node_) noElement("setAttribute");
  std::string n;
  std::string v;
  // libxml2 fails a write only when its memory runs out.
  if (!xmlSetProp(node_, xml(name, n), xml(value, v))) throw std::bad_alloc();
}

void Element::setAttribute(std::string_view name, std::int32_t value) {
  setAttribute(name, std::to_string(value));
}

void Element::setText(std::string_view text) {
  if (!node_) noElement("setText");
  xmlChar* escaped = nullptr;
  {
    std::string t;
    // xmlNodeSetContent reads '&' as the start of an entity reference, so the text is escaped
    // first and "a&b" stays literal. The holder dies here, after xmlEncodeSpecialChars has
    // returned its own copy.
    escaped = xmlEncodeSpecialChars(node_->doc, xml(text, t));
  }
  if (!escaped) throw std::bad_alloc();
  xmlNodeSetContent(node_, escaped);
  xmlFree(escaped);
}

Element Element::appendElement(std::string_view name) {
  if (!node_) noElement("appendElement");
  std::string n;
  // The new element has no namespace.
  xmlNode* child = xmlNewDocNode(node_->doc, nullptr, xml(name, n), nullptr);
  if (!child) throw std::bad_alloc();
  if (!xmlAddChild(node_, child)) {
    xmlFreeNode(child);
    throw std::bad_alloc();
  }
  // Without a declaration of its own, an element without prefix belongs to the default
  // namespace in scope.
  if (defaultNamespaceInScope() && !xmlNewNs(child, BAD_CAST "", nullptr)) {
    throw std::bad_alloc();
  }
  return Element(child);
}

bool Element::defaultNamespaceInScope() const {
  if (!node_) noElement("defaultNamespaceInScope");
  // A prefix of nullptr looks up the default namespace. An in-scope xmlns="" has an empty href and
  // counts as none.
  const xmlNs* inScope = xmlSearchNs(node_->doc, node_, nullptr);
  return inScope && inScope->href && *inScope->href;
}

void Element::appendText(std::string_view text) {
  if (!node_) noElement("appendText");
  // The length is passed, so the view need not end in NUL.
  xmlNode* t = xmlNewDocTextLen(node_->doc, reinterpret_cast<const xmlChar*>(text.data()),
                                static_cast<int>(text.size()));
  if (!t) throw std::bad_alloc();
  // xmlAddChild merges a text node into a text last child, and frees it.
  if (!xmlAddChild(node_, t)) {
    xmlFreeNode(t);
    throw std::bad_alloc();
  }
}

void Document::Free::operator()(_xmlDoc* doc) const { xmlFreeDoc(doc); }

Document::Document() = default;
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

Document Document::load(const std::filesystem::path& path) {
  Document d;
  try {
    // Only file-reading errors and lack of memory become a problem_; any other exception reaches
    // the caller.
    return parseFile(path);
  } catch (const os::FileError& e) {
    d.problem_ = detail::problemOfFile(e);
  } catch (const std::bad_alloc&) {
    d.problem_ = LoadProblem::outOfMemory();
  }
  return d;
}

std::string Document::encoding() const { return source_.encodingName(); }

Document Document::parse(std::string_view bytes) {
  // When parsing from memory, the whole input serves both as the first bytes and as the size.
  return parseWith(bytes, bytes.size(), [&](xmlParserCtxtPtr context, int options) {
    return detail::readInPieces(context, bytes, options);
  });
}

Document Document::parseFile(const std::filesystem::path& path) {
  // start is passed to the guarded parse and then read by fromOutcome for the source form.
  std::string start;
  // Short texts kept inside their nodes: fewer allocations. The tree may still grow.
  return fromOutcome(start, detail::parseFileGuarded(path, start, {}, XML_PARSE_COMPACT));
}

Document Document::parseWith(std::string_view start, std::uint64_t size,
                             const std::function<xmlDocPtr(xmlParserCtxtPtr, int)>& read) {
  return fromOutcome(start, detail::parseGuarded(start, size, {}, read));
}

Document Document::fromOutcome(std::string_view start, detail::ParseOutcome outcome) {
  Document d;
  // The source form is recorded even when the parse failed.
  d.source_ = detail::SourceForm::of(start);
  if (outcome.problem) {
    d.problem_ = std::move(outcome.problem);
    return d;
  }
  d.doc_.reset(outcome.doc.release());
  // The encoding the parse learnt from the declaration fills in only when the first bytes named
  // none. A form already known from a byte-order mark is kept.
  if (d.doc_->encoding && d.source_.encoding.empty()) {
    d.source_.encoding = reinterpret_cast<const char*>(d.doc_->encoding);
  }
  return d;
}

Element Document::root() const {
  return doc_ ? Element(xmlDocGetRootElement(doc_.get())) : Element();
}

std::vector<Element> Document::select(std::string_view path) const {
  std::vector<std::string_view> steps;
  // The path is split on '/' after one leading slash: "/a/b" gives steps "a" and "b". An empty
  // path, or a trailing slash, gives an empty step, which matches no element.
  std::size_t start = path.starts_with('/') ? 1 : 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    steps.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  std::vector<Element> current;
  const Element r = root();
  // The first step must name the root; each later step keeps the children with that name of every
  // element found so far, in document order.
  if (!r || steps.empty() || r.name() != steps.front()) return current;
  current.push_back(r);
  for (std::size_t i = 1; i < steps.size(); ++i) {
    std::vector<Element> next;
    for (const Element& e : current) {
      for (Element c : e.children(steps[i])) next.push_back(c);
    }
    current = std::move(next);
  }
  return current;
}

std::string Document::serialize() const {
  std::string out;
  if (!doc_) return out;
  if (source_.utf8Bom) out = "\xEF\xBB\xBF";
  // A declared encoding that libxml2 does not convert itself is written through ICU.
  if (source_.declaration && !source_.encoding.empty() &&
      !detail::convertedByLibxml2(source_.encoding)) {
    // Written through ICU as a whole, under a declaration that names the encoding.
    std::optional<detail::IcuOutput> icu;
    try {
      icu.emplace(source_.encoding, out);
    } catch (const std::invalid_argument&) {
      throw DocumentError("No se puede escribir el documento en " + source_.encoding);
    }
    xmlOutputBuffer* buffer = icu->buffer();
    if (!buffer) throw std::bad_alloc();
    // The document is written with a declaration that names source_.encoding.
    if (xmlSaveFileTo(buffer, doc_.get(), source_.encoding.c_str()) < 0) {
      throw DocumentError("No se pudo preparar el documento XML para guardarlo");
    }
    return out;
  }
  // A document read without a declaration is written without one.
  const int options = source_.declaration ? 0 : XML_SAVE_NO_DECL;
  std::unique_ptr<xmlSaveCtxt, CloseSaveContext> save(
      xmlSaveToIO(appendToString, closeNothing, &out,
                  source_.encoding.empty() ? nullptr : source_.encoding.c_str(), options));
  if (!save) throw DocumentError("No se puede escribir el documento en " + source_.encoding);
  // release() comes before xmlSaveClose, so the unique_ptr does not close the context a second
  // time; closing flushes and reports any write error.
  if (xmlSaveDoc(save.get(), doc_.get()) < 0 || xmlSaveClose(save.release()) < 0) {
    throw DocumentError("No se pudo preparar el documento XML para guardarlo");
  }
  // libxml2 writes UTF-16 little-endian with its byte-order mark; a big-endian input gets
  // its own byte order back.
  if (source_.utf16BigEndian) {
    // Swapping each byte pair also turns the byte-order mark FF FE into FE FF.
    for (std::size_t i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
  }
  return out;
}

void Document::save(const std::filesystem::path& path, const std::filesystem::path& shownAs) const {
  const std::string bytes = serialize();
  const std::string_view pieces[] = {bytes};
  saveBytes(path, pieces, shownAs);
}

void Document::saveBytes(const std::filesystem::path& path,
                         std::span<const std::string_view> pieces,
                         const std::filesystem::path& shownAs) {
  // Messages name shownAs when it is given; the file written is always path.
  const std::filesystem::path& shown = shownAs.empty() ? path : shownAs;
  try {
    // Killed runs may have left temporary copies of this very file.
    os::removeStaleTemporaries(path.parent_path(), os::pathToUtf8(path.filename()));
    os::writeFileAtomically(path, pieces, os::AtLink::replace);
  } catch (const os::FileError& e) {
    // Error codes are mapped to portable conditions, so they can be compared with errc values on
    // each platform.
    const auto c = e.code().default_error_condition();
    // Windows refuses to put a file in a folder's place as it refuses what is not allowed.
    std::error_code ec;
    if (c == std::errc::is_a_directory ||
        std::filesystem::is_directory(std::filesystem::symlink_status(path, ec))) {
      throw DocumentError(
          parrafos({"No se pudo guardar el documento " + os::pathForUser(shown) +
                        ": hay una carpeta con ese nombre.",
                    "Cámbiela de nombre o muévala, y vuelva a intentarlo.", kNingunArchivoEscrito}),
          {.file = path, .cause = e.code()});
    }
    // When permission is denied, the message advises copying the document to a writable folder.
    // Other errors get the next step for their code.
    const bool denied = c == std::errc::permission_denied ||
                        c == std::errc::operation_not_permitted ||
                        c == std::errc::read_only_file_system;
    throw DocumentError(
        parrafos({"No se pudo guardar el documento " + os::pathForUser(shown) + ": " +
                      os::describe(e.code()) + ".",
                  denied ? "Copie el documento de Colmeda a una carpeta suya en la que pueda "
                           "escribir (por ejemplo, Documentos) y elíjalo allí."
                         : os::nextStepFor(e.code()),
                  kNingunArchivoEscrito}),
        {.file = path, .cause = e.code()});
  }
}

}  // namespace vestran
