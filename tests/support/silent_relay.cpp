/*
 * One thread runs a poll loop that accepts clients, opens a server connection for each and copies
 * bytes between the two. The loop alone touches the paired sockets; the test's thread shares just
 * the silent flag and the swallowed count with it, both atomic, so there is no lock. The
 * destructor wakes the loop through a pipe, the loop closes its pairs as it ends, and the
 * destructor then closes the rest.
 */
#include "support/silent_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostconvert::test {

namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Writes all of it; blocking sockets, and the loopback takes a reply at once.
bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // Without MSG_NOSIGNAL a peer that has gone would raise SIGPIPE and by default end the whole
    // test process; here it is an ordinary false.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

SilentRelay::SilentRelay(int serverPort) : serverPort_(serverPort) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Port 0 asks the system for a free port; getsockname writes the chosen one back into a.
  sockaddr_in a = Loopback(0);
  socklen_t length = sizeof a;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("the relay cannot listen on 127.0.0.1: ") + std::strerror(errno));
  port_ = ntohs(a.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

SilentRelay::~SilentRelay() {
  const char stop = 0;
  while (::write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
  }
  // Joined before the closing below, since the loop polls these descriptors until it returns.
  thread_.join();
  for (int fd : {wake_[0], wake_[1], listener_}) ::close(fd);
}

void SilentRelay::Serve() {
  struct TPair {
    int Client, Server;
    bool ClientOpen = true, ServerOpen = true;
  };
  std::vector<TPair> pairs;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    // Rebuilt every turn so that indexes follow pairs: pair i has its client at 2 + 2i and its
    // server at 3 + 2i, so pair 1 is at 4 and 5.
    std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    for (const TPair& p : pairs) {
      // poll skips a negative descriptor and reports nothing for it; an ended side left in would
      // be ready at once on every turn.
      fds.push_back({p.ClientOpen ? p.Client : -1, POLLIN, 0});
      fds.push_back({p.ServerOpen ? p.Server : -1, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    if (fds[0].revents != 0) break;
    if (fds[1].revents & POLLIN) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_in to = Loopback(serverPort_);
      if (client >= 0 && server >= 0 && ::connect(server, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        // Each request and reply goes on at once, as the client sent it.
        const int one = 1;
        for (int fd : {client, server}) setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        pairs.push_back({client, server});
        continue;  // fds no longer match pairs
      }
      if (client >= 0) ::close(client);
      if (server >= 0) ::close(server);
    }
    for (size_t i = 0; i < pairs.size(); ++i) {
      TPair& p = pairs[i];
      for (const bool fromClient : {true, false}) {
        if ((fds[2 + 2 * i + (fromClient ? 0 : 1)].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        const int from = fromClient ? p.Client : p.Server, to = fromClient ? p.Server : p.Client;
        const ssize_t n = ::recv(from, buffer.data(), buffer.size(), 0);
        bool& open = fromClient ? p.ClientOpen : p.ServerOpen;
        if (n <= 0) {
          // A side that went: passed on while the network works, kept quiet after.
          open = false;
          // Shuts just the sending half, so what the other side still has to say can come back.
          if (!silent_.load()) ::shutdown(to, SHUT_WR);
          continue;
        }
        if (silent_.load()) {
          swallowed_ += n;
        } else if (!SendAll(to, buffer.data(), static_cast<size_t>(n))) {
          open = false;
        }
      }
    }
  }
  for (const TPair& p : pairs) {
    ::close(p.Client);
    ::close(p.Server);
  }
}

}  // namespace ostconvert::test
