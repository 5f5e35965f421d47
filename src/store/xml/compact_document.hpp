#pragma once

// A document read once and then only read, as the exchange document is: its elements,
// texts and attributes in a few flat arrays built straight from the parser's events,
// without libxml2's tree of nodes (a third of the time, a third of the memory). It reads
// as Document does, with the same rules, limits and problems, and its elements answer as
// Element's do. A document whose content refers to entities of its own, or names an
// undeclared prefix, is read through the tree and laid out the same way.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/xml/document.hpp"

namespace vestran {

class CompactDocument;

// A handle to an element of a CompactDocument, valid while the document lives. An empty
// handle is safe to query: it has no children, no attributes and the empty text.
class CompactElement {
 public:
  CompactElement() = default;
  explicit operator bool() const { return document_ != nullptr; }
  bool operator==(const CompactElement& other) const = default;

  // The local name.
  std::string name() const;
  bool hasName(std::string_view name) const;
  // The line of the start tag.
  int line() const;

  CompactElement child(std::string_view name) const;
  CompactElement firstChildElement() const;
  CompactElement nextSiblingElement() const;
  std::vector<CompactElement> children(std::string_view name) const;
  std::size_t countChildren(std::string_view name) const;
  // Whether it has children of any kind (elements, text, comments, instructions).
  bool hasChildNodes() const;

  // The text of the element and all its descendants joined, in NFC.
  std::string text() const;
  // The same without a copy, when the element holds nothing but one piece of plain ASCII
  // text (or nothing); nullopt otherwise.
  std::optional<std::string_view> asciiText() const;

  // The attributes in the order of the start tag, by local name.
  std::vector<Attribute> attributes() const;
  std::optional<Attribute> firstAttribute() const;
  // The value of the attribute of that name in no namespace.
  std::optional<std::string> attribute(std::string_view name) const;

 private:
  friend class CompactDocument;
  CompactElement(const CompactDocument* document, std::uint32_t node)
      : document_(document), node_(node) {}
  const CompactDocument* document_ = nullptr;
  std::uint32_t node_ = 0;
};

class CompactDocument {
 public:
  // Reads and parses the file, read in pieces. Never throws for a bad file: one that
  // cannot be read or parsed gives an empty document whose problem() says why, in the
  // words of Document::load().
  static CompactDocument load(const std::filesystem::path& path);
  // The same, but throws os::FileError when the file cannot be opened or read; `seen` (may
  // be empty) gets every piece of the file's bytes in order, as they are read.
  static CompactDocument parseFile(const std::filesystem::path& path,
                                   const std::function<void(std::string_view)>& seen = {});
  // The same from bytes in memory.
  static CompactDocument parse(std::string_view bytes);
  // Lays out a document read into a tree.
  static CompactDocument of(const Document& tree);

  bool empty() const { return nodes_.empty(); }
  const std::optional<LoadProblem>& problem() const { return problem_; }

  // The document element; an empty handle for an empty document.
  CompactElement root() const;
  // All elements an absolute chain of names such as "/datosGHC/aulas/aula" reaches, in
  // document order.
  std::vector<CompactElement> select(std::string_view path) const;

 private:
  friend class CompactElement;
  friend class CompactBuilder;
  static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

  // An element, a piece of text, or another node (a comment, an instruction). Node 0 is
  // the document itself.
  struct Node {
    enum Kind : std::uint8_t { element, text, other };
    Kind kind = other;
    std::uint32_t name = 0;  // an element's local name, by its number in names_
    std::uint32_t line = 0;  // an element's start tag's
    std::uint32_t firstChild = kNone;
    std::uint32_t next = kNone;  // the next sibling
    std::uint32_t begin = 0;     // a text's bytes in texts_, or an element's attributes
    std::uint32_t size = 0;      // in attributes_
  };
  struct Attr {
    std::uint32_t name = 0;
    bool inNamespace = false;
    std::uint32_t begin = 0;  // its value's bytes in texts_
    std::uint32_t size = 0;
  };

  // Room made once for what a document of that many bytes lays out, so that the arrays are
  // not copied over and again as they grow.
  void reserveFor(std::uintmax_t bytes);
  // This document as laid out, or an empty one when the parse found a problem.
  CompactDocument finished(std::optional<LoadProblem> problem);
  const Node& node(std::uint32_t i) const { return nodes_[i]; }
  std::string_view textOf(std::uint32_t begin, std::uint32_t size) const {
    return std::string_view(texts_).substr(begin, size);
  }
  void appendText(std::uint32_t node, std::string& out) const;

  std::vector<Node> nodes_;
  std::vector<Attr> attributes_;
  std::string texts_;
  std::vector<std::string> names_;
  std::optional<LoadProblem> problem_;
};

}  // namespace vestran
