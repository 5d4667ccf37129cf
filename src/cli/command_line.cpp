/*
 * Turns one command line into an exit code: it sets the language, parses the arguments, answers
 * help, version and usage errors at once, and otherwise converts or checks the named databases one
 * after another. Each database gets its own terminal window, and whatever its run throws is turned
 * into an outcome of exit code and summary text, so one failure does not keep the next database
 * from its turn. The outcomes are kept in the order of the databases, because the closing summary
 * pairs the two by index. Help and version go to the environment's Out, everything else to its
 * Err.
 */
#include "cli/command_line.h"

#include <ibase.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/console_stream.h"
#include "cli/help_texts.h"
#include "cli/options.h"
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
// N_ only marks the text for the catalogue; HelpText translates it with _ when it is called, after
// the language has been set. The help is cut into pieces where text that depends on the system has
// to go in between.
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

// Ranks the exit codes for picking the worst of several databases, since their numbers are not in
// that order: 0, 3, 2, 1, then 130. A database that would change (3) beside a missing one (2) ends
// in 2, and a failed one (1) outranks both. The default covers kExitInterrupted, so a new code
// without a case here would rank as high as an interruption.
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

// The places the settings file is looked for, as the platform gives them.
std::string SettingsHelp() {
  // An empty folder means the system has no such place, so the help names only the one beside the
  // program.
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

// Server messages end in CR LF; a terminal wants LF.
std::string ForTerminal(std::string text) {
  // Erases only the CR, so the LF of each pair stays and a lone CR is left alone. The text always
  // comes out ending in LF, an empty one as a bare LF; one that already ends so gets no second, so
  // a text may pass through here twice, as in Failed.
  for (size_t p; (p = text.find("\r\n")) != std::string::npos;) text.erase(p, 1);
  if (text.empty() || text.back() != '\n') text += '\n';
  return text;
}

// A wrong command line: the problem, then the usage line and where to read more.
int Usage(TTextStream& err, const std::string& problem) {
  err.WriteLine(FromProgram(problem));
  err.Write(std::string(UsageLine()) + "\n" + _("Try 'ostconvert-cli --help' for more.") + "\n");
  return kExitUsage;
}

// What one database came to. Summary is a piece of a line without its LF; WriteSummary puts the
// name before it and the time after it.
struct TOutcome {
  int ExitCode = kExitDone;
  std::string Summary;
  double Seconds = -1;  // how long the database took; < 0: it was not begun
};

// One decimal: 3.27 seconds gives "3.3 s" in the untranslated text.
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

// The counters as the window words them, for a finished run; RowsDone gives plain numbers of rows
// instead, for an interrupted one.
std::string PassCounts(const TTerminalWindow& window) {
  return PerPass([&](int pass) { return window.Counter(pass); });
}

std::string RowsDone(const TTerminalWindow& window) {
  return PerPass([&](int pass) {
    const int done = window.Done(pass);
    // The number is passed twice: once to choose the singular or plural form, once as text to fill
    // {1}.
    return Subst(P_("{1} row", "{1} rows", static_cast<unsigned long>(done)), {std::to_string(done)});
  });
}

// For a login the server refused: where each credential came from, so that the
// administrator knows what to mend. Never a value.
std::string LoginSourcesLine(const TCredentialSources& sources) {
  return Subst(_("The user name was taken from {1}, the password from {2}."), {sources.UserName, sources.Password}) +
         "\n";
}

std::string HelpText() {
  return std::string(UsageLine()) + "\n" + _(kHelp) + _(DatabaseFormsHelp()) + _(kHelpOptions) + SettingsHelp() +
         _(kHelpAfterSettings) + Subst(_(kHelpStop), {StopSignalNames()}) + _(ExamplesHelp());
}

// The databases of one command line, one after another, each with its outcome;
// every text goes to the environment's Err.
class TDatabaseRuns {
 public:
  // Keeps references only, so the options and the environment must outlive the object.
  TDatabaseRuns(const TOptions& options, const TCommandLineEnvironment& environment)
      : options_(options), environment_(environment), err_(environment.Err) {}

  // Every database, then with several the summary; the worst exit code.
  int Run();

 private:
  // An unset callback counts as no stop; it is tested first because it cannot be called then.
  bool StopArrived() const { return environment_.StopArrived && environment_.StopArrived(); }
  // ISC_USER and ISC_PASSWORD, as Firebird's own tools read them.
  TCredentials CredentialsFromEnvironment() const;
  TOutcome ConvertOne(const std::string& name);
  TOutcome CheckOne(const TConversionCheck& check);
  TOutcome Interrupted(const ERunInterrupted& stop, TTerminalWindow& window);
  TOutcome Failed(const TCredentialSources& sources);
  TOutcome MissingFile(const std::string& name);
  void WriteSummary(const std::vector<TOutcome>& outcomes);

  const TOptions& options_;
  const TCommandLineEnvironment& environment_;
  TTextStream& err_;
};

// Each value travels with the name of its variable, so that a refused login can be told by source.
// Without a lookup callback both values are empty.
TCredentials TDatabaseRuns::CredentialsFromEnvironment() const {
  const auto variable = [&](const char* name) {
    return environment_.Variable ? environment_.Variable(name) : std::string();
  };
  return {variable("ISC_USER"), "ISC_USER", variable("ISC_PASSWORD"), "ISC_PASSWORD"};
}

// Writes a line per pass and gathers the same lines, comma-separated, for the summary. Rows that
// would change decide the result before rows that would be left: with 3 to change and 2 to leave
// the code is 3, with none to change and 2 to leave it is 1, with neither it stays 0.
TOutcome TDatabaseRuns::CheckOne(const TConversionCheck& check) {
  TOutcome outcome;
  std::string counts;
  int wouldChange = 0;
  for (const TPassCheck& pass : check.Passes) {
    std::string line =
        std::string(PassCaption(PassIndex(pass.CounterLabel))) + "  " +
        Subst(_("{1} selected, {2} would change"), {std::to_string(pass.Selected), std::to_string(pass.WouldChange)});
    if (pass.NotWritten > 0) line += ", " + Subst(_("{1} would not be written"), {std::to_string(pass.NotWritten)});
    err_.WriteLine(line);
    counts += (counts.empty() ? "" : ", ") + line;
    wouldChange += pass.WouldChange;
  }
  const std::string left = check.Left.Message(TRowsLeft::WouldBe);
  if (!left.empty()) err_.Write(ForTerminal(TextAsUtf8(left)));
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

// The window is finished before the message is written, and its row counts are still read
// afterwards.
TOutcome TDatabaseRuns::Interrupted(const ERunInterrupted& stop, TTerminalWindow& window) {
  window.Finish();
  // A check has written nothing: there are no rows done to tell.
  if (options_.Check) {
    err_.WriteLine(FromProgram(stop.what()));
    return {kExitInterrupted, _("interrupted")};
  }
  err_.WriteLine(FromProgram(std::string(stop.what()) + " " +
                             Subst(_("Rows done: {1}. A new run goes on from there."), {RowsDone(window)})));
  return {kExitInterrupted, Subst(_("interrupted: {1}"), {RowsDone(window)})};
}

// The window and the sources stand outside the try because the handlers need them; the components
// stand inside, so they are already destroyed when a handler runs. The catch-all must stay last,
// as it would take the exceptions that have endings of their own.
TOutcome TDatabaseRuns::ConvertOne(const std::string& name) {
  TTerminalWindow window(err_);
  TCredentialSources sources;
  try {
    TConversionComponents components;
    // Sources points at the local above, which Failed reads to say where the login came from.
    const TStartRequest request{.DatabaseName = name,
                                .ServerNames = TServerNames::Allowed,
                                .SettingsPath = options_.SettingsPath,
                                .ProgramDirectory = environment_.ProgramDirectory,
                                .StandIns = CredentialsFromEnvironment(),
                                .Sources = &sources,
                                .StopArrived = environment_.StopArrived};
    const TWindowOperations operations = window.Operations(environment_.StopArrived);
    if (options_.Check) {
      const std::optional<TConversionCheck> check = StartCheck(request, components, operations);
      if (check) return CheckOne(*check);
    } else {
      StartConversion(request, components, operations);
    }
  } catch (const ERunInterrupted& stop) {
    return Interrupted(stop, window);
  } catch (const ERowsLeft& left) {
    window.Finish(TTerminalWindow::TRunEnd::BothPassesRan);
    // The message may run over several lines: the terminal gets it whole, the summary gets it
    // through OneLine.
    const std::string message = TextAsUtf8(left.what());
    err_.Write(ForTerminal(FromProgram(ErrorDisplayText(message))));
    return {kExitFailed, Subst(_("rows left: {1}"), {OneLine(message)})};
  } catch (const EAbort&) {
    // Writes no message here: only the exit code and the summary's word tell of it.
    window.Finish();
    return {kExitFailed, _("failed")};
  } catch (...) {
    window.Finish();
    return Failed(sources);
  }
  window.Finish();
  // A missing file arrives as a flag on the window, not as an exception, so it has to be asked for
  // before the run is called converted.
  if (window.MissingFileShown()) return MissingFile(name);
  return {kExitDone, Subst(_("converted: {1}"), {PassCounts(window)})};
}

// Called inside the catch of the failure it tells.
TOutcome TDatabaseRuns::Failed(const TCredentialSources& sources) {
  // An exception without a text to display gives an empty message, and the program's name then
  // stands alone.
  std::string message = TextAsUtf8(ErrorDisplayMessage(std::current_exception()).value_or(""));
  try {
    // Rethrows the exception being handled just to learn its type; outside a handler this would
    // end the program. The catch-all below swallows every other type, so that an outcome is still
    // returned.
    throw;
  } catch (const EFIBInterBaseError& e) {
    // ForTerminal closes the server's message with an LF first, so that the sources start on their
    // own line.
    if (e.HasErrorCode(isc_login)) message = ForTerminal(message) + LoginSourcesLine(sources);
  } catch (...) {
  }
  err_.Write(ForTerminal(FromProgram(message)));
  return {kExitFailed, Subst(_("failed: {1}"), {OneLine(message)})};
}

TOutcome TDatabaseRuns::MissingFile(const std::string& name) {
  // Under its name when there are several; one alone is named here.
  if (options_.Databases.size() == 1)
    err_.WriteLine(FromProgram(Subst(_("no such database file: {1}; check the name, or give a server's name "
                                       "with the file's path on it (host:/path/db.fdb)."),
                                     {TextAsUtf8(name)})));
  // The code of a wrong command line, since the name given is what has to be mended.
  return {kExitUsage, _("no such database file")};
}

int TDatabaseRuns::Run() {
  const bool several = options_.Databases.size() > 1;
  std::vector<TOutcome> outcomes;
  int exitCode = kExitDone;
  for (const std::string& name : options_.Databases) {
    // A stop between databases leaves the rest untouched.
    if (StopArrived()) {
      // Seconds keeps its -1 here, so the summary shows no time for this database.
      outcomes.push_back({kExitInterrupted, _("not started (interrupted)")});
      // Set without comparing, as no code ranks above an interruption.
      exitCode = kExitInterrupted;
      // Goes on instead of leaving the loop, so that each remaining name still gets an outcome and
      // the indexes in WriteSummary keep matching.
      continue;
    }
    // A blank line separates each database from the one before; the first has none.
    if (several) err_.WriteLine(std::string(outcomes.empty() ? "" : "\n").append(TextAsUtf8(name)) + ":");
    const auto began = std::chrono::steady_clock::now();
    outcomes.push_back(ConvertOne(name));
    outcomes.back().Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // Codes 3, 0 and 2 in turn give 3, 3 and 2: a milder outcome never lowers the result.
    if (Severity(outcomes.back().ExitCode) > Severity(exitCode)) exitCode = outcomes.back().ExitCode;
  }
  if (several) WriteSummary(outcomes);
  return exitCode;
}

// Needs one outcome for each database, in the same order: the name comes from the options, the
// rest from the outcome at that index.
void TDatabaseRuns::WriteSummary(const std::vector<TOutcome>& outcomes) {
  std::string summary = std::string("\n") + _("Summary:") + "\n";
  for (size_t i = 0; i < outcomes.size(); ++i) {
    summary += TextAsUtf8(options_.Databases[i]) + ": " + outcomes[i].Summary;
    if (outcomes[i].Seconds >= 0) summary += " (" + Duration(outcomes[i].Seconds) + ")";
    summary += "\n";
  }
  err_.Write(summary);
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, const TCommandLineEnvironment& environment) {
  // Comes before anything is worded, so that help and usage errors are in the user's language too.
  UseLanguage(environment.Language, CatalogueFolder(environment.ProgramDirectory));
  const TOptions options = ParseOptions(args);
  switch (options.Command) {
    case TOptions::TCommand::Help:
      environment.Out.Write(HelpText());
      return kExitDone;
    case TOptions::TCommand::Version:
      environment.Out.WriteLine(std::string(kProgram) + " " + OSTCONVERT_VERSION);
      return kExitDone;
    case TOptions::TCommand::UsageError:
      return Usage(environment.Err, options.Problem);
    case TOptions::TCommand::Convert:
      break;
  }
  // The temporary lives until Run has returned, and the options it refers to outlive it.
  return TDatabaseRuns(options, environment).Run();
}

}  // namespace ostconvert
