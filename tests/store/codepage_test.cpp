// Conversions of the code pages tables are written in.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "store/dbase/codepage.hpp"
#include "store/text.hpp"
#include "support/test_support.hpp"

namespace vestran {
namespace {

// Single-byte code pages convert most texts from a table learnt once, and the rest through
// ICU: both must give the same bytes. A text with a character no single-byte code page
// has ("日") goes through ICU whole, so its first part shows what ICU makes of the rest.
TEST(CodePage, TheTableGivesTheBytesTheConverterGives) {
  for (const int number : codePagesOfTables()) {
    if (!CodePage::available(number)) continue;
    SCOPED_TRACE(codePageName(number));
    const CodePage page(number);
    if (page.encode("日") != "?") continue;  // a code page that has it
    std::string everyCharacter;
    for (int b = 1; b <= 0xFF; ++b) everyCharacter += page.decode(std::string(1, char(b)));
    for (const std::string& text :
         {everyCharacter, std::string("Educación Física, Música € Ñandú"), std::string("Ωμέγα"),
          std::string("Příliš žluťoučký kůň"), std::string("ﾊﾝｶｸ"), std::string("a\xCC\x81")}) {
      std::size_t viaTable = 0;
      std::size_t viaConverter = 0;
      const std::string fast = page.encode(text, &viaTable);
      const std::string whole = page.encode(text + "日", &viaConverter);
      EXPECT_EQ(fast, whole.substr(0, whole.size() - 1)) << text;
      EXPECT_EQ(viaTable + 1, viaConverter) << text;
      EXPECT_EQ(page.decode(fast), page.decode(whole.substr(0, whole.size() - 1)));
    }
  }
}

#ifndef _WIN32
// The Windows build carries ICU's converters for a list kept in its recipe: every code page
// a table can name must be on it (UTF-8 and ISO-8859-1 need no data).
TEST(CodePage, TheWindowsBuildCarriesAConverterForEveryCodePageOfTables) {
  const std::string receta = test::readFile(std::filesystem::path(VESTRAN_EXAMPLES).parent_path() /
                                            "scripts" / "windows" / "icu.sh");
  const std::size_t desde = receta.find("encodings=(");
  ASSERT_NE(desde, std::string::npos);
  std::set<std::string> lista;
  std::istringstream lineas(receta.substr(desde + 11, receta.find("\n)", desde) - desde - 11));
  for (std::string linea; std::getline(lineas, linea);) {
    std::istringstream palabras(linea.substr(0, linea.find('#')));
    for (std::string p; palabras >> p;) lista.insert(asciiLower(p));
  }
  for (const int number : codePagesOfTables()) {
    if (number == kUtf8 || number == 28591) continue;
    EXPECT_TRUE(lista.contains(asciiLower(icuConverterName(number))))
        << icuConverterName(number) << " falta en scripts/windows/icu.sh";
  }
  EXPECT_EQ(icuConverterName(kPlannerEncoding.codePage), "windows-1252");
  EXPECT_EQ(codePageOfLanguageDriver(kPlannerEncoding.languageDriver), kPlannerEncoding.codePage);
  EXPECT_EQ(codePageOfLanguageDriverName(kPlannerEncoding.languageDriverName),
            kPlannerEncoding.codePage);
}
#endif

}  // namespace
}  // namespace vestran
