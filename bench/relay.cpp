#include "relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostconvert::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Waking up takes some microseconds beyond the time asked for: the last stretch
// before a chunk is due is spent polling without sleep, so that the delay is the
// one asked for rather than the scheduler's.
constexpr std::chrono::microseconds kSpin(60);

sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

void NoDelay(int fd) {
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

struct Chunk {
  Clock::time_point due;
  std::string bytes;
  size_t sent = 0;
};

// One direction of a connection: what came from `from` and waits to go to `to`.
struct Direction {
  Direction(int source, int destination) : from(source), to(destination) {}
  int from, to;
  std::deque<Chunk> held;
  size_t heldBytes = 0;
  bool ended = false;    // `from` has sent its end
  bool shut = false;     // and that end has been passed on
  bool blocked = false;  // `to` took no more: wait until it is writable

  bool WantsRead() const { return !ended && heldBytes < DelayRelay::kMaxHeld; }
};

struct Connection {
  Connection(int client, int server) : up{client, server}, down{server, client} {}
  ~Connection() {
    ::close(up.from);
    ::close(up.to);
  }
  Direction up, down;
  bool failed = false;
  bool Done() const { return failed || (up.shut && down.shut); }
};

}  // namespace

DelayRelay::DelayRelay(int serverPort, std::chrono::microseconds delay) : serverPort_(serverPort), delay_(delay) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in a = Loopback(0);
  socklen_t length = sizeof a;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listener_, kMaxConnections) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
    const std::string error = std::strerror(errno);
    if (listener_ >= 0) ::close(listener_);
    throw std::runtime_error("the relay cannot listen on 127.0.0.1: " + error);
  }
  port_ = ntohs(a.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

DelayRelay::~DelayRelay() {
  const char stop = 0;
  while (::write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  ::close(wake_[0]);
  ::close(wake_[1]);
  ::close(listener_);
}

double DelayRelay::CpuSeconds() const {
  clockid_t clock{};
  timespec t{};
  if (pthread_getcpuclockid(const_cast<std::thread&>(thread_).native_handle(), &clock) != 0 ||
      clock_gettime(clock, &t) != 0)
    return 0;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double DelayRelay::MeanLateMicroseconds() const {
  const long long n = chunks_.load();
  return n == 0 ? 0 : static_cast<double>(lateNanoseconds_.load()) / 1e3 / static_cast<double>(n);
}

void DelayRelay::Serve() {
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);  // this thread's sleeps end when asked
  std::vector<std::unique_ptr<Connection>> connections;
  std::vector<char> buffer(64 * 1024);
  std::vector<pollfd> fds;

  // Passes on what is due; a failed send ends the connection.
  const auto flush = [&](Connection& c, Direction& d, Clock::time_point now) {
    while (!c.failed && !d.blocked && !d.held.empty() && d.held.front().due <= now) {
      Chunk& chunk = d.held.front();
      const ssize_t n =
          ::send(d.to, chunk.bytes.data() + chunk.sent, chunk.bytes.size() - chunk.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
          d.blocked = true;
        else if (errno != EINTR)
          c.failed = true;
        continue;
      }
      if (chunk.sent == 0) {  // its first bytes went out: as late as it was
        ++chunks_;
        lateNanoseconds_ += std::chrono::duration_cast<std::chrono::nanoseconds>(now - chunk.due).count();
      }
      chunk.sent += static_cast<size_t>(n);
      if (chunk.sent == chunk.bytes.size()) {
        d.heldBytes -= chunk.bytes.size();
        d.held.pop_front();
      }
    }
    if (!c.failed && d.ended && d.held.empty() && !d.shut) {
      ::shutdown(d.to, SHUT_WR);
      d.shut = true;
    }
  };
  const auto receive = [&](Connection& c, Direction& d, Clock::time_point now) {
    const ssize_t n = ::recv(d.from, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n > 0) {
      d.held.push_back({now + delay_, std::string(buffer.data(), static_cast<size_t>(n))});
      d.heldBytes += static_cast<size_t>(n);
    } else if (n == 0) {
      d.ended = true;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      c.failed = true;
    }
  };
  const auto accept = [&] {
    for (;;) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (client < 0) return;
      if (connections.size() >= static_cast<size_t>(kMaxConnections)) {
        ::close(client);
        continue;
      }
      const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_in to = Loopback(serverPort_);
      // A connect to this machine's loopback completes or fails at once.
      if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        if (server >= 0) ::close(server);
        ::close(client);
        continue;
      }
      ::fcntl(server, F_SETFL, ::fcntl(server, F_GETFL) | O_NONBLOCK);
      NoDelay(client);
      NoDelay(server);
      connections.push_back(std::make_unique<Connection>(client, server));
    }
  };

  for (;;) {
    Clock::time_point now = Clock::now();
    for (auto& c : connections) {
      flush(*c, c->up, now);
      flush(*c, c->down, now);
    }
    std::erase_if(connections, [](const std::unique_ptr<Connection>& c) { return c->Done(); });

    fds.clear();
    fds.push_back({wake_[0], POLLIN, 0});
    fds.push_back({listener_, POLLIN, 0});
    Clock::time_point next = Clock::time_point::max();
    for (auto& c : connections) {
      // Each socket is one direction's source and the other's destination.
      const auto events = [](const Direction& in, const Direction& out) {
        return static_cast<short>((in.WantsRead() ? POLLIN : 0) | (out.blocked ? POLLOUT : 0));
      };
      // A socket with nothing asked of it is left out (a negative fd): a hang-up it
      // reported would wake the loop again and again.
      const auto entry = [](int fd, short asked) { return pollfd{asked != 0 ? fd : -1, asked, 0}; };
      fds.push_back(entry(c->up.from, events(c->up, c->down)));
      fds.push_back(entry(c->down.from, events(c->down, c->up)));
      for (const Direction* d : {&c->up, &c->down})
        if (!d->blocked && !d->held.empty()) next = std::min(next, d->held.front().due);
    }
    timespec timeout{};
    timespec* wait = nullptr;  // nothing held: sleep until something arrives
    if (next != Clock::time_point::max()) {
      const auto sleep = std::max(std::chrono::nanoseconds(0),
                                  std::chrono::duration_cast<std::chrono::nanoseconds>(next - now - kSpin));
      timeout.tv_sec = static_cast<time_t>(sleep.count() / 1000000000);
      timeout.tv_nsec = static_cast<long>(sleep.count() % 1000000000);
      wait = &timeout;
    }
    if (::ppoll(fds.data(), fds.size(), wait, nullptr) < 0 && errno != EINTR) return;
    now = Clock::now();
    if (fds[0].revents != 0) return;
    if (fds[1].revents & POLLIN) accept();
    for (size_t i = 0, f = 2; i < connections.size() && f + 1 < fds.size(); ++i, f += 2) {
      Connection& c = *connections[i];
      // A hang-up shows in a read as the end.
      const short any = POLLIN | POLLHUP;
      if ((fds[f].revents & POLLOUT) != 0) c.down.blocked = false;
      if ((fds[f + 1].revents & POLLOUT) != 0) c.up.blocked = false;
      if ((fds[f].revents & any) != 0 && c.up.WantsRead()) receive(c, c.up, now);
      if ((fds[f + 1].revents & any) != 0 && c.down.WantsRead()) receive(c, c.down, now);
      if (((fds[f].revents | fds[f + 1].revents) & POLLERR) != 0) c.failed = true;
    }
  }
}

}  // namespace ostconvert::bench
