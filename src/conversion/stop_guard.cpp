#include "conversion/stop_guard.h"

namespace ostconvert {

namespace {

constexpr std::chrono::milliseconds kAskEvery{50};

}  // namespace

TStopGuard::TStopGuard(TpFIBDatabase& database, std::function<bool()> stopArrived)
    : database_(database), stopArrived_(std::move(stopArrived)) {
  if (stopArrived_) thread_ = std::thread([this] { Watch(); });
}

TStopGuard::~TStopGuard() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    ending_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool TStopGuard::Wait(std::chrono::milliseconds time) {
  std::unique_lock<std::mutex> guard(lock_);
  return !wake_.wait_for(guard, time, [this] { return ending_; });
}

void TStopGuard::Watch() {
  while (!stopArrived_())
    if (!Wait(kAskEvery)) return;
  // A run between rows answers at its next row: a guard that is still alive
  // after the grace has a call that does not return.
  if (!Wait(kGrace)) return;
  if (database_.CancelOperation(TpFIBDatabase::TCancel::Raise)) cutShort_.store(true);
  if (!Wait(kAbandonAfter)) return;
  // The cancel did not reach the server, or the server does not answer.
  if (database_.CancelOperation(TpFIBDatabase::TCancel::Abandon)) cutShort_.store(true);
}

}  // namespace ostconvert
