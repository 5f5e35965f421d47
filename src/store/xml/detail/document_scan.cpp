#include "store/xml/detail/document_scan.hpp"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <new>

#include "store/xml/detail/entity_text.hpp"
#include "store/xml/detail/parse_guard.hpp"

namespace vestran::detail {

namespace {

std::string_view text(const xmlChar* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// Follows the parse's SAX events of the document itself.
class Scanner {
 public:
  Scanner(DocumentScan& scan, std::string_view childName,
          std::span<const ScanCollection> collections)
      : scan_(scan), childName_(childName) {
    for (std::size_t k = 0; k < collections.size(); ++k) {
      following_.push_back({collections[k].path, collections[k].children, &scan.collected[k]});
    }
  }

  static void install(xmlSAXHandler& sax) {
    sax.startElementNs = &Scanner::onStart;
    sax.endElementNs = &Scanner::onEnd;
    sax.characters = &Scanner::onContent;
    sax.ignorableWhitespace = &Scanner::onContent;
    sax.cdataBlock = &Scanner::onContent;
    sax.comment = &Scanner::onComment;
    sax.processingInstruction = &Scanner::onInstruction;
    sax.reference = &Scanner::onReference;
  }

 private:
  // How far the open elements follow one collection's path, and what it is collecting.
  struct Following {
    std::vector<std::string_view> path;
    std::span<const std::string_view> children;
    CollectedValues* values;
    std::vector<bool> seen{};                 // of the element collected, its children taken
    std::optional<std::size_t> collecting{};  // the child whose text is being collected
    int collectingDepth = 0;
    int onPath = 0;  // how many of the open elements, from the root, follow the path
  };

  static Scanner* of(void* context) {
    return static_cast<Scanner*>(ParseGuard::listenerOf(context));
  }

  static void onStart(void* context, const xmlChar* localName, const xmlChar* prefix,
                      const xmlChar*, int namespaceCount, const xmlChar** namespaces,
                      int attributeCount, int, const xmlChar** attributes) {
    Scanner* s = of(context);
    if (!s) return;
    for (Following& f : s->following_) {
      s->collectChild(f, text(localName));
      s->followPath(f, text(localName), attributeCount, attributes);
    }
    // The default namespace this element declares, if it declares one.
    std::optional<std::string_view> declared;
    for (int k = 0; k < namespaceCount; ++k) {
      if (!namespaces[2 * k]) declared = text(namespaces[2 * k + 1]);
    }
    const int line = static_cast<xmlParserCtxtPtr>(context)->input->line;
    if (s->depth_ == 0) {
      s->describe(s->scan_.root, localName, prefix, line);
      s->scan_.root.defaultNamespace = declared.value_or("");
    } else if (s->depth_ == 1) {
      const std::size_t position = s->rootChildren_++;
      if (!s->scan_.child && text(localName) == s->childName_) {
        ElementOutline& child = s->scan_.child.emplace();
        s->describe(child, localName, prefix, line);
        child.position = position;
        child.defaultNamespace = declared.value_or(s->scan_.root.defaultNamespace);
        s->inChild_ = true;
      }
    } else if (s->depth_ == 2 && s->inChild_) {
      s->countChild(text(localName));
    }
    ++s->depth_;
  }

  static void onEnd(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    Scanner* s = of(context);
    if (!s) return;
    --s->depth_;
    for (Following& f : s->following_) {
      if (f.collecting && s->depth_ == f.collectingDepth) f.collecting.reset();
      if (s->depth_ < f.onPath) {
        // The element at the end of the path closes: its texts are complete.
        if (f.onPath == static_cast<int>(f.path.size()) && !f.children.empty()) {
          f.values->finishElement();
        }
        f.onPath = s->depth_;
      }
    }
    if (s->depth_ == 1) s->inChild_ = false;
  }

  static void onContent(void* context, const xmlChar* bytes, int length) {
    noteContent(context);
    Scanner* s = of(context);
    if (!s) return;
    for (Following& f : s->following_) {
      if (f.collecting) {
        f.values->appendToChild(*f.collecting,
                                std::string_view(reinterpret_cast<const char*>(bytes),
                                                 static_cast<std::size_t>(length)));
      }
    }
  }
  static void onComment(void* context, const xmlChar*) { noteContent(context); }
  static void onInstruction(void* context, const xmlChar*, const xmlChar*) { noteContent(context); }
  // A reference to an entity of the document's own in a collected text: the text it
  // stands for, where it is only text; else the collections are made from the tree.
  static void onReference(void* context, const xmlChar* name) {
    noteContent(context);
    Scanner* s = of(context);
    if (!s) return;
    for (Following& f : s->following_) {
      if (!f.collecting) continue;
      std::string text;
      if (appendEntityText(static_cast<xmlParserCtxtPtr>(context)->myDoc, name, text)) {
        f.values->appendToChild(*f.collecting, text);
      } else {
        s->scan_.collectionNeedsTree = true;
      }
    }
  }

  static void noteContent(void* context) {
    Scanner* s = of(context);
    if (s && s->inChild_) s->scan_.child->hasChildNodes = true;
  }

  void describe(ElementOutline& e, const xmlChar* localName, const xmlChar* prefix, int line) {
    e.name = text(localName);
    e.qualifiedName = prefix ? std::string(text(prefix)) + ":" + e.name : e.name;
    e.line = line;
  }

  // Keeps how much of a collection's path the open elements follow, and the first
  // attribute of an element at its end. Attributes come as five pointers each: local name,
  // prefix, namespace, and the value's start and end.
  void followPath(Following& f, std::string_view name, int attributeCount,
                  const xmlChar** attributes) const {
    if (f.onPath != depth_ || depth_ >= static_cast<int>(f.path.size()) || f.path[depth_] != name) {
      return;
    }
    f.onPath = depth_ + 1;
    if (f.onPath != static_cast<int>(f.path.size())) return;
    f.values->addElement();
    f.seen.assign(f.children.size(), false);
    if (attributeCount > 0) {
      f.values->setFirstAttribute(
          std::string_view(reinterpret_cast<const char*>(attributes[3]),
                           static_cast<std::size_t>(attributes[4] - attributes[3])));
    }
  }

  // A child of the element at the end of a path whose text is asked for: its first of
  // each name is collected, with every text below it.
  void collectChild(Following& f, std::string_view name) const {
    if (f.collecting || f.onPath != static_cast<int>(f.path.size()) ||
        depth_ != static_cast<int>(f.path.size())) {
      return;
    }
    for (std::size_t k = 0; k < f.children.size(); ++k) {
      if (f.children[k] == name && !f.seen[k]) {
        f.seen[k] = true;
        f.collecting = k;
        f.collectingDepth = depth_;
        return;
      }
    }
  }

  void countChild(std::string_view name) {
    ElementOutline& child = *scan_.child;
    child.hasChildNodes = true;
    for (auto& [known, count] : child.childElements) {
      if (known == name) {
        ++count;
        return;
      }
    }
    child.childElements.emplace_back(name, 1);
  }

  DocumentScan& scan_;
  std::string_view childName_;
  std::vector<Following> following_;
  int depth_ = 0;
  std::size_t rootChildren_ = 0;
  bool inChild_ = false;
};

}  // namespace

DocumentScan scanDocument(std::string_view bytes, std::string_view childName,
                          std::span<const ScanCollection> collections) {
  DocumentScan scan;
  scan.source = SourceForm::of(bytes);
  for (const ScanCollection& c : collections) scan.collected.emplace_back(c.children.size());
  Scanner scanner(scan, childName, collections);
  ParseOutcome outcome = parseGuarded(
      bytes, bytes.size(),
      [&](xmlParserCtxtPtr context, ParseGuard& guard) {
        Scanner::install(*context->sax);
        guard.listen(&scanner);
      },
      [&](xmlParserCtxtPtr context, int options) { return readInPieces(context, bytes, options); });
  scan.problem = std::move(outcome.problem);
  for (CollectedValues& c : scan.collected) c.shrink();
  if (!scan.problem && outcome.doc && outcome.doc->encoding && scan.source.encoding.empty()) {
    scan.source.encoding = reinterpret_cast<const char*>(outcome.doc->encoding);
  }
  return scan;
}

}  // namespace vestran::detail
