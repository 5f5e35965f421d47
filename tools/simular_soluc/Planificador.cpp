/*
 * Simulates a planner's run over the tables of an export. It first reads the teaching periods of
 * each frame from DIASHORAST, each group's frame from GRUPOST and the non-generic rooms from
 * AULAT. It then recreates SOLUC and writes one row per lesson hour of each ASIGT row. Choices
 * come from a seeded xorshift generator that is drawn in a fixed order, so the same seed and the
 * same tables give the same SOLUC. A shared occupancy map keeps any group, teacher or room to one
 * lesson per period of a frame, and the returned Resumen counts the outcomes.
 */
#include "simular_soluc/Planificador.hpp"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "store/table/table.hpp"

namespace vestran::simulador {

namespace {

// A small generator whose sequence is the same on every system (the standard
// distributions are not).
class Azar {
 public:
  // Unsigned arithmetic wraps modulo 2^32, so every seed yields a defined starting state.
  explicit Azar(std::uint32_t semilla) : estado_(semilla * 2654435761u + 1) {}
  std::uint32_t siguiente() {
    // These are xorshift steps with shifts 13, 17 and 5.
    estado_ ^= estado_ << 13;
    estado_ ^= estado_ >> 17;
    estado_ ^= estado_ << 5;
    return estado_;
  }
  // For n == 0 this returns 0 instead of dividing by zero. Callers that index must only ask with n
  // > 0.
  std::size_t menorQue(std::size_t n) { return n == 0 ? 0 : siguiente() % n; }

