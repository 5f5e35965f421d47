#pragma once

// Whether the planner's solution, the tables beside it and the chosen document belong
// together, decided from what each says of the lessons: the subject, group and teacher of
// every lesson of the solution; the sessions, and their hours, that a set of tables has
// for them; and what the document says each of those sessions is. File times and the
// record play no part here: they only break a tie content cannot (see Importacion).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/text_map.hpp"

namespace vestran {

// A subject, a group and a teacher, by the planner's codes.
struct Terna {
  std::string asignatura, grupo, profesor;
};

// A subject, group and teacher of the solution, and how many lessons it places (a terna
// of unplaced lessons only is known to the solution all the same).
struct TernaDeLaSolucion {
  std::string_view asignatura, grupo, profesor;
  std::size_t colocadas = 0;
};

// How the lessons of a solution fit a set of tables: each row of ASIGT offers its hours
// to the lessons of its subject, group and teacher; a row without a teacher, to the
// lessons of its subject and group that find no row of their own teacher. The session a
// lesson is written as is the first row that offers it room, as ASIGT orders them.
// Kept small: a large school's solution names a hundred thousand ternas.
class Encaje {
 public:
  // The ternas of the solution, each once; their texts need not outlive the call.
  explicit Encaje(std::span<const TernaDeLaSolucion> ternas);

  // Each row of ASIGT in table order: its number (from 1), codes and hours (none when the
  // table does not say: then its lessons are not counted against them).
  void fila(std::size_t numero, std::string_view asignatura, std::string_view grupo,
            std::string_view profesor, std::optional<std::int64_t> horas);

  // Once every row is in: the row the i-th terna's lessons are written as, if any.
  std::optional<std::size_t> sesion(std::size_t terna) const;
  // The i-th terna's lessons the set has no room for: all of them without a session,
  // those past its hours with one.
  std::size_t sobran(std::size_t terna) const;
  std::size_t sobranEnTotal() const;
  // The rows with hours that no lesson of the solution goes to: sessions the solution does
  // not know; and the first few of them.
  std::size_t sesionesSinLecciones() const;
  std::vector<std::size_t> ejemplosSinLecciones() const;

 private:
  static void clave(std::string& k, std::string_view a, std::string_view g, std::string_view p);

  // What the rows of one key offer.
  struct Oferta {
    std::int64_t horas = 0;
    std::uint32_t primera = 0;  // the first row's number; 0 for none
    bool sinLimite = false;     // a row of it does not say its hours
  };
  // The rows without a teacher of one subject and group.
  struct DeGrupo {
    Oferta oferta;
    std::size_t filasConHoras = 0;
    std::vector<std::size_t> ejemplos;  // of those rows, the first few
  };
  static void ofrecer(Oferta& o, std::size_t numero, std::optional<std::int64_t> horas);
  // Each terna's rows without a teacher of its subject and group, when it has no row of
  // its own (and there are such rows); worked out once every row is in.
  const std::vector<std::optional<std::size_t>>& alGrupo() const;
  const std::vector<std::size_t>& sobrantes() const;
  // Which of those rows some terna goes to, by their place in sinProfesor_.
  std::vector<bool> gruposConLecciones() const;

  std::string claves_;  // every terna's key, one after another: the map's keys view it
  TextMap<Oferta, std::string_view> exactas_;
  std::vector<std::size_t> lecciones_;
  std::vector<std::uint32_t> exacta_;        // each terna's entry in exactas_
  std::vector<std::uint32_t> claveDeGrupo_;  // the length of its key up to its teacher
  TextMap<DeGrupo> sinProfesor_;  // only the subjects and groups rows without a teacher have
  std::size_t filasAjenas_ = 0;   // rows with hours of no terna, subject or group of it
  std::vector<std::size_t> ejemplosAjenos_;
  std::string clave_;  // of the row being read
  mutable std::optional<std::vector<std::optional<std::size_t>>> alGrupo_;
  mutable std::optional<std::vector<std::size_t>> sobrantes_;
};

// What the tables say a session is: the names of its subject and group (ASIGNOMT and
// GRUPOST) and its teacher's code, each with the width of the field it is kept in. A name
// the tables do not give is empty, and not compared.
struct SesionSegunLasTablas {
  std::string materia, grupo, profesor;
  std::size_t anchoMateria = 80, anchoGrupo = 80, anchoProfesor = 10;
};

// What the document says a session is, its texts trimmed.
struct SesionSegunElDocumento {
  std::string materia, grupo, profesor;
};

enum class EnElDocumento {
  igual,     // the same subject, group and teacher
  quitada,   // the document has no session of that identifier
  cambiada,  // it has one, of another subject, group or teacher
};

// Compares as the export would have written the document's session into the tables: cut
// to the field, in the planner's code page, letter case aside (subjects are merged so).
EnElDocumento comparar(const SesionSegunLasTablas& tablas, const SesionSegunElDocumento* documento);

// The evidence of an import, in lessons.
struct Pruebas {
  std::size_t colocadas = 0;     // lessons the solution places
  std::size_t desencajadas = 0;  // of all its lessons, those the tables in place have no room
                                 // for (no session, past its hours, an unknown room or frame)
  // The same against the set the last export or restore replaced; none when there is none.
  std::optional<std::size_t> desencajadasEnLasAnteriores;
  // Of the placed lessons that fit, those whose session the document lacks or has otherwise.
  std::size_t quitadas = 0, cambiadas = 0;
};

enum class Veredicto {
  escribir,              // all belong together: written, without the lessons of sessions
                         // the document no longer has as they were
  deLasAnteriores,       // the solution is of the set the last export or restore replaced
  deOtrasTablas,         // the solution is of none of the sets vestran knows
  documentoDeOtroCentro  // most lessons' sessions are not the document's
};

Veredicto juzgar(const Pruebas& pruebas);

}  // namespace vestran
