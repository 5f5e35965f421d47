/*
 * Builds exchange documents as one long string, section by section in a fixed order: subjects,
 * tasks, teachers, rooms, room sets, time frames, groups and sessions. Every count and name comes
 * only from the session count and the loop indices, with no randomness, so equal options give
 * equal bytes. documentoDeCentro writes the plain layouts itself and hands the shared one to
 * documentoDeCentroCompartido. escribirSolucion goes the other way: it reads AULAT and ASIGT from
 * a folder an export has already filled, and writes SOLUC there.
 */
#include "generar_centro/CentroGenerado.hpp"

#include <algorithm>
#include <vector>

#include "store/table/table.hpp"

namespace vestran::generador {

namespace {

std::string n(int i) { return std::to_string(i); }

// Thirty periods for one frame: days 0 to 4 and, within each day, periods 1 to 6. Period h starts
// at hour primeraHora + h - 1, padded to two digits, and runs from :00 to :55. With primeraHora 8
// the sixth period runs 13:00 to 13:55; with 15 it runs 20:00 to 20:55.
std::string tramos(const std::string& marco, int primeraHora) {
  std::string s;
  for (int d = 0; d < 5; ++d) {
    for (int h = 1; h <= 6; ++h) {
      const int hora = primeraHora + h - 1;
      const std::string hh = (hora < 10 ? "0" : "") + n(hora);
      s += "<tramo><submarco>" + marco + "</submarco><dia>" + n(d) + "</dia><indice>" + n(h) +
           "</indice><horaEntrada>" + hh + ":00</horaEntrada><horaSalida>" + hh +
           ":55</horaSalida><Tipo>Lectiva</Tipo></tramo>";
    }
  }
  return s;
}

}  // namespace

namespace {

std::string documentoDeCentroCompartido(int sesiones) {
  // With 5000 sessions this gives 18 subjects, 17 rooms, 200 groups and 100 teachers. The floor of
  // 2 matters for small schools, where the divisions would give 0 and the modulos below would
  // divide by zero.
  const int materias = std::max(sesiones / 272, 2);
  const int aulas = std::max(sesiones / 285, 2);
  const int grupos = std::max(sesiones / 25, 2);
  const int profesores = std::max(sesiones / 50, 2);
  // Long accented names, many of them alike in their first letters.
  static const char* const kMaterias[] = {"Matemáticas aplicadas a las ciencias sociales",
                                          "Lengua castellana y literatura",
                                          "Educación física y deportiva",
                                          "Física y química experimental",
                                          "Geografía e historia de España",
                                          "Biología y geología aplicada",
                                          "Tecnología e ingeniería industrial",
                                          "Educación plástica, visual y audiovisual",
                                          "Música y artes escénicas",
                                          "Latín y cultura clásica",
                                          "Inglés (primera lengua)",
                                          "Francés (segunda lengua)",
                                          "Economía de la empresa",
                                          "Filosofía y ciudadanía",
                                          "Dibujo técnico aplicado",
                                          "Psicología y sociología",
                                          "Religión católica",
                                          "Valores éticos y cívicos",
                                          "Tecnologías de la información",
                                          "Ciencias de la tierra"};
  // The 20 names repeat every 20 indices, and each round adds a level. For example, i = 23 gives
  // the fourth name with "nivel 2".
  const auto materia = [](int i) {
    return std::string(kMaterias[i % 20]) + " (bilingüe), nivel " + n(i / 20 + 1);
  };
  // The names share a long accented prefix, including an em dash, and differ only in their
  // trailing number.
  const auto grupo = [](int i) { return "1º de Bachillerato de Ciencias y Tecnología — " + n(i); };
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<datosGHC><materias>";
  for (int i = 0; i < materias; ++i) s += "<materia>" + materia(i) + "</materia>";
  s += "</materias><tareas><tarea>Guardia</tarea></tareas><profesores>";
  for (int i = 0; i < profesores; ++i) {
    // Session rows refer to teachers by this short "PÑ"+i name.
    s += "<profesor><nombre>PÑ" + n(i) +
         "</nombre><nombreCompleto>María José Fernández-Núñez "
         "de la Peña " +
         n(i) + "</nombreCompleto></profesor>";
  }
  s += "</profesores><aulas>";
  static const char* const kAulas[] = {"Laboratorio de Física y Química",
                                       "Aula de informática",
                                       "Aula de música",
                                       "Taller de tecnología",
                                       "Biblioteca escolar",
                                       "Aula de dibujo",
                                       "Sala de audiovisuales",
                                       "Laboratorio de idiomas",
                                       "Aula polivalente",
                                       "Gimnasio pequeño",
                                       "Aula de apoyo",
                                       "Salón de actos",
                                       "Aula de desdoble",
                                       "Laboratorio de biología",
                                       "Aula de plástica",
                                       "Aula de religión",
                                       "Seminario de lengua",
                                       "Seminario de historia",
                                       "Aula de refuerzo",
                                       "Aula de convivencia"};
  for (int i = 0; i < aulas; ++i) {
    // Room numbers start at 100, and each room carries one of the 20 descriptions in turn.
    s += "<aula><nombre>Aula " + n(100 + i) + " (" + kAulas[i % 20] + ")</nombre></aula>";
  }
  // Both frames are always written, with the accented ids MAÑANA and TARDE, so the frame names
  // themselves test non-ASCII handling.
  s += "</aulas><conjuntoDeAulas><general nombre=\"Gimnasio cubierto\" numero=\"4\"/>"
       "</conjuntoDeAulas><marcosDeHorario><marcoHorario id=\"MAÑANA\">" +
       tramos("MAÑANA", 8) + "</marcoHorario><marcoHorario id=\"TARDE\">" + tramos("TARDE", 15) +
       "</marcoHorario></marcosDeHorario><grupos>";
  for (int i = 0; i < grupos; ++i) {
    // Even groups go to the morning frame and odd ones to the afternoon. The course alternates
    // between 1 and 2, and the unit number repeats after 100 groups.
    s += std::string("<grupo submarco=\"") + (i % 2 ? "TARDE" : "MAÑANA") + "\"><nombre>" +
         grupo(i) + "</nombre><nivel>BACH</nivel><curso>" + n(i % 2 + 1) + "</curso><unidad>" +
         n(i % 100) + "</unidad></grupo>";
  }
  s += "</grupos><sesionesLectivas>";
  // The sessions of a group, one after another every `grupos` sessions, have subjects one
  // after another: no two sessions share subject, group and teacher (while a group has no
  // more sessions than there are subjects), as in a school, at any size. Subject i % materias
  // would share them by how the counts divide: 2.3 sessions a triple at 60,000 sessions,
  // one at 120,000, so that doubling the school changed what it is made of.
  for (int i = 0; i < sesiones; ++i) {
    // Group g gets sessions g, g + grupos, g + 2·grupos, …, so i / grupos is 0, 1, 2 and its
    // subjects run g, g+1, g+2 modulo materias. With 200 groups and 18 subjects, group 5 gets
    // subjects 5, 6 and 7. Weekly hours cycle through 1 to 5, and every ninth session (i % 9 == 0)
    // gets the task Guardia; the rest get an empty tarea element.
    s += "<sesion id=\"" + n(i + 1) + "\"><materia>" +
         materia((i % grupos + i / grupos) % materias) + "</materia><profesor>PÑ" +
         n(i % profesores) + "</profesor><grupo>" + grupo(i % grupos) +
         "</grupo><distribucionSemanal><distribucionVariable><numSesiones>" + n(i % 5 + 1) +
         "</numSesiones></distribucionVariable></distribucionSemanal><tarea>" +
         (i % 9 == 0 ? "Guardia" : "") + "</tarea></sesion>";
  }
  return s + "</sesionesLectivas></datosGHC>\n";
}

}  // namespace

std::string documentoDeCentro(const OpcionesCentro& o) {
  // The floor of 10 keeps materias (at least 2) and personas (at least 1) above zero, so the
  // modulos in the session loop never divide by zero.
  const int sesiones = std::max(o.sesiones, 10);
  if (o.forma == Forma::compartida) return documentoDeCentroCompartido(sesiones);
  // With 2000 sessions this gives 400 subjects and 200 each of teachers, rooms and groups.
  const int materias = sesiones / 5;
  const int personas = sesiones / 10;
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<datosGHC><materias>";
  for (int i = 0; i < materias; ++i) s += "<materia>" + n(i) + " Educación Física</materia>";
  s += "</materias><tareas><tarea>Guardia</tarea></tareas><profesores>";
  for (int i = 0; i < personas; ++i) {
    s += "<profesor><nombre>P" + n(i) + "</nombre><nombreCompleto>Profesora Núñez " + n(i) +
         "</nombreCompleto></profesor>";
  }
  s += "</profesores><aulas>";
  for (int i = 0; i < personas; ++i) s += "<aula><nombre>Aula " + n(i) + "</nombre></aula>";
  s += "</aulas><conjuntoDeAulas><general nombre=\"Desdoble\" numero=\"3\"/></conjuntoDeAulas>"
       "<marcosDeHorario><marcoHorario id=\"1\">" +
       tramos("1", 8) + "</marcoHorario>";
  // The second frame exists only with dosMarcos.
  if (o.dosMarcos) s += "<marcoHorario id=\"2\">" + tramos("2", 15) + "</marcoHorario>";
  s += "</marcosDeHorario><grupos>";
  for (int i = 0; i < personas; ++i) {
    // With dosMarcos the odd groups go to frame 2 and the even ones to frame 1.
    const std::string marco = o.dosMarcos && i % 2 ? "2" : "1";
    s += "<grupo submarco=\"" + marco + "\"><nombre>Grupo " + n(i) +
         "</nombre><nivel>ESO</nivel>"
         "<curso>" +
         n(i % 4 + 1) + "</curso><unidad>" + n(i) + "</unidad></grupo>";
  }
  s += "</grupos><sesionesLectivas>";
  for (int i = 0; i < sesiones; ++i) {
    // Teacher and group both use i % personas, so each teacher always teaches the same group.
    // Weekly hours run 1 to 5 for semanal and 1 to 4 otherwise; the compartida form never reaches
    // this loop because it returned earlier.
    s += "<sesion id=\"" + n(i + 1) + "\"><materia>" + n(i % materias) +
         " Educación Física</materia><profesor>P" + n(i % personas) + "</profesor><grupo>Grupo " +
         n(i % personas) + "</grupo><distribucionSemanal><distribucionVariable><numSesiones>" +
         n(o.forma == Forma::semanal ? i % 5 + 1 : i % 4 + 1) +
         "</numSesiones></distribucionVariable></distribucionSemanal><tarea/>"
         "</sesion>";
  }
  return s + "</sesionesLectivas></datosGHC>\n";
}

// Places lessons by a running counter and does no clash checking, so two lessons may share a
// period.
void escribirSolucion(const std::filesystem::path& dir, bool todasLasHoras) {
  const std::vector<FieldDef> campos = {
      {"DIA", FieldKind::integer},        {"HORA", FieldKind::integer},
      {"MARCO", FieldKind::character, 1}, {"AULA", FieldKind::character, 10},
      {"ASIG", FieldKind::character, 10}, {"CODGRUPO", FieldKind::character, 10},
      {"PROF", FieldKind::character, 10}};
  std::vector<std::string> aulas;
  {
    // The room abbreviations are read inside their own block, so AULAT is closed before SOLUC is
    // created and written.
    Table t = Table::open(dir, "AULAT");
    for (t.first(); !t.eof(); t.next()) aulas.push_back(t.text("ABREV"));
  }
  // SOLUC starts empty each time.
  Table::recreate(dir, "SOLUC", campos, TableFormat::level7);
  Table asig = Table::open(dir, "ASIGT");
  Table soluc = Table::open(dir, "SOLUC");
  std::size_t i = 0;
  for (asig.first(); !asig.eof(); asig.next()) {
    // With todasLasHoras, a row whose HORAS is 0 or negative still gets one lesson. Without it,
    // every row gets exactly one lesson.
    const std::int64_t horas = todasLasHoras ? std::max<std::int64_t>(asig.integer("HORAS"), 1) : 1;
    // i keeps counting across ASIGT rows, so days and hours keep cycling from row to row instead
    // of restarting.
    for (std::int64_t h = 0; h < horas; ++h, ++i) {
      soluc.append();
      // Day cycles 1 to 5 and hour cycles 1 to 6. For example, i = 7 gives day 3, hour 2.
      soluc.setInteger("DIA", static_cast<std::int64_t>(i % 5 + 1));
      soluc.setInteger("HORA", static_cast<std::int64_t>(i % 6 + 1));
      soluc.setText("MARCO", "0");
      // Every seventh lesson (i % 7 == 0) is left without a room, as is every lesson when AULAT
      // has no rows. The others take the rooms in turn.
      soluc.setText("AULA", aulas.empty() || i % 7 == 0 ? "" : aulas[i % aulas.size()]);
      soluc.setText("ASIG", asig.text("CASIG"));
      soluc.setText("CODGRUPO", asig.text("CGRUP"));
      soluc.setText("PROF", asig.text("CPROF"));
      soluc.post();
    }
  }
  // SOLUC is closed explicitly here; the ASIGT table is released when the function returns.
  soluc.close();
}

}  // namespace vestran::generador
