// ostconvert: the program's start-up and shut-down.
//
// --version and --help are answered before anything needs a display. Then the
// application object (it fixes the title from the program file's name), then
// the one window with its components and greeting; the event loop runs until
// the window is closed. Destroying the window at the end rolls back what is
// still active and detaches, silently. SIGINT and SIGTERM end the program as
// closing its window does, a run stopping between rows first; the exit code is
// then 130 when a run was cut short, as the command line's. With no display to
// open the window on, the program says so in one line and exits with 2.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "database/fib_database.h"
#include "platform/os.h"
#include "platform/stop_signals.h"
#include "platform/translation.h"
#include "qt/Unit1.h"
#include "qt/application.h"
#include "qt/program_started.h"
#include "settings/settings_location.h"

namespace {

constexpr int kExitNoDisplay = 2;

std::string Help() {
  std::string places;
  for (const std::string& place : ostconvert::SettingsFilePlaces(ostconvert::os::ProgramDirectory()))
    places += "  " + place + "\n";
  return std::string(_("usage: ostconvert [Qt options]\n"
                       "       ostconvert --help | --version\n"
                       "\n"
                       "Opens the window that converts an Ostrello database from the layout of versions\n"
                       "4.8/4.9 to that of 4.7: name the database file and press Start. ostconvert-cli\n"
                       "does the same from the command line, with no display.\n"
                       "\n"
                       "At every Start the first of these settings files that exists is read:\n")) +
         places + "\n" +
         _("Options:\n"
           "  --version   print the version and exit\n"
           "  -h, --help  print this help and exit\n"
           "Qt's own options apply as well: -platform NAME, -display DISPLAY, -style STYLE.\n"
           "\n"
           "Exit status: 0 the window was closed; 130 Ctrl-C or SIGTERM ended the program\n"
           "during a run, which stopped between rows; 2 there is no display to open the\n"
           "window on.\n");
}

// Why Qt found no display, for the one line the program says.
std::string NoDisplayReason() {
  using ostconvert::Subst;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0')
    return Subst(_("the Qt platform \"{1}\" (QT_QPA_PLATFORM) cannot start"), {platform});
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0'))
    return _("DISPLAY is not set");
  if (display != nullptr && *display != '\0') return Subst(_("the display {1} cannot be opened"), {display});
  return Subst(_("the display {1} (WAYLAND_DISPLAY) cannot be opened"), {wayland});
}

// What Qt says while the application object is made: a fatal message (Qt's
// way of giving up on a display, which would abort with a core dump) ends the
// program with one line instead; the others are held and printed once the
// window's start is sure.
std::vector<std::string>& HeldMessages() {
  static std::vector<std::string> held;
  return held;
}

void StartMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg) {
    const std::string line = "ostconvert: " +
                             ostconvert::Subst(_("no display to open the window on: {1} (ostconvert-cli needs none)."),
                                               {NoDisplayReason()}) +
                             "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(kExitNoDisplay);
  }
  HeldMessages().push_back(text.toStdString());
}

}  // namespace

int main(int argc, char** argv) {
  // What it says on the terminal, before the window (which speaks Russian),
  // follows the locale, as the command line does.
  ostconvert::UseLanguage(ostconvert::LanguageOfEnvironment(),
                          ostconvert::CatalogueFolder(ostconvert::os::ProgramDirectory()));
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs("ostconvert " OSTCONVERT_VERSION "\n", stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(Help().c_str(), stdout);
      return 0;
    }
  }

  // Before QApplication or any thread: see platform/stop_signals.h.
  ostconvert::BlockStopSignals();
  const QtMessageHandler previous = qInstallMessageHandler(StartMessageHandler);
  ostconvert::TApplication application(argc, argv);
  qInstallMessageHandler(previous);
  for (const std::string& message : HeldMessages()) std::fprintf(stderr, "%s\n", message.c_str());

  // No settings file named: each Start reads the first of the usual places.
  ostconvert::TForm1 Form1(QString(), QCoreApplication::applicationDirPath());
  // A Linux starter has no way to ask for a maximised or minimised first window.
  Form1.ShowWithCommand(ostconvert::TShowCommand::Normal);
  Form1.StopWhen(ostconvert::StopSignalArrived);
  ostconvert::ProgramStarted(Form1);
  const int loopCode = application.exec();
  const int exitCode = Form1.RunInterrupted() ? 130 : loopCode;
  // A stop that had to abandon an attach: the client's exit handlers would wait
  // for it (database/fib_database.h).
  return ostconvert::FinishProgram(exitCode);
}
