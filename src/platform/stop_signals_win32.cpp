#include <windows.h>

#include <atomic>

#include "platform/stop_signals.h"
#include "platform/translation.h"

namespace ostconvert {

namespace {

// Set by the console's control thread, read by the main thread.
std::atomic<bool> stopArrived{false};

BOOL WINAPI TakeStopEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;  // closing the console still ends us
  stopArrived.store(true);
  return TRUE;  // the default handler would end the program mid-row
}

}  // namespace

void BlockStopSignals() { ::SetConsoleCtrlHandler(TakeStopEvent, TRUE); }

bool StopSignalArrived() { return stopArrived.load(); }

const char* StopSignalNames() { return _("Ctrl-C or Ctrl-Break"); }

}  // namespace ostconvert
