#pragma once

// The planner's tables as the import reads them: the seven opened together, the checks
// that its solution can be read at all, and what the tables say of a code for the user's
// words (a subject's name, a frame's periods and their times).

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "store/table/table.hpp"
#include "store/text_map.hpp"

namespace vestran {

// The seven tables, opened for this process alone in the order the planner's solution is
// read with. Throws TableError (TableLockedError) as Table::open does.
struct TablasDelPlanificador {
  Table soluc, grupos, profesores, aulas, nomAsg, tramos, asig;

  static TablasDelPlanificador abrir(const std::filesystem::path& dir);
  void cerrar();
  // Once the import has decided, SOLUC and ASIGT, the largest, are read no more: closed
  // and their memory given back before the lessons are written.
  void soltarLasYaLeidas();
};

// Refuses a SOLUC whose day or period cannot hold a number, or whose texts are in a code
// page this build cannot read: its lessons would be dropped or garbled without a word.
// Throws TableError, saying what to do.
void exigirSolucLegible(const Table& soluc);

// The name of the first generic room in AULAT, or "" when there is none.
std::string nombreDeAulaGenerica(Table& aulas);

// The periods each frame letter has in DIASHORAST, with their times, to tell a lesson the
// planner could not have placed there and to say when a lesson is.
class HorasDeLosMarcos {
 public:
  using Hora = std::pair<std::int64_t, std::int64_t>;  // day, period, as SOLUC counts them

  // None when the table does not say (no DIA, HORA or MARCO field).
  static std::optional<HorasDeLosMarcos> leer(Table& tramos);

  // Whether the frame of letter `marco` is in the table, and has that day and period.
  bool hayMarco(const std::string& marco) const { return porMarco_.contains(marco); }
  bool tiene(const std::string& marco, Hora hora) const;
  // "10:20–11:15", the period's times; empty when the table does not give them.
  std::string horario(const std::string& marco, Hora hora) const;
  // The frame's identifier in the document (MARCOXML); empty when unknown.
  std::string identificador(const std::string& marco) const;

 private:
  struct Marco {
    std::string identificador;
    std::map<Hora, std::string> horas;  // with their times
  };
  std::map<std::string, Marco> porMarco_;
};

// The names a table gives its codes (the subjects' in ASIGNOMT, the groups' in GRUPOST,
// the teachers' in PROFT), each looked up once.
class Nombres {
 public:
  Nombres(Table& tabla, std::string_view campoCodigo, std::string_view campoNombre);
  // The code's name; "" when the table does not give one.
  const std::string& de(const std::string& codigo);
  // The width of the name's field; 0 when the table has no such field.
  std::size_t ancho() const { return ancho_; }

 private:
  Table& tabla_;
  std::string campoCodigo_, campoNombre_;
  bool conCampos_ = false;
  std::size_t ancho_ = 0;
  TextMap<std::string> nombres_;
};

// The names the tables give the codes a lesson names: subjects, groups, teachers.
struct NombresDeLasTablas {
  explicit NombresDeLasTablas(TablasDelPlanificador& tablas)
      : materias(tablas.nomAsg, "COD", "NOMBRE"),
        grupos(tablas.grupos, "ABREV", "DESCRIP"),
        profesores(tablas.profesores, "ABREV", "NOMBRE") {}
  Nombres materias, grupos, profesores;
};

}  // namespace vestran
