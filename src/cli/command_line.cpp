#include "cli/command_line.h"

#include <ibase.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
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
#include "platform/translation.h"
#include "settings/deployment_settings.h"
#include "settings/settings_location.h"
#include "window/error_display.h"
#include "window/window_texts.h"

namespace ostconvert {
namespace {

// The usage line, then the help's paragraphs; the settings' places and the
// signals that stop a run come between them (SettingsHelp, StopSignalNames).
const char* UsageLine() { return _("usage: ostconvert-cli [--check] [--settings FILE] DATABASE..."); }
constexpr const char* kHelp =
    N_("Converts each DATABASE from the layout of versions 4.8/4.9 to that of 4.7, one\n"
       "after another: every <urlsub> and <url   > tag of dbtable.xmldsc becomes <url>,\n"
       "each row written back in a transaction of its own. Back the database up first\n"
       "(gbak -b), and close the product on every workplace, or rows it holds wait.\n"
       "\n");
// Then the forms of a DATABASE (DatabaseFormsHelp), then the options.
constexpr const char* kHelpOptions =
    N_("Options:\n"
       "  --check          only count, per pass, the rows the conversion would select and\n"
       "                   how many of them it would change, and name the rows it would\n"
       "                   leave as they are; writes nothing. What would refuse the run\n"
       "                   (a read-only database, a missing right) fails the check\n");
// Then the settings' places (SettingsHelp), then the rest.
constexpr const char* kHelpAfterSettings =
    N_("  --version        print the version and exit\n"
       "  -h, --help       print this help and exit\n"
       "  --               every argument after it is a DATABASE\n"
       "\n"
       "ISC_USER and ISC_PASSWORD, when set, take the place of the settings' user_name\n"
       "and password, which the settings file may then leave out; with both set and no\n"
       "settings file, the built-in defaults serve for the rest. A refused login says\n"
       "where each came from. A password is never taken from the command line.\n"
       "\n");
// {1}: "Ctrl-C or SIGTERM", or what stops a run on this system. Then the
// examples (ExamplesHelp).
constexpr const char* kHelpStop =
    N_("{1} stops after the current row's transaction has ended\n"
       "(a server call that does not return, on a silent network, is cut short within\n"
       "seconds); the next run goes on from there.\n"
       "\n"
       "Exit codes: 0 converted, or --check found nothing to convert; 3 --check found\n"
       "rows that would change; 1 a run failed or left rows (--check: would leave rows\n"
       "and change none); 2 no such database file, or a wrong command line; 130\n"
       "interrupted. With several databases, the worst.\n"
       "\n");

constexpr char kProgram[] = "ostconvert-cli";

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
    return _(
        "  --settings FILE  the connection's settings, by default ostconvert.conf beside\n"
        "                   the program\n");
  return Subst(_("  --settings FILE  the connection's settings; without it, the first that exists\n"
                 "                   of $XDG_CONFIG_HOME/ostconvert/ostconvert.conf (by default\n"
                 "                   ~/.config/ostconvert/ostconvert.conf),\n"
                 "                   {1} and ostconvert.conf beside\n"
                 "                   the program\n"),
               {os::JoinPath(system, kSettingsFileName)});
}

// A message headed by the program's name, as usage errors and run failures are.
std::string FromProgram(const std::string& message) { return std::string(kProgram) + ": " + message; }

int Usage(const std::string& problem) {
  if (!problem.empty()) Err().WriteLine(FromProgram(problem));
  Err().Write(std::string(UsageLine()) + "\n" + _("Try 'ostconvert-cli --help' for more.") + "\n");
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
  double Seconds = -1;  // how long the database took; < 0: it was not begun
};

std::string Duration(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return Subst(_("{1} s"), {text});
}

// Each pass's caption and what(pass), in pass order and comma-separated, as the
// summary and the stop's message name them.
std::string PerPass(const std::function<std::string(int pass)>& what) {
  std::string text;
  for (int pass = 0; pass < kPassCount; ++pass)
    text += std::string(pass > 0 ? ", " : "") + PassCaption(pass) + " " + what(pass);
  return text;
}

std::string PassCounts(const TTerminalWindow& window) {
  return PerPass([&](int pass) { return window.Counter(pass); });
}

std::string RowsDone(const TTerminalWindow& window) {
  return PerPass([&](int pass) {
    const int done = window.Done(pass);
    return Subst(P_("{1} row", "{1} rows", static_cast<unsigned long>(done)), {std::to_string(done)});
  });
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
  return Subst(_("The user name was taken from {1}, the password from {2}."), {sources.UserName, sources.Password}) +
         "\n";
}

TOutcome CheckOne(const TConversionCheck& check) {
  TOutcome outcome;
  std::string counts;
  int wouldChange = 0;
  for (const TPassCheck& pass : check.Passes) {
    std::string line =
        std::string(PassCaption(PassIndex(pass.CounterLabel))) + "  " +
        Subst(_("{1} selected, {2} would change"), {std::to_string(pass.Selected), std::to_string(pass.WouldChange)});
    if (pass.NotWritten > 0) line += ", " + Subst(_("{1} would not be written"), {std::to_string(pass.NotWritten)});
    Err().WriteLine(line);
    counts += (counts.empty() ? "" : ", ") + line;
    wouldChange += pass.WouldChange;
  }
  const std::string left = check.Left.Message(TRowsLeft::WouldBe);
  if (!left.empty()) Err().Write(ForTerminal(TextAsUtf8(left)));
  // 3 only when a run would change a row; rows it would leave make the check fail.
  if (wouldChange > 0) {
    outcome.ExitCode = kExitWouldChange;
    outcome.Summary = Subst(_("rows would change: {1}"), {counts});
  } else if (check.Left.Count() > 0) {
    outcome.ExitCode = kExitFailed;
    outcome.Summary = Subst(_("rows would be left: {1}"), {counts});
  } else {
    outcome.Summary = Subst(_("nothing to convert: {1}"), {counts});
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
      Err().WriteLine(FromProgram(stop.what()));
      return {kExitInterrupted, _("interrupted")};
    }
    Err().WriteLine(FromProgram(std::string(stop.what()) + " " +
                                Subst(_("Rows done: {1}. A new run goes on from there."), {RowsDone(window)})));
    return {kExitInterrupted, Subst(_("interrupted: {1}"), {RowsDone(window)})};
  } catch (const ERowsLeft& left) {
    window.Finish(TTerminalWindow::TRunEnd::BothPassesRan);
    const std::string message = TextAsUtf8(left.what());
    Err().Write(ForTerminal(FromProgram(ErrorDisplayText(message))));
    return {kExitFailed, Subst(_("rows left: {1}"), {OneLine(message)})};
  } catch (const EAbort&) {
    window.Finish();
    return {kExitFailed, _("failed")};
  } catch (...) {
    window.Finish();
    std::string message = TextAsUtf8(ErrorDisplayMessage(std::current_exception()).value_or(""));
    try {
      throw;
    } catch (const EFIBInterBaseError& e) {
      if (e.HasErrorCode(isc_login)) message = ForTerminal(message) + LoginSourcesLine(sources);
    } catch (...) {
    }
    Err().Write(ForTerminal(FromProgram(message)));
    return {kExitFailed, Subst(_("failed: {1}"), {OneLine(message)})};
  }
  window.Finish();
  if (window.MissingFileShown()) {
    // Under its name when there are several; one alone is named here.
    if (options.Databases.size() == 1)
      Err().WriteLine(FromProgram(Subst(_("no such database file: {1}; check the name, or give a server's name "
                                          "with the file's path on it (host:/path/db.fdb)."),
                                        {TextAsUtf8(name)})));
    return {kExitUsage, _("no such database file")};
  }
  return {kExitDone, Subst(_("converted: {1}"), {PassCounts(window)})};
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  const std::string programDirectory = os::ProgramDirectory();
  UseLanguage(LanguageOfEnvironment(), CatalogueFolder(programDirectory));
  TOptions options;
  bool onlyDatabases = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (onlyDatabases || arg.empty() || arg[0] != '-' || arg == "-") {
      options.Databases.push_back(arg);
    } else if (arg == "--") {
      onlyDatabases = true;
    } else if (arg == "--help" || arg == "-h") {
      Out().Write(std::string(UsageLine()) + "\n" + _(kHelp) + _(DatabaseFormsHelp()) + _(kHelpOptions) +
                  SettingsHelp() + _(kHelpAfterSettings) + Subst(_(kHelpStop), {StopSignalNames()}) +
                  _(ExamplesHelp()));
      return kExitDone;
    } else if (arg == "--version") {
      Out().WriteLine(std::string(kProgram) + " " + OSTCONVERT_VERSION);
      return kExitDone;
    } else if (arg == "--check") {
      options.Check = true;
    } else if (arg == "--settings" || arg.rfind("--settings=", 0) == 0) {
      if (arg == "--settings" && i + 1 >= argc) return Usage(_("--settings needs a file name"));
      options.SettingsPath = arg == "--settings" ? argv[++i] : arg.substr(std::strlen("--settings="));
      // An empty name would mean the default places: not what was asked for.
      if (options.SettingsPath.empty()) return Usage(_("--settings needs a file name"));
    } else {
      return Usage(Subst(_("unknown option {1}"), {TextAsUtf8(arg)}));
    }
  }
  if (options.Databases.empty()) return Usage(_("no database file given"));

  const bool several = options.Databases.size() > 1;
  std::vector<TOutcome> outcomes;
  int exitCode = kExitDone;
  for (const std::string& name : options.Databases) {
    // A stop between databases leaves the rest untouched.
    if (StopSignalArrived()) {
      outcomes.push_back({kExitInterrupted, _("not started (interrupted)")});
      exitCode = kExitInterrupted;
      continue;
    }
    if (several) Err().WriteLine(std::string(outcomes.empty() ? "" : "\n").append(TextAsUtf8(name)) + ":");
    const auto began = std::chrono::steady_clock::now();
    outcomes.push_back(ConvertOne(name, options, programDirectory));
    outcomes.back().Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (Severity(outcomes.back().ExitCode) > Severity(exitCode)) exitCode = outcomes.back().ExitCode;
  }
  if (several) {
    std::string summary = "\n" + std::string(_("Summary:")) + "\n";
    for (size_t i = 0; i < outcomes.size(); ++i) {
      summary += TextAsUtf8(options.Databases[i]) + ": " + outcomes[i].Summary;
      if (outcomes[i].Seconds >= 0) summary += " (" + Duration(outcomes[i].Seconds) + ")";
      summary += "\n";
    }
    Err().Write(summary);
  }
  return exitCode;
}

}  // namespace ostconvert
