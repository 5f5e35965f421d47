#pragma once

// Inside the document service: whether new markup written as text is well-formed content,
// checked as fast as it is copied. Not for use outside src/store/xml.

#include <string_view>

namespace vestran::detail {

// Whether `utf8` is well-formed content of an element, as the parser would take it:
// elements with their attributes (each name once), text, and references to characters XML
// allows and to its five predefined entities; valid UTF-8, without the control characters
// XML lacks. Comments, sections, instructions and other entities, which new content never
// holds, are refused too; a prefix is not checked against the namespaces in scope.
bool isWellFormedContent(std::string_view utf8);

}  // namespace vestran::detail
