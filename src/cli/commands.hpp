#pragma once

// The commands of vestran-cli, in one table: each one's name, argument, options, help and
// handler, so that none can be known to the parser and missing from the dispatch.

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "cli/command_line.hpp"

namespace vestran::cli {

// The exit codes of vestran-cli.
enum class ExitCode : int { completed = 0, failed = 1, usage = 2, noDocument = 3 };

// Runs one command and returns its exit code. Throws UsageError for a command line that
// cannot be carried out and Error when the job stops.
using Handler = ExitCode (*)(const CommandLine& line);

struct Command {
  // Every part is required: a command without a handler does not compile.
  Command(std::string_view commandName, std::string_view argument,
          std::initializer_list<Option> accepted, std::string_view helpText, Handler handler)
      : name(commandName),
        argumentName(argument),
        options(accepted),
        help(helpText),
        run(handler) {}

  std::string_view name;
  std::string_view argumentName;  // the one argument it takes; empty when it takes none
  std::vector<Option> options;
  std::string_view help;  // its lines of --help, the first one its syntax
  Handler run;

  bool accepts(Option o) const;
};

// Every command, in the order --help lists them.
std::span<const Command> commands();

}  // namespace vestran::cli
