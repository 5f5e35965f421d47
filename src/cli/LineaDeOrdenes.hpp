#pragma once

// The command line of vestran-cli.

#include <optional>
#include <string>
#include <vector>

#include "store/errors.hpp"

namespace vestran::cli {

// The command line asks for something that cannot be done; what() says why, in Spanish.
class ErrorDeUso : public Error {
 public:
  using Error::Error;
};

// The options a command may accept.
enum class Opcion { dir, marcos, formato, aunqueTengaHorario, grupo, profesor, aula, html };

struct Orden;

struct LineaDeOrdenes {
  std::string orden;                // a command's name, or ayuda or version
  const Orden* ejecutar = nullptr;  // the command's, for the commands that are not ayuda or version
  std::vector<std::string> argumentos;
  std::optional<std::string> dir;
  std::optional<std::string> marcos;
  std::optional<std::string> formato;
  // importar: add the lessons to a timetable the document has already.
  bool aunqueTengaHorario = false;
  // horario: whose week to print, and the printable file to write.
  std::optional<std::string> grupo;
  std::optional<std::string> profesor;
  std::optional<std::string> aula;
  std::optional<std::string> html;
};

// Reads the arguments after the program name. Throws ErrorDeUso.
LineaDeOrdenes leerLineaDeOrdenes(const std::vector<std::string>& args);

// The text of --help.
std::string uso();

}  // namespace vestran::cli
