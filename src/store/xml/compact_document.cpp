#include "store/xml/compact_document.hpp"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <new>
#include <unordered_map>

#include "store/os/file_error.hpp"
#include "store/text.hpp"
#include "store/xml/detail/entity_text.hpp"
#include "store/xml/detail/normal_form.hpp"
#include "store/xml/detail/parse_guard.hpp"

namespace vestran {

namespace {

std::string_view text(const xmlChar* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

std::uint32_t narrow(std::size_t n) {
  if (n > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  return static_cast<std::uint32_t>(n);
}

}  // namespace

// Lays out a document as it is parsed or walked: each node is added after the last child
// of the element open last.
class CompactBuilder {
 public:
  explicit CompactBuilder(CompactDocument& d) : d_(d) {
    d_.nodes_.push_back({});
    open_.push_back({0, CompactDocument::kNone});
  }

  // Where the parse meets what only the tree lays out as Element reads it (a reference to
  // an entity of the document's, a prefix no namespace was declared for): the document is
  // then read through the tree.
  bool needsTree() const { return needsTree_; }

  std::uint32_t nameNumber(std::string_view name) {
    const auto [it, added] = numbers_.try_emplace(std::string(name), narrow(d_.names_.size()));
    if (added) d_.names_.emplace_back(name);
    return it->second;
  }

  void startElement(std::uint32_t name, std::uint32_t line) {
    CompactDocument::Node n;
    n.kind = CompactDocument::Node::element;
    n.name = name;
    n.line = line;
    n.begin = narrow(d_.attributes_.size());
    const std::uint32_t i = add(n);
    open_.push_back({i, CompactDocument::kNone});
    run_ = Run::none;
  }

  void attribute(std::uint32_t name, bool inNamespace, std::string_view value) {
    const auto begin = narrow(d_.texts_.size());
    d_.texts_ += value;
    d_.attributes_.push_back({name, inNamespace, begin, narrow(value.size())});
    ++d_.nodes_[open_.back().node].size;
  }

  void endElement() {
    open_.pop_back();
    run_ = Run::none;
  }

  // Text that follows text of the same kind joins it, as libxml2's tree joins it.
  void characters(std::string_view bytes, bool cdata) {
    const Run run = cdata ? Run::cdata : Run::text;
    if (run_ == run) {
      d_.texts_ += bytes;
      d_.nodes_[open_.back().lastChild].size += narrow(bytes.size());
      return;
    }
    CompactDocument::Node n;
    n.kind = CompactDocument::Node::text;
    n.begin = narrow(d_.texts_.size());
    n.size = narrow(bytes.size());
    d_.texts_ += bytes;
    add(n);
    run_ = run;
  }

  void other() {
    add({});
    run_ = Run::none;
  }

  // SAX: the parser's events.
  static void install(xmlSAXHandler& sax) {
    sax.startElementNs = &CompactBuilder::onStart;
    sax.endElementNs = &CompactBuilder::onEnd;
    sax.characters = &CompactBuilder::onCharacters;
    sax.ignorableWhitespace = &CompactBuilder::onCharacters;
    sax.cdataBlock = &CompactBuilder::onCdata;
    sax.comment = &CompactBuilder::onComment;
    sax.processingInstruction = &CompactBuilder::onInstruction;
    sax.reference = &CompactBuilder::onReference;
  }

 private:
  enum class Run { none, text, cdata };
  struct Open {
    std::uint32_t node;
    std::uint32_t lastChild;
  };

  std::uint32_t add(const CompactDocument::Node& n) {
    const auto i = narrow(d_.nodes_.size());
    d_.nodes_.push_back(n);
    Open& parent = open_.back();
    if (parent.lastChild == CompactDocument::kNone) {
      d_.nodes_[parent.node].firstChild = i;
    } else {
      d_.nodes_[parent.lastChild].next = i;
    }
    parent.lastChild = i;
    return i;
  }

  static CompactBuilder* of(void* context) {
    auto* b = static_cast<CompactBuilder*>(detail::ParseGuard::listenerOf(context));
    return b && !b->needsTree_ ? b : nullptr;
  }

  // The parse goes on, its events unheeded: it still checks the whole document and reads
  // every piece of it.
  void stop(void*) { needsTree_ = true; }

  // The element's name by libxml2's dictionary, which gives one pointer for one name.
  std::uint32_t nameNumber(const xmlChar* name) {
    const auto known = byPointer_.find(name);
    if (known != byPointer_.end()) return known->second;
    const std::uint32_t n = nameNumber(text(name));
    byPointer_.emplace(name, n);
    return n;
  }

  // Attributes come as five pointers each: local name, prefix, namespace, and the value's
  // start and end. The tree leaves out those the DTD adds, which come last.
  static void onStart(void* context, const xmlChar* localName, const xmlChar* prefix,
                      const xmlChar* uri, int, const xmlChar**, int attributeCount, int defaulted,
                      const xmlChar** attributes) {
    CompactBuilder* b = of(context);
    if (!b) return;
    const auto parser = static_cast<xmlParserCtxtPtr>(context);
    if (prefix && !uri) return b->stop(context);
    b->startElement(b->nameNumber(localName),
                    narrow(static_cast<std::size_t>(std::max(parser->input->line, 0))));
    if ((parser->loadsubset & XML_COMPLETE_ATTRS) == 0) attributeCount -= defaulted;
    for (int k = 0; k < attributeCount; ++k) {
      const xmlChar** a = attributes + 5 * k;
      if (a[1] && !a[2]) return b->stop(context);
      std::string_view value(reinterpret_cast<const char*>(a[3]),
                             static_cast<std::size_t>(a[4] - a[3]));
      // Without entities of its own, a value's only reference is an ampersand's, which
      // the parser passes on as "&#38;".
      std::string decoded;
      if (value.find('&') != std::string_view::npos) {
        for (std::size_t at = 0; at < value.size();) {
          if (value[at] != '&') {
            decoded += value[at++];
          } else if (value.substr(at, 5) == "&#38;") {
            decoded += '&';
            at += 5;
          } else {
            return b->stop(context);
          }
        }
        value = decoded;
      }
      b->attribute(b->nameNumber(a[0]), a[2] != nullptr, value);
    }
  }

  static void onEnd(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    if (CompactBuilder* b = of(context)) b->endElement();
  }
  static void onCharacters(void* context, const xmlChar* s, int length) {
    if (CompactBuilder* b = of(context)) {
      b->characters({reinterpret_cast<const char*>(s), static_cast<std::size_t>(length)}, false);
    }
  }
  static void onCdata(void* context, const xmlChar* s, int length) {
    if (CompactBuilder* b = of(context)) {
      b->characters({reinterpret_cast<const char*>(s), static_cast<std::size_t>(length)}, true);
    }
  }
  static void onComment(void* context, const xmlChar*) {
    if (CompactBuilder* b = of(context)) b->other();
  }
  static void onInstruction(void* context, const xmlChar*, const xmlChar*) {
    if (CompactBuilder* b = of(context)) b->other();
  }
  // A reference to an entity of the document's whose text is only text joins the text
  // around it, as Element reads it; one whose text holds markup is read through the tree.
  // The guard has counted its whole expansion against the budget already.
  static void onReference(void* context, const xmlChar* name) {
    CompactBuilder* b = of(context);
    if (!b) return;
    const auto parser = static_cast<xmlParserCtxtPtr>(context);
    std::string expanded;
    if (!detail::appendEntityText(parser->myDoc, name, expanded)) return b->stop(context);
    b->characters(expanded, false);
  }

  CompactDocument& d_;
  std::vector<Open> open_;
  Run run_ = Run::none;
  bool needsTree_ = false;
  std::unordered_map<std::string, std::uint32_t> numbers_;
  std::unordered_map<const xmlChar*, std::uint32_t> byPointer_;
};

namespace {

// Walks the tree's nodes below `parent` as Element reads them: a reference to an entity
// is the text it stands for.
void walk(CompactBuilder& b, xmlNode* parent) {
  for (xmlNode* n = parent->children; n; n = n->next) {
    switch (n->type) {
      case XML_ELEMENT_NODE: {
        b.startElement(b.nameNumber(text(n->name)),
                       narrow(static_cast<std::size_t>(std::max(xmlGetLineNo(n), 0L))));
        for (xmlAttr* a = n->properties; a; a = a->next) {
          xmlChar* value = xmlNodeListGetString(n->doc, a->children, 1);
          b.attribute(b.nameNumber(text(a->name)), a->ns != nullptr, text(value));
          xmlFree(value);
        }
        walk(b, n);
        b.endElement();
        break;
      }
      case XML_TEXT_NODE:
        b.characters(text(n->content), false);
        break;
      case XML_CDATA_SECTION_NODE:
        b.characters(text(n->content), true);
        break;
      case XML_ENTITY_REF_NODE: {
        xmlChar* content = xmlNodeGetContent(n);
        // A node of its own, as the reference is in the tree.
        b.other();
        b.characters(text(content), false);
        xmlFree(content);
        break;
      }
      default:
        b.other();
        break;
    }
  }
}

}  // namespace

CompactDocument CompactDocument::of(const Document& tree) {
  CompactDocument d;
  if (tree.empty()) {
    d.problem_ = tree.problem();
    return d;
  }
  CompactBuilder b(d);
  walk(b, reinterpret_cast<xmlNode*>(tree.doc_.get()));
  return d;
}

CompactDocument CompactDocument::parse(std::string_view bytes) {
  CompactDocument d;
  d.reserveFor(bytes.size());
  CompactBuilder b(d);
  detail::ParseOutcome outcome = detail::parseGuarded(
      bytes, bytes.size(),
      [&](xmlParserCtxtPtr context, detail::ParseGuard& guard) {
        CompactBuilder::install(*context->sax);
        guard.listen(&b);
      },
      [&](xmlParserCtxtPtr context, int options) {
        return detail::readInPieces(context, bytes, options);
      });
  if (b.needsTree()) return of(Document::parse(bytes));
  return d.finished(std::move(outcome.problem));
}

CompactDocument CompactDocument::parseFile(const std::filesystem::path& path,
                                           const std::function<void(std::string_view)>& seen) {
  CompactDocument d;
  std::error_code ec;
  if (const std::uintmax_t bytes = std::filesystem::file_size(path, ec); !ec) d.reserveFor(bytes);
  CompactBuilder b(d);
  std::string start;
  detail::ParseOutcome outcome = detail::parseFileGuarded(
      path, start,
      [&](xmlParserCtxtPtr context, detail::ParseGuard& guard) {
        CompactBuilder::install(*context->sax);
        guard.listen(&b);
      },
      0, seen);
  // The parse went on to the end unheeded, so that `seen` got every piece once.
  if (b.needsTree()) return of(Document::parseFile(path));
  return d.finished(std::move(outcome.problem));
}

CompactDocument CompactDocument::load(const std::filesystem::path& path) {
  CompactDocument d;
  try {
    return parseFile(path);
  } catch (const os::FileError& e) {
    d.problem_ = detail::problemOfFile(e);
  } catch (const std::bad_alloc&) {
    d.problem_ = LoadProblem::outOfMemory();
  }
  return d;
}

void CompactDocument::reserveFor(std::uintmax_t bytes) {
  // Exchange documents and their results lay out a node for every 18 to 25 bytes, an
  // attribute for every 50 to 100 and a fifth to a third of their bytes as text. What is
  // reserved and never written takes no memory; a document beyond the estimate grows from it.
  const auto share = [bytes](std::uintmax_t per) {
    return static_cast<std::size_t>(std::min<std::uintmax_t>(bytes / per + 1, kNone));
  };
  try {
    nodes_.reserve(share(16));
    attributes_.reserve(share(40));
    texts_.reserve(share(2));
  } catch (const std::bad_alloc&) {
    // Room is only a saving: the parse asks for what it needs as it goes.
  }
}

CompactDocument CompactDocument::finished(std::optional<LoadProblem> problem) {
  if (problem) {
    CompactDocument empty;
    empty.problem_ = std::move(problem);
    return empty;
  }
  // What the arrays hold beyond their size was never written: it takes no memory.
  return std::move(*this);
}

CompactElement CompactDocument::root() const {
  if (empty()) return {};
  for (std::uint32_t c = nodes_[0].firstChild; c != kNone; c = nodes_[c].next) {
    if (nodes_[c].kind == Node::element) return {this, c};
  }
  return {};
}

std::vector<CompactElement> CompactDocument::select(std::string_view path) const {
  std::vector<std::string_view> steps;
  std::size_t start = path.starts_with('/') ? 1 : 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    steps.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  std::vector<CompactElement> current;
  const CompactElement r = root();
  if (!r || steps.empty() || !r.hasName(steps.front())) return current;
  current.push_back(r);
  for (std::size_t i = 1; i < steps.size(); ++i) {
    std::vector<CompactElement> next;
    for (const CompactElement& e : current) {
      for (CompactElement c = e.firstChildElement(); c; c = c.nextSiblingElement()) {
        if (c.hasName(steps[i])) next.push_back(c);
      }
    }
    current = std::move(next);
  }
  return current;
}

void CompactDocument::appendText(std::uint32_t i, std::string& out) const {
  for (std::uint32_t c = nodes_[i].firstChild; c != kNone; c = nodes_[c].next) {
    const Node& n = nodes_[c];
    if (n.kind == Node::text) out += textOf(n.begin, n.size);
    if (n.kind == Node::element) appendText(c, out);
  }
}

// The element's handle.

std::string CompactElement::name() const {
  return document_ ? document_->names_[document_->node(node_).name] : std::string();
}

bool CompactElement::hasName(std::string_view name) const {
  return document_ && document_->names_[document_->node(node_).name] == name;
}

int CompactElement::line() const {
  return document_ ? static_cast<int>(document_->node(node_).line) : 0;
}

CompactElement CompactElement::child(std::string_view name) const {
  for (CompactElement c = firstChildElement(); c; c = c.nextSiblingElement()) {
    if (c.hasName(name)) return c;
  }
  return {};
}

CompactElement CompactElement::firstChildElement() const {
  if (!document_) return {};
  for (std::uint32_t c = document_->node(node_).firstChild; c != CompactDocument::kNone;
       c = document_->node(c).next) {
    if (document_->node(c).kind == CompactDocument::Node::element) return {document_, c};
  }
  return {};
}

CompactElement CompactElement::nextSiblingElement() const {
  if (!document_) return {};
  for (std::uint32_t c = document_->node(node_).next; c != CompactDocument::kNone;
       c = document_->node(c).next) {
    if (document_->node(c).kind == CompactDocument::Node::element) return {document_, c};
  }
  return {};
}

std::vector<CompactElement> CompactElement::children(std::string_view name) const {
  std::vector<CompactElement> found;
  for (CompactElement c = firstChildElement(); c; c = c.nextSiblingElement()) {
    if (c.hasName(name)) found.push_back(c);
  }
  return found;
}

std::size_t CompactElement::countChildren(std::string_view name) const {
  std::size_t n = 0;
  for (CompactElement c = firstChildElement(); c; c = c.nextSiblingElement()) {
    n += c.hasName(name) ? 1 : 0;
  }
  return n;
}

bool CompactElement::hasChildNodes() const {
  return document_ && document_->node(node_).firstChild != CompactDocument::kNone;
}

std::string CompactElement::text() const {
  std::string out;
  if (document_) document_->appendText(node_, out);
  return detail::nfc(std::move(out));
}

std::optional<std::string_view> CompactElement::asciiText() const {
  if (!document_) return std::string_view();
  const std::uint32_t only = document_->node(node_).firstChild;
  if (only == CompactDocument::kNone) return std::string_view();
  const auto& n = document_->node(only);
  if (n.next != CompactDocument::kNone || n.kind != CompactDocument::Node::text) {
    return std::nullopt;
  }
  const std::string_view t = document_->textOf(n.begin, n.size);
  if (!isAscii(t)) return std::nullopt;
  return t;
}

std::vector<Attribute> CompactElement::attributes() const {
  std::vector<Attribute> list;
  if (!document_) return list;
  const auto& n = document_->node(node_);
  for (std::uint32_t k = n.begin; k < n.begin + n.size; ++k) {
    const auto& a = document_->attributes_[k];
    list.push_back(
        {document_->names_[a.name], detail::nfc(std::string(document_->textOf(a.begin, a.size)))});
  }
  return list;
}

std::optional<Attribute> CompactElement::firstAttribute() const {
  if (!document_) return std::nullopt;
  const auto& n = document_->node(node_);
  if (n.size == 0) return std::nullopt;
  const auto& a = document_->attributes_[n.begin];
  return Attribute{document_->names_[a.name],
                   detail::nfc(std::string(document_->textOf(a.begin, a.size)))};
}

std::optional<std::string> CompactElement::attribute(std::string_view name) const {
  if (!document_) return std::nullopt;
  const auto& n = document_->node(node_);
  for (std::uint32_t k = n.begin; k < n.begin + n.size; ++k) {
    const auto& a = document_->attributes_[k];
    if (!a.inNamespace && document_->names_[a.name] == name) {
      return detail::nfc(std::string(document_->textOf(a.begin, a.size)));
    }
  }
  return std::nullopt;
}

}  // namespace vestran
