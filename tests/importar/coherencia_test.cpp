// Whether a solution, the tables beside it and the chosen document belong together,
// decided from what they say of the lessons: every solution that does not belong to the
// tables and the document writes nothing, and every one that does is written exactly,
// with no red line, whatever the file times, paths or record say.

#include "importar/Coherencia.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "exportar/Exportacion.hpp"
#include "exportar/Restauracion.hpp"
#include "exportar/export_fixture.hpp"
#include "importar/Importacion.hpp"
#include "importar/importar_fixture.hpp"
#include "simular_soluc/Planificador.hpp"
#include "store/os/paths.hpp"
#include "store/staging/held_folder.hpp"
#include "store/staging/staged_set.hpp"
#include "support/test_support.hpp"

namespace vestran::test {
namespace {

namespace fs = std::filesystem;

// A session of a small school: its identifier, subject, group and teacher, and hours.
struct Sesion {
  int id;
  std::string materia, grupo, profesor;
  int horas;
};

// The school: its subjects listed in `materias`' order (their codes come from that order),
// one teacher each, two groups, a session of each subject for each group.
const std::vector<std::string> kMaterias = {
    "Educación Física", "Educación Plástica, Visual y Audiovisual",
    "Matemáticas",      "Lengua",
    "Inglés",           "Música"};

std::vector<Sesion> sesionesDe(const std::vector<std::string>& materias, int primera = 100) {
  std::vector<Sesion> s;
  int id = primera;
  for (std::size_t i = 0; i < materias.size(); ++i) {
    for (const char* g : {"1º A", "1º B"}) {
      s.push_back({id++, materias[i], g, "P" + std::to_string(i), 2 + static_cast<int>(i % 3)});
    }
  }
  return s;
}

std::string escuela(const std::vector<std::string>& materias, const std::vector<Sesion>& sesiones,
                    const std::string& comentario = {}) {
  std::string s = "<materias>";
  for (const std::string& m : materias) s += "<materia>" + m + "</materia>";
  s += "</materias><profesores>";
  for (std::size_t i = 0; i < 6; ++i) {
    s += "<profesor><nombre>P" + std::to_string(i) + "</nombre><nombreCompleto>Profe " +
         std::to_string(i) + "</nombreCompleto></profesor>";
  }
  s += "</profesores><aulas><aula><nombre>Aula 1</nombre></aula><aula><nombre>Aula 2</nombre>"
       "</aula></aulas><grupos>";
  for (const char* g : {"1º A", "1º B"}) {
    s += std::string("<grupo submarco=\"1\"><nombre>") + g +
         "</nombre><nivel>ESO</nivel><curso>1</curso><unidad>" + g[3] + "</unidad></grupo>";
  }
  s += "</grupos><marcosDeHorario><marcoHorario id=\"1\" nombre=\"Mañana\">";
  for (int dia = 0; dia < 5; ++dia) {
    for (int hora = 1; hora <= 6; ++hora) {
      s += "<tramo><submarco>1</submarco><dia>" + std::to_string(dia) + "</dia><indice>" +
           std::to_string(hora) + "</indice><horaEntrada>0" + std::to_string(hora + 2) +
           ":00:00</horaEntrada><horaSalida>0" + std::to_string(hora + 2) +
           ":55:00</horaSalida><Tipo>Lectiva</Tipo></tramo>";
    }
  }
  s += "</marcoHorario></marcosDeHorario><sesionesLectivas>";
  for (const Sesion& x : sesiones) {
    s += "<sesion id=\"" + std::to_string(x.id) + "\"><materia>" + x.materia +
         "</materia><profesor>" + x.profesor + "</profesor><grupo>" + x.grupo +
         "</grupo><distribucionSemanal><distribucionVariable><numSesiones>" +
         std::to_string(x.horas) +
         "</numSesiones></distribucionVariable></distribucionSemanal><tarea/></sesion>";
  }
  return documento(s + "</sesionesLectivas>" + comentario);
}

// The same school with its first two subjects listed the other way round: their codes
// swap, and nothing else changes.
const std::vector<std::string> kAlReves = [] {
  std::vector<std::string> m = kMaterias;
  std::swap(m[0], m[1]);
  return m;
}();
// Another school whose sessions have the same identifiers.
const std::vector<std::string> kOtras = {"Latín",    "Griego",  "Filosofía",
                                         "Economía", "Francés", "Tecnología"};

class Coherencia : public ::testing::Test {
 public:
  fs::path planificador() const { return dir / "DTEMP"; }
  fs::path escribir(const std::string& nombre, const std::string& xml) {
    writeFile(dir / nombre, xml);
    return dir / nombre;
  }
  void exportar(const fs::path& documento, const fs::path& carpeta) {
    OpcionesExportacion o;
    o.documento = documento;
    o.directorio = carpeta;
    Exportacion(std::move(o)).ejecutar();
  }
  void resolver(const fs::path& carpeta) { simulador::simular({carpeta}); }
  // Exports `documento` on its own, into an empty folder, and puts those tables in the
  // planner folder in place of its own, the ones replaced kept for a restore: tables made
  // without the planner folder's, as another computer's copy. An export over the folder
  // would keep each name's code; these give codes as a first export does.
  void colocarHechasAparte(const fs::path& documento) {
    const fs::path aparte = dir / "APARTE";
    fs::remove_all(aparte);
    exportar(documento, aparte);
    const HeldFolder tomada = HeldFolder::take(planificador());
    StagedSet nuevas(planificador(), kTablePlace,
                     {.tables = nombresDelConjunto(), .files = archivosDelConjunto()}, "exportar");
    for (const fs::directory_entry& e : fs::directory_iterator(aparte)) {
      if (e.is_regular_file() && e.path().filename() != "vestran.lck") {
        fs::copy_file(e.path(), nuevas.folder() / e.path().filename());
      }
    }
    nuevas.commit(EarlierGeneration::replace);
  }
  TempDir dir;
};

// The horario section of a result.
std::string seccion(const fs::path& resultado) {
  const std::string xml = readFile(resultado);
  return xml.substr(xml.find("<horario>"));
}

TEST_F(Coherencia, EverySolutionThatDoesNotBelongWritesNothingAndEveryOneThatDoesIsExact) {
  const fs::path centro = escribir("centro.xml", escuela(kMaterias, sesionesDe(kMaterias)));
  const fs::path alReves = escribir("al-reves.xml", escuela(kAlReves, sesionesDe(kMaterias)));
  const fs::path otro = escribir("otro.xml", escuela(kOtras, sesionesDe(kOtras)));
  // The solutions, each as the user comes to have it beside the tables of `centro`.
  struct Solucion {
    const char* nombre;
    std::function<void(Coherencia&)> preparar;
    std::string rechazo;  // empty: it is these tables' solution
    // With the record, when it says more: the export that made the tables knew it.
    std::string rechazoConRegistro = {};
  } soluciones[] = {
      {"of the tables in place, after another export",
       [&](Coherencia& t) {
         t.exportar(otro, t.planificador());
         t.exportar(centro, t.planificador());
         t.resolver(t.planificador());
       },
       ""},
      {"of the tables in place, put back by a restore after a mistaken export",
       [&](Coherencia& t) {
         t.exportar(centro, t.planificador());
         t.resolver(t.planificador());
         t.exportar(otro, t.planificador());
         restaurarTablasAnteriores(t.planificador());
       },
       ""},
      // An export over the folder keeps each subject's code however Colmeda lists them:
      // codes the other way round come only with tables made apart.
      {"of the earlier set: tables made apart with two codes the other way round",
       [&](Coherencia& t) {
         t.exportar(alReves, t.planificador());
         t.resolver(t.planificador());
         t.colocarHechasAparte(centro);
       },
       "sino de las anteriores, que vestran guarda para restaurarlas"},
      {"of the earlier set: solved, then the other restored",
       [&](Coherencia& t) {
         t.exportar(centro, t.planificador());
         t.colocarHechasAparte(alReves);
         t.resolver(t.planificador());
         restaurarTablasAnteriores(t.planificador());
       },
       "sino de las anteriores, que vestran guarda para restaurarlas"},
      {"of the tables in place: re-exported with the subjects in another order, the codes kept",
       [&](Coherencia& t) {
         t.exportar(alReves, t.planificador());
         t.resolver(t.planificador());
         t.exportar(centro, t.planificador());
       },
       ""},
      {"of another school's tables",
       [&](Coherencia& t) {
         t.exportar(otro, t.dir / "OTRO");
         t.resolver(t.dir / "OTRO");
         t.exportar(centro, t.planificador());
         fs::copy_file(t.dir / "OTRO" / "SOLUC.DBF", t.planificador() / "SOLUC.DBF");
       },
       "La solución del planificador no es de las tablas que hay en su carpeta"},
  };
  // The documents chosen for the import.
  std::vector<Sesion> menos = sesionesDe(kMaterias);
  menos.erase(menos.begin());
  std::vector<Sesion> cambiada = sesionesDe(kMaterias);
  cambiada[0].profesor = "P5";
  std::vector<Sesion> mas = sesionesDe(kMaterias);
  mas.push_back({999, "Música", "1º A", "P5", 1});
  struct Documento {
    const char* nombre;
    fs::path archivo;
    std::string aviso;    // in red, when written; empty for none
    std::string rechazo;  // when the solution belongs, yet nothing is written
  } documentos[] = {
      {"the document exported", centro, "", ""},
      {"a copy at another path",
       escribir("copia.xml", escuela(kMaterias, sesionesDe(kMaterias), "<!-- copia -->")), "", ""},
      {"re-exported by Colmeda with its subjects in another order", alReves, "", ""},
      {"re-exported with one session more", escribir("mas.xml", escuela(kMaterias, mas)), "", ""},
      {"a session removed in Colmeda", escribir("menos.xml", escuela(kMaterias, menos)),
       "porque su sesión ya no está en el documento", ""},
      {"a session given another teacher", escribir("cambiada.xml", escuela(kMaterias, cambiada)),
       "porque su sesión ya no es la misma en el documento", ""},
      {"another school's, with the same identifiers", otro, "",
       "no es el que se exportó a las tablas del planificador"},
  };
  std::string referencia;  // the timetable of the first solution written over `centro`
  for (const bool conRegistro : {true, false}) {
    for (const Solucion& s : soluciones) {
      for (const Documento& d : documentos) {
        SCOPED_TRACE(std::string(s.nombre) + "; " + d.nombre + (conRegistro ? "" : "; no record"));
        fs::remove_all(planificador());
        fs::remove_all(dir / "OTRO");
        s.preparar(*this);
        if (!conRegistro) fs::remove(planificador() / "vestran-registro.txt");
        // The disk's times say nothing: the solution is dated a day after, the tables two.
        const auto ahora = fs::file_time_type::clock::now();
        fs::last_write_time(planificador() / "SOLUC.DBF", ahora + std::chrono::hours(24));
        for (const std::string& t : exportedTableFiles()) {
          fs::last_write_time(planificador() / t, ahora + std::chrono::hours(48));
        }
        const fs::path resultado = archivoResultado(d.archivo);
        fs::remove(resultado);
        const std::string rechazo = conRegistro && !s.rechazoConRegistro.empty()
                                        ? s.rechazoConRegistro
                                    : !s.rechazo.empty() ? s.rechazo
                                                         : d.rechazo;
        try {
          const ResultadoImportacion r = importar({d.archivo, planificador()});
          EXPECT_TRUE(rechazo.empty()) << "written";
          const Resumen resumen = resumir(r);
          if (d.aviso.empty()) {
            EXPECT_TRUE(resumen.avisos.empty()) << resumen.avisos.front();
            if (referencia.empty()) referencia = seccion(resultado);
            EXPECT_EQ(seccion(resultado), referencia);
          } else {
            ASSERT_EQ(resumen.avisos.size(), 1u);
            EXPECT_NE(resumen.avisos[0].find(d.aviso), std::string::npos) << resumen.avisos[0];
            // Named once, however many of its lessons are left out.
            const std::string& aviso = resumen.avisos[0];
            const std::string nombrada = "Educación Física, 1º A, Profe 0";
            const std::size_t primera = aviso.find(nombrada);
            EXPECT_NE(primera, std::string::npos) << aviso;
            EXPECT_EQ(aviso.find(nombrada, primera + 1), std::string::npos) << aviso;
          }
        } catch (const ImportacionIncoherente& e) {
          const std::string m = e.what();
          EXPECT_FALSE(rechazo.empty()) << m;
          EXPECT_NE(m.find(rechazo), std::string::npos) << m;
          EXPECT_NE(m.find("No se ha escrito ningún archivo."), std::string::npos) << m;
          // The record, when there is one, names where the tables in place come from.
          if (conRegistro) {
            EXPECT_NE(m.find(os::pathForUser(fs::absolute(centro))), std::string::npos) << m;
          }
          EXPECT_FALSE(fs::exists(resultado));
        }
      }
    }
  }
}

// Two subjects of the same teacher, groups and hours whose codes are the other way round in
// two sets (one made apart from the folder: an export over it keeps the codes): the
// solution fits both sets, with the two subjects' sessions exchanged, and content cannot
// tell which it is. The disk's times decide: a solution written before the tables
// in place took their place, and after the others were made, is the others'.
TEST_F(Coherencia, WhenContentCannotTellTheDisksTimesDecide) {
  std::vector<Sesion> iguales = sesionesDe(kMaterias);
  for (Sesion& x : iguales) {
    if (x.materia == kMaterias[1]) {
      x.profesor = "P0";
      x.horas = 2;
    }
  }
  const fs::path centro = escribir("centro.xml", escuela(kMaterias, iguales));
  const fs::path alReves = escribir("al-reves.xml", escuela(kAlReves, iguales));
  using std::chrono::hours;
  const auto hace = [](int h) { return fs::file_time_type::clock::now() - hours(h); };
  const auto fechar = [&](const fs::path& tablas, fs::file_time_type t) {
    for (const std::string& tabla : exportedTableFiles()) fs::last_write_time(tablas / tabla, t);
  };
  struct Caso {
    const char* nombre;
    std::function<void()> preparar;  // leaves the tables of `centro` in place
    bool escrita;
    // Why not: the times, or the record of the export that made the tables stale.
    const char* porQue = "se escribió antes de que estas ocuparan su lugar";
  } casos[] = {
      {"solved, the other put in place, then put back",
       [&] {
         exportar(centro, planificador());
         resolver(planificador());
         colocarHechasAparte(alReves);
         restaurarTablasAnteriores(planificador());
         fechar(planificador(), hace(4));
         fs::last_write_time(planificador() / "SOLUC.DBF", hace(3));
         fechar(earlierFolder(planificador(), kTablePlace), hace(2));
         fs::last_write_time(planificador() / "vestran-registro.txt", hace(1));
       },
       true},
      {"the other solved and then put away",
       [&] {
         exportar(centro, planificador());
         colocarHechasAparte(alReves);
         resolver(planificador());
         restaurarTablasAnteriores(planificador());
         fechar(planificador(), hace(4));
         fechar(earlierFolder(planificador(), kTablePlace), hace(3));
         fs::last_write_time(planificador() / "SOLUC.DBF", hace(2));
         fs::last_write_time(planificador() / "vestran-registro.txt", hace(1));
       },
       false},
      {"the other solved before these were put in place",
       [&] {
         exportar(alReves, planificador());
         resolver(planificador());
         colocarHechasAparte(centro);
         fechar(earlierFolder(planificador(), kTablePlace), hace(3));
         fs::last_write_time(planificador() / "SOLUC.DBF", hace(2));
         fechar(planificador(), hace(1));
         fs::last_write_time(planificador() / "vestran-registro.txt", hace(1));
       },
       false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    fs::remove_all(planificador());
    c.preparar();
    fs::remove(archivoResultado(centro));
    try {
      const ResultadoImportacion r = importar({centro, planificador()});
      EXPECT_TRUE(c.escrita);
      EXPECT_TRUE(resumir(r).avisos.empty()) << resumir(r).avisos.front();
    } catch (const ImportacionIncoherente& e) {
      EXPECT_FALSE(c.escrita) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.porQue), std::string::npos) << e.what();
    }
  }
}

// A re-export that changes what a solution's codes name (Colmeda gave a teacher's short
// name to another teacher): the record keeps the solution's fingerprint, and the import
// refuses it naming the code, touched or copied, until the tables it was solved with are
// put back.
TEST_F(Coherencia, ASolutionAReExportMadeStaleIsRefusedNamingTheCodeUntilARestore) {
  const std::string xml = escuela(kMaterias, sesionesDe(kMaterias));
  const fs::path centro = escribir("centro.xml", xml);
  std::string otro = xml;
  otro.replace(otro.find("Profe 0"), 7, "Profe 9");
  const fs::path reasignado = escribir("reasignado.xml", otro);
  exportar(centro, planificador());
  resolver(planificador());
  exportar(reasignado, planificador());
  const auto rechazada = [&](const fs::path& documento) {
    fs::remove(archivoResultado(documento));
    try {
      importar({documento, planificador()});
      return std::string();
    } catch (const ImportacionIncoherente& e) {
      EXPECT_FALSE(fs::exists(archivoResultado(documento)));
      return std::string(e.what());
    }
  };
  const std::string porQue = "PROFT «P0»: era «Profe 0», ahora «Profe 9»";
  EXPECT_NE(rechazada(reasignado).find(porQue), std::string::npos);
  fs::last_write_time(planificador() / "SOLUC.DBF",
                      fs::file_time_type::clock::now() + std::chrono::hours(3));
  EXPECT_NE(rechazada(reasignado).find(porQue), std::string::npos);
  restaurarTablasAnteriores(planificador());
  EXPECT_EQ(rechazada(centro), "");
}

// Tables exported again with a session more, and the solution of the tables before: its
// timetable lacks that session. Said in red when the solution is older than the tables;
// a newer one is the planner's word that it left the session out.
TEST_F(Coherencia, ASessionTheSolutionDoesNotKnowIsNamedWhenTheSolutionIsOlder) {
  std::vector<Sesion> mas = sesionesDe(kMaterias);
  mas.push_back({999, "Música", "1º A", "P4", 1});  // a teacher Música had not in 1º A
  const fs::path antes = escribir("antes.xml", escuela(kMaterias, sesionesDe(kMaterias)));
  const fs::path ahora = escribir("ahora.xml", escuela(kMaterias, mas));
  for (const bool anterior : {true, false}) {
    SCOPED_TRACE(anterior ? "older" : "newer");
    fs::remove_all(planificador());
    exportar(antes, planificador());
    resolver(planificador());
    exportar(ahora, planificador());
    const auto t = fs::file_time_type::clock::now();
    fs::last_write_time(planificador() / "SOLUC.DBF", t + std::chrono::hours(anterior ? -1 : 1));
    const auto avisos = avisoCon(resumir(importar({ahora, planificador()})),
                                 "1 sesión de las tablas no tiene ninguna clase");
    ASSERT_EQ(avisos.size(), anterior ? 1u : 0u);
    if (anterior) {
      EXPECT_NE(avisos[0].find("(Música, 1º A, Profe 4)"), std::string::npos) << avisos[0];
    }
  }
}

// A restore says when the planner's solution in the folder is of the tables it takes away.
TEST_F(Coherencia, ARestoreSaysWhenTheSolutionIsOfTheTablesItTakesAway) {
  const fs::path centro = escribir("centro.xml", escuela(kMaterias, sesionesDe(kMaterias)));
  const fs::path otro = escribir("otro.xml", escuela(kOtras, sesionesDe(kOtras)));
  for (const bool resueltaLaQuitada : {true, false}) {
    SCOPED_TRACE(resueltaLaQuitada ? "the one taken away solved" : "the one put back solved");
    fs::remove_all(planificador());
    exportar(centro, planificador());
    if (!resueltaLaQuitada) resolver(planificador());
    exportar(otro, planificador());
    if (resueltaLaQuitada) resolver(planificador());
    const auto avisos = avisoCon(resumir(restaurarTablasAnteriores(planificador())),
                                 "es de las tablas que se han quitado");
    EXPECT_EQ(avisos.size(), resueltaLaQuitada ? 1u : 0u);
  }
}

// Where each lesson goes among a set's sessions, case by case, without any file: the rows
// of its subject, group and teacher in table order, each up to its hours; the rows without
// a teacher for every lesson of its subject and group whose teacher has no row, in the
// solution's order.
TEST(Encaje, EachLessonGoesToASessionWithRoomForIt) {
  using Fila = std::tuple<const char*, const char*, const char*, std::optional<std::int64_t>>;
  const TernaDeLaSolucion jgl{"MAT", "1A", "JGL"};
  const TernaDeLaSolucion prr{"MAT", "1A", "PRR"};
  const TernaDeLaSolucion nadie{"MAT", "1A", ""};
  struct Caso {
    const char* nombre;
    std::vector<TernaDeLaSolucion> ternas;
    std::vector<Fila> filas;
    std::vector<std::uint32_t> lecciones;  // each lesson's terna, in the solution's order
    std::vector<std::uint32_t> sesiones;   // the row each goes to; 0 for none
  } casos[] = {
      {"exactly its hours",
       {jgl},
       {{"MAT", "1A", "JGL", 2}, {"MAT", "1A", "JGL", 1}},
       {0, 0, 0},
       {1, 1, 2}},
      {"one past its hours", {jgl}, {{"MAT", "1A", "JGL", 3}}, {0, 0, 0, 0}, {1, 1, 1, 0}},
      {"twin sessions of 4 and 2 hours, placed 6 times",
       {jgl},
       {{"MAT", "1A", "JGL", 4}, {"MAT", "1A", "JGL", 2}},
       {0, 0, 0, 0, 0, 0},
       {1, 1, 1, 1, 2, 2}},
      {"a session that does not say its hours takes the rest",
       {jgl},
       {{"MAT", "1A", "JGL", std::nullopt}, {"MAT", "1A", "JGL", 2}},
       {0, 0, 0, 0},
       {1, 1, 1, 1}},
      {"a session without a teacher serves lessons with and without one, in order",
       {jgl, nadie},
       {{"MAT", "1A", "ZZZ", 9}, {"MAT", "1A", "", 3}},
       {0, 1, 0, 1},
       {2, 2, 2, 0}},
      {"and two of them, the second without a limit",
       {jgl, prr},
       {{"MAT", "1A", "", 3}, {"MAT", "1A", "", std::nullopt}},
       {0, 1, 0, 1, 1},
       {1, 1, 1, 2, 2}},
      {"a teacher with a session of their own keeps to it",
       {jgl, prr},
       {{"MAT", "1A", "JGL", 1}, {"MAT", "1A", "", 5}},
       {0, 0, 1},
       {1, 0, 2}},
      {"another teacher's session takes none", {jgl}, {{"MAT", "1A", "ZZZ", 9}}, {0}, {0}},
      {"letter case counts, as the planner's searches", {jgl}, {{"mat", "1A", "JGL", 9}}, {0}, {0}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Encaje e(c.ternas);
    std::size_t numero = 1;
    for (const auto& [a, g, p, h] : c.filas) e.fila(numero++, a, g, p, h);
    const Reparto r = e.repartir(c.lecciones);
    EXPECT_EQ(r.fila, c.sesiones);
    EXPECT_EQ(r.sobranEnTotal,
              static_cast<std::size_t>(std::count(c.sesiones.begin(), c.sesiones.end(), 0u)));
  }
  {
    // The sessions with hours no terna goes to: unknown to the solution.
    Encaje e(std::vector<TernaDeLaSolucion>{jgl});
    e.fila(1, "MAT", "1A", "JGL", 2);
    e.fila(2, "ING", "1A", "JGL", 2);
    e.fila(3, "ING", "1B", "", 0);
    e.fila(4, "LEN", "1A", "", 3);
    EXPECT_EQ(e.sesionesSinLecciones(), 2u);
    EXPECT_EQ(e.ejemplosSinLecciones(), (std::vector<std::size_t>{2, 4}));
    EXPECT_TRUE(e.tieneSesion(0));
  }
}

// A session is the document's when the export would have written the document's into the
// tables: cut to the field, in the planner's code page, letter case aside.
TEST(Encaje, ASessionOfTheDocumentIsComparedAsTheExportWouldHaveWrittenIt) {
  SesionSegunLasTablas tablas{"Educación Física", "1º ESO A", "JGL"};
  struct Caso {
    const char* nombre;
    SesionSegunElDocumento documento;
    EnElDocumento igual;
  } casos[] = {
      {"the same", {"Educación Física", "1º ESO A", "JGL"}, EnElDocumento::igual},
      {"another letter case", {"Educación física", "1º eso a", "jgl"}, EnElDocumento::igual},
      {"another subject", {"Música", "1º ESO A", "JGL"}, EnElDocumento::cambiada},
      {"another group", {"Educación Física", "1º ESO B", "JGL"}, EnElDocumento::cambiada},
      {"another teacher", {"Educación Física", "1º ESO A", "PRR"}, EnElDocumento::cambiada},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(comparar(tablas, &c.documento), c.igual) << c.nombre;
  }
  EXPECT_EQ(comparar(tablas, nullptr), EnElDocumento::quitada);
  // Cut to the field, a character the code page lacks as '?', a name the tables do not
  // give not compared.
  const SesionSegunLasTablas cortada{std::string(80, 'x'), "Łódź ?", ""};
  const SesionSegunElDocumento larga{std::string(90, 'x'), "Łódź Ł", "cualquiera"};
  EXPECT_EQ(comparar({std::string(80, 'x'), "?ód? ?", ""}, &larga), EnElDocumento::igual);
  EXPECT_EQ(comparar(cortada, &larga), EnElDocumento::cambiada);
}

TEST(Encaje, TheVerdictFromTheEvidence) {
  struct Caso {
    Pruebas pruebas;
    Veredicto veredicto;
  } casos[] = {
      {{100, 0, std::nullopt, 0, 0}, Veredicto::escribir},
      {{100, 0, 5, 3, 1}, Veredicto::escribir},  // a few sessions changed in Colmeda
      {{100, 1, 0, 0, 0}, Veredicto::deLasAnteriores},
      {{100, 1, 2, 0, 0}, Veredicto::deOtrasTablas},
      {{100, 1, std::nullopt, 0, 0}, Veredicto::deOtrasTablas},
      {{100, 0, std::nullopt, 40, 11}, Veredicto::documentoDeOtroCentro},
      // Exactly half the sessions or rooms gone is not yet another school's; just over is.
      {{100, 0, std::nullopt, 30, 20}, Veredicto::escribir},
      {{100, 0, std::nullopt, 30, 21}, Veredicto::documentoDeOtroCentro},
      {{100, 0, std::nullopt, 0, 0, 60, 30}, Veredicto::escribir},
      {{100, 0, std::nullopt, 0, 0, 60, 31}, Veredicto::documentoDeOtroCentro},
      {{100, 0, std::nullopt, 0, 0, 0, 0}, Veredicto::escribir},  // no lesson in a room
  };
  for (const Caso& c : casos) EXPECT_EQ(juzgar(c.pruebas), c.veredicto);
}

// When content cannot tell two sets apart, the disk's times decide, case by case.
TEST(Encaje, TheTieBreakFromTheDisksTimes) {
  const Momento t = Momento::clock::now();
  const auto h = [&](int horas) { return t + std::chrono::hours(horas); };
  struct Caso {
    const char* nombre;
    Tiempos tiempos;  // solution, tables in place, the set they replaced
    Desempate desempate;
  } casos[] = {
      {"solved after the tables took their place", {h(3), h(2), h(1)}, Desempate::deLasDeAhora},
      {"within the disk's two seconds of them",
       {h(2) - std::chrono::seconds(1), h(2), h(1)},
       Desempate::deLasDeAhora},
      {"solved before them, after the others were made",
       {h(2), h(3), h(1)},
       Desempate::deLasAnteriores},
      {"solved before both", {h(1), h(3), h(2)}, Desempate::deLasDeAhoraPorFechas},
      {"no time of the solution", {std::nullopt, h(3), h(1)}, Desempate::deLasDeAhora},
      {"no earlier set", {h(1), h(3), std::nullopt}, Desempate::deLasDeAhora},
  };
  for (const Caso& c : casos) EXPECT_EQ(desempatar(c.tiempos), c.desempate) << c.nombre;
}

}  // namespace
}  // namespace vestran::test
