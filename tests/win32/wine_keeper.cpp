// Holds a wine session open for the tests: it brings up the desktop (and with it
// wine's background processes) with no output pipe of a test attached, and stays
// until it is ended.
#include <windows.h>

int main() {
  ::GetDesktopWindow();  // makes wine start the desktop's process now
  ::Sleep(INFINITE);
  return 0;
}
