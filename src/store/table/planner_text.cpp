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

// Plain ASCII is its own encoding: the fast way gives what the code page's would.
std::string storedInPlannerTable(std::string_view text, std::size_t width) {
  if (isAscii(text)) return std::string(dbase::characterKey(text.substr(0, width)));
  const CodePage& page = plannerCodePage();
  // Characters the code page holds come back as they went: the text cut to the width.
  if (page.keepsEachCharacter(text)) {
    return std::string(dbase::characterKey(firstChars(text, width)));
  }
  return page.decode(dbase::characterKey(dbase::characterBytes(text, width, page)));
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
