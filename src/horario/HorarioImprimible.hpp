#pragma once

// The timetable on paper: one page for each week of each group, teacher or room asked
// for, its grid across an A4 sheet with the document's and the frame's names. Written as
// HTML with a print stylesheet, which any browser prints and turns into PDF, accents
// included.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "horario/Horario.hpp"

namespace vestran {

using FichaElegida = std::pair<Vista, std::size_t>;

// Every ficha of the view, or of all three views in turn when none is given.
std::vector<FichaElegida> todasLasFichas(const Horario& horario, std::optional<Vista> vista);

// The printable page of the fichas, in their order: a page for each week.
std::string horarioParaImprimir(const Horario& horario, std::span<const FichaElegida> fichas);

}  // namespace vestran
