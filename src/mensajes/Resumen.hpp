#pragma once

// What the end of a run tells the user below "Proceso finalizado": the same lines in the
// window and in the CLI.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vestran {

struct Resumen {
  // What was written: the result file and its lessons, or where the tables are.
  std::vector<std::string> lineas;
  // Figures of two columns after the lines, such as ("ASIGT", "253 filas"): the window
  // aligns them, the CLI prints "  ASIGT: 253 filas".
  std::vector<std::pair<std::string, std::string>> cifras;
  // What will keep the planner (or the school-management system) from working with the
  // result, or what the user must check, in plain words and with its cause. Empty when
  // all is well.
  std::vector<std::string> avisos;
};

// Something a job replaced that can be put back: what would come back, in words, or why
// nothing can and what to do.
struct Restaurable {
  std::string que;
  std::string porQueNo;
  // What is in place was put back by a restore: going back undoes that restore.
  bool deshaceUnaRestauracion = false;
  bool posible() const { return porQueNo.empty(); }
};

// Cases of one kind, with the first few in the user's words, for a warning that names
// them ("Matemáticas, 1º ESO A, García López, Juana").
struct Casos {
  static constexpr std::size_t kEjemplos = 3;
  std::size_t total = 0;
  std::vector<std::string> ejemplos;

  // Adds a case; its words are made only while there are few.
  void contar(const std::function<std::string()>& enPalabras);
  void contar(std::string enPalabras);
  // Adds the cases of another kind: all to the total, their examples while there is room.
  void anadir(const Casos& otros);
  // "a; b; c; …" (the dots when there are more cases than examples).
  std::string ejemplosEnLinea() const;
};

// The summary as lines of text: the lines, then each figure as "  name: value".
std::vector<std::string> lineasDeTexto(const Resumen& resumen);

// "1 fila", "253 filas".
std::string filas(std::size_t n);

}  // namespace vestran
