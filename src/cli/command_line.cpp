/*
 * Turns the program's argument list into a CommandLine, checked against a fixed table of commands,
 * and builds the --help text. parseCommandLine looks up the first argument in kCommands and then
 * reads the rest in order. Words not starting with "--" become arguments. Each "--" option must be
 * one the command's spec accepts, with its value after "=" or in the next argument. The spec's
 * argumentName then fixes how many arguments are required, and the choice among --grupo,
 * --profesor and --aula is checked last. usage() fills the list of tables from tablasExportadas()
 * into the help text.
 */
#include "cli/command_line.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "exportar/Exportacion.hpp"

namespace vestran::cli {

namespace {

// The options a command accepts.
enum class Option { dir, marcos, formato, aunqueTengaHorario, grupo, profesor, aula, html };

// Compared whole, before any "=" split: this option takes no value, so "--aunque-tenga-horario=x"
// is cut to its name below, matches no target and is rejected.
constexpr std::string_view kAunqueTengaHorario = "--aunque-tenga-horario";

// A command's entry: its name as typed, the name shown for its single argument in messages, and
// the options it admits; accepts searches that list linearly.
struct CommandSpec {
  std::string_view name;
  std::string_view argumentName;  // the one argument it takes; empty when it takes none
  std::vector<Option> options;

