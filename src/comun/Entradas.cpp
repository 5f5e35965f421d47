/*
 * Gives the Spanish phrase that messages use for each kind of entry; otra, and any value outside
 * the listed ones, falls through to the device phrase.
 */
#include "comun/Entradas.hpp"

namespace vestran {

std::string_view unaEntrada(Entrada entrada) {
  switch (entrada) {
    case Entrada::ninguna:
      return "nada";
    case Entrada::archivo:
      return "un archivo";
    case Entrada::carpeta:
      return "una carpeta";
    case Entrada::enlace:
      return "un enlace a otro archivo o carpeta";
    case Entrada::tuberia:
      return "una tubería";
    case Entrada::otra:
      break;
  }
  return "un dispositivo u otra cosa que no es un archivo";
}

}  // namespace vestran
