// A TCP relay between a client and the loopback server that can fall silent: it
// listens on 127.0.0.1 (a port of the system's choosing), connects each client
// to 127.0.0.1:serverPort and passes bytes on both ways until Silence(). From
// then on it keeps every connection open and reads what arrives from either
// side, passing nothing on and closing nothing: a network that has gone quiet
// with TCP still up, as a cable pulled behind a router leaves it. Destruction
// closes every connection, so the server then sees its clients go.
#pragma once

#include <atomic>
#include <thread>

namespace ostconvert::test {

class SilentRelay {
 public:
  explicit SilentRelay(int serverPort = 3050);
  ~SilentRelay();
  SilentRelay(const SilentRelay&) = delete;
  SilentRelay& operator=(const SilentRelay&) = delete;

  int Port() const { return port_; }
  void Silence() { silent_.store(true); }
  // Bytes either side sent since Silence(), which the other never got: more
  // than 0 once the client waits for a reply that cannot come.
  long long Swallowed() const { return swallowed_.load(); }

 private:
  void Serve();

  const int serverPort_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<bool> silent_{false};
  std::atomic<long long> swallowed_{0};
  std::thread thread_;
};

}  // namespace ostconvert::test
