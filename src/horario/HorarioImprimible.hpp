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

// The printable page of the fichas, in their order: a page for each week.
std::string horarioParaImprimir(const Horario& horario, std::span<const FichaElegida> fichas);

// Writes `pagina` at `destino` in one step. It never replaces what the user would miss: the
// result the timetable was read from, an exchange document or a result (an XML document
// whose root is datosGHC), a folder, a device or a pipe; a link at that name is replaced,
// not what it points to. Throws DocumentError saying what stands there and what to do.
void guardarParaImprimir(const std::filesystem::path& destino, std::string_view pagina,
                         const Horario& horario);

}  // namespace vestran
