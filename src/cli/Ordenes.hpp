#pragma once

// The commands of vestran-cli, in one table: each one's name, argument, options, help and
// handler, so that none can be known to the parser and missing from the dispatch.

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "cli/LineaDeOrdenes.hpp"

namespace vestran::cli {

// The exit codes of vestran-cli.
enum class CodigoDeSalida : int { terminado = 0, fallo = 1, uso = 2, sinDocumento = 3 };

// Runs one command and returns its exit code. Throws ErrorDeUso for a command line that
// cannot be carried out and Error when the job stops.
using Manejador = CodigoDeSalida (*)(const LineaDeOrdenes& line);

struct Orden {
  // Every part is required: a command without a handler does not compile.
  Orden(std::string_view commandName, std::string_view argument,
        std::initializer_list<Opcion> accepted, std::string_view helpText, Manejador handler)
      : nombre(commandName),
        argumento(argument),
        opciones(accepted),
        ayuda(helpText),
        ejecutar(handler) {}

  std::string_view nombre;
  std::string_view argumento;  // the one argument it takes; empty when it takes none
  std::vector<Opcion> opciones;
  std::string_view ayuda;  // its lines of --help, the first one its syntax
  Manejador ejecutar;

  bool admite(Opcion o) const;
};

// Every command, in the order --help lists them.
std::span<const Orden> ordenes();

}  // namespace vestran::cli
