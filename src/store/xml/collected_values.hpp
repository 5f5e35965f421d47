#pragma once

// What a parse keeps of the elements a path reaches, without their tree: for each, in
// document order, the value of its first attribute and the text of its first child of
// each asked name. A school's sessions name a few subjects, groups and teachers over and
// again: each text is kept once, and an element keeps numbers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/text_map.hpp"

namespace vestran {

// The texts are in NFC, as Element::text() gives them.
class CollectedValues {
 public:
  explicit CollectedValues(std::size_t children = 0);
  std::size_t size() const { return attributes_.size(); }
  // nullopt when the element has no attribute.
  std::optional<std::string_view> firstAttribute(std::size_t element) const;
  // The text of its first child of the k-th asked name; "" when it has none.
  std::string_view childText(std::size_t element, std::size_t k) const;

  // Filling it: an element, then its values as they come, then the end of the element.
  void addElement();
  void setFirstAttribute(std::string_view value);
  void appendToChild(std::size_t k, std::string_view text);
  void finishElement();
  // Once complete: gives back the room its growth left unused.
  void shrink();

 private:
  static constexpr std::uint32_t kAbsent = static_cast<std::uint32_t>(-1);
  struct Piece {
    std::uint32_t begin = kAbsent;  // kAbsent: no attribute
    std::uint32_t size = 0;
  };
  std::size_t width_;                    // asked children
  std::string attributeBytes_;           // every first attribute, one after another
  std::vector<Piece> attributes_;        // each element's
  std::vector<std::uint32_t> children_;  // each element's texts, by their number in texts_
  TextMap<std::uint32_t> texts_;         // each text once; "" is number 0
  std::vector<std::string> pending_;     // the texts of the element being read
};

}  // namespace vestran
