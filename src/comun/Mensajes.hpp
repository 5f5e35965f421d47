#pragma once

// The system's fixed texts, each defined once, for the windows and the CLI alike.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vestran {

inline constexpr std::string_view kNoExisteArchivo = "No existe archivo";
inline constexpr std::string_view kNoExisteArchivoXml = "No existe archivo XML.";
inline constexpr std::string_view kProcesoFinalizado = "Proceso finalizado";
inline constexpr std::string_view kAntesDeImportar =
    "Deberá Abrir el fichero XML de COLMEDA,\r\ndesde el cual realizó la Importación a Dalmerin";
inline constexpr std::string_view kDemasiadosMarcos =
    "Demasiados Marcos Horarios seleccionados.\r\nComo máximo puede seleccionar 2 Marcos Horarios";
inline constexpr std::string_view kAlMenosUnMarco = "Debe al menos seleccionar 1 Marco Horario.";

inline constexpr std::string_view kTituloAplicacion = "TransVestranColmeda";
inline constexpr std::string_view kTituloVentana =
    "Exportar e importar datos entre Dalmerin y Colmeda ";
inline constexpr std::string_view kTituloSelector = "Planillas, Marcos o Jornadas Horarias";
inline constexpr std::string_view kTituloDialogoXml = "Seleccione Archivo XML obtenido de COLMEDA";

// Recurring texts, each defined once. A message says what happened and where, then what to
// do next, then what was left untouched.
inline constexpr std::string_view kNingunaTablaModificada = "No se ha modificado ninguna tabla.";
inline constexpr std::string_view kNingunArchivoEscrito = "No se ha escrito ningún archivo.";
inline constexpr std::string_view kNadaModificado = "No se ha modificado nada.";
inline constexpr std::string_view kEstaAbiertaEnOtroPrograma =
    "está abierta en otro programa (quizá Dalmerin); ciérrelo y vuelva a intentarlo.";
inline constexpr std::string_view kCompruebeElDisco =
    "Compruebe el disco (o la conexión con la carpeta de red) y vuelva a intentarlo.";
inline constexpr std::string_view kCierreOtrosProgramas =
    "Cierre otros programas y vuelva a intentarlo.";
inline constexpr std::string_view kPidaPermisoDeLectura =
    "Pida permiso para leerlo a quien administra el equipo, o cópielo a una carpeta suya y "
    "elíjalo allí.";

// "1 clase", "3 clases": the number and the word that goes with it.
std::string plural(std::size_t n, std::string_view uno, std::string_view varios);

// Lines joined into one message, each ending where the next begins.
std::string parrafos(std::initializer_list<std::string_view> lineas);

// The fixed messages break lines as Windows does; a terminal wants plain line breaks.
std::string paraTerminal(std::string_view texto);

// A value read from a file (a planner code, a name), as a message may show it: every
// control character (a NUL that would cut the message short, a line break that would
// make a line of its own) shown as its visible symbol, ␀ for NUL.
std::string legible(std::string_view dato);
// A whole message as a window or a terminal may show it: its own line breaks stay, every
// other control character is shown as legible() shows it.
std::string mensajeLegible(std::string_view mensaje);

}  // namespace vestran
