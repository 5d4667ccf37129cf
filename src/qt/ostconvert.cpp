// ostconvert: the program's start-up and shut-down.
//
// The application object comes first (it fixes the title from the program
// file's name), then the one window with its components and greeting; the event
// loop runs until the window is closed. Destroying the window at the end rolls
// back what is still active and detaches, silently. SIGINT and SIGTERM end the
// program as closing the window does, a run stopping between rows first; the
// exit code is then 130 when a run was cut short, as the command line's.
#include <cstdio>
#include <cstdlib>

#include "database/fib_database.h"
#include "platform/stop_signals.h"
#include "qt/Unit1.h"
#include "qt/application.h"
#include "qt/program_started.h"

int main(int argc, char** argv) {
  // Before QApplication or any thread: see platform/stop_signals.h.
  ostconvert::BlockStopSignals();
  ostconvert::TApplication application(argc, argv);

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
  if (ostconvert::AbandonedAttachPending()) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
  }
  return exitCode;
}
