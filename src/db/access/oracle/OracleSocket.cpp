// POSIX sockets with poll()-based time limits.
#include "db/access/oracle/OracleSocket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace corvane {
namespace {

std::string Where(const std::string& host, int port) { return host + ":" + std::to_string(port); }

std::string Seconds(int ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, ms % 1000 ? "%.1f s" : "%.0f s", ms / 1000.0);
  return buf;
}

}  // namespace

TOracleSocket& TOracleSocket::operator=(TOracleSocket&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void TOracleSocket::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

void TOracleSocket::Connect(const std::string& host, int port, int timeoutMs) {
  Close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  if (rc != 0)
    throw EDatabaseError("ORA-12545: Connect failed because target host or object does not exist (" +
                         Where(host, port) + ": " + gai_strerror(rc) + ")", 12545);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string lastError = "no address";
  bool timedOut = false;
  for (addrinfo* ai = list; ai; ai = ai->ai_next) {
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
      lastError = std::strerror(errno);
      continue;
    }
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int r = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    if (r != 0 && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int wait = -1;
      if (timeoutMs > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        wait = left > 0 ? int(left) : 0;
      }
      do {
        r = ::poll(&p, 1, wait);
      } while (r < 0 && errno == EINTR);
      if (r == 0) {
        timedOut = true;
        lastError = "timed out";
        ::close(fd);
        continue;
      }
      int err = 0;
      socklen_t len = sizeof err;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
      r = err == 0 ? 0 : -1;
      errno = err;
    }
    if (r != 0) {
      lastError = std::strerror(errno);
      ::close(fd);
      continue;
    }
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    fd_ = fd;
    break;
  }
  ::freeaddrinfo(list);
  if (fd_ >= 0) return;
  if (timedOut)
    throw EOracleTimeout("ORA-12170: TNS:Connect timeout occurred (" + Where(host, port) + " did not answer within " +
                         Seconds(timeoutMs) + ")", 12170);
  throw EDatabaseError("ORA-12541: Cannot connect. No listener at " + Where(host, port) + " (" + lastError + ")",
                       12541);
}

void TOracleSocket::SendAll(const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    if (fd_ < 0) throw EDatabaseError("ORA-03114: not connected to ORACLE", 3114);
    const ssize_t sent = ::send(fd_, p, n, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      const std::string why = std::strerror(errno);
      Close();
      throw EDatabaseError("ORA-03135: connection lost contact (" + why + ")", 3135);
    }
    p += sent;
    n -= size_t(sent);
  }
}

size_t TOracleSocket::Receive(void* data, size_t n, int timeoutMs) {
  if (fd_ < 0) throw EDatabaseError("ORA-03114: not connected to ORACLE", 3114);
  if (timeoutMs > 0) {
    pollfd p{fd_, POLLIN, 0};
    int r;
    do {
      r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r == 0) throw EOracleTimeout("ORA-03136: inbound connection timed out", 3136);
  }
  for (;;) {
    const ssize_t got = ::recv(fd_, data, n, 0);
    if (got >= 0) return size_t(got);
    if (errno == EINTR) continue;
    const std::string why = std::strerror(errno);
    Close();
    throw EDatabaseError("ORA-03135: connection lost contact (" + why + ")", 3135);
  }
}

}  // namespace corvane
