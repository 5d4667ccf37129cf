// The command line's options, read from its arguments alone: no stream, no
// variable, no file. What they ask for is a run (or a check) of the databases
// named, the help, the version, or nothing but a usage error.
#pragma once

#include <string>
#include <vector>

namespace ostconvert {

struct TOptions {
  enum class TCommand { Convert, Help, Version, UsageError };
  TCommand Command = TCommand::Convert;
  bool Check = false;
  std::string SettingsPath;            // "" for the usual places
  std::vector<std::string> Databases;  // in the order given
  std::string Problem;                 // UsageError's, in the reader's language
};

// args: the arguments after the program's name. They are read in order, and the
// first --help, --version or wrong argument decides: what follows it is not
// looked at. Every argument after "--", and "-" or one that does not begin
// with "-", is a database.
TOptions ParseOptions(const std::vector<std::string>& args);

}  // namespace ostconvert