 private:
  std::uint32_t estado_;
};

struct Periodo {
  std::int64_t dia;
  std::int64_t hora;
  // Orders periods by day and then hour, which lets them sit inside the pairs stored in the
  // occupancy sets.
  bool operator<(const Periodo& o) const { return dia != o.dia ? dia < o.dia : hora < o.hora; }
};

const std::vector<FieldDef> kCamposSoluc = {
    {"DIA", FieldKind::integer},
    {"HORA", FieldKind::integer},
    {"MARCO", FieldKind::character, 1},
    {"AULA", FieldKind::character, 10},
    {"ASIG", FieldKind::character, 10},
    {"CODGRUPO", FieldKind::character, 10},
    {"PROF", FieldKind::character, 10},
    {"TURNO", FieldKind::character, 1},
    {"NIVEL", FieldKind::character, 5},
    {"CURSO", FieldKind::character, 3},
    {"GRUPO", FieldKind::character, 2},
    {"TAREA", FieldKind::character, 10},
    {"SESIONES", FieldKind::character, 20},
};

}  // namespace

Resumen simular(const Opciones& opciones) {
  const auto& dir = opciones.directorio;
  Azar azar(opciones.semilla);

  // Periods are kept in table order, grouped by frame letter. The random start below indexes into
  // these lists.
  std::map<std::string, std::vector<Periodo>> periodosPorLetra;
  {
    Table t = Table::open(dir, "DIASHORAST");
    for (t.first(); !t.eof(); t.next()) {
      // Breaks are no teaching periods.
      if (t.hasField("CL_TIPO") && t.text("CL_TIPO") == "Recreo") continue;
      periodosPorLetra[t.text("MARCO")].push_back({t.integer("DIA"), t.integer("HORA")});
    }
  }
  std::map<std::string, std::string> letraDeGrupo;
  {
    Table t = Table::open(dir, "GRUPOST");
    // Maps each group abbreviation to the frame it belongs to.
    for (t.first(); !t.eof(); t.next()) letraDeGrupo[t.text("ABREV")] = t.text("MARCO");
  }
  std::vector<std::string> aulas;
  {
    Table t = Table::open(dir, "AULAT");
    for (t.first(); !t.eof(); t.next()) {
      // Only rooms marked "N" in CL_GENERICA become candidates for lessons.
      if (t.text("CL_GENERICA") == "N") aulas.push_back(t.text("ABREV"));
    }
  }

  Table::recreate(dir, "SOLUC", kCamposSoluc, TableFormat::level7);
  Table soluc = Table::open(dir, "SOLUC");
  Table asig = Table::open(dir, "ASIGT");
  // What is taken, period by period of each frame: a group, a teacher and a room are in
  // one lesson at a time, as a real planner keeps them.
  std::map<std::string, std::set<std::pair<std::string, Periodo>>> ocupado;
  const auto libre = [&](const std::string& quien, const std::string& letra, const Periodo& p) {
    // An empty name is always free and never taken, so a lesson with no group or no teacher blocks
    // nothing on that side.
    return quien.empty() || !ocupado[quien].count({letra, p});
  };
  const auto tomar = [&](const std::string& quien, const std::string& letra, const Periodo& p) {
    if (!quien.empty()) ocupado[quien].insert({letra, p});
  };
  Resumen resumen;
  for (asig.first(); !asig.eof(); asig.next()) {
    const std::string grupo = asig.text("CGRUP");
    // A group missing from GRUPOST falls back to frame "0". If that frame has no periods,
    // operator[] below yields an empty list, and all of the group's lessons go unplaced.
    const auto letra = letraDeGrupo.count(grupo) ? letraDeGrupo[grupo] : std::string("0");
    const auto& periodos = periodosPorLetra[letra];
    // The "grupo ", "profesor " and "aula " prefixes keep groups, teachers and rooms that share an
    // abbreviation from occupying each other's periods.
    const std::string grupoQueOcupa = grupo.empty() ? "" : "grupo " + grupo;
    const std::string profesor = asig.text("CPROF");
    const std::string profesorQueOcupa = profesor.empty() ? "" : "profesor " + profesor;
    // A row with HORAS of 0 or less writes no rows.
    const std::int64_t lecciones = asig.integer("HORAS");
    for (std::int64_t n = 0; n < lecciones; ++n) {
      // A period of the group's frame where the group and the teacher are free, looked for
      // from a random start.
      std::optional<Periodo> elegido;
      // The search wraps around the list from its random start. With 30 periods and a start of 28,
      // it tries 28, 29, 0, 1, ….
      const std::size_t inicio = azar.menorQue(periodos.size());
      for (std::size_t k = 0; k < periodos.size() && !elegido; ++k) {
        const Periodo& p = periodos[(inicio + k) % periodos.size()];
        if (libre(grupoQueOcupa, letra, p) && libre(profesorQueOcupa, letra, p)) elegido = p;
      }
      // Now and then the planner leaves a lesson unplaced.
      if (azar.menorQue(50) == 0) elegido.reset();
      std::string aula;
      if (elegido) {
        tomar(grupoQueOcupa, letra, *elegido);
        tomar(profesorQueOcupa, letra, *elegido);
        // About three lessons in four try one random room. If that room is busy, the lesson keeps
        // no room and no other room is tried.
        if (!aulas.empty() && azar.menorQue(4) != 0) {
          const std::string candidata = aulas[azar.menorQue(aulas.size())];
          if (libre("aula " + candidata, letra, *elegido)) {
            aula = candidata;
            tomar("aula " + aula, letra, *elegido);
          }
        }
      }
      soluc.append();
      // Unplaced lessons are still written, with DIA and HORA set to 0 and no room.
      soluc.setInteger("DIA", elegido ? elegido->dia : 0);
      soluc.setInteger("HORA", elegido ? elegido->hora : 0);
      soluc.setText("MARCO", letra);
      soluc.setText("AULA", aula);
      soluc.setText("ASIG", asig.text("CASIG"));
      soluc.setText("CODGRUPO", grupo);
      soluc.setText("PROF", asig.text("CPROF"));
      soluc.setText("NIVEL", asig.text("NIVEL"));
      soluc.setText("CURSO", asig.text("CURSO"));
      soluc.setText("GRUPO", asig.text("GRUPO"));
      soluc.setText("TAREA", asig.text("CTAREA"));
      soluc.setText("SESIONES", asig.text("SESIONES"));
      soluc.post();
      // Every written row is counted exactly once, as either placed or unplaced. sinAula counts
      // only placed lessons that got no room.
      if (!elegido) {
        ++resumen.sinColocar;
      } else {
        ++resumen.colocadas;
        if (aula.empty()) ++resumen.sinAula;
      }
    }
  }
  soluc.close();
  return resumen;
}

}  // namespace vestran::simulador
