// TStopGuard: a stop that a run or a check cannot answer because it waits inside
// a server call (a silent network, a server that no longer replies) still ends
// it within a few seconds.
//
// While the guard lives, a thread of its own asks stopArrived every 50 ms. Once
// it is true, the run has kGrace to stop at its next row as usual; if it has not
// ended by then, the guard asks the engine to cancel the call at work, and after
// kAbandonAfter more drops the attachment on the client's side, so that a call
// waiting on the network fails at once. The run then fails with the engine's or
// the network's error, after its usual clean-up (the server rolls back what was
// not committed); CutShort() says that the failure is the stop's.
//
// stopArrived must be safe to call from any thread (StopSignalArrived is).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "database/fib_database.h"

namespace ostconvert {

class TStopGuard {
 public:
  static constexpr std::chrono::milliseconds kGrace{1000};
  static constexpr std::chrono::milliseconds kAbandonAfter{1500};

  // Does nothing when stopArrived is empty.
  TStopGuard(TpFIBDatabase& database, std::function<bool()> stopArrived);
  ~TStopGuard();  // ends the thread; the guard then touches nothing
  TStopGuard(const TStopGuard&) = delete;
  TStopGuard& operator=(const TStopGuard&) = delete;

  // True once the guard has cancelled a call or dropped the attachment.
  bool CutShort() const { return cutShort_.load(); }

 private:
  void Watch();
  // Waits up to `time`; false when the guard is ending.
  bool Wait(std::chrono::milliseconds time);

  TpFIBDatabase& database_;
  const std::function<bool()> stopArrived_;
  std::atomic<bool> cutShort_{false};
  std::mutex lock_;
  std::condition_variable wake_;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace ostconvert
