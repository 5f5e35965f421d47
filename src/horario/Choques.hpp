#pragma once

// Lessons that cannot both happen: one teacher, one group or one room (not a generic one)
// in two lessons at the same day and period of the same time frame. The import checks the
// timetable it writes with it, and the timetable view marks them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vestran {

// One lesson as the check sees it. Teachers, groups, rooms and frames are numbers the
// caller gives them (the same number, the same teacher); 0 means none: a lesson without a
// teacher, or in a generic room or none, clashes with nobody on that count.
struct ClaseEnHueco {
  std::uint32_t marco = 0;
  std::int32_t dia = 0;
  std::int32_t indice = 0;
  std::uint32_t profesor = 0;
  std::uint32_t grupo = 0;
  std::uint32_t aula = 0;
};

struct Choque {
  enum class Por { profesor, grupo, aula };
  Por por = Por::profesor;
  std::uint32_t quien = 0;          // the teacher's, group's or room's number
  std::vector<std::size_t> clases;  // the lessons that meet, in their order (two or more)
};

// The clashes among the lessons, in the order their second lesson comes. Linear in the
// number of lessons.
std::vector<Choque> buscarChoques(std::span<const ClaseEnHueco> clases);

}  // namespace vestran
