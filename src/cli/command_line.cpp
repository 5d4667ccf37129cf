#include "cli/command_line.h"

#include <ibase.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/console_stream.h"
#include "cli/help_texts.h"
#include "cli/terminal_window.h"
#include "conversion/run.h"
#include "conversion/start.h"
#include "database/errors.h"
#include "platform/errors.h"
#include "platform/os.h"
#include "platform/stop_signals.h"
#include "settings/deployment_settings.h"
#include "settings/settings_location.h"
#include "window/error_display.h"
#include "window/window_texts.h"

namespace ostconvert {
namespace {

constexpr const char* kUsageLine = "usage: ostconvert-cli [--check] [--settings FILE] DATABASE...\n";
constexpr const char* kHelp =
    "Converts each DATABASE from the layout of versions 4.8/4.9 to that of 4.7, one\n"
    "after another: every <urlsub> and <url   > tag of dbtable.xmldsc becomes <url>,\n"
    "each row written back in a transaction of its own.\n"
    "\n";
// Then the forms of a DATABASE (DatabaseFormsHelp), then the options.
constexpr const char* kHelpOptions =
    "Options:\n"
    "  --check          only count, per pass, the rows the conversion would select and\n"
    "                   how many of them it would change, and name the rows it would\n"
    "                   leave as they are; writes nothing. What would refuse the run\n"
    "                   (a read-only database, a missing right) fails the check\n";
// Then the settings' places (SettingsHelp), then the rest.
constexpr const char* kHelpAfterSettings =
    "  --version        print the version and exit\n"
    "  -h, --help       print this help and exit\n"
    "  --               every argument after it is a DATABASE\n"
    "\n"
    "ISC_USER and ISC_PASSWORD, when set, take the place of the settings' user_name\n"
    "and password, which the settings file may then leave out; with both set and no\n"
    "settings file, the built-in defaults serve for the rest. A refused login says\n"
    "where each came from. A password is never taken from the command line.\n"
    "\n";
// Then: "Ctrl-C or SIGTERM" (or what stops a run on this system) and the rest.
constexpr const char* kHelpAfterStopSignals =
    " stops after the current row's transaction has ended\n"
    "(a server call that does not return, on a silent network, is cut short within\n"
    "seconds); the next run goes on from there.\n"
    "\n"
    "Exit codes: 0 converted, or --check found nothing to convert; 3 --check found\n"
    "rows that would change; 1 a run failed or left rows (--check: would leave rows\n"
    "and change none); 2 no such database file, or a wrong command line; 130\n"
    "interrupted. With several databases, the worst.\n"
    "\n";
// Then the examples (ExamplesHelp).

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitWouldChange = 3;
constexpr int kExitInterrupted = 130;

int Severity(int exitCode) {
  switch (exitCode) {
    case kExitDone:
      return 0;
    case kExitWouldChange:
      return 1;
    case kExitUsage:
      return 2;
    case kExitFailed:
      return 3;
    default:
      return 4;
  }
}

// Every text goes out through these two, in the terminal's character set.
const TConsoleStream& Out() {
  static const TConsoleStream out(os::TStandardStream::Output);
  return out;
}
const TConsoleStream& Err() {
  static const TConsoleStream err(os::TStandardStream::Error);
  return err;
}

// The places the settings file is looked for, as the platform gives them.
std::string SettingsHelp() {
  const std::string system = os::SystemSettingsFolder();
  if (system.empty())
    return "  --settings FILE  the connection's settings, by default ostconvert.conf beside\n"
           "                   the program\n";
  return "  --settings FILE  the connection's settings; without it, the first that exists\n"
         "                   of $XDG_CONFIG_HOME/ostconvert/ostconvert.conf (by default\n"
         "                   ~/.config/ostconvert/ostconvert.conf),\n"
         "                   " +
         os::JoinPath(system, kSettingsFileName) +
         " and ostconvert.conf beside\n"
         "                   the program\n";
}

int Usage(const std::string& problem) {
  if (!problem.empty()) Err().WriteLine("ostconvert-cli: " + problem);
  Err().Write(std::string(kUsageLine) + "Try 'ostconvert-cli --help' for more.\n");
  return kExitUsage;
}

// Server messages end in CR LF; a terminal wants LF.
std::string ForTerminal(std::string text) {
  for (size_t p; (p = text.find("\r\n")) != std::string::npos;) text.erase(p, 1);
  if (text.empty() || text.back() != '\n') text += '\n';
  return text;
}

struct TOptions {
  bool Check = false;
  std::string SettingsPath;
  std::vector<std::string> Databases;
};

struct TOutcome {
  int ExitCode = kExitDone;
  std::string Summary;
};

std::string PassCounts(const TTerminalWindow& window) {
  std::string text;
  for (TCounterLabel label : {TCounterLabel::Label5, TCounterLabel::Label6}) {
    if (!text.empty()) text += ", ";
    text += std::string(PassCaption(label)) + " " + window.Counter(label);
  }
  return text;
}

std::string RowsDone(const TTerminalWindow& window) {
  std::string text;
  for (TCounterLabel label : {TCounterLabel::Label5, TCounterLabel::Label6}) {
    if (!text.empty()) text += ", ";
    text += std::string(PassCaption(label)) + " " + std::to_string(window.Done(label)) + " rows";
  }
  return text;
}

// ISC_USER and ISC_PASSWORD, as Firebird's own tools read them.
TCredentials CredentialsFromEnvironment() {
  const char* user = std::getenv("ISC_USER");
  const char* password = std::getenv("ISC_PASSWORD");
  return {user != nullptr ? user : "", "ISC_USER", password != nullptr ? password : "", "ISC_PASSWORD"};
}

// For a login the server refused: where each credential came from, so that the
// administrator knows what to mend. Never a value.
std::string LoginSourcesLine(const TCredentialSources& sources) {
  return "The user name was taken from " + sources.UserName + ", the password from " + sources.Password + ".\n";
}

TOutcome CheckOne(const TConversionCheck& check) {
  TOutcome outcome;
  std::string counts;
  int wouldChange = 0;
  for (const TPassCheck& pass : check.Passes) {
    std::string line = std::string(PassCaption(pass.CounterLabel)) + "  " + std::to_string(pass.Selected) +
                       " selected, " + std::to_string(pass.WouldChange) + " would change";
    if (pass.NotWritten > 0) line += ", " + std::to_string(pass.NotWritten) + " would not be written";
    Err().WriteLine(line);
    counts += (counts.empty() ? "" : ", ") + line;
    wouldChange += pass.WouldChange;
  }
  const std::string left = check.Left.Message(TRowsLeft::WouldBe);
  if (!left.empty()) Err().Write(ForTerminal(TextAsUtf8(left)));
  // 3 only when a run would change a row; rows it would leave make the check fail.
  if (wouldChange > 0) {
    outcome.ExitCode = kExitWouldChange;
    outcome.Summary = "rows would change: " + counts;
  } else if (check.Left.Count() > 0) {
    outcome.ExitCode = kExitFailed;
    outcome.Summary = "rows would be left: " + counts;
  } else {
    outcome.Summary = "nothing to convert: " + counts;
  }
  return outcome;
}

TOutcome ConvertOne(const std::string& name, const TOptions& options, const std::string& programDirectory) {
  TTerminalWindow window(Err());
  TCredentialSources sources;
  try {
    TConversionComponents components;
    const TStartRequest request{
        name, true, options.SettingsPath, programDirectory, CredentialsFromEnvironment(), &sources, StopSignalArrived};
    const TWindowOperations operations = window.Operations(StopSignalArrived);
    if (options.Check) {
      const std::optional<TConversionCheck> check = StartCheck(request, components, operations);
      if (check) return CheckOne(*check);
    } else {
      StartConversion(request, components, operations);
    }
  } catch (const ERunInterrupted& stop) {
    window.Finish();
    // A check has written nothing: there are no rows done to tell.
    if (options.Check) {
      Err().WriteLine(stop.what());
      return {kExitInterrupted, "interrupted"};
    }
    Err().WriteLine(std::string(stop.what()) + " Rows done: " + RowsDone(window) + ".");
    return {kExitInterrupted, "interrupted: " + RowsDone(window)};
  } catch (const ERowsLeft& left) {
    window.Finish(TTerminalWindow::TRunEnd::BothPassesRan);
    const std::string message = TextAsUtf8(left.what());
    Err().Write(ForTerminal(ErrorDisplayText(message)));
    return {kExitFailed, "rows left: " + OneLine(message)};
  } catch (const EAbort&) {
    window.Finish();
    return {kExitFailed, "failed"};
  } catch (...) {
    window.Finish();
    std::string message = TextAsUtf8(ErrorDisplayMessage(std::current_exception()).value_or(""));
    try {
      throw;
    } catch (const EFIBInterBaseError& e) {
      if (e.HasErrorCode(isc_login)) message = ForTerminal(message) + LoginSourcesLine(sources);
    } catch (...) {
    }
    Err().Write(ForTerminal(message));
    return {kExitFailed, "failed: " + OneLine(message)};
  }
  window.Finish();
  if (window.MissingFileShown()) return {kExitUsage, "no such database file"};
  return {kExitDone, "converted: " + PassCounts(window)};
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  TOptions options;
  bool onlyDatabases = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (onlyDatabases || arg.empty() || arg[0] != '-' || arg == "-") {
      options.Databases.push_back(arg);
    } else if (arg == "--") {
      onlyDatabases = true;
    } else if (arg == "--help" || arg == "-h") {
      Out().Write(std::string(kUsageLine) + kHelp + DatabaseFormsHelp() + kHelpOptions + SettingsHelp() +
                  kHelpAfterSettings + StopSignalNames() + kHelpAfterStopSignals + ExamplesHelp());
      return kExitDone;
    } else if (arg == "--version") {
      Out().WriteLine(std::string("ostconvert-cli ") + OSTCONVERT_VERSION);
      return kExitDone;
    } else if (arg == "--check") {
      options.Check = true;
    } else if (arg == "--settings" || arg.rfind("--settings=", 0) == 0) {
      if (arg == "--settings" && i + 1 >= argc) return Usage("--settings needs a file name");
      options.SettingsPath = arg == "--settings" ? argv[++i] : arg.substr(std::strlen("--settings="));
      // An empty name would mean the default places: not what was asked for.
      if (options.SettingsPath.empty()) return Usage("--settings needs a file name");
    } else {
      return Usage("unknown option " + TextAsUtf8(arg));
    }
  }
  if (options.Databases.empty()) return Usage("no database file given");

  const std::string programDirectory = os::ProgramDirectory();

  const bool several = options.Databases.size() > 1;
  std::vector<TOutcome> outcomes;
  int exitCode = kExitDone;
  for (const std::string& name : options.Databases) {
    // A stop between databases leaves the rest untouched.
    if (StopSignalArrived()) {
      outcomes.push_back({kExitInterrupted, "not started (interrupted)"});
      exitCode = kExitInterrupted;
      continue;
    }
    if (several) Err().WriteLine(std::string(outcomes.empty() ? "" : "\n").append(TextAsUtf8(name)) + ":");
    outcomes.push_back(ConvertOne(name, options, programDirectory));
    if (Severity(outcomes.back().ExitCode) > Severity(exitCode)) exitCode = outcomes.back().ExitCode;
  }
  if (several) {
    std::string summary = "\nSummary:\n";
    for (size_t i = 0; i < outcomes.size(); ++i)
      summary += TextAsUtf8(options.Databases[i]) + ": " + outcomes[i].Summary + "\n";
    Err().Write(summary);
  }
  return exitCode;
}

}  // namespace ostconvert
