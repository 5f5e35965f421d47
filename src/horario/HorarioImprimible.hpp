#pragma once

// The timetable on paper: one page for each week of each group, teacher or room asked
// for, its grid across an A4 sheet with the document's and the frame's names. Written as
// HTML with a print stylesheet, which any browser prints and turns into PDF, accents
// included.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "horario/Horario.hpp"

namespace vestran {

using FichaElegida = std::pair<Vista, std::size_t>;

// Every ficha of the view, or of all three views in turn when none is given.
std::vector<FichaElegida> todasLasFichas(const Horario& horario, std::optional<Vista> vista);

// One sheet of the printout: a week of a group, teacher or room, as the page and the
// printer show it.
struct HojaImprimible {
  std::string titulo;             // "1º ESO A"
  std::string datos;              // "centro.xml · Marco horario «Mañana» (1) · 30 horas"
  std::vector<std::string> dias;  // the heads of the columns: "Lunes", …
  struct Celda {
    std::vector<std::vector<std::string>> clases;  // each lesson's lines, its subject first
    bool choque = false;                           // one of them is in a clash
  };
  struct Fila {
    std::string hora;  // "1ª 08:30–09:25"
    bool lectiva = true;
    std::vector<Celda> celdas;  // one a day
  };
  std::vector<Fila> filas;
  // In red below the grid, each its lines: the sessions missing hours, what red means.
  std::vector<std::vector<std::string>> notas;
};

// The sheets of the fichas, in their order: one for each week.
std::vector<HojaImprimible> hojasParaImprimir(const Horario& horario,
                                              std::span<const FichaElegida> fichas);

// The printable page of the fichas, in their order: a page for each week.
std::string horarioParaImprimir(const Horario& horario, std::span<const FichaElegida> fichas);

// Writes `pagina` at `destino` in one step. It never replaces what the user would miss: the
// result the timetable was read from, an exchange document or a result (an XML document
// whose root is datosGHC), a folder, a device or a pipe; a link at that name is replaced,
// not what it points to. Throws DocumentError saying what stands there and what to do.
// `extension` is the one the message proposes for another name (".html", ".pdf").
void guardarParaImprimir(const std::filesystem::path& destino, std::string_view pagina,
                         const Horario& horario, std::string_view extension = ".html");

}  // namespace vestran
