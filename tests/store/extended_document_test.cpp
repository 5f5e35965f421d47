// A document extended without its tree: byte for byte the input outside the new nodes, in
// every encoding and line-end style, read back as the tree itself would be written, and
// refused or outlined as the tree would be.

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include "store/xml/document.hpp"
#include "store/xml/extended_document.hpp"
#include "store/xml/markup.hpp"
#include "support/test_support.hpp"

namespace vestran {
namespace {

// The canonical form (C14N, comments kept) of a document's bytes: equal for two
// documents with the same elements, attributes, texts and namespaces.
std::string canonical(const std::string& bytes) {
  xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                XML_PARSE_NONET);
  EXPECT_NE(doc, nullptr) << bytes;
  if (!doc) return {};
  xmlChar* out = nullptr;
  const int n = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 1, &out);
  std::string text(reinterpret_cast<const char*>(out), n > 0 ? static_cast<std::size_t>(n) : 0);
  xmlFree(out);
  xmlFreeDoc(doc);
  return text;
}

// Appends a lesson as the import does, one a line.
void appendLesson(Element horario) {
  Element tramo = horario.appendElement("tramo");
  horario.appendText("\n");
  tramo.setAttribute("dia", 1);
  tramo.setAttribute("marco", "Mañana & tarde €");
  Element aula = tramo.appendElement("aula");
  aula.setAttribute("id", "Aula \"Ñ\" <1>");
  aula.appendElement("sesion").setText("345");
  aula.appendElement("profesor");
}

// The input with a <horario> appended at the end of the root, and `lessons` lessons in
// the first <horario>, as saved; with `settleEach`, settled after each lesson.
std::string saved(const std::string& input, int lessons = 1, bool settleEach = false) {
  ExtendedDocument d = ExtendedDocument::parse(input, "horario");
  EXPECT_FALSE(d.empty()) << d.problem()->message;
  if (d.empty()) return {};
  Element nuevo = d.root().appendElement("horario");
  Element horario = d.child() ? d.outlinedChild() : nuevo;
  if (!d.child() || !d.child()->hasChildNodes) horario.appendText("\n");
  for (int k = 0; k < lessons; ++k) {
    appendLesson(horario);
    if (settleEach) d.settle(horario);
  }
  return d.serialize();
}

// The same, written from the whole tree.
std::string savedFromTree(const std::string& input) {
  Document d = Document::parse(input);
  Element root = d.root();
  root.appendElement("horario");
  Element horario = root.child("horario");
  if (!horario.hasChildNodes()) horario.appendText("\n");
  appendLesson(horario);
  return d.serialize();
}

const std::string kBody =
    "<!DOCTYPE datosGHC [\n  <!ENTITY centro \"IES Valle [del] Jerte\">\n  <!-- ']' y '>' -->\n]>\n"
    "<!-- exportado el 1 de septiembre -->\n<?proceso dato=\"x\"?>\n"
    "<datosGHC version=\"2\" nota='a /> b' otra=\"l'>\">\n"
    "  <materias><materia>Música &centro; &amp; más</materia><vacia/><otra></otra></materias>\n"
    "  <a><![CDATA[x < y ]] </a> >]]></a>\n"
    "</datosGHC>\n<!-- fin -->\n";

