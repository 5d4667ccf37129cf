#include <signal.h>

#include <ctime>

#include "platform/stop_signals.h"
#include "platform/translation.h"

namespace ostconvert {

namespace {

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void BlockStopSignals() {
  const sigset_t set = StopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool StopSignalArrived() {
  // Only the main thread asks, so a plain static is enough.
  static bool arrived = false;
  if (arrived) return true;
  const sigset_t set = StopSignals();
  const timespec noWait{};
  siginfo_t info;
  arrived = sigtimedwait(&set, &info, &noWait) > 0;
  return arrived;
}

const char* StopSignalNames() { return _("Ctrl-C or SIGTERM"); }

}  // namespace ostconvert
