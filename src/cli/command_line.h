// ostconvert-cli [OPTIONS] DATABASE...
//
// Converts (or with --check only counts) each database in turn, headless, exactly
// as the window's Start does; a failure in one does not stop the others. With
// several databases a summary line per database ends the output. Exit code: the
// worst of the databases' (0 done or nothing to convert, 3 rows would change, 2
// no such database file or bad usage, 1 failed, 130 interrupted).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/console_stream.h"
#include "platform/translation.h"

namespace ostconvert {

// What the command line takes from the process it runs in. main hands in the
// process's own; a test its own streams and variables.
struct TCommandLineEnvironment {
  TTextStream& Out;  // the help and the version
  TTextStream& Err;  // everything else: progress, messages, the summary
  // An environment variable's value (ISC_USER, ISC_PASSWORD); "" when unset.
  // May be empty: then none is set.
  std::function<std::string(const std::string& name)> Variable;
  // Where the settings file beside the program and the catalogue are looked for.
  std::string ProgramDirectory;
  TLanguage Language = TLanguage::English;  // of our own texts
  // A stop request (a stop signal), asked between databases and by each run
  // from a thread of its own, so it must be safe there. May be empty.
  std::function<bool()> StopArrived;
};

// The whole command line: reads the options in args (those after the program's
// name), chooses the language of our texts, runs what they ask for and returns
// the exit code. The settings' usual places are the platform's
// (os::SettingsFileLocations).
int RunCommandLine(const std::vector<std::string>& args, const TCommandLineEnvironment& environment);

}  // namespace ostconvert