TEST(ExtendedDocument, EveryEncodingKeepsTheInputByteForByteAroundTheNewSection) {
  struct Case {
    const char* name;
    const char* encoding;  // of the bytes
    std::string declaration;
    std::string bom;
    bool crlf;
  } cases[] = {
      {"utf-8, no declaration", "UTF-8", "", "", false},
      {"utf-8 with BOM and CRLF", "UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
       "\xEF\xBB\xBF", true},
      {"utf-16le with BOM", "UTF-16LE", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n",
       std::string("\xFF\xFE", 2), false},
      {"utf-16be with BOM and CRLF", "UTF-16BE", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n",
       std::string("\xFE\xFF", 2), true},
      {"iso-8859-1", "ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", "", true},
      {"iso-8859-15", "ISO-8859-15", "<?xml version='1.0' encoding='iso-8859-15'?>\n", "", false},
      {"windows-1252", "WINDOWS-1252",
       "<?xml version=\"1.0\" encoding=\"windows-1252\" standalone=\"no\"?>\n", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.declaration + kBody;
    if (c.crlf) {
      std::string withCr;
      for (char ch : text) withCr += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
      text = withCr;
    }
    const std::string input = c.bom + test::encodeAs(text, c.encoding);
    const std::string out = saved(input);
    // Everything up to the root's end tag, and from it on, is the input's.
    const std::string endTag = test::encodeAs("</datosGHC>", c.encoding);
    const std::size_t at = input.rfind(endTag);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(out.substr(0, at), input.substr(0, at));
    EXPECT_EQ(out.substr(out.size() - (input.size() - at)), input.substr(at));
    // The section itself, in the document's encoding and line ends.
    const std::string nl = c.crlf ? "\r\n" : "\n";
    const std::string euro = std::string(c.encoding) == "ISO-8859-1" ? "&#8364;" : "€";
    EXPECT_EQ(
        out.substr(at, out.size() - input.size()),
        test::encodeAs("<horario>" + nl + "<tramo dia=\"1\" marco=\"Mañana &amp; tarde " + euro +
                           "\"><aula id=\"Aula &quot;Ñ&quot; &lt;1&gt;\"><sesion>345"
                           "</sesion><profesor/></aula></tramo>" +
                           nl + "</horario>",
                       c.encoding));
    EXPECT_EQ(canonical(out), canonical(savedFromTree(input)));
  }
}

// Whatever encoding the document declares, a character it lacks is written as a character
// reference: the names read back the same through this reader and through Python's, which
// knows each encoding by its standard (TIS-620 without the euro sign, GBK and Big5 without
// Windows' additions).
TEST(ExtendedDocument, CharactersTheEncodingLacksReadBackTheSameInEveryReader) {
  REQUIRE_INDEPENDENT_TOOLS();
  const std::vector<std::string> names = {"Aula € 1", "Peña Ñandú", "Ωmega", "中文 教室",
                                          "ไทย",      "— raya —",   "a b",   "ASCII"};
  struct Case {
    const char* declared;
    const char* bytes;  // what the input is written in
    std::string bom;
  } cases[] = {
      {"ISO-8859-1", "ISO-8859-1", ""},
      {"windows-1252", "windows-1252", ""},
      {"ISO-8859-15", "ISO-8859-15", ""},
      {"TIS-620", "TIS-620", ""},
      {"GBK", "GBK", ""},
      {"Big5", "Big5", ""},
      {"UTF-16", "UTF-16LE", "\xFF\xFE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declared);
    const std::string input =
        c.bom + test::encodeAs(std::string("<?xml version=\"1.0\" encoding=\"") + c.declared +
                                   "\"?>\n<datosGHC>\n</datosGHC>\n",
                               c.bytes);
    ExtendedDocument d = ExtendedDocument::parse(input, "horario");
    ASSERT_FALSE(d.empty()) << d.problem()->message;
    Element horario = d.root().appendElement("horario");
    std::string m;
    for (const std::string& n : names) {
      markup::appendStartTag(m, "aula", "id", n);
      markup::appendText(m, n);
      m += "</aula>";
    }
    d.appendMarkup(horario, m);
    const std::string out = d.serialize();
    std::vector<std::string> read;
    const Document back = Document::parse(out);
    for (const Element& a : back.select("/datosGHC/horario/aula")) {
      read.push_back(a.attribute("id").value_or("?") + "|" + a.text());
    }
    std::vector<std::string> expected;
    for (const std::string& n : names) expected.push_back(n + "|" + n);
    EXPECT_EQ(read, expected);
    test::TempDir dir;
    test::writeFile(dir / "r.xml", out);
    const std::string python = test::python(
        "import re, sys, xml.etree.ElementTree as ET\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "if data.startswith(b'\\xff\\xfe') or data.startswith(b'\\xfe\\xff'):\n"
        "    text = data.decode('utf-16')\n"
        "else:\n"
        "    text = data.decode(re.search(rb'encoding=\"([^\"]+)\"', data).group(1).decode())\n"
        "text = re.sub(r'^<\\?xml[^>]*\\?>', '', text)\n"
        "for a in ET.fromstring(text).iter('aula'):\n"
        "    sys.stdout.buffer.write((a.get('id') + '|' + a.text + '\\n').encode('utf-8'))\n",
        {test::utf8(dir / "r.xml")});
    std::string joined;
    for (const std::string& e : expected) joined += e + "\n";
    EXPECT_EQ(python, joined);
  }
}

TEST(ExtendedDocument, AnEarlierHorarioGetsTheLessonsAndAnEmptyOneFollowsAtTheEnd) {
  struct Case {
    const char* name;
    std::string input;
    std::string output;
  } cases[] = {
      {"with content", "<datosGHC>\n<horario>\n<tramo dia=\"0\"/>\n</horario>\n</datosGHC>",
       "<datosGHC>\n<horario>\n<tramo dia=\"0\"/>\n<tramo dia=\"1\" marco=\"Mañana &amp; tarde "
       "€\"><aula id=\"Aula &quot;Ñ&quot; &lt;1&gt;\"><sesion>345</sesion><profesor/></aula>"
       "</tramo>\n</horario>\n<horario/></datosGHC>"},
      {"an empty-element tag", "<datosGHC><horario a=\"1\" /></datosGHC>",
       "<datosGHC><horario a=\"1\" >\n<tramo dia=\"1\" marco=\"Mañana &amp; tarde €\"><aula "
       "id=\"Aula &quot;Ñ&quot; &lt;1&gt;\"><sesion>345</sesion><profesor/></aula></tramo>\n"
       "</horario><horario/></datosGHC>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(saved(c.input), c.output);
    EXPECT_EQ(canonical(saved(c.input)), canonical(savedFromTree(c.input)));
  }
}

TEST(ExtendedDocument, InADefaultNamespaceTheNewSectionIsInNoNamespace) {
  const std::string input =
      "<datosGHC version=\"1\" xmlns=\"urn:colmeda:ghc\" xmlns:x=\"urn:x\" x:a=\"b\">"
      "<materias/></datosGHC>";
  for (const std::string& out : {saved(input), savedFromTree(input)}) {
    xmlDocPtr doc = xmlReadMemory(out.data(), static_cast<int>(out.size()), nullptr, nullptr, 0);
    ASSERT_NE(doc, nullptr);
    const xmlNode* root = xmlDocGetRootElement(doc);
    ASSERT_NE(root->ns, nullptr);
    const xmlNode* horario = root->last;
    EXPECT_STREQ(reinterpret_cast<const char*>(horario->name), "horario");
    EXPECT_EQ(horario->ns, nullptr) << out;
    const xmlNode* tramo = horario->children->next;
    EXPECT_EQ(tramo->ns, nullptr) << out;
    xmlFreeDoc(doc);
  }
  // The root's declarations keep their place among its attributes.
  EXPECT_EQ(saved(input).substr(0, input.rfind("</datosGHC>")),
            input.substr(0, input.rfind("</datosGHC>")));
  EXPECT_NE(saved(input).find("<horario xmlns=\"\">"), std::string::npos);
}

// Found by the fuzz target documento_fuzz: libxml2 writes this encoding through iconv or
// ICU, loses the euro sign and escapes "&" twice; the copy of the input keeps the lesson.
TEST(ExtendedDocument, AnEncodingLibxml2WritesBadlyStillGetsTheLessonExactly) {
  const std::string input =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1-\"?>\r\n<datosGHC a=\"2\">\r\n</datosGHC>\r\n";
  const Document result = Document::parse(saved(input));
  const Element tramo = result.root().child("horario").child("tramo");
  EXPECT_EQ(tramo.attribute("marco").value_or(""), "Mañana & tarde €");
  EXPECT_EQ(tramo.child("aula").attribute("id").value_or(""), "Aula \"Ñ\" <1>");
}

TEST(ExtendedDocument, WhereTheInputCannotBeCopiedTheTreeIsWritten) {
  // Shift_JIS puts ASCII bytes inside its characters: its markup cannot be found by bytes.
  const std::string sjis = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<datosGHC>" +
                           test::encodeAs("<a>表</a>", "Shift_JIS") + "</datosGHC>\n";
  EXPECT_EQ(saved(sjis), savedFromTree(sjis));
  // Nothing appended: the input itself.
  ExtendedDocument same = ExtendedDocument::parse("<datosGHC >\r\n</datosGHC >", "horario");
  EXPECT_EQ(same.serialize(), "<datosGHC >\r\n</datosGHC >");
}

TEST(ExtendedDocument, LessonsSettledOneByOneGiveTheSameBytes) {
  const std::string inputs[] = {
      "<datosGHC>\r\n</datosGHC>", "<datosGHC><horario/></datosGHC>",
      "\xFF\xFE" + test::encodeAs("<datosGHC>\n<horario>\n</horario>\n</datosGHC>", "UTF-16LE")};
  for (const std::string& input : inputs) {
    EXPECT_EQ(saved(input, 3, true), saved(input, 3, false));
  }
}

// The outline the parse keeps of the root's first <horario> is what the tree has.
TEST(ExtendedDocument, TheOutlineOfTheChildIsTheTreesOwn) {
  const std::string cases[] = {
      "<datosGHC><horario/></datosGHC>",
      "<datosGHC><horario></horario><horario><tramo/></horario></datosGHC>",
      "<datosGHC>\n<x/>\n<horario>\n<tramo/><tramo><tramo/></tramo><!-- c --><otro/>"
      "<tramo/></horario></datosGHC>",
      "<datosGHC><horario><!-- solo un comentario --></horario></datosGHC>",
      "<datosGHC><horario><?pi dato?></horario></datosGHC>",
      "<datosGHC><horario><![CDATA[]]></horario></datosGHC>",
      "<!DOCTYPE d [<!ENTITY t \"<tramo/><tramo/>\"><!ENTITY v \"\">]>"
      "<datosGHC><horario>&t;&t;</horario><b>&v;</b></datosGHC>",
      "<!DOCTYPE d [<!ENTITY h \"<horario><tramo/></horario>\">]>"
      "<datosGHC>&h;<horario>&amp;</horario></datosGHC>",
      "<g:datosGHC xmlns:g=\"urn:g\"><g:horario>\n<g:tramo/></g:horario></g:datosGHC>",
      "<datosGHC><sin/></datosGHC>",
  };
  for (const std::string& input : cases) {
    SCOPED_TRACE(input);
    const ExtendedDocument d = ExtendedDocument::parse(input, "horario");
    const Document tree = Document::parse(input);
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.rootName(), tree.root().name());
    const Element child = tree.root().child("horario");
    ASSERT_EQ(d.child() != nullptr, static_cast<bool>(child));
    if (!child) continue;
    EXPECT_EQ(d.child()->line, child.line());
    EXPECT_EQ(d.child()->hasChildNodes, child.hasChildNodes());
    EXPECT_EQ(d.child()->countChildren("tramo"), child.countChildren("tramo"));
    EXPECT_EQ(canonical(saved(input)), canonical(savedFromTree(input)));
  }
}

// What a lesson holds, in texts the writers must escape alike.
struct Lesson {
  std::string marco, aula, sesion, profesor;
};

// The input with `lessons` in a <horario>, as the import makes it: nodes (and settled now
// and then), or markup written as text.
std::string withLessons(const std::string& input, const std::vector<Lesson>& lessons,
                        bool asMarkup) {
  ExtendedDocument d = ExtendedDocument::parse(input, "horario");
  EXPECT_FALSE(d.empty()) << d.problem()->message;
  if (d.empty()) return {};
  Element nuevo = d.root().appendElement("horario");
  Element horario = d.child() ? d.outlinedChild() : nuevo;
  const bool firstLine = !d.child() || !d.child()->hasChildNodes;
  if (!asMarkup) {
    if (firstLine) horario.appendText("\n");
    for (std::size_t k = 0; k < lessons.size(); ++k) {
      const Lesson& l = lessons[k];
      Element tramo = horario.appendElement("tramo");
      horario.appendText("\n");
      tramo.setAttribute("dia", static_cast<std::int32_t>(k));
      tramo.setAttribute("marco", l.marco);
      Element aula = tramo.appendElement("aula");
      aula.setAttribute("id", l.aula);
      aula.appendElement("sesion").setText(l.sesion);
      aula.appendElement("profesor").setText(l.profesor);
      if (k % 100 == 99) d.settle(horario);
    }
    return d.serialize();
  }
  std::string m = firstLine ? "\n" : "";
  for (std::size_t k = 0; k < lessons.size(); ++k) {
    const Lesson& l = lessons[k];
    m += "<tramo";
    if (horario.defaultNamespaceInScope()) m += " xmlns=\"\"";
    m += " dia=\"" + std::to_string(k) + "\" marco=\"";
    markup::appendAttributeValue(m, l.marco);
    m += "\"><aula id=\"";
    markup::appendAttributeValue(m, l.aula);
    m += "\">";
    markup::appendTextElement(m, "sesion", l.sesion);
    markup::appendTextElement(m, "profesor", l.profesor);
    m += "</aula></tramo>\n";
  }
  d.appendMarkup(horario, std::move(m));
  return d.serialize();
}

// Markup written as text is byte for byte what libxml2 writes of the same nodes: for every
// character the escapes treat apart, in every way the input is written back (spliced in
// one- and two-byte encodings and line ends, into a <horario> the document has, in a
// default namespace, or through the whole tree), over sections longer than a converter's
// piece.
TEST(ExtendedDocument, MarkupWrittenAsTextIsWhatTheNodesWouldBe) {
  const std::string texts[] = {"",
                               "345",
                               "a&b<c>d\"e'f ]]>",
                               "tab\there\r\nline",
                               "Mañana y tarde €",
                               "4 bytes: \xF0\x9F\x98\x80",
                               std::string("antes\0después", 14),
                               std::string("\0", 1),
                               "  con espacios  "};
  std::vector<Lesson> lessons;
  for (const std::string& a : texts) {
    for (const std::string& b : texts) lessons.push_back({a, b, b, a});
  }
  // Enough accented text to cross the converters' pieces in the middle of characters.
  for (int k = 0; k < 1200; ++k) {
    lessons.push_back({"Ñ€" + std::to_string(k), "Aula ñ " + std::string(k % 7, 'x'),
                       std::to_string(k), "Núñez"});
  }
  const std::string body = "<datosGHC>\n<materias/>\n</datosGHC>\n";
  const auto crlf = [](std::string t) {
    std::string out;
    for (char c : t) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  };
  const std::pair<const char*, std::string> inputs[] = {
      {"utf-8", body},
      {"utf-8 crlf", crlf(body)},
      {"iso-8859-1 crlf", crlf("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + body)},
      {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n" + body},
      {"utf-16be crlf",
       std::string("\xFE\xFF", 2) +
           test::encodeAs(crlf("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + body),
                          "UTF-16BE")},
      {"shift_jis, the tree", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n" + body},
      {"a horario with lessons", "<datosGHC><horario>\n<tramo/>\n</horario></datosGHC>"},
      {"an empty horario tag", "<datosGHC><horario/></datosGHC>"},
      {"a default namespace", "<datosGHC xmlns=\"urn:g\"><horario></horario><x/></datosGHC>"},
  };
  for (const auto& [name, input] : inputs) {
    SCOPED_TRACE(name);
    EXPECT_EQ(withLessons(input, lessons, true), withLessons(input, lessons, false));
  }
  // Into ISO-8859-1 the section is what ICU makes of it whole, the characters the encoding
  // lacks as references.
  const auto section = [](const std::string& out, const std::string& input) {
    const std::size_t at = input.rfind("</datosGHC>");
    return out.substr(at, out.size() - input.size());
  };
  std::string utf8 = section(withLessons(body, lessons, true), body);
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"€", "&#8364;"}, {"\xF0\x9F\x98\x80", "&#128512;"}}) {
    for (std::size_t at = utf8.find(from); at != std::string::npos; at = utf8.find(from, at)) {
      utf8.replace(at, from.size(), to);
    }
  }
  const std::string& latin1 = inputs[2].second;
  EXPECT_EQ(section(withLessons(latin1, lessons, true), latin1),
            test::encodeAs(crlf(utf8), "ISO-8859-1"));
}

// libxml2 writes a control character as it is, and no reader takes the document then.
// Written through the tree, in an encoding without U+FFFD, what stands for it is the
// converter's: only that the document reads, without the control characters, is checked.
TEST(ExtendedDocument, AControlCharacterInMarkupBecomesAReplacementCharacter) {
  for (const char* input :
       {"<datosGHC/>", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<datosGHC/>"}) {
    SCOPED_TRACE(input);
    ExtendedDocument d = ExtendedDocument::parse(input, "horario");
    Element horario = d.root().appendElement("horario");
    std::string m = "<tramo marco=\"";
    markup::appendAttributeValue(m,
                                 "a\x01"
                                 "b\tc");
    m += "\">";
    markup::appendText(m, "x\x1fy\x0bz");
    m += "</tramo>";
    d.appendMarkup(horario, m);
    const Document back = Document::parse(d.serialize());
    ASSERT_FALSE(back.empty()) << input;
    const Element tramo = back.root().child("horario").child("tramo");
    const std::string marco = tramo.attribute("marco").value_or("");
    const std::string texto = tramo.text();
    if (std::string_view(input) == "<datosGHC/>") {
      EXPECT_EQ(marco, "a\uFFFDb\tc");
      EXPECT_EQ(texto, "x\uFFFDy\uFFFDz");
    }
    EXPECT_EQ(marco.find_first_of("\x01\x1f\x0b"), std::string::npos);
    EXPECT_EQ(texto.find_first_of("\x01\x1f\x0b"), std::string::npos);
    EXPECT_TRUE(marco.starts_with("a") && marco.ends_with("b\tc")) << marco;
  }
}

// Markup that is not well formed is refused when it is appended, whether the document is
// spliced or read into a tree: no result a reader would refuse is ever saved.
TEST(ExtendedDocument, MarkupThatIsNotWellFormedIsRefusedOnBothPaths) {
  const char* malas[] = {"<tramo>",
                         "</tramo>",
                         "<tramo a=\"1\" a=\"2\"/>",
                         "<a b=\"x<y\"/>",
                         "a < b",
                         "a & b",
                         "&nada;",
                         "&#1;",
                         "<a>]]></a>",
                         "<a><b></a></b>",
                         "<a b=1/>",
                         "\x01",
                         "\xC3",
                         "<1a/>",
                         "<-a/>",
                         "<.a/>",
                         "<a b=\"1\" -c=\"2\"/>"};
  const char* buenas[] = {"",
                          "<tramo xmlns=\"\" dia=\"0\"><aula id=\"A &amp; B &lt; C\"/></tramo>\n",
                          "texto &#233; &#x20AC; &quot;'&apos;&gt;", "<a b='\"'>ñ€😀</a>",
                          "<a-b.c_D9 x-Y.z_0=\"v\">t</a-b.c_D9>"};
  for (const char* input :
       {"<datosGHC/>", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<datosGHC/>"}) {
    for (const char* m : malas) {
      SCOPED_TRACE(std::string(input) + " + " + m);
      ExtendedDocument d = ExtendedDocument::parse(input, "horario");
      Element horario = d.root().appendElement("horario");
      EXPECT_THROW(d.appendMarkup(horario, m), std::logic_error);
    }
    for (const char* m : buenas) {
      SCOPED_TRACE(std::string(input) + " + " + m);
      ExtendedDocument d = ExtendedDocument::parse(input, "horario");
      Element horario = d.root().appendElement("horario");
      EXPECT_NO_THROW(d.appendMarkup(horario, m));
      EXPECT_FALSE(Document::parse(d.serialize()).empty());
    }
  }
}

// A document is refused, and for the same reason, whether it is read into a tree or not.
TEST(ExtendedDocument, RefusesWhatTheTreeRefuses) {
  const std::string cases[] = {
      "",
      "   ",
      "hola",
      "<datosGHC><a></b></datosGHC>",
      "<datosGHC>",
      "<datosGHC/><otro/>",
      "<?xml version=\"1.0\" encoding=\"nada-9\"?><datosGHC/>",
      "<datosGHC>\xFF</datosGHC>",
      "<!DOCTYPE d [<!ENTITY a \"" + std::string(1000, 'y') +
          "\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
          "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
          "<datosGHC>&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;</datosGHC>",
      "<!DOCTYPE d [<!ENTITY e \"<a>\">]><datosGHC>&e;</datosGHC>",
  };
  for (const std::string& input : cases) {
    SCOPED_TRACE(input.substr(0, 80));
    const ExtendedDocument d = ExtendedDocument::parse(input, "horario");
    const Document tree = Document::parse(input);
    ASSERT_TRUE(tree.empty());
    ASSERT_TRUE(d.empty());
    EXPECT_EQ(d.problem()->kind, tree.problem()->kind);
    EXPECT_EQ(d.problem()->message, tree.problem()->message);
    EXPECT_EQ(d.problem()->line, tree.problem()->line);
  }
}

}  // namespace
}  // namespace vestran
