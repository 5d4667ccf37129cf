// A TCP relay that puts a LAN between the client and a server on this machine:
// it listens on 127.0.0.1 (a port of the system's choosing), connects each client
// it accepts to 127.0.0.1:serverPort and forwards both ways, holding every byte
// back `delay` after it arrived before passing it on, in each direction.
//
// It runs on one thread of its own and is bounded: at most kMaxConnections at a
// time (more are closed at once) and at most kMaxHeld bytes held per direction
// (it stops reading that side until they are passed on). It stops when the object
// is destroyed, and with the process: nothing is left to kill. Construction
// throws when it cannot listen.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace ostconvert::bench {

class DelayRelay {
 public:
  static constexpr int kMaxConnections = 16;
  static constexpr size_t kMaxHeld = 4u << 20;

  DelayRelay(int serverPort, std::chrono::microseconds delay);
  ~DelayRelay();
  DelayRelay(const DelayRelay&) = delete;
  DelayRelay& operator=(const DelayRelay&) = delete;

  int Port() const { return port_; }
  std::chrono::microseconds Delay() const { return delay_; }
  // The relay thread's CPU time so far: the client's figures leave it out.
  double CpuSeconds() const;
  // The mean time bytes were held beyond `delay` (waking up is never exact), in
  // microseconds, over every chunk passed on so far.
  double MeanLateMicroseconds() const;

 private:
  void Serve();

  const int serverPort_;
  const std::chrono::microseconds delay_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};  // a pipe: a byte on it ends Serve
  int port_ = 0;
  std::atomic<long long> chunks_{0}, lateNanoseconds_{0};
  std::thread thread_;
};

}  // namespace ostconvert::bench
