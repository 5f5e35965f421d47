#pragma once

// Moments as vestran writes them in its files (UTC, to the second) and as the user reads
// them (local time).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vestran {

using Instante = std::chrono::system_clock::time_point;

// "2026-12-13T10:20:00Z".
std::string instanteEnUtc(Instante instante);
// The same read back; nullopt for a text that is not one.
std::optional<Instante> instanteDeUtc(std::string_view texto);

// "2026-12-13 11:20:00", in the local time: a line of a history a person reads.
std::string instanteLocal(Instante instante);

// "13/12/2026 a las 11:20", in the local time.
std::string fechaParaElUsuario(Instante instante);

}  // namespace vestran
