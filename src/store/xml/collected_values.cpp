/*
 * Keeps, for each element in document order, its first attribute as a slice of one shared byte
 * string and its children's texts as numbers into a map of distinct texts. Callers run addElement,
 * then setFirstAttribute and appendToChild, then finishElement, which normalizes and numbers the
 * pending texts.
 */
#include "store/xml/collected_values.hpp"

#include <limits>
#include <new>

#include "store/xml/detail/normal_form.hpp"

namespace vestran {

namespace {

std::uint32_t narrow(std::size_t n) {
  // Rejects values at or above the largest 32-bit value, so kAbsent is never a real offset.
  if (n >= std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  return static_cast<std::uint32_t>(n);
}

}  // namespace

CollectedValues::CollectedValues(std::size_t children) : width_(children), pending_(children) {
  texts_.insert("", 0);
}

std::optional<std::string_view> CollectedValues::firstAttribute(std::size_t element) const {
  const Piece& p = attributes_[element];
  if (p.begin == kAbsent) return std::nullopt;
  return std::string_view(attributeBytes_).substr(p.begin, p.size);
}

std::string_view CollectedValues::childText(std::size_t element, std::size_t k) const {
  // children_ holds width_ numbers per element: with width 3, text k=1 of element 2 sits at index
  // 7.
  return texts_.keyAt(children_[element * width_ + k]);
}

void CollectedValues::addElement() {
  attributes_.emplace_back();
  for (std::string& t : pending_) t.clear();
}

void CollectedValues::setFirstAttribute(std::string_view value) {
  // The slice begins where the bytes stored so far end.
  attributes_.back() = {narrow(attributeBytes_.size()), narrow(value.size())};
  attributeBytes_ += value;
}

void CollectedValues::appendToChild(std::size_t k, std::string_view text) { pending_[k] += text; }

void CollectedValues::finishElement() {
  for (std::string& t : pending_) {
    bool plain = true;
    for (char c : t) plain = plain && static_cast<unsigned char>(c) < 0xCC;
    // Only texts with a byte of 0xCC or above go through NFC.
    if (!plain) t = detail::nfc(std::move(t));
    children_.push_back(texts_.insert(t, narrow(texts_.size())).first);
  }
}

void CollectedValues::shrink() {
  attributeBytes_.shrink_to_fit();
  attributes_.shrink_to_fit();
  children_.shrink_to_fit();
}

}  // namespace vestran