  bool accepts(Option o) const {
    return std::find(options.begin(), options.end(), o) != options.end();
  }
};

// An empty argumentName makes parseCommandLine require zero arguments; any other requires exactly
// one.
const CommandSpec kCommands[] = {
    {"exportar", "DOCUMENTO", {Option::dir, Option::marcos, Option::formato}},
    {"importar", "DOCUMENTO", {Option::dir, Option::aunqueTengaHorario}},
    {"marcos", "DOCUMENTO", {}},
    {"tabla", "FICHERO.DBF", {}},
    {"horario", "RESULTADO.xml", {Option::grupo, Option::profesor, Option::aula, Option::html}},
    {"restaurar", "", {Option::dir}},
};

// Joins the exported table names as Spanish prose. Three names A, B, C give "A, B y C"; at i=1,
// i+1 is 2, not the size, so ", " is used; at i=2 the size is reached, so " y " is used. Two names
// give "A y B", one gives "A", and none gives an empty string.
std::string listaDeTablas() {
  std::string lista;
  const auto tablas = tablasExportadas();
  for (std::size_t i = 0; i < tablas.size(); ++i) {
    lista += (i == 0 ? "" : i + 1 == tablas.size() ? " y " : ", ") + std::string(tablas[i]);
  }
  return lista;
}

}  // namespace

std::string usage() {
  std::string text = R"(Uso: vestran-cli ORDEN [OPCIONES]

Pasa los datos entre el documento de intercambio de Colmeda (XML) y las tablas
del planificador Dalmerin (dBase).

Órdenes:
  exportar DOCUMENTO [--dir DIR] [--marcos ID[,ID]] [--formato dbase3|nivel7]
      Crea de nuevo las tablas @TABLAS@
      a partir del documento. Si el documento tiene varios marcos horarios, --marcos
      elige uno o dos por su identificador. Las tablas que reemplaza se guardan.
  importar DOCUMENTO [--dir DIR] [--aunque-tenga-horario]
      Lee la solución SOLUC del planificador y guarda el horario en una copia del
      documento llamada ResultadoVestran<nombre del documento>, junto a él. Antes
      comprueba que el documento, las tablas y la solución son de la misma
      exportación, y si no lo son no escribe nada.
  marcos DOCUMENTO
      Muestra los marcos horarios del documento y las horas del primer día de cada uno.
  horario RESULTADO.xml [--grupo N | --profesor N | --aula N] [--html FICHERO]
      Muestra el horario de un resultado de la importación: las horas de cada
      grupo, profesor y aula, los choques y las clases con problemas; con --grupo,
      --profesor o --aula, la semana de uno de ellos por su nombre. Con --html
      escribe un archivo para imprimir, una semana por hoja (de todos, o del
      elegido).
  restaurar [--dir DIR]
      Vuelve a poner las tablas que reemplazó la última exportación; las que quita
      se guardan, y restaurar otra vez las vuelve a poner.
  tabla FICHERO.DBF
      Muestra una tabla dBase como CSV (UTF-8).

Opciones:
  --dir DIR        Carpeta de las tablas del planificador. Sin ella se usa la variable
                   VESTRAN_DTEMP y, si no existe, la carpeta por omisión.
  --marcos ID,ID   Identificadores de los marcos horarios que se exportan (uno o dos).
  --formato F      dbase3 escribe tablas dBase III+ para programas antiguos; nivel7
                   (por omisión) escribe tablas dBase de nivel 7. También VESTRAN_FORMATO.
  --aunque-tenga-horario
                   Importa aunque el documento ya tenga un horario (un resultado anterior):
                   las clases nuevas se añaden a él y quedan repetidas.
  --help           Muestra esta ayuda.
  --version        Muestra la versión.

Códigos de salida: 0 terminado, 1 error, 2 uso incorrecto, 3 no existe el documento.
)";
  // 8 is the length of "@TABLAS@"; only its first occurrence is replaced.
  text.replace(text.find("@TABLAS@"), 8, listaDeTablas());
  return text;
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  // An empty list is a usage error, not a request for help.
  if (args.empty()) throw UsageError("Falta la orden. Use --help para ver las órdenes.");
  // --help or -h anywhere wins over everything else, even an unknown command or a bad option
  // beside it.
  if (std::find(args.begin(), args.end(), "--help") != args.end() ||
      std::find(args.begin(), args.end(), "-h") != args.end()) {
    line.command = "ayuda";
    return line;
  }
  // --version counts only as the first argument; later on it is treated as an option the command
  // does not admit.
  if (args.front() == "--version") {
    line.command = "version";
    return line;
  }
  const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const CommandSpec& c) { return c.name == args.front(); });
  if (command == std::end(kCommands)) {
    throw UsageError("Orden desconocida: '" + args.front() + "'. Use --help para ver las órdenes.");
  }
  line.command = args.front();

  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string arg = args[i];
    // Anything not starting with "--", including a single-dash word other than -h, is taken as a
    // positional argument.
    if (!arg.starts_with("--")) {
      line.arguments.push_back(arg);
      continue;
    }
    if (arg == kAunqueTengaHorario && command->accepts(Option::aunqueTengaHorario)) {
      line.aunqueTengaHorario = true;
      continue;
    }
    std::optional<std::string> value;
    // With "--dir=X" the value is everything after the first "=", and arg is cut back to the
    // option name for the lookup.
    if (const auto eq = arg.find('='); eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    std::optional<std::string>* target = nullptr;
    // An option matches only if the command's spec lists it, so an option valid for another
    // command gets the same rejection as an unknown one.
    if (arg == "--dir" && command->accepts(Option::dir)) target = &line.dir;
    if (arg == "--marcos" && command->accepts(Option::marcos)) target = &line.marcos;
    if (arg == "--formato" && command->accepts(Option::formato)) target = &line.formato;
    if (arg == "--grupo" && command->accepts(Option::grupo)) target = &line.grupo;
    if (arg == "--profesor" && command->accepts(Option::profesor)) target = &line.profesor;
    if (arg == "--aula" && command->accepts(Option::aula)) target = &line.aula;
    if (arg == "--html" && command->accepts(Option::html)) target = &line.html;
    if (!target) {
      throw UsageError("La orden " + line.command + " no admite la opción " + arg + ".");
    }
    if (!value) {
      // The next argument is taken as the value whatever it looks like, so "--dir --marcos" sets
      // dir to "--marcos".
      if (i + 1 >= args.size()) throw UsageError("Falta el valor de " + arg + ".");
      value = args[++i];
    }
    // A target already set means the option appeared before; the message quotes both values.
    if (*target) {
      throw UsageError("La opción " + arg + " se ha dado dos veces ('" + **target + "' y '" +
                       *value + "'); dela una sola vez.");
    }
    // An empty value, from "--dir=" or an empty next argument, is rejected rather than stored.
    if (value->empty()) {
      throw UsageError("La opción " + arg + " se ha dado vacía; escriba su valor después de " +
                       arg + ".");
    }
    *target = *value;
  }
  // Example: "importar a b" gives two arguments where one is wanted; given becomes "'a', 'b'", and
  // the last message reports the count 2.
  const std::size_t wanted = command->argumentName.empty() ? 0u : 1u;
  if (line.arguments.size() != wanted) {
    std::string given;
    for (const std::string& a : line.arguments) given += (given.empty() ? "'" : ", '") + a + "'";
    if (wanted == 0) {
      throw UsageError("La orden " + line.command + " no lleva argumentos, y se han dado " + given +
                       ". Use --help para ver el uso.");
    }
    if (line.arguments.empty()) {
      throw UsageError("La orden " + line.command + " necesita " +
                       std::string(command->argumentName) + ". Use --help para ver el uso.");
    }
    throw UsageError("La orden " + line.command + " lleva un solo " +
                     std::string(command->argumentName) + ", y se han dado " +
                     std::to_string(line.arguments.size()) + ": " + given +
                     ". Si un nombre tiene espacios, escríbalo entre comillas.");
  }
  // Counts how many of the three week selectors were given; more than one is a usage error.
  if ((line.grupo ? 1 : 0) + (line.profesor ? 1 : 0) + (line.aula ? 1 : 0) > 1) {
    throw UsageError("Elija la semana de uno solo: --grupo, --profesor o --aula.");
  }
  return line;
}

}  // namespace vestran::cli
