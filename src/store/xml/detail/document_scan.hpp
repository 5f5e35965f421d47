#pragma once

// Inside the document service: a parse that checks a whole document, as the tree's parse
// does, without building the tree, and keeps only the outline of its root and of one of
// the root's children. Not for use outside src/store/xml.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/xml/collected_values.hpp"
#include "store/xml/detail/source_form.hpp"
#include "store/xml/document.hpp"

namespace vestran::detail {

// What the scan learnt of an element.
struct ElementOutline {
  std::string name;              // the local name
  std::string qualifiedName;     // as the tags write it, prefix included
  int line = 0;                  // of its start tag, as the tree's parse numbers it
  std::size_t position = 0;      // among the element children of its parent
  std::string defaultNamespace;  // in scope at the element; empty for none
  bool hasChildNodes = false;    // of any kind: elements, text, comments, references
  // How many child elements of each local name it has, in order of first appearance.
  std::vector<std::pair<std::string, std::size_t>> childElements;
};

// What a scan keeps of the elements a path reaches (local names from the root: {"a", "b",
// "c"} for /a/b/c): the first attribute and the texts of the first children named
// `children`.
struct ScanCollection {
  std::vector<std::string_view> path;
  std::span<const std::string_view> children;
};

struct DocumentScan {
  std::optional<LoadProblem> problem;  // why the document cannot be used
  SourceForm source;
  ElementOutline root;
  std::optional<ElementOutline> child;     // the root's first child element of the asked name
  std::vector<CollectedValues> collected;  // one for each collection asked
  // A collected text holds a reference to an entity of the document's own, which the scan
  // does not expand: the collections are to be made from the tree.
  bool collectionNeedsTree = false;
};

// Parses the document with the tree's rules and limits (ParseGuard), keeping the outline
// of the root and of its first child element named `childName`, and what each of
// `collections` asks for.
DocumentScan scanDocument(std::string_view bytes, std::string_view childName,
                          std::span<const ScanCollection> collections = {});

}  // namespace vestran::detail
