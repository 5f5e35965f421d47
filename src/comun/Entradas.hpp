#pragma once

// What stands at a name inside a folder, as vestran tells one thing from another, and how
// every message says it.

#include <string_view>

namespace vestran {

enum class Entrada {
  ninguna,  // nothing of that name
  archivo,  // a regular file
  carpeta,  // a folder
  enlace,   // a symbolic link, whatever it points to (never followed)
  tuberia,  // a named pipe or a socket
  otra,     // a device, or what the system does not say
};

// "un archivo", "una carpeta", "un enlace a otro archivo o carpeta", "una tubería", "un
// dispositivo u otra cosa que no es un archivo"; "nada" for ninguna.
std::string_view unaEntrada(Entrada entrada);

}  // namespace vestran
