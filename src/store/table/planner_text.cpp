#include "store/table/planner_text.hpp"

#include "store/dbase/codepage.hpp"
#include "store/dbase/dbase_values.hpp"
#include "store/text.hpp"

namespace vestran {

namespace {

const CodePage& plannerCodePage() {
  static const CodePage page(kPlannerCodePage);
  return page;
}

}  // namespace

// Plain ASCII is its own encoding: the fast way gives what the code page's would. The
// planner's code page holds a character in one byte, so the width is one of characters.
std::string storedInPlannerTable(std::string_view text, std::size_t width) {
  if (isAscii(text)) return std::string(dbase::characterKey(text.substr(0, width)));
  return std::string(dbase::characterKey(asPlannerTableWould(firstChars(text, width))));
}

std::string plannerKeyOfStored(std::string_view text, std::size_t width) {
  if (isAscii(text)) return std::string(dbase::characterKey(text.substr(0, width)));
  return std::string(dbase::characterKey(dbase::characterBytes(text, width, plannerCodePage())));
}

std::string plannerKeyOfSearched(std::string_view text) {
  if (isAscii(text)) return std::string(dbase::characterKey(text));
  return std::string(dbase::characterKey(plannerCodePage().encode(text)));
}

}  // namespace vestran
