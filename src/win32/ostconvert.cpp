// ostconvert: start-up and shut-down of the Windows program.
#include <windows.h>

#include "win32/application.h"
#include "win32/unit1.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
  using namespace ostconvert::win32;
  TApplication application;  // the title comes from the program file's name
  application.Initialize();
  {
    TForm1 form(application);  // the window, its controls and components; FormCreate
    application.SetMainWindow(form.Handle());
    form.Show(showCommand);
    application.Run();
  }  // the window goes, and with it what the database components still hold
  return 0;
}
