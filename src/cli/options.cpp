/*
 * Reads the arguments left to right into one TOptions. Help, version and usage errors return at
 * once with a fresh TOptions from Only, so databases and flags gathered before them are dropped.
 */
#include "cli/options.h"

#include "cli/console_stream.h"
#include "platform/translation.h"

namespace ostconvert {
namespace {

TOptions Only(TOptions::TCommand command, std::string problem = "") {
  TOptions options;
  options.Command = command;
  options.Problem = std::move(problem);
  return options;
}

TOptions UsageError(std::string problem) { return Only(TOptions::TCommand::UsageError, std::move(problem)); }

}  // namespace

TOptions ParseOptions(const std::vector<std::string>& args) {
  TOptions options;
  bool onlyDatabases = false;
  const std::string settingsIs = "--settings=";
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument also counts as a database name.
    if (onlyDatabases || arg.empty() || arg[0] != '-' || arg == "-") {
      options.Databases.push_back(arg);
    } else if (arg == "--") {
      onlyDatabases = true;
    } else if (arg == "--help" || arg == "-h") {
      return Only(TOptions::TCommand::Help);
    } else if (arg == "--version") {
      return Only(TOptions::TCommand::Version);
    } else if (arg == "--check") {
      options.Check = true;
    } else if (arg == "--settings" || arg.rfind(settingsIs, 0) == 0) {
      if (arg == "--settings" && i + 1 >= args.size()) return UsageError(_("--settings needs a file name"));
      // The separate form takes the next argument whatever it looks like, and ++i keeps the loop
      // from reading it again: "--settings --check" names a file "--check". The joined form
      // "--settings=a.ini" is cut after its 11-character prefix, giving "a.ini".
      options.SettingsPath = arg == "--settings" ? args[++i] : arg.substr(settingsIs.size());
      // An empty name would mean the default places: not what was asked for.
      if (options.SettingsPath.empty()) return UsageError(_("--settings needs a file name"));
    } else {
      return UsageError(Subst(_("unknown option {1}"), {TextAsUtf8(arg)}));
    }
  }
  // "--check" alone ends here too, while --help and --version have already returned.
  if (options.Databases.empty()) return UsageError(_("no database file given"));
  return options;
}

}  // namespace ostconvert
