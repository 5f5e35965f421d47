// The whole round trip on the bundled example, checked with Python's own XML reader.

#include <gtest/gtest.h>

#include "support/test_support.hpp"

namespace vestran::test {
namespace {

// Exports the document with both frames, lets the stand-in planner solve and imports the
// solution, each step as a school would run it: the first step that fails, or the import.
ProcessResult idaYVuelta(const std::string& doc, const Environment& env) {
  auto r = run({VESTRAN_CLI, "exportar", doc, "--marcos", "1,2"}, {}, env);
  if (r.exitCode != 0) return r;
  r = run({VESTRAN_SIMULAR_SOLUC}, {}, env);
  if (r.exitCode != 0) return r;
  return run({VESTRAN_CLI, "importar", doc}, {}, env);
}

TEST(RoundTrip, ExportStandInPlannerAndImportOnTheBundledExample) {
  TempDir dir;
  const auto example = std::filesystem::path(VESTRAN_EXAMPLES) / "centro-ejemplo.xml";
  std::filesystem::copy_file(example, dir / "centro-ejemplo.xml");
  const Environment env = {{"VESTRAN_DTEMP", utf8(dir / "DTEMP")}};
  const std::string doc = utf8(dir / "centro-ejemplo.xml");

  const ProcessResult r = idaYVuelta(doc, env);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Proceso finalizado\n"), std::string::npos);

  EXPECT_EQ(readFile(dir / "centro-ejemplo.xml"), readFile(example));
  REQUIRE_INDEPENDENT_TOOLS();
  const std::string verdict = python(R"(
import sys, xml.etree.ElementTree as ET
entrada = ET.parse(sys.argv[1]).getroot()
salida = ET.parse(sys.argv[2]).getroot()
ids = {s.attrib['id'] for s in entrada.iter('sesion') if 'id' in s.attrib}
marcos = {m.attrib['id'] for m in entrada.iter('marcoHorario')}
horarios = salida.findall('horario')
assert len(horarios) == 1, len(horarios)
assert len(entrada.findall('horario')) == 0
# everything of the input is still there, in order, before the new section
assert [e.tag for e in salida][:-1] == [e.tag for e in entrada]
tramos = horarios[0].findall('tramo')
for t in tramos:
    assert list(t.attrib) == ['dia', 'indice', 'marco'], t.attrib
    assert 0 <= int(t.attrib['dia']) <= 4 and int(t.attrib['indice']) >= 1, t.attrib
    assert t.attrib['marco'] in marcos, t.attrib
    hijos = list(t)
    assert [h.tag for h in hijos] == ['aula'], hijos
    aula = hijos[0]
    assert len(aula.attrib) == 1 and list(aula.attrib)[0] in ('id', 'anonima'), aula.attrib
    assert [h.tag for h in aula] == ['sesion', 'profesor'], list(aula)
    assert aula.find('sesion').text in ids, aula.find('sesion').text
print(len(tramos))
)",
                                     {(dir / "centro-ejemplo.xml").string(),
                                      (dir / "ResultadoVestrancentro-ejemplo.xml").string()});
  EXPECT_NE(r.out.find("Clases escritas en el horario: " + verdict.substr(0, verdict.size() - 1)),
            std::string::npos)
      << verdict << r.out;
  EXPECT_GT(std::stoi(verdict), 500);
}

// Names with the characters markup gives a meaning to (a room, a teacher's short name, a
// subject) go through the tables and the planner and come back in the result as they
// were, escaped as XML wants them: Python's reader, not ours, reads it back.
TEST(RoundTrip, NamesWithMarkupCharactersComeBackAsTheyWere) {
  TempDir dir;
  std::string xml = readFile(std::filesystem::path(VESTRAN_EXAMPLES) / "centro-ejemplo.xml");
  const auto cambiar = [&](const std::string& de, const std::string& a) {
    std::size_t veces = 0;
    for (std::size_t at = xml.find(de); at != std::string::npos; at = xml.find(de, at + a.size())) {
      xml.replace(at, de.size(), a);
      ++veces;
    }
    ASSERT_GT(veces, 0u) << de;
  };
  cambiar("<nombre>Aula 1.01</nombre>",
          "<nombre>Lab &amp; &lt;1&gt; &quot;A&quot; &apos;</nombre>");
  cambiar(">JGL<", ">J&amp;G&lt;\"'<");
  cambiar("Redes Locales<", "Redes &lt;&amp;&gt; \"Locales\"<");
  writeFile(dir / "centro.xml", xml);
  const Environment env = {{"VESTRAN_DTEMP", utf8(dir / "DTEMP")}};
  const std::string doc = utf8(dir / "centro.xml");
  const ProcessResult r = idaYVuelta(doc, env);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  REQUIRE_INDEPENDENT_TOOLS();
  const std::string visto = python(R"(
import sys, xml.etree.ElementTree as ET
salida = ET.parse(sys.argv[1]).getroot()
aulas = {a.attrib.get('id') for a in salida.iter('aula') if 'id' in a.attrib}
profesores = {p.text for t in salida.find('horario') for p in t.iter('profesor')}
materias = {m.text for m in salida.find('materias')}
print('aula' if 'Lab & <1> "A" \'' in aulas else 'sin aula')
print('profesor' if 'J&G<"\'' in profesores else 'sin profesor')
print('materia' if 'Redes <&> "Locales"' in materias else 'sin materia')
)",
                                   {utf8(dir / "ResultadoVestrancentro.xml")});
  EXPECT_EQ(visto, "aula\nprofesor\nmateria\n");
}

}  // namespace
}  // namespace vestran::test
