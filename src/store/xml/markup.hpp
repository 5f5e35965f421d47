#pragma once

// Pieces of new markup as text, in UTF-8, for many new elements at once without a tree of
// them (see ExtendedDocument::appendMarkup): each piece is written by libxml2 itself, so
// that it is byte for byte what the same nodes give. One difference: a control character
// XML cannot hold (U+0001 to U+001F but tab and line ends), which libxml2 would write as
// it is and so make a document no reader takes, is written as U+FFFD.

#include <string>
#include <string_view>

namespace vestran::markup {

// Appends the text as an element's content: "<", ">", "&" and carriage returns as
// references. A text ends at its first NUL, as libxml2 takes it.
void appendText(std::string& out, std::string_view utf8);

// Appends the text as an attribute's value (the quotes around it are the caller's): also
// '"', tabs and line ends as references.
void appendAttributeValue(std::string& out, std::string_view utf8);

// Appends an element of that name holding the text: <name>text</name>, or <name/> when
// the text is empty.
void appendTextElement(std::string& out, std::string_view name, std::string_view utf8);

// Appends the start tag of an element of that name, with one attribute when `attribute`
// is given: <name attribute="value">.
void appendStartTag(std::string& out, std::string_view name, std::string_view attribute = {},
                    std::string_view utf8Value = {});

}  // namespace vestran::markup
