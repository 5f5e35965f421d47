#pragma once

// Whether the planner's solution, the tables beside it and the chosen document belong
// together, decided from what each says of the lessons: the subject, group and teacher of
// every lesson of the solution; the sessions, and their hours, that a set of tables has
// for them; what the document says each of those sessions is, and which rooms it has.
// File times and the record play no part here but where content cannot tell: the
// tie-break (desempatar) takes the times as data. Nothing here reads a file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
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

// A subject, group and teacher of the solution, each once.
struct TernaDeLaSolucion {
  std::string_view asignatura, grupo, profesor;
};

// Where each placed lesson goes among the sessions of a set of tables.
struct Reparto {
  // For each lesson, in the solution's order: the number of its session's row in ASIGT
  // (from 1); 0 when no session has room for it.
  std::vector<std::uint32_t> fila;
  // For each terna, its lessons no session has room for.
  std::vector<std::size_t> sobran;
  std::size_t sobranEnTotal = 0;
};

// How the lessons of a solution go to the sessions of a set of tables. The rows of ASIGT
// of one subject, group and teacher take that terna's lessons in table order, each up to
// its hours (a row that does not say them takes the rest); the rows of a subject and group
// without a teacher take, the same way and in the solution's order, the lessons of that
// subject and group whose teacher has no row of their own, and those without a teacher.
// A lesson no row has room for is one the tables have no room for. Kept small: a large
// school's solution names a hundred thousand ternas.
class Encaje {
 public:
  // The ternas of the solution, each once; their texts need not outlive the call.
  explicit Encaje(std::span<const TernaDeLaSolucion> ternas);

  // Each row of ASIGT in table order: its number (from 1), codes and hours (none when the
  // table does not say: then it sets no limit).
  void fila(std::size_t numero, std::string_view asignatura, std::string_view grupo,
            std::string_view profesor, std::optional<std::int64_t> horas);

  // Once every row is in: where the placed lessons go, each given by its terna's number,
  // in the solution's order.
  Reparto repartir(std::span<const std::uint32_t> ternaDeCadaLeccion) const;
  // Whether some row could take the terna's lessons at all.
  bool tieneSesion(std::size_t terna) const;
  // The rows with hours no terna of the solution goes to: sessions the solution does not
  // know; and the first few of them.
  std::size_t sesionesSinLecciones() const;
  std::vector<std::size_t> ejemplosSinLecciones() const;

 private:
  static constexpr std::uint32_t kNinguna = static_cast<std::uint32_t>(-1);
  // A row, in the list of its key's rows.
  struct Fila {
    std::uint32_t numero;
    std::int64_t horas;  // kSinLimite for a row that does not say
    std::uint32_t siguiente = kNinguna;
  };
  // The rows of one key, in table order.
  struct Lista {
    std::uint32_t primera = kNinguna, ultima = kNinguna;
  };
  // The rows without a teacher of one subject and group.
  struct DeGrupo {
    Lista filas;
    std::size_t filasConHoras = 0;
    std::vector<std::size_t> ejemplos;  // of those rows, the first few
  };
  static constexpr std::int64_t kSinLimite = -1;

  void anadirA(Lista& lista, std::size_t numero, std::optional<std::int64_t> horas);
  // The rows each terna's lessons go to, worked out once every row is in: its own
  // (exactas_'s entry), its subject's and group's without a teacher (sinProfesor_'s entry,
  // with kDeGrupo), or none (kNinguna).
  static constexpr std::uint32_t kDeGrupo = 1u << 31;
  const std::vector<std::uint32_t>& destinos() const;
  const Lista* listaDe(std::uint32_t destino) const;
  // Which entries of sinProfesor_ some terna goes to.
  std::vector<bool> gruposUsados() const;

  std::string claves_;  // every terna's key, one after another: the maps' keys view it
  TextMap<Lista, std::string_view> exactas_;
  std::vector<std::uint32_t> exacta_;        // each terna's entry in exactas_; kNinguna
                                             // for a terna without a teacher
  std::vector<std::uint32_t> claveDeGrupo_;  // where its key's teacher begins
  std::vector<std::uint32_t> inicio_;        // where its key begins in claves_
  TextMap<DeGrupo> sinProfesor_;  // only the subjects and groups rows without a teacher have
  std::vector<Fila> filas_;
  std::size_t filasAjenas_ = 0;  // rows with hours of no terna, subject or group of it
  std::vector<std::size_t> ejemplosAjenos_;
  std::string clave_;  // of the row being read
  mutable std::optional<std::vector<std::uint32_t>> destinos_;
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

// Whether the tables' name `enTablas` (cut to `ancho`) is the document's `enDocumento` as
// the export would have stored it. An empty name in the tables says nothing, and matches.
bool mismoNombre(std::string_view enTablas, std::string_view enDocumento, std::size_t ancho);

// The names of the rooms of a document, each as a table of `ancho` characters keeps it:
// which of them the document still has.
class NombresDelDocumento {
 public:
  explicit NombresDelDocumento(std::size_t ancho) : ancho_(ancho) {}
  void anadir(std::string_view nombre);
  bool tiene(std::string_view enTablas) const;

 private:
  std::size_t ancho_;
  TextMap<bool> claves_;
};

// The evidence of an import, in lessons.
struct Pruebas {
  std::size_t colocadas = 0;     // lessons the solution places
  std::size_t desencajadas = 0;  // of all its lessons, those the tables in place have no room
                                 // for (no session, past its hours, an unknown room or frame)
  // The same against the set the last export or restore replaced; none when there is none.
  std::optional<std::size_t> desencajadasEnLasAnteriores;
  // Of the placed lessons that fit, those whose session the document lacks or has otherwise.
  std::size_t quitadas = 0, cambiadas = 0;
  // Of the placed lessons in a room of their own, those whose room the document no longer
  // has (by its name).
  std::size_t enAula = 0, sinSuAula = 0;
};

enum class Veredicto {
  escribir,              // all belong together: written, without the lessons of sessions
                         // the document no longer has as they were
  deLasAnteriores,       // the solution is of the set the last export or restore replaced
  deOtrasTablas,         // the solution is of none of the sets vestran knows
  documentoDeOtroCentro  // most lessons' sessions, or rooms, are not the document's
};

Veredicto juzgar(const Pruebas& pruebas);

// When a solution fits both the tables in place and the set they replaced, with other
// sessions for some lessons (two subjects of the same group, teacher and hours whose
// codes swapped), content cannot tell which it is: the disk's times decide. None of them
// known, or the solution written after the tables in place took their place: theirs.
using Momento = std::filesystem::file_time_type;
struct Tiempos {
  std::optional<Momento> solucion;        // SOLUC written
  std::optional<Momento> colocadasAhora;  // the tables in place took their place
  std::optional<Momento> hechasAntes;     // the set they replaced was made
};
enum class Desempate {
  deLasDeAhora,           // nothing says otherwise
  deLasDeAhoraPorFechas,  // written before the tables in place, yet before the others too
  deLasAnteriores,        // written before the tables in place, after the others were made
};
Desempate desempatar(const Tiempos& tiempos);

}  // namespace vestran
