/*
 * Tests for Document, the XML tree reader and writer. It must read any of several encodings into
 * the same UTF-8 text in normal form C, and save back in the input's own encoding, keeping every
 * byte of the input and writing characters the encoding lacks as references. A file it refuses
 * loads empty, with a LoadProblem that gives a kind, a line and a Spanish message. External DTDs
 * and entities are not loaded, and expansion and attribute-count limits stop a parse. The
 * attribute test checks CompactDocument against the same refusals. On POSIX, the expansion test
 * runs in a child process with limited address space.
 */
#include "store/xml/document.hpp"

#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <chrono>

#include "store/errors.hpp"
#include "store/xml/compact_document.hpp"
#include "support/test_support.hpp"

#ifndef _WIN32
#include "support/child_process.hpp"
#endif

namespace vestran {
namespace {

using test::TempDir;

// Each case writes the same text in one encoding, loads it, saves it, and checks that the saved
// file begins as the input did (with the same BOM or declaration) and reads back the same.
TEST(Document, ReadsTheSameTextsFromEveryEncodingAndSavesBackInIt) {
  TempDir dir;
  const std::string body = "<datosGHC><materia>Música € Ñandú</materia></datosGHC>\n";
  test::writeFile(dir / "utf8.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body);
  struct Case {
    const char* name;
    const char* encoding;  // of the bytes
    std::string declaration;
    std::string startsWith;
  } cases[] = {
      {"utf8-bom", "UTF-8", "", "\xEF\xBB\xBF<datosGHC>"},
      {"utf8-decl", "UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
      {"utf16le-bom", "UTF-16LE", "", std::string("\xFF\xFE<\0", 4)},
      {"utf16be-bom", "UTF-16BE", "", std::string("\xFE\xFF\0<", 4)},
      {"windows-1252", "WINDOWS-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the utf8-bom case starts with a byte order mark; the other UTF-8 cases start with their
    // declaration.
    const std::string utf8 =
        std::string(c.name) == "utf8-bom" ? "\xEF\xBB\xBF" + body : c.declaration + body;
    std::string bytes = utf8;
    // UTF-16 inputs are the encoded body after a BOM, with no declaration. windows-1252 converts
    // the declaration along with the body.
    if (std::string(c.encoding).starts_with("UTF-16")) {
      bytes = test::encodeAs(body, c.encoding);
      bytes = (std::string(c.encoding) == "UTF-16LE" ? "\xFF\xFE" : "\xFE\xFF") + bytes;
    } else if (std::string(c.encoding) != "UTF-8") {
      bytes = test::encodeAs(utf8, c.encoding);
    }
    const auto path = dir / (std::string(c.name) + ".xml");
    test::writeFile(path, bytes);
    Document d = Document::load(path);
    ASSERT_FALSE(d.empty()) << d.problem()->message;
    EXPECT_EQ(d.root().child("materia").text(), "Música € Ñandú");

    const auto saved = dir / (std::string(c.name) + "-saved.xml");
    d.save(saved);
    const std::string out = test::readFile(saved);
    // Only the start of the saved file is compared, so the encoding marker is checked without
    // spelling out the rest.
    EXPECT_EQ(out.substr(0, c.startsWith.size()), c.startsWith);
    EXPECT_EQ(Document::load(saved).root().child("materia").text(), "Música € Ñandú");
  }
  // ISO-8859-1 has no euro sign; its own letters survive.
  test::writeFile(dir / "latin1.xml",
                  "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>A\xF1o \xC1</a>");
  // The bytes F1 and C1 in ISO-8859-1 must come out as ñ and Á in UTF-8.
  EXPECT_EQ(Document::load(dir / "latin1.xml").root().text(), "Año Á");
}

// A character the document's encoding lacks is written as a character reference, and
// every character after it as it was, whichever converter the encoding goes through. In an
// encoding of several bytes a character, whose tables differ from reader to reader, every
// character beyond ASCII is a reference.
TEST(Document, ACharacterTheEncodingLacksBecomesAReferenceAndTheRestStaysRight) {
  // The text mixes U+0218, an emoji outside the BMP, ñ, €, あ and the three markup characters. As
  // the cases show, 536 is 0x218, 128512 is 0x1F600, 8364 is 0x20AC and 12354 is 0x3042.
  const std::string texto = "\u0218tefan \U0001F600 ñ € あ <&>";
  struct Case {
    const char* encoding;
    std::string written;  // the text in the saved bytes
  } cases[] = {
      {"ISO-8859-1", "&#536;tefan &#128512; \xF1 &#8364; &#12354; &lt;&amp;&gt;"},
      {"windows-1252", "&#536;tefan &#128512; \xF1 \x80 &#12354; &lt;&amp;&gt;"},
      {"ISO-8859-15", "&#536;tefan &#128512; \xF1 \xA4 &#12354; &lt;&amp;&gt;"},
      {"Shift_JIS", "&#536;tefan &#128512; &#241; &#8364; &#12354; &lt;&amp;&gt;"},
      {"EUC-JP", "&#536;tefan &#128512; &#241; &#8364; &#12354; &lt;&amp;&gt;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    const std::string declaration =
        std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding + "\"?>\n";
    Document d = Document::parse(declaration + "<datosGHC/>");
    ASSERT_FALSE(d.empty());
    d.root().appendElement("a").setText(texto);
    // serialize writes the declaration unchanged and ends the output with a newline after the
    // root.
    const std::string saved = d.serialize();
    EXPECT_EQ(saved, declaration + "<datosGHC><a>" + c.written + "</a></datosGHC>\n");
    EXPECT_EQ(Document::parse(saved).root().child("a").text(), texto);
  }
  // Far longer than one piece of the converter's, cut anywhere.
  std::string largo;
  // Forty thousand pieces, one in seven holding "ñ😀", mix references with plain characters, so
  // conversion pieces end at every kind of boundary.
  for (int i = 0; i < 40000; ++i) largo += i % 7 == 0 ? "ñ😀" : "あa";
  Document d = Document::parse("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<datosGHC/>");
  d.root().appendElement("a").setText(largo);
  EXPECT_EQ(Document::parse(d.serialize()).root().child("a").text(), largo);
}

// A u followed by a combining acute, whether written as bytes or as &#x301;, must compose into ú,
// in text and in attribute values alike.
TEST(Document, TextsComeOutInNormalFormC) {
  Document d = Document::parse("<a x=\"Mu&#x301;sica\">Mu\xCC\x81sica</a>");
  EXPECT_EQ(d.root().text(), "Música");
  EXPECT_EQ(d.root().attribute("x"), "Música");
  // Texts of characters below U+0300 are taken as they are: none of them combines with
  // what stands before it or moves past it, so any text of them is in normal form C.
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  ASSERT_TRUE(U_SUCCESS(status));
  // All 640 code points from 0x80 to 0x2FF are checked. If a new Unicode version gave any of them
  // a nonzero class, the rule in the comment above would stop holding.
  for (UChar32 c = 0x80; c < 0x300; ++c) {
    EXPECT_EQ(nfc->quickCheck(icu::UnicodeString(c), status), UNORM_YES) << c;
    EXPECT_EQ(nfc->getCombiningClass(c), 0) << c;
  }
}

TEST(Document, AFileThatDoesNotParseLoadsEmptyWithTheParserMessageAndLine) {
  Document d = Document::parse("<datosGHC>\n<materias>\n</materia>\n</datosGHC>");
  EXPECT_TRUE(d.empty());
  EXPECT_FALSE(d.root());
  EXPECT_TRUE(d.select("/datosGHC/materias").empty());
  ASSERT_TRUE(d.problem());
  EXPECT_EQ(d.problem()->line, 3);
  EXPECT_NE(d.problem()->message.find("línea 3"), std::string::npos) << d.problem()->message;
  EXPECT_NE(d.problem()->message.find("materia"), std::string::npos) << d.problem()->message;

  // A missing file also loads empty, and its message names the file.
  TempDir dir;
  Document missing = Document::load(dir / "no.xml");
  EXPECT_TRUE(missing.empty());
  EXPECT_NE(missing.problem()->message.find("no.xml"), std::string::npos);
}

// The external DTD and the SYSTEM entity are not read. The parse still succeeds, &s; expands to
// nothing from secreto.txt, and the internal entity &dentro; still expands.
TEST(Document, LoadsNoExternalEntityOrDtd) {
  TempDir dir;
  test::writeFile(dir / "secreto.txt", "SECRETO");
  test::writeFile(dir / "ext.dtd", "<!ENTITY fuera \"DTD-EXTERNA\">");
  const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE datosGHC SYSTEM \"" +
                          (dir / "ext.dtd").string() + "\" [\n<!ENTITY s SYSTEM \"file://" +
                          (dir / "secreto.txt").string() +
                          "\">\n<!ENTITY dentro \"interna\">\n]>\n<datosGHC><a>&s;</a>"
                          "<b>&dentro;</b></datosGHC>";
  Document d = Document::parse(xml);
  ASSERT_FALSE(d.empty()) << d.problem()->message;
  EXPECT_EQ(d.root().child("a").text().find("SECRETO"), std::string::npos);
  EXPECT_EQ(d.root().child("b").text(), "interna");
}

// Selection gathers matches across both <aulas> parents in document order: 3 + 1 = 4. A missing
// child is a null element whose text is empty, and child() gives the first of several.
TEST(Document, ReadsElementsWithinTheirOwnParentInDocumentOrder) {
  Document d = Document::parse(
      "<datosGHC><aulas><aula><nombre>A1</nombre></aula><aula/>"
      "<aula><nombre>A3</nombre><nombre>otra</nombre></aula></aulas>"
      "<aulas><aula><nombre>B1</nombre></aula></aulas>"
      "<conjuntoDeAulas><general nombre=\"Desdoble\" numero=\"3\"/></conjuntoDeAulas>"
      "</datosGHC>");
  const auto aulas = d.select("/datosGHC/aulas/aula");
  ASSERT_EQ(aulas.size(), 4u);
  EXPECT_EQ(aulas[0].child("nombre").text(), "A1");
  EXPECT_FALSE(aulas[1].child("nombre"));
  EXPECT_EQ(aulas[1].child("nombre").text(), "");
  EXPECT_EQ(aulas[2].countChildren("nombre"), 2u);
  EXPECT_EQ(aulas[2].child("nombre").text(), "A3");
  EXPECT_EQ(aulas[3].child("nombre").text(), "B1");
  const auto general = d.select("/datosGHC/conjuntoDeAulas/general");
  ASSERT_EQ(general.size(), 1u);
  const auto attributes = general[0].attributes();
  ASSERT_EQ(attributes.size(), 2u);
  EXPECT_EQ(attributes[0].name, "nombre");
  EXPECT_EQ(attributes[1].value, "3");
  EXPECT_TRUE(d.select("/otra/aulas").empty());
}

// After saving, the input file is unchanged. The output keeps the declaration, comment,
// instruction, CDATA and layout of the input. New elements go after the last child with no added
// whitespace, the int -1 becomes "-1", ñ is written as the Latin-1 byte F1, and & and < are
// escaped.
TEST(Document, SaveKeepsEverythingOfTheInputAndAddsNewElementsAtTheEnd) {
  TempDir dir;
  const std::string input =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n"
      "<!-- exportado -->\n<?proceso dato?>\n<datosGHC version=\"2\">\n"
      "  <a><![CDATA[x < y]]></a>\n  <b/>\n</datosGHC>\n";
  test::writeFile(dir / "in.xml", input);
  Document d = Document::load(dir / "in.xml");
  Element tramo = d.root().appendElement("horario").appendElement("tramo");
  tramo.setAttribute("dia", -1);
  tramo.setAttribute("marco", "Mañana & tarde");
  tramo.appendElement("sesion").setText("101 <");
  d.save(dir / "out.xml");
  EXPECT_EQ(test::readFile(dir / "in.xml"), input);
  EXPECT_EQ(test::readFile(dir / "out.xml"),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n"
            "<!-- exportado -->\n<?proceso dato?>\n<datosGHC version=\"2\">\n"
            "  <a><![CDATA[x < y]]></a>\n  <b/>\n"
            "<horario><tramo dia=\"-1\" marco=\"Ma\xF1"
            "ana &amp; tarde\">"
            "<sesion>101 &lt;</sesion></tramo></horario></datosGHC>\n");
}

// Three hundred nested elements inside the root exceed the parser's depth limit. The message must
// explain it in Spanish and must not name the parser's option.
TEST(Document, ADocumentBeyondTheParsersLimitsIsExplainedInSpanish) {
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<a>";
  for (int i = 0; i < 300; ++i) deep += "</a>";
  const Document d = Document::parse("<datosGHC>" + deep + "</datosGHC>");
  ASSERT_TRUE(d.empty());
  const std::string m = d.problem()->message;
  EXPECT_NE(m.find("mayor de lo que admite el lector de XML"), std::string::npos) << m;
  EXPECT_EQ(m.find("XML_PARSE_HUGE"), std::string::npos) << m;
}

// Each usual way a file fails to be an XML document is told in the user's words, from the
// parser's error code, never in the parser's English.
TEST(Document, AFileThatIsNoXmlDocumentIsToldInSpanishByWhatIsWrong) {
  using Kind = LoadProblem::Kind;
  // Each case gives the bytes, the kind of problem expected and a Spanish phrase the message must
  // hold. "cut short" must name the open <materia> and its line, 3. In "<datosGHC a=1/>", column
  // 13 is where the '1' stands in place of a quote. The 11,000,000-character value exceeds the
  // reader's limit for one attribute.
  struct Case {
    const char* name;
    std::string bytes;
    Kind kind;
    const char* words;
  } cases[] = {
      {"empty", "", Kind::empty, "el archivo está vacío"},
      {"blanks only", " \r\n\t\n", Kind::empty, "el archivo está vacío"},
      {"a text file", "Horario de 1º A\nLunes: Música\n", Kind::notXml,
       "no es un documento XML: no empieza por una etiqueta"},
      {"cut short", "<datosGHC>\n<materias>\n<materia>Mús", Kind::unfinished,
       "el documento se acaba sin cerrar el elemento <materia> que empieza en la línea 3"},
      {"end tag of another element", "<datosGHC>\n<materias>\n</datosGHC>", Kind::mismatchedTag,
       "la etiqueta de cierre </datosGHC> (línea 3) no cierra el elemento <materias> que "
       "empieza en la línea 2"},
      {"text after the root", "<datosGHC/>\nfin", Kind::extraContent,
       "hay algo más después del final de su elemento principal (línea 2)"},
      {"latin-1 bytes in UTF-8", "<datosGHC>Mel\xE9ndez</datosGHC>", Kind::encoding,
       "tiene caracteres que no son válidos (línea 1)"},
      {"latin-1 bytes declared as GBK, whose reader eats the next '<'",
       "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<datosGHC><m>M\xFAsic\xE1</m></datosGHC>",
       Kind::encoding, "no está escrito en la codificación que declara ('GBK')"},
      {"single bytes declared as UTF-16LE",
       "<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>\n<datosGHC/>", Kind::encoding,
       "no está escrito en la codificación que declara ('UTF-16LE')"},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"KLINGON\"?><datosGHC/>",
       Kind::encoding, "declara una codificación que no se conoce ('KLINGON')"},
      // Encodings whose tags the attribute count cannot see in the bytes.
      {"EBCDIC",
       "\x4C\x6F\xA7\x94\x93\x40\xA5\x85\x99\xA2\x89\x96\x95\x7E\x7F\xF1\x4B\xF0\x7F\x40\x85"
       "\x95\x83\x96\x84\x89\x95\x87\x7E\x7F\xC9\xC2\xD4\xF0\xF3\xF7\x7F\x6F\x6E\x4C\x84\x81"
       "\xA3\x96\xA2\xC7\xC8\xC3\x61\x6E",
       Kind::encoding, "está escrito en la codificación EBCDIC, que no es de las que usa Colmeda"},
      {"UTF-7, where '+ADw-' is a '<'",
       "<?xml version=\"1.0\" encoding=\"UTF-7\"?><datosGHC>+ADw-a/+AD4-</datosGHC>",
       Kind::encoding, "está escrito en la codificación UTF-7"},
      // Refused as unknown where the parser has no system converter (Windows).
      {"an EBCDIC only the system's converter knows",
       "<?xml version=\"1.0\" encoding=\"EBCDIC-US\"?>\x4C\x84\x61\x6E", Kind::encoding,
       "EBCDIC-US"},
      {"an attribute past the reader's limit",
       "<datosGHC a=\"" + std::string(11'000'000, 'x') + "\"/>", Kind::beyondLimits,
       "mayor de lo que admite el lector de XML"},
      {"an attribute without quotes", "<datosGHC a=1/>", Kind::malformed,
       "no sigue las reglas del XML en la línea 1, columna 13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Document d = Document::parse(c.bytes);
    ASSERT_TRUE(d.empty());
    EXPECT_EQ(d.problem()->kind, c.kind);
    const std::string& m = d.problem()->message;
    EXPECT_NE(m.find(c.words), std::string::npos) << m;
    // Every message is also checked for fragments of the parser's English messages, and none may
    // appear.
    for (const char* english : {"expected", "Premature", "Extra content", "not proper", "huge",
                                "Unsupported", "mismatch", "AttValue"}) {
      EXPECT_EQ(m.find(english), std::string::npos) << m;
    }
  }
}

// An internal entity used many times would expand to gigabytes: the parse stops as soon as
// the expansion passes the document's size and a megabyte, in little time and memory.
TEST(Document, EntitiesThatExpandFarPastTheDocumentAreRefused) {
  // One 100,000-character entity used 20,000 times would expand to 2,000,000,000 characters from a
  // source under 170,000 bytes. The limit, the source size plus 1 MB, is passed after a dozen
  // uses.
  const std::string entity(100'000, 'x');
  std::string refs;
  for (int i = 0; i < 20'000; ++i) refs += "&e;";
  const std::string attack = "<!DOCTYPE datosGHC [<!ENTITY e \"" + entity + "\">]><datosGHC><a>" +
                             refs + "</a></datosGHC>";
  ASSERT_LT(attack.size(), 170'000u);
  // Each check that fails returns its own code (8, 9 or 10) and success returns 7, so a child
  // process's exit value tells which check failed.
  const auto refused = [&] {
    const auto start = std::chrono::steady_clock::now();
    const Document d = Document::parse(attack);
    if (!d.empty() || d.problem()->kind != LoadProblem::Kind::entityExpansion) return 8;
    if (d.problem()->message.find("se expanden a más de 1 MB") == std::string::npos) return 9;
    return std::chrono::steady_clock::now() - start < std::chrono::seconds(1) ? 7 : 10;
  };
#ifdef _WIN32
  EXPECT_EQ(refused(), 7);
#else
  // Within 200 MB of address space, where the expansion would need gigabytes.
  EXPECT_EQ(test::inChildProcess([&] {
              // 200 << 20 is 200 MiB. An expansion that went on would run out of memory there
              // instead of passing.
              test::limitAddressSpace(200u << 20);
              return refused();
            }),
            7);
#endif

  // Nested entities count with what they expand to; a few uses of a small one are fine.
  const Document nested = Document::parse("<!DOCTYPE d [<!ENTITY a \"" + std::string(1000, 'y') +
                                          "\"><!ENTITY b \"&a;&a;&a;&a;"
                                          "&a;&a;&a;&a;&a;&a;\">]><d>" +
                                          [] {
                                            std::string s;
                                            for (int i = 0; i < 200; ++i) s += "&b;";
                                            return s;
                                          }() +
                                          "</d>");
  // Here b is 10,000 characters and 200 uses make 2,000,000, past a source of under 2 KB plus 1
  // MB. The two uses of "Aula de música" below stay far under it.
  ASSERT_TRUE(nested.empty());
  EXPECT_EQ(nested.problem()->kind, LoadProblem::Kind::entityExpansion);
  const Document fine = Document::parse(
      "<!DOCTYPE datosGHC [<!ENTITY aula \"Aula de música\">]><datosGHC><a>&aula;</a>"
      "<b>&aula;</b></datosGHC>");
  ASSERT_FALSE(fine.empty()) << fine.problem()->message;
  EXPECT_EQ(fine.select("/datosGHC/b").front().text(), "Aula de música");
}

// Attributes are counted on the way to the parser: more than 500 on one element stop it,
// whatever the encoding and however the bytes are split, and in an entity's text however
// it is written; equal signs in values, text, comments, sections and declarations are no
// attributes.
TEST(Document, AnElementWithTooManyAttributesIsRefusedAndOtherEqualSignsAreNot) {
  // n attributes with distinct names a0, a1 and so on, each with the value "x=y", so values hold
  // equal signs too.
  const auto atributos = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += " a" + std::to_string(i) + "='x=y'";
    return s;
  };
  // Six hundred equal signs, more than the 500 limit, are put in each place that must not count as
  // attributes.
  const std::string iguales(600, '=');
  struct Case {
    const char* name;
    std::string xml;
    std::string refusal;  // empty: read
  } cases[] = {
      {"500", "<datosGHC><sesion" + atributos(500) + "/></datosGHC>", ""},
      {"501", "<datosGHC>\n<sesion" + atributos(501) + "/></datosGHC>",
       "el elemento <sesion> de la línea 2 tiene más de 500 atributos"},
      {"501 on the root", "<?xml version='1.0'?><datosGHC" + atributos(501) + "/>",
       "el elemento <datosGHC> de la línea 1 tiene más de 500 atributos"},
      {"500 in an entity's text",
       "<!DOCTYPE datosGHC [<!ENTITY e \"<sesion" + atributos(500) +
           "/>\">]><datosGHC>&e;</datosGHC>",
       ""},
      {"501 in an entity's text",
       "<!DOCTYPE datosGHC [<!ENTITY e \"<sesion" + atributos(501) +
           "/>\">]><datosGHC>&e;</datosGHC>",
       "el elemento <sesion> del texto de la entidad &e; tiene más de 500 atributos"},
      {"501 in an entity's text written with character references",
       "<!DOCTYPE datosGHC [<!ENTITY f \"&#60;sesion" + atributos(501) +
           "/>\"><!ENTITY e \"&f;\">]>\n<datosGHC><a>&e;</a></datosGHC>",
       "el elemento <sesion> del texto de la entidad &f; tiene más de 500 atributos"},
      {"equal signs elsewhere",
       "<!DOCTYPE datosGHC [<!ENTITY e '" + iguales + "'><!-- " + iguales + " -->]>\n<?pi " +
           iguales + "?><datosGHC a='" + iguales + "'><!-- " + iguales + " --><![CDATA[" + iguales +
           "]]>" + iguales + "<b c=\"" + iguales + "\"/></datosGHC>",
       ""},
  };
  for (const Case& c : cases) {
    for (const char* encoding : {"UTF-8", "UTF-16LE", "UTF-16BE"}) {
      SCOPED_TRACE(std::string(c.name) + " in " + encoding);
      std::string bytes = test::encodeAs(c.xml, encoding);
      // UTF-16 inputs start with the BOM in their own encoding, since they carry no declaration.
      if (std::string(encoding) != "UTF-8")
        bytes = test::encodeAs("\xEF\xBB\xBF", encoding) + bytes;
      const Document d = Document::parse(bytes);
      EXPECT_EQ(d.empty(), !c.refusal.empty()) << (d.problem() ? d.problem()->message : "");
      // The flat reader the jobs use refuses alike.
      const CompactDocument flat = CompactDocument::parse(bytes);
      EXPECT_EQ(flat.empty(), d.empty());
      if (c.refusal.empty() || !d.empty()) continue;
      EXPECT_EQ(d.problem()->kind, LoadProblem::Kind::beyondLimits);
      EXPECT_NE(d.problem()->message.find(c.refusal), std::string::npos) << d.problem()->message;
    }
  }
}

// A save into a folder that does not exist throws DocumentError. The temporary folder stays empty,
// so no partial or temporary file is left behind.
TEST(Document, AFailedSaveThrowsAndLeavesNoFile) {
  TempDir dir;
  Document d = Document::parse("<datosGHC/>");
  EXPECT_THROW(d.save(dir / "no-existe" / "r.xml"), DocumentError);
  EXPECT_TRUE(test::listDir(dir.path()).empty());
}

}  // namespace
}  // namespace vestran
