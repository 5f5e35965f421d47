// A document laid out flat from the parser's events reads, element by element, as the
// tree does: names, lines, texts, attributes and children, on the bundled example, a
// generated school and every odd corner of XML; and refuses what the tree refuses.

#include "store/xml/compact_document.hpp"

#include <gtest/gtest.h>

#include "generar_centro/CentroGenerado.hpp"
#include "store/os/paths.hpp"
#include "store/xml/document.hpp"
#include "support/test_support.hpp"

namespace vestran {
namespace {

// Compares the two readings of one element and of all below it.
void expectSame(const Element& tree, const CompactElement& flat, const std::string& where) {
  // The trace carries the element's path, for example "/materias[0]/materia[2]", so a failure deep
  // in the tree names where it is.
  SCOPED_TRACE(where);
  ASSERT_EQ(static_cast<bool>(tree), static_cast<bool>(flat));
  if (!tree) return;
  EXPECT_EQ(flat.name(), tree.name());
  EXPECT_TRUE(flat.hasName(tree.name()));
  EXPECT_EQ(flat.line(), tree.line());
  EXPECT_EQ(flat.text(), tree.text());
  // The quick reading may differ only where the tree's is not there.
  if (const auto ascii = tree.asciiText()) {
    EXPECT_EQ(flat.asciiText(), ascii);
  }
  if (const auto ascii = flat.asciiText()) {
    EXPECT_EQ(std::string(*ascii), tree.text());
  }
  // After text and children, the attributes are compared: in order, each by name, and by the
  // lookup of a name that is absent.
  EXPECT_EQ(flat.hasChildNodes(), tree.hasChildNodes());
  const auto a = tree.attributes();
  const auto b = flat.attributes();
  ASSERT_EQ(b.size(), a.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    EXPECT_EQ(b[k].name, a[k].name);
    EXPECT_EQ(b[k].value, a[k].value);
    EXPECT_EQ(flat.attribute(a[k].name), tree.attribute(a[k].name));
  }
  EXPECT_EQ(flat.attribute("noexiste"), tree.attribute("noexiste"));
  EXPECT_EQ(flat.firstAttribute().has_value(), tree.firstAttribute().has_value());
  if (tree.firstAttribute()) {
    EXPECT_EQ(flat.firstAttribute()->value, tree.firstAttribute()->value);
  }
  Element t = tree.firstChildElement();
  CompactElement f = flat.firstChildElement();
  // The two child lists are walked in step while either still has an element. An extra child on
  // one side reaches expectSame against a null and fails at its ASSERT.
  for (int k = 0; t || f; ++k, t = t.nextSiblingElement(), f = f.nextSiblingElement()) {
    expectSame(t, f, where + "/" + (t ? t.name() : "?") + "[" + std::to_string(k) + "]");
    if (!t || !f) return;
    // For each child's name, lookups by name on the parent (count, first match and all matches)
    // must agree too.
    EXPECT_EQ(flat.countChildren(t.name()), tree.countChildren(t.name()));
    EXPECT_EQ(flat.child(t.name()).line(), tree.child(t.name()).line());
    EXPECT_EQ(flat.children(t.name()).size(), tree.children(t.name()).size());
  }
}

// Both readers parse the same bytes. When the tree refuses them, the flat reader must refuse them
// with the same kind, message and line.
void expectSameDocument(const std::string& bytes, const std::string& name) {
  SCOPED_TRACE(name);
  const Document tree = Document::parse(bytes);
  const CompactDocument flat = CompactDocument::parse(bytes);
  ASSERT_EQ(flat.empty(), tree.empty());
  if (tree.empty()) {
    EXPECT_EQ(flat.problem()->kind, tree.problem()->kind);
    EXPECT_EQ(flat.problem()->message, tree.problem()->message);
    EXPECT_EQ(flat.problem()->line, tree.problem()->line);
    return;
  }
  expectSame(tree.root(), flat.root(), "/");
  // Path selection is compared once per document, by the number of matches.
  EXPECT_EQ(flat.select("/datosGHC/materias/materia").size(),
            tree.select("/datosGHC/materias/materia").size());
}

TEST(CompactDocument, ReadsAsTheTreeDoes) {
  // The cases cover entities, CDATA, comments and instructions inside text, namespaces, defaulted
  // attributes, BOMs and declared encodings, and line numbers above 65,535. In the last case a
  // 1000-character entity is multiplied by ten three times and used 12 times, 12,000,000
  // characters in all, which both readers must refuse alike.
  const std::pair<const char*, std::string> cases[] = {
      {"the bundled example",
       test::readFile(std::filesystem::path(VESTRAN_EXAMPLES) / "centro-ejemplo.xml")},
      {"a generated school", generador::documentoDeCentro({300, true, generador::Forma::dispersa})},
      {"long accented names",
       generador::documentoDeCentro({300, false, generador::Forma::compartida})},
      {"text of every kind",
       "<datosGHC>\n  <materias>\n    <materia>Música &amp; más &lt;1&gt; "
       "&#233;&#x20AC;</materia>\n"
       "    <materia><![CDATA[a < b]]><![CDATA[ c]]> y texto</materia>\n"
       "    <materia>a<!-- nota -->b<?pi x?>c</materia>\n"
       "    <materia>  <b>negrita</b> y <i>cursiva</i>  </materia>\n"
       "    <materia/><materia></materia>\n"
       "    <materia>Jose\xCC\x81 y Mari\xCC\x81"
       "a</materia>\n"
       "  </materias>\n</datosGHC>\n"},
      {"attributes",
       "<datosGHC xmlns=\"urn:g\" xmlns:x=\"urn:x\" v=\"1\">"
       "<sesion id=\"a&amp;b &lt; &#38; &#x26; &quot;c&quot; \t\n d\" x:id=\"2\" xml:lang=\"es\"/>"
       "<sesion x:id=\"3\" id='Jose\xCC\x81'/><x:sesion id=\"4\"/></datosGHC>"},
      {"entities of its own, through the tree",
       "<!DOCTYPE datosGHC [<!ENTITY centro \"IES <b>Valle</b> &amp; Jerte\">"
       "<!ATTLIST sesion tipo CDATA \"lectiva\">]>\n"
       "<datosGHC><materias><materia>Música &centro;</materia><materia>&centro;</materia>"
       "</materias><sesion id=\"&centro;\"/><sesion id=\"x\" tipo=\"otra\"/></datosGHC>"},
      {"entities of its own that are only text, without the tree",
       "<!DOCTYPE datosGHC [<!ENTITY e \"\xC3\xA9\"><!ENTITY c \"IES &e; &#38;#233; &amp; "
       "&#38;#x20AC;"
       "\"><!ENTITY n \"\"><!ENTITY uno \"1\">]>\n"
       "<datosGHC><materias><materia>&e;</materia><materia>M&c;s &n;&e;&e;</materia>"
       "<materia>&uno;</materia><materia>&n;</materia><materia>a&e;<b>&c;</b>&e;z</materia>"
       "</materias></datosGHC>"},
      {"an entity whose text holds a character XML does not allow",
       "<!DOCTYPE d [<!ENTITY mal \"a&#38;#1;b\">]><datosGHC>&mal;</datosGHC>"},
      {"defaulted attributes",
       "<!DOCTYPE datosGHC [<!ATTLIST sesion tipo CDATA \"lectiva\">]>"
       "<datosGHC><sesion id=\"1\"/></datosGHC>"},
      {"a prefix never declared", "<datosGHC><p:materia p:id=\"1\">x</p:materia></datosGHC>"},
      {"utf-16", std::string("\xFF\xFE", 2) + test::encodeAs("<datosGHC><materias><materia>"
                                                             "Inglés</materia></materias>"
                                                             "</datosGHC>",
                                                             "UTF-16LE")},
      {"iso-8859-1",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<datosGHC><m a=\"\xE9\">"
       "M\xFAsica</m></datosGHC>"},
      {"lines past 65,535", "<datosGHC>" + std::string(70000, '\n') +
                                "<materias><materia>x</materia>\n<materia/></materias></datosGHC>"},
      {"not well formed past line 65,535",
       "<datosGHC>" + std::string(70000, '\n') + "<a></b></datosGHC>"},
      {"not well formed", "<datosGHC><a></b></datosGHC>"},
      {"cut short", "<datosGHC><materias>"},
      {"empty", ""},
      {"not xml", "hola"},
      {"entities past the budget",
       "<!DOCTYPE d [<!ENTITY a \"" + std::string(1000, 'y') +
           "\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
           "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
           "<datosGHC>&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;</datosGHC>"},
  };
  // expectSameDocument is called for every case, so a failure in one case does not stop the
  // others.
  for (const auto& [name, bytes] : cases) expectSameDocument(bytes, name);
}

// A file whose name holds a space and an ñ must load as its bytes parse, with 200 sessions from a
// generator asked for 200. A missing file must be reported as the tree reports it, by kind and
// message.
TEST(CompactDocument, AFileReadsAsItsBytesAndAMissingOneAsTheTreeSaysIt) {
  const test::TempDir dir;
  const auto file = dir.path() / "centro ñ.xml";
  const std::string bytes = generador::documentoDeCentro({200, false, generador::Forma::dispersa});
  test::writeFile(file, bytes);
  const CompactDocument fromFile = CompactDocument::load(file);
  const CompactDocument fromBytes = CompactDocument::parse(bytes);
  ASSERT_FALSE(fromFile.empty());
  EXPECT_EQ(fromFile.select("/datosGHC/sesionesLectivas/sesion").size(), 200u);
  EXPECT_EQ(fromFile.root().text(), fromBytes.root().text());
  const CompactDocument missing = CompactDocument::load(dir.path() / "no.xml");
  const Document treeMissing = Document::load(dir.path() / "no.xml");
  ASSERT_TRUE(missing.empty());
  EXPECT_EQ(missing.problem()->kind, treeMissing.problem()->kind);
  EXPECT_EQ(missing.problem()->message, treeMissing.problem()->message);
}

}  // namespace
}  // namespace vestran
