#include <signal.h>

#include <atomic>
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
  // The run's thread and its stop guard's both ask: whichever takes the signal
  // off the queue tells the other through the flag.
  static std::atomic<bool> arrived{false};
  if (arrived.load()) return true;
  const sigset_t set = StopSignals();
  const timespec noWait{};
  siginfo_t info;
  if (sigtimedwait(&set, &info, &noWait) > 0) arrived.store(true);
  return arrived.load();
}

const char* StopSignalNames() { return _("Ctrl-C or SIGTERM"); }

}  // namespace ostconvert
