/*
 * Parses vestran-cli's arguments into a LineaDeOrdenes by checking them against the command table
 * from ordenes(), and builds the --help text from the same table. --help or -h anywhere wins,
 * --version counts only as the first argument, and otherwise the first argument must name a
 * command. The rest are either positional arguments, whose number must match what the command
 * takes, or options the command accepts, each given once with a non-empty value. Every problem
 * with the command line throws ErrorDeUso with a message in Spanish.
 */
#include "cli/LineaDeOrdenes.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "cli/Ordenes.hpp"
#include "exportar/Exportacion.hpp"
#include "intercambio/ConjuntoDeTablas.hpp"

namespace vestran::cli {

namespace {

constexpr std::string_view kAunqueTengaHorario = "--aunque-tenga-horario";

std::string listaDeTablas() {
  std::string lista;
  const auto tablas = nombresDelConjunto();
  for (std::size_t i = 0; i < tablas.size(); ++i) {
    // Join the names as Spanish prose: one name stands alone, two give "a y b", and three give "a,
    // b y c".
    lista += (i == 0 ? "" : i + 1 == tablas.size() ? " y " : ", ") + std::string(tablas[i]);
  }
  return lista;
}

}  // namespace

std::string uso() {
  std::string text = R"(Uso: vestran-cli ORDEN [OPCIONES]

Pasa los datos entre el documento de intercambio de Colmeda (XML) y las tablas
del planificador Dalmerin (dBase).

Órdenes:
@ORDENES@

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
  std::string lista;
  for (const Orden& c : ordenes()) lista += std::string(c.ayuda);
  // Only the first "@TABLAS@" is replaced; 8 and 9 are the lengths of the two placeholders.
  lista.replace(lista.find("@TABLAS@"), 8, listaDeTablas());
  lista.pop_back();  // the last line's end: the text's own follows
  text.replace(text.find("@ORDENES@"), 9, lista);
  return text;
}

LineaDeOrdenes leerLineaDeOrdenes(const std::vector<std::string>& args) {
  LineaDeOrdenes line;
  if (args.empty()) throw ErrorDeUso("Falta la orden. Use --help para ver las órdenes.");
  // Help is looked for before anything else, so "orden-mala --help" still shows help instead of an
  // error.
  if (std::find(args.begin(), args.end(), "--help") != args.end() ||
      std::find(args.begin(), args.end(), "-h") != args.end()) {
    line.orden = "ayuda";
    return line;
  }
  // --version in any later position is treated like any other option, and the command it follows
  // rejects it.
  if (args.front() == "--version") {
    line.orden = "version";
    return line;
  }
  const auto all = ordenes();
  const auto command = std::find_if(all.begin(), all.end(),
                                    [&](const Orden& c) { return c.nombre == args.front(); });
  if (command == all.end()) {
    throw ErrorDeUso("Orden desconocida: '" + args.front() + "'. Use --help para ver las órdenes.");
  }
  line.orden = args.front();
  // This points into the static table from ordenes(), so it stays valid after this function
  // returns.
  line.ejecutar = &*command;

  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string arg = args[i];
    // Any argument that does not start with "--", including one like "-x", counts as a positional
    // argument.
    if (!arg.starts_with("--")) {
      line.argumentos.push_back(arg);
      continue;
    }
    // The bare flag is matched before any '=' split, so "--aunque-tenga-horario=x" falls through
    // to the value options, matches none of them and throws.
    if (arg == kAunqueTengaHorario && command->admite(Opcion::aunqueTengaHorario)) {
      line.aunqueTengaHorario = true;
      continue;
    }
    std::optional<std::string> value;
    // Split at the first '=': "--dir=C:\a=b" gives the option "--dir" and the value "C:\a=b".
    if (const auto eq = arg.find('='); eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    std::optional<std::string>* target = nullptr;
    if (arg == "--dir" && command->admite(Opcion::dir)) target = &line.dir;
    if (arg == "--marcos" && command->admite(Opcion::marcos)) target = &line.marcos;
    if (arg == "--formato" && command->admite(Opcion::formato)) target = &line.formato;
    if (arg == "--grupo" && command->admite(Opcion::grupo)) target = &line.grupo;
    if (arg == "--profesor" && command->admite(Opcion::profesor)) target = &line.profesor;
    if (arg == "--aula" && command->admite(Opcion::aula)) target = &line.aula;
    if (arg == "--html" && command->admite(Opcion::html)) target = &line.html;
    // Both an unknown option and one this command does not accept reach this point with the same
    // message.
    if (!target) {
      throw ErrorDeUso("La orden " + line.orden + " no admite la opción " + arg + ".");
    }
    if (!value) {
      if (i + 1 >= args.size()) throw ErrorDeUso("Falta el valor de " + arg + ".");
      // The next argument is taken as the value even when it starts with "--": "--dir --marcos"
      // sets dir to "--marcos".
      value = args[++i];
    }
    // A second occurrence is refused, whether or not its value is the same as the first.
    if (*target) {
      throw ErrorDeUso("La opción " + arg + " se ha dado dos veces ('" + **target + "' y '" +
                       *value + "'); dela una sola vez.");
    }
    // Both "--dir=" and "--dir ''" end here.
    if (value->empty()) {
      throw ErrorDeUso("La opción " + arg + " se ha dado vacía; escriba su valor después de " +
                       arg + ".");
    }
    *target = *value;
  }
  // A command takes either no positional argument or exactly one.
  const std::size_t wanted = command->argumento.empty() ? 0u : 1u;
  if (line.argumentos.size() != wanted) {
    std::string given;
    // This builds a quoted list such as "'a', 'b'" for the messages below.
    for (const std::string& a : line.argumentos) given += (given.empty() ? "'" : ", '") + a + "'";
    if (wanted == 0) {
      throw ErrorDeUso("La orden " + line.orden + " no lleva argumentos, y se han dado " + given +
                       ". Use --help para ver el uso.");
    }
    if (line.argumentos.empty()) {
      throw ErrorDeUso("La orden " + line.orden + " necesita " + std::string(command->argumento) +
                       ". Use --help para ver el uso.");
    }
    throw ErrorDeUso("La orden " + line.orden + " lleva un solo " +
                     std::string(command->argumento) + ", y se han dado " +
                     std::to_string(line.argumentos.size()) + ": " + given +
                     ". Si un nombre tiene espacios, escríbalo entre comillas.");
  }
  // grupo, profesor and aula are separate fields, so the limit of one of them is checked here,
  // after every option has been read.
  if ((line.grupo ? 1 : 0) + (line.profesor ? 1 : 0) + (line.aula ? 1 : 0) > 1) {
    throw ErrorDeUso("Elija la semana de uno solo: --grupo, --profesor o --aula.");
  }
  return line;
}

}  // namespace vestran::cli
