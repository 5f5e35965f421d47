#pragma once

// The timetable a result document holds, as people read it: the week of every group,
// teacher and room, each lesson with its subject, group, teacher and room by name. Built
// from the result alone (its <horario> joined to its own sessions, subjects, teachers,
// rooms, groups and time frames), so that it works on any result, also one written on
// another machine. Says what the secretary must check before sending it back: the hours
// placed against those each group and teacher asks for and the sessions that miss them,
// lessons whose session, frame or room the document does not have, and clashes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "horario/Choques.hpp"

namespace vestran {

class CompactDocument;

// Whose week is shown.
enum class Vista { grupos, profesores, aulas };

struct HoraDelMarco {
  std::int32_t indice = 0;
  std::string entrada;  // "08:30", as the first day that has this period gives it
  std::string salida;
  std::string tipo;  // "Lectiva", "Recreo", …
  // Whether lessons are taught in it: a period of no kind is one.
  bool lectiva() const { return tipo.empty() || tipo == "Lectiva"; }
};

struct MarcoDelHorario {
  std::string id;
  std::string nombre;               // its "nombre" attribute; empty when it has none
  std::vector<std::int32_t> dias;   // the days it has periods on, in order
  std::vector<HoraDelMarco> horas;  // its periods by number, in order
  // "«Mañana» (1)", or "1" without a name.
  std::string enPalabras() const;
  bool tiene(std::int32_t dia, std::int32_t indice) const;
  std::vector<std::pair<std::int32_t, std::int32_t>> periodos;  // (day, period), sorted
};

// One lesson of the timetable, in numbers: the texts it names are kept in the timetable,
// so that the lessons of a large school stay small enough to go through fast.
struct ClaseDelHorario {
  std::int32_t dia = 0;
  std::int32_t indice = 0;
  std::int32_t linea = 0;              // of its <tramo> in the document
  std::optional<std::uint32_t> marco;  // in marcos(); none when the document has no such frame
  std::optional<std::uint32_t> grupo;  // in fichas(Vista::grupos)
  std::optional<std::uint32_t> profesor;
  std::optional<std::uint32_t> aula;  // an ordinary room; none for a generic one or none
  bool sesionConocida = false;        // the document has the session it names
  // Texts, by their number in the timetable's; 0 is the empty text.
  std::uint32_t materia = 0;       // the session's subject
  std::uint32_t aulaGenerica = 0;  // the generic room's name, when the lesson has one
  // What it names that the document lacks: its session (trimmed), its frame (as written)
  // and its room. Kept only for those; a lesson without a session or frame keeps 0.
  std::uint32_t sesionDesconocida = 0;
  std::uint32_t marcoDesconocido = 0;
  std::uint32_t aulaDesconocida = 0;
};

// A group, a teacher or a room.
struct Ficha {
  std::string nombre;                // as people know it: "1º ESO A", "García López, Juana"
  std::string codigo;                // the document's own short name ("JGL"); may equal nombre
  std::optional<std::size_t> marco;  // a group's own frame
  std::optional<int> horasPedidas;   // what its sessions ask for (numSesiones); none for rooms
  int horasColocadas = 0;            // its lessons placed with a session
  std::vector<std::size_t> clases;   // its lessons, in document order
  // Its sessions whose lessons are not the hours they ask for, in sesionesDescuadradas()
  // and in document order; a room's are those with a lesson in it.
  std::vector<std::uint32_t> descuadradas;
};

// A session that has more or fewer lessons in the timetable than the hours it asks for.
struct SesionDescuadrada {
  std::uint32_t materia = 0;  // in the timetable's texts
  std::optional<std::uint32_t> grupo;
  std::optional<std::uint32_t> profesor;
  int colocadas = 0;
  int pedidas = 0;
};

// The week of a ficha in one frame: a cell per period and day, each with its lessons.
struct Semana {
  std::size_t marco = 0;
  std::vector<std::vector<std::vector<std::size_t>>> celdas;  // [hour][day] -> lessons
};

class Horario {
 public:
  // Reads the result document. Throws DocumentError when it cannot be read or is not an
  // exchange document; a document without a timetable gives an empty one.
  static Horario leer(const std::filesystem::path& resultado);
  // The same from a document in memory; `documento` names it in titles.
  static Horario deDocumento(const CompactDocument& documento, std::string nombre);

  // The document's name as titles show it: its file name without "ResultadoVestran".
  const std::string& nombre() const { return nombre_; }
  // The result read; empty for a document read from memory.
  const std::filesystem::path& archivo() const { return archivo_; }
  const std::vector<MarcoDelHorario>& marcos() const { return marcos_; }
  const std::vector<ClaseDelHorario>& clases() const { return clases_; }
  const std::vector<Ficha>& fichas(Vista vista) const { return fichas_[indice(vista)]; }
  // The ficha of that name (or short name), letter case ignored; none when there is none.
  std::optional<std::size_t> buscar(Vista vista, std::string_view nombre) const;

  // The weeks of a ficha, one per frame it has lessons in (a group's own frame first,
  // even without lessons).
  std::vector<Semana> semanas(Vista vista, std::size_t ficha) const;
  // What a cell says of a lesson in a view: the subject, then the other two of group,
  // teacher and room.
  std::vector<std::string> enCelda(Vista vista, const ClaseDelHorario& clase) const;

  const std::vector<Choque>& choques() const { return choques_; }
  bool enChoque(std::size_t clase) const { return enChoque_[clase]; }
  // A clash in words: who, when as the grid says it, and the lessons.
  std::string enPalabras(const Choque& choque) const;
  // Lessons whose session, frame or room the document does not have, or that stand on a
  // period their frame lacks: one line each, in words.
  const std::vector<std::string>& problemas() const { return problemas_; }
  // A lesson in words: "Matemáticas, 1º ESO A, García López, Juana, el lunes, 1ª
  // 08:30–09:25".
  std::string enPalabras(const ClaseDelHorario& clase) const;
  // When a lesson is, as the grid shows it: "el lunes, 3ª 10:20–11:15", and the frame's
  // name when the timetable has several ("…, «Mañana»").
  std::string cuando(const ClaseDelHorario& clase) const;

  const std::vector<SesionDescuadrada>& sesionesDescuadradas() const { return descuadradas_; }
  // "Música, 1º ESO A, García López, Juana: 2 de 3 horas".
  std::string enPalabras(const SesionDescuadrada& sesion) const;

 private:
  class Construccion;
  static std::size_t indice(Vista v) { return static_cast<std::size_t>(v); }
  std::string nombre_;
  std::filesystem::path archivo_;
  std::vector<MarcoDelHorario> marcos_;
  std::vector<ClaseDelHorario> clases_;
  std::vector<Ficha> fichas_[3];
  std::vector<Choque> choques_;
  std::vector<bool> enChoque_;
  std::vector<std::string> textos_;  // the lessons' texts; textos_[0] is ""
  std::vector<std::string> problemas_;
  std::vector<SesionDescuadrada> descuadradas_;
};

// "lunes" … "domingo" for 0 … 6; "día N" otherwise.
std::string nombreDelDia(std::int32_t dia);

}  // namespace vestran
