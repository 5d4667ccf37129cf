// ostconvert: the program's start-up and shut-down.
//
// The application object comes first (it fixes the title from the program
// file's name), then the one window with its components and greeting; the event
// loop runs until the window is closed. Destroying the window at the end rolls
// back what is still active and detaches, silently.
#include "qt/Unit1.h"
#include "qt/application.h"

int main(int argc, char** argv) {
  ostconvert::TApplication application(argc, argv);

  // No settings file named: each Start reads the first of the usual places.
  ostconvert::TForm1 Form1(QString(), QCoreApplication::applicationDirPath());
  // A Linux starter has no way to ask for a maximised or minimised first window.
  Form1.ShowWithCommand(ostconvert::TShowCommand::Normal);
  return application.exec();
}
