#pragma once

// Inside the document service: the text an entity of the document's own stands for, as
// the tree reads it, for the readers that follow the parser's events without a tree. Not
// for use outside src/store/xml.

#include <string>

struct _xmlDoc;

namespace vestran::detail {

// Appends the text the internal entity `name` of `doc` stands for, every reference in it
// expanded; false, appending nothing usable, when it holds markup, a character XML does not
// allow or a reference this cannot expand (the tree then reads it). The parse guard has
// counted the whole expansion against its budget when the parser met the reference.
bool appendEntityText(_xmlDoc* doc, const unsigned char* name, std::string& out);

}  // namespace vestran::detail
