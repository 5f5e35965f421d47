// An arbitrary document through the two readers: the tree and the flat layout the jobs
// read. Both take or refuse it alike, for the same reason and at the same line, and read
// every element alike: name, line, text, attributes and children.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "store/xml/compact_document.hpp"
#include "store/xml/document.hpp"

namespace {

void same(const vestran::Element& tree, const vestran::CompactElement& flat, int depth) {
  if (static_cast<bool>(tree) != static_cast<bool>(flat)) std::abort();
  if (!tree || depth > 200) return;
  if (flat.name() != tree.name() || flat.line() != tree.line() || flat.text() != tree.text()) {
    std::abort();
  }
  const auto a = tree.attributes();
  const auto b = flat.attributes();
  if (a.size() != b.size()) std::abort();
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (a[k].name != b[k].name || a[k].value != b[k].value) std::abort();
  }
  vestran::Element t = tree.firstChildElement();
  vestran::CompactElement f = flat.firstChildElement();
  for (; t || f; t = t.nextSiblingElement(), f = f.nextSiblingElement()) {
    same(t, f, depth + 1);
    if (!t || !f) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const vestran::Document tree = vestran::Document::parse(input);
  const vestran::CompactDocument flat = vestran::CompactDocument::parse(input);
  if (tree.empty() != flat.empty()) std::abort();
  if (tree.empty()) {
    if (tree.problem()->kind != flat.problem()->kind ||
        tree.problem()->line != flat.problem()->line) {
      std::abort();
    }
    return 0;
  }
  same(tree.root(), flat.root(), 0);
  return 0;
}
