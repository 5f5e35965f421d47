#pragma once

// Reading the planner's solution SOLUC once, row by row: each placed lesson kept as the
// numbers of its values, each subject, group and teacher once with its lessons, and what
// the tables say of each frame and room a lesson names. What is found odd is kept as data;
// its words come later (PalabrasDeImportacion).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "horario/Choques.hpp"
#include "importar/TablasDeLaImportacion.hpp"
#include "importar/ValoresDeSoluc.hpp"
#include "mensajes/Progreso.hpp"
#include "mensajes/Resumen.hpp"
#include "store/table/table.hpp"

namespace vestran {

// What a value of SOLUC means, worked out once each.
struct TextoDeSoluc {
  std::string texto;
};
struct MarcoDeSoluc {
  std::string texto;
  bool enTablas = false;      // DIASHORAST has the letter
  std::string identificador;  // in the document (MARCOXML)
};
struct AulaDeSoluc {
  std::string texto;
  bool enTablas = false;  // blank, or a room of AULAT
  bool concreta = false;  // a room of AULAT that is not generic
  std::string nombre;     // its NOMBRE, or the generic room's for a blank one
};

// A subject, group and teacher of the solution, by the numbers of their values.
struct TernaDeSoluc {
  std::uint32_t asignatura = 0, grupo = 0, profesor = 0;
  std::size_t lecciones = 0;  // rows, placed or not
  std::size_t colocadas = 0;
};

// A lesson the solution places.
struct LeccionColocada {
  std::uint32_t terna = 0;
  std::uint32_t marco = 0, aula = 0, profesor = 0;  // numbers of their values
  ClaseEnHueco hueco;                               // when, and who for the clashes
};

// Cases found while reading, as data: how many, and the first few.
template <typename Caso>
struct Hallados {
  std::size_t total = 0;
  std::vector<Caso> primeros;
  void contar(Caso c) {
    if (primeros.size() < Casos::kEjemplos) primeros.push_back(std::move(c));
    ++total;
  }
};

// A row whose day or period is not a whole number, or is negative.
struct FilaMala {
  std::size_t fila;
  std::uint32_t terna;
  std::string dia, hora;  // as stored, trimmed
};
// A lesson in a frame, period or room the tables do not have.
struct LugarDesconocido {
  std::uint32_t terna;
  std::string que;  // the frame letter or the room code
  std::int64_t dia = 0, hora = 0;
};

struct SolucionLeida {
  explicit SolucionLeida(const Table& soluc);

  std::size_t filas = 0;
  ValoresDeSoluc<Table::WholeNumber> dias, horas;
  ValoresDeSoluc<MarcoDeSoluc> marcos;
  ValoresDeSoluc<AulaDeSoluc> aulas;
  ValoresDeSoluc<TextoDeSoluc> asignaturas, grupos, profesores;
  std::vector<TernaDeSoluc> ternas;
  std::vector<LeccionColocada> colocadas;  // in SOLUC's order
  std::vector<std::uint32_t> sinColocar;   // the ternas of the lessons left unplaced
  std::vector<FilaMala> malas;
  Hallados<LugarDesconocido> sinMarco, sinAula, fueraDelMarco;

  // A terna's codes.
  const std::string& asignaturaDe(std::uint32_t terna) const;
  const std::string& grupoDe(std::uint32_t terna) const;
  const std::string& profesorDe(std::uint32_t terna) const;
  // Each placed lesson's terna, in SOLUC's order.
  std::vector<std::uint32_t> ternasDeLasColocadas() const;
};

// Reads every row of SOLUC once; what a row names is worked out once per value: a frame
// letter looked up in DIASHORAST, a room code in AULAT (a blank one is the generic room
// `aulaGenerica`), a day and period checked against the frame's (`horas`, when known).
SolucionLeida leerSolucion(TablasDelPlanificador& tablas,
                           const std::optional<HorasDeLosMarcos>& horas,
                           const std::string& aulaGenerica, const AvisoDeProgreso& progreso);

}  // namespace vestran
