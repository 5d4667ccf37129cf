// ostconvert-cli [OPTIONS] DATABASE...
//
// Converts (or with --check only counts) each database in turn, headless, exactly
// as the window's Start does; a failure in one does not stop the others. With
// several databases a summary line per database ends the output. Exit code: the
// worst of the databases' (0 done or nothing to convert, 3 rows would change, 2
// no such database file or bad usage, 1 failed, 130 interrupted).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/database_name.h"
#include "platform/stop_signals.h"
#include "cli/terminal_window.h"
#include "conversion/check.h"
#include "conversion/run.h"
#include "platform/errors.h"
#include "platform/os.h"
#include "settings/deployment_settings.h"
#include "window/error_display.h"
#include "window/window_texts.h"

namespace {

using namespace ostconvert;

constexpr const char* kUsageLine = "usage: ostconvert-cli [--check] [--settings FILE] DATABASE...\n";
constexpr const char* kHelp =
    "Converts each DATABASE from the layout of versions 4.8/4.9 to that of 4.7, one\n"
    "after another: every <urlsub> and <url   > tag of dbtable.xmldsc becomes <url>,\n"
    "each row written back in a transaction of its own.\n"
    "\n"
    "DATABASE is a local file (a relative name is taken from the current directory)\n"
    "or a name with a server part, which goes to the Firebird client as it is:\n"
    "host:/path/db.fdb, host/3050:/path/db.fdb, inet://host//path/db.fdb, xnet://alias.\n"
    "\n"
    "Options:\n"
    "  --check          only count, per pass, the rows the conversion would select and\n"
    "                   how many of them it would change; writes nothing\n"
    "  --settings FILE  the connection's settings, by default ostconvert.conf beside\n"
    "                   the program\n"
    "  --version        print the version and exit\n"
    "  -h, --help       print this help and exit\n"
    "  --               every argument after it is a DATABASE\n"
    "\n"
    "ISC_USER and ISC_PASSWORD, when set, take the place of the settings' user_name\n"
    "and password. A password is never taken from the command line.\n"
    "\n"
    "Ctrl-C or SIGTERM stops after the current row's transaction has ended; the next\n"
    "run goes on from there.\n"
    "\n"
    "Exit codes: 0 converted, or --check found nothing to convert; 3 --check found\n"
    "rows that would change; 1 a run failed or left rows; 2 no such database file,\n"
    "or a wrong command line; 130 interrupted. With several databases, the worst.\n";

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

int Usage(const char* problem) {
  if (problem != nullptr) std::fprintf(stderr, "ostconvert-cli: %s\n", problem);
  std::fputs(kUsageLine, stderr);
  std::fputs("Try 'ostconvert-cli --help' for more.\n", stderr);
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
void TakeCredentialsFromEnvironment(TDeploymentSettings& settings) {
  const char* user = std::getenv("ISC_USER");
  const char* password = std::getenv("ISC_PASSWORD");
  if (user != nullptr && *user != '\0') settings.UserName = user;
  if (password != nullptr && *password != '\0') settings.Password = password;
}

TOutcome CheckOne(const std::string& name, TConversionComponents& components) {
  const std::vector<TPassCheck> checks = CheckConversion(name, components, StopSignalArrived);
  TOutcome outcome;
  std::string counts;
  int wouldChange = 0;
  for (const TPassCheck& pass : checks) {
    const std::string line = std::string(PassCaption(pass.CounterLabel)) + "  " + std::to_string(pass.Selected) +
                             " selected, " + std::to_string(pass.WouldChange) + " would change";
    std::fprintf(stderr, "%s\n", line.c_str());
    counts += (counts.empty() ? "" : ", ") + line;
    wouldChange += pass.WouldChange;
  }
  outcome.ExitCode = wouldChange > 0 ? kExitWouldChange : kExitDone;
  outcome.Summary = (wouldChange > 0 ? "rows would change: " : "nothing to convert: ") + counts;
  return outcome;
}

TOutcome ConvertOne(const std::string& name, const TOptions& options, const std::string& programDirectory) {
  // A file that exists is the file meant, whatever its name looks like.
  const bool onServer = HasServerPart(name) && !os::IsExistingFile(name);
  // The file first: a missing database says so even when the settings are missing too.
  if (!onServer && (name.empty() || !os::IsExistingFile(name))) {
    std::fprintf(stderr, "%s\n", kMissingFileText);
    return {kExitUsage, "no such database file"};
  }
  TTerminalWindow window(stderr, isatty(fileno(stderr)) != 0);
  try {
    TConversionComponents components;
    LoadSettingsInto(options.SettingsPath, programDirectory, components.pFIBDatabase1, TakeCredentialsFromEnvironment);
    // The file that was checked is the file opened: a relative name could also be
    // an alias of the server's, or read as a server part.
    const std::string database = onServer ? name : os::AbsolutePath(name);
    if (options.Check) return CheckOne(database, components);
    const TWindowOperations operations = window.Operations(StopSignalArrived);
    if (onServer)
      RunConversionOnServer(name, components, operations);
    else
      RunConversion(database, components, operations);
  } catch (const ERunInterrupted& stop) {
    window.Finish();
    // A check has written nothing: there are no rows done to tell.
    if (options.Check) {
      std::fprintf(stderr, "%s\n", stop.what());
      return {kExitInterrupted, "interrupted"};
    }
    const std::string line = std::string(stop.what()) + " Rows done: " + RowsDone(window) + ".";
    std::fprintf(stderr, "%s\n", line.c_str());
    return {kExitInterrupted, "interrupted: " + RowsDone(window)};
  } catch (const ERowsLeft& left) {
    window.Finish(true);  // the run went through both passes
    std::fputs(ForTerminal(ErrorDisplayText(left.what())).c_str(), stderr);
    return {kExitFailed, "rows left: " + OneLine(left.what())};
  } catch (const EAbort&) {
    window.Finish();
    return {kExitFailed, "failed"};
  } catch (...) {
    window.Finish();
    const std::string message = ErrorDisplayMessage(std::current_exception()).value_or("");
    std::fputs(ForTerminal(message).c_str(), stderr);
    return {kExitFailed, "failed: " + OneLine(message)};
  }
  window.Finish();
  if (window.MissingFileShown()) return {kExitUsage, "no such database file"};
  return {kExitDone, "converted: " + PassCounts(window)};
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything can start a thread: see stop_signals.h.
  BlockStopSignals();

  TOptions options;
  bool onlyDatabases = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (onlyDatabases || arg.empty() || arg[0] != '-' || arg == "-") {
      options.Databases.push_back(arg);
    } else if (arg == "--") {
      onlyDatabases = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsageLine, stdout);
      std::fputs(kHelp, stdout);
      return kExitDone;
    } else if (arg == "--version") {
      std::printf("ostconvert-cli %s\n", OSTCONVERT_VERSION);
      return kExitDone;
    } else if (arg == "--check") {
      options.Check = true;
    } else if (arg == "--settings") {
      if (i + 1 >= argc) return Usage("--settings needs a file name");
      options.SettingsPath = argv[++i];
    } else if (arg.rfind("--settings=", 0) == 0) {
      options.SettingsPath = arg.substr(std::strlen("--settings="));
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  if (options.Databases.empty()) return Usage("no database file given");

  const std::string programDirectory = os::ProgramDirectory();
  if (options.SettingsPath.empty()) options.SettingsPath = os::JoinPath(programDirectory, kSettingsFileName);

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
    if (several) std::fprintf(stderr, "%s%s:\n", outcomes.empty() ? "" : "\n", name.c_str());
    outcomes.push_back(ConvertOne(name, options, programDirectory));
    if (Severity(outcomes.back().ExitCode) > Severity(exitCode)) exitCode = outcomes.back().ExitCode;
  }
  if (several) {
    std::fputs("\nSummary:\n", stderr);
    for (size_t i = 0; i < outcomes.size(); ++i)
      std::fprintf(stderr, "%s: %s\n", options.Databases[i].c_str(), outcomes[i].Summary.c_str());
  }
  return exitCode;
}
