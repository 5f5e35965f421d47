#pragma once

// The timetable for reading: a ficha's week as a text grid (the CLI), and the whole
// timetable's summary (the CLI and the window).

#include <string>
#include <string_view>
#include <vector>

#include "horario/Horario.hpp"

namespace vestran {

// "Grupo 1º ESO A", "Profesor García López, Juana (JGL)", "Aula 1.01".
std::string tituloDeFicha(const Horario& horario, Vista vista, std::size_t ficha);
// "28 de 30 horas", "18 horas" (a room, or a teacher without sessions); empty for none.
std::string horasDeFicha(const Ficha& ficha);
// The ficha's sessions whose lessons are not the hours they ask for, one line each
// ("Música, 1º ESO A, García López, Juana: 2 de 3 horas"); empty when there is none.
std::vector<std::string> sesionesDescuadradasDe(const Horario& horario, Vista vista,
                                                std::size_t ficha);
// What the secretary reads above those lines.
inline constexpr std::string_view kSesionesDescuadradas =
    "Sesiones que no tienen en el horario las horas que piden:";
// "Lunes" … "Domingo".
std::string diaConMayuscula(std::int32_t dia);
// "1ª 08:30–09:25", and the kind when it is not a teaching period ("4ª 11:05–11:35 Recreo").
std::string etiquetaDeHora(const HoraDelMarco& hora);

// Each week of the ficha as a grid of text, one column a day, at most `ancho` characters
// a column; lessons in a clash are marked with "!".
std::string semanaEnTexto(const Horario& horario, Vista vista, std::size_t ficha,
                          std::size_t ancho = 18);

// The whole timetable in lines: how many groups, teachers, rooms and lessons; the hours of
// each group and teacher; the clashes and the lessons with problems.
std::vector<std::string> resumenDelHorario(const Horario& horario);

}  // namespace vestran
