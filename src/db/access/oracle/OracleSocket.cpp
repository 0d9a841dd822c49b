// POSIX sockets, and OpenSSL over them for TLS. Every wait is a poll() on the
// socket and on the stop request's descriptor, bounded by a deadline.
#include "db/access/oracle/OracleSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/Platform.h"
#include "app/StopSignal.h"

namespace corvane {
namespace {

// Keepalive: the first probe after a minute of silence, then every 10 s;
// six unanswered probes end the connection.
constexpr int kKeepIdleSeconds = 60;
constexpr int kKeepIntervalSeconds = 10;
constexpr int kKeepProbes = 6;
// How often a wait gives the idle pump a turn while a run may be stopped.
constexpr int kPumpEveryMs = 200;

// Host and port joined for error messages, e.g. Where("db", 1522) gives "db:1522".
std::string Where(const std::string& host, int port) { return host + ":" + std::to_string(port); }

// Shows one decimal only when the limit is not whole seconds: 1500 ms gives "1.5 s" and 10000 ms
// gives "10 s".
std::string Seconds(int ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, ms % 1000 ? "%.1f s" : "%.0f s", ms / 1000.0);
  return buf;
}

// Every path ends in EStopped. The message names the signal only when StopSignalled() reports one.
[[noreturn]] void ThrowStopped() {
  // The unattended run's pump turns a signal into the conversion's Stop
  // here, before the wait gives up.
  if (WaitsPumpIdle()) IdlePump().ProcessMessages();
  if (StopSignalled())
    throw EStopped(std::string("Stopped by ") + StopSignalName(StopSignal()) + " while waiting for the Oracle server");
  throw EStopped("Stopped while waiting for the Oracle server");
}

// Milliseconds to wait in one poll: up to the deadline, and short slices
// while the idle pump wants turns. -1: no limit.
int PollSlice(TOracleDeadline deadline, bool pump) {
  int wait = -1;
  if (deadline != kOracleNoDeadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TOracleClock::now()).count();
    // duration_cast truncates, so with 12.4 ms left the poll waits 13 ms instead of waking just
    // short of the deadline and going round for one more slice. The cap keeps the value within
    // int, and a deadline already past gives 0, a poll that returns at once.
    wait = left <= 0 ? 0 : int(std::min<long long>(left + 1, 1 << 30));
  }
  // While the pump wants turns, every slice is at most 200 ms, and an open-ended wait becomes a
  // series of 200 ms slices.
  if (pump) wait = wait < 0 ? kPumpEveryMs : std::min(wait, kPumpEveryMs);
  return wait;
}

// Compares family and address only, never the port. An IPv4 address and its IPv6-mapped form
// differ in family and so do not match, and families other than these two never match.
bool SameAddress(const sockaddr* a, const sockaddr* b) {
  if (a->sa_family != b->sa_family) return false;
  if (a->sa_family == AF_INET)
    return reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr ==
           reinterpret_cast<const sockaddr_in*>(b)->sin_addr.s_addr;
  if (a->sa_family == AF_INET6)
    return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr,
                       &reinterpret_cast<const sockaddr_in6*>(b)->sin6_addr, sizeof(in6_addr)) == 0;
  return false;
}

// Waits for `events` on fd, the stop request and the deadline. False when
// the deadline passed; throws EStopped on a stop.
bool Wait(int fd, short events, TOracleDeadline deadline, bool heedStop) {
  // When stops are not heeded, only the first pollfd is passed (count 1), so only the socket and
  // the deadline end the wait.
  const int wake = heedStop ? StopWakeDescriptor() : -1;
  for (;;) {
    if (heedStop && StopRequested()) ThrowStopped();
    const bool pump = heedStop && WaitsPumpIdle();
    // The deadline is checked only here, at the top of each round. A poll slice that timed out
    // loops back and returns false from this line, and a deadline already past returns false
    // before any poll.
    if (deadline != kOracleNoDeadline && TOracleClock::now() >= deadline) return false;
    pollfd p[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
    const int r = ::poll(p, wake >= 0 ? 2 : 1, PollSlice(deadline, pump));
    if (r < 0 && errno != EINTR) return true;  // the call that follows reports it
    // Any revents on the socket counts as ready, including POLLERR and POLLHUP, which poll reports
    // unasked; the send or receive that follows then meets the error. A wake on the stop
    // descriptor alone loops back to the StopRequested check.
    if (r > 0 && p[0].revents != 0) return true;
    // After a slice that ended without the socket being ready, the pump gets its turn before the
    // next round.
    if (pump) IdlePump().ProcessMessages();
  }
}

// OpenSSL writes with write(), which raises SIGPIPE on a connection the
// peer closed; a plain send() says MSG_NOSIGNAL instead. While one of these
// is alive the calling thread holds SIGPIPE back, and a SIGPIPE raised in
// the meantime is taken off again: the write's EPIPE says it all.
class TNoSigPipe {
 public:
  // Records whether a SIGPIPE was already pending before blocking it. The destructor then removes
  // only a SIGPIPE raised while this object lived.
  TNoSigPipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    pendingBefore_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe, &old_);
  }
  ~TNoSigPipe() {
    sigset_t pending;
    sigpending(&pending);
    // The new SIGPIPE is consumed by a zero-timeout sigtimedwait before the old mask comes back.
    // Restoring the mask first would deliver it.
    if (!pendingBefore_ && sigismember(&pending, SIGPIPE) == 1) {
      sigset_t pipe;
      sigemptyset(&pipe);
      sigaddset(&pipe, SIGPIPE);
      const timespec now{0, 0};
      sigtimedwait(&pipe, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  TNoSigPipe(const TNoSigPipe&) = delete;
  TNoSigPipe& operator=(const TNoSigPipe&) = delete;

 private:
  sigset_t old_;
  bool pendingBefore_ = false;
};

}  // namespace

TOracleDeadline OracleDeadlineIn(int ms) {
  return ms > 0 ? TOracleClock::now() + std::chrono::milliseconds(ms) : kOracleNoDeadline;
}

// Created by StartTls and destroyed by Close. Its destructor frees the SSL object and any
// certificate left in FailedCertificate.
struct TOracleSocket::TTls {
  TOracleTlsOptions Options;
  std::string Where;
  std::unique_ptr<TOracleTlsContext> Context;
  SSL* Ssl = nullptr;
  // StartTls hands this field's address to the SSL object as app data, so code holding the SSL can
  // leave a certificate here for ThrowTlsFailure to report.
  X509* FailedCertificate = nullptr;
  // Set once the handshake succeeded; only then does Close try a close_notify.
  bool Established = false;
  bool Received = false;  // application data arrived
  ~TTls() {
    SSL_free(Ssl);
    X509_free(FailedCertificate);
  }
};

TOracleSocket::TOracleSocket() = default;

TOracleSocket::~TOracleSocket() { Close(); }

// The source gives up its descriptor and TLS state, so its destructor closes nothing.
TOracleSocket::TOracleSocket(TOracleSocket&& other) noexcept
    : fd_(other.fd_), heedStop_(other.heedStop_), tls_(std::move(other.tls_)) {
  other.fd_ = -1;
}

TOracleSocket& TOracleSocket::operator=(TOracleSocket&& other) noexcept {
  if (this != &other) {
    // Releases whatever this socket held before taking over the other's descriptor.
    Close();
    fd_ = other.fd_;
    heedStop_ = other.heedStop_;
    tls_ = std::move(other.tls_);
    other.fd_ = -1;
  }
  return *this;
}

// Afterwards fd_ is -1 and tls_ is null, so a second Close in a row does nothing.
void TOracleSocket::Close() {
  if (tls_) {
    // One try at a close_notify; the socket does not block, and the peer
    // does not have to answer.
    if (tls_->Established && fd_ >= 0) {
      TNoSigPipe quiet;
      SSL_shutdown(tls_->Ssl);
    }
    tls_.reset();
    // Empties this thread's OpenSSL error queue, so errors from the shutdown are not picked up by
    // a later SSL_get_error or ERR_get_error.
    ERR_clear_error();
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool TOracleSocket::WaitReady(short events, TOracleDeadline deadline) const {
  return Wait(fd_, events, deadline, heedStop_);
}

void TOracleSocket::Connect(const std::string& host, int port, TOracleDeadline deadline, int timeoutMs) {
  // Any previous connection is dropped first, so the same object can connect again.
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
  std::string lastError = "no address";
  bool timedOut = false;
  // This try frees the address list when a wait throws EStopped. The inner catch has already
  // closed that attempt's descriptor.
  try {
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
      // SOCK_CLOEXEC keeps the descriptor out of programs started through exec.
      const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
      if (fd < 0) {
        lastError = std::strerror(errno);
        continue;
      }
      const int flags = ::fcntl(fd, F_GETFL, 0);
      ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
      // The connect is non-blocking so the wait can be bounded by the deadline and broken by a
      // stop. One deadline covers all addresses: once it passes, every remaining address fails at
      // once with "timed out".
      int r = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
      if (r != 0 && errno == EINPROGRESS) {
        bool ready = false;
        try {
          ready = Wait(fd, POLLOUT, deadline, heedStop_);
        } catch (...) {
          ::close(fd);
          throw;
        }
        if (!ready) {
          timedOut = true;
          lastError = "timed out";
          ::close(fd);
          continue;
        }
        // After POLLOUT, SO_ERROR holds the connect's outcome, 0 or the errno it failed with. It
        // is copied into errno for the message below.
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
      // The descriptor is back in blocking mode, since sends and receives ask for non-blocking per
      // call through MSG_DONTWAIT. TCP_NODELAY sends small requests at once, and the keepalive
      // settings follow the constants above.
      const int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
      ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepIdleSeconds, sizeof kKeepIdleSeconds);
      ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepIntervalSeconds, sizeof kKeepIntervalSeconds);
      ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepProbes, sizeof kKeepProbes);
      fd_ = fd;
      break;
    }
  } catch (...) {
    ::freeaddrinfo(list);
    throw;
  }
  ::freeaddrinfo(list);
  // If any address timed out, the error is a timeout even when later addresses refused. Otherwise
  // lastError holds the failure of the last address tried.
  if (fd_ >= 0) return;
  if (timedOut)
    throw EOracleTimeout("ORA-12170: TNS:Connect timeout occurred (" + Where(host, port) + " did not answer within " +
                         Seconds(timeoutMs) + ")", 12170);
  throw EDatabaseError("ORA-12541: Cannot connect. No listener at " + Where(host, port) + " (" + lastError + ")",
                       12541);
}

// A closed socket, a failed getpeername or a name that does not resolve all give false, not an
// error.
bool TOracleSocket::IsPeer(const std::string& host) const {
  if (fd_ < 0) return false;
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return false;
  bool same = false;
  for (addrinfo* ai = list; ai && !same; ai = ai->ai_next)
    same = SameAddress(ai->ai_addr, reinterpret_cast<const sockaddr*>(&peer));
  ::freeaddrinfo(list);
  return same;
}

void TOracleSocket::StartTls(const TOracleTlsOptions& options, const std::string& host, int port,
                             TOracleDeadline deadline, int timeoutMs) {
  if (fd_ < 0) throw EDatabaseError("ORA-03114: not connected to ORACLE", 3114);
  auto tls = std::make_unique<TTls>();
  tls->Options = options;
  tls->Where = Where(host, port);
  try {
    tls->Context = std::make_unique<TOracleTlsContext>(options);
  } catch (...) {
    // A context that cannot be built closes the TCP connection too, as for every other failure in
    // StartTls.
    Close();
    throw;
  }
  tls->Ssl = SSL_new(tls->Context->Handle());
  SSL_set_app_data(tls->Ssl, &tls->FailedCertificate);
  // in6_addr is large enough for both parse attempts. The server name indication is set only when
  // host is a name, not an IPv4 or IPv6 literal.
  in6_addr literal;
  if (::inet_pton(AF_INET, host.c_str(), &literal) != 1 && ::inet_pton(AF_INET6, host.c_str(), &literal) != 1)
    SSL_set_tlsext_host_name(tls->Ssl, host.c_str());
  SSL_set_fd(tls->Ssl, fd_);
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL, 0) | O_NONBLOCK);
  // The socket was just made non-blocking, so SSL_connect, SSL_read and SSL_write report WANT_READ
  // or WANT_WRITE instead of blocking, and each wait goes through the deadline. tls_ is set before
  // the loop so that ThrowTlsFailure and Close find the SSL object.
  tls_ = std::move(tls);
  for (;;) {
    // SSL_get_error also consults this thread's error queue, so the queue is emptied before each
    // call.
    ERR_clear_error();
    int r = 0;
    {
      TNoSigPipe quiet;
      r = SSL_connect(tls_->Ssl);
    }
    if (r == 1) break;
    const int kind = SSL_get_error(tls_->Ssl, r);
    if (kind != SSL_ERROR_WANT_READ && kind != SSL_ERROR_WANT_WRITE) ThrowTlsFailure(kind, true);
    bool ready = false;
    try {
      ready = WaitReady(kind == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline);
    } catch (...) {
      Close();
      throw;
    }
    if (!ready) {
      const std::string where = tls_->Where;
      Close();
      throw EOracleTimeout("ORA-12170: TNS:Connect timeout occurred (the Oracle server at " + where +
                               " did not complete the TLS handshake within " + Seconds(timeoutMs) +
                               "; if its listener speaks plain TCP on this port, use TCP instead of TCPS)",
                           12170);
    }
  }
  // Set before the name check, so the Close after a failed check still sends a close_notify.
  tls_->Established = true;
  X509* peer = SSL_get1_peer_certificate(tls_->Ssl);
  const std::string problem = peer ? OracleServerNameProblem(peer, options, host, tls_->Where)
                                   : "ORA-28860: Fatal SSL error: the Oracle server at " + tls_->Where +
                                         " sent no certificate";
  X509_free(peer);
  // An empty problem means the certificate names the server. A missing certificate gives 28860,
  // and any other problem gives 29003.
  if (!problem.empty()) {
    Close();
    throw EDatabaseError(problem, peer ? 29003 : 28860);
  }
}

void TOracleSocket::ThrowTlsFailure(int kind, bool handshake) {
  // Where is copied out before Close destroys tls_, and errno is saved before later calls can
  // change it.
  const std::string where = tls_->Where;
  const int savedErrno = errno;
  unsigned long error = 0;
  // Drains the whole queue and keeps the last entry.
  for (unsigned long e; (e = ERR_get_error()) != 0;) error = e;  // the last one says most
  // SYSCALL or ZERO_RETURN with an empty queue means the peer closed or reset the connection
  // without a TLS alert.
  if (!error && (kind == SSL_ERROR_SYSCALL || kind == SSL_ERROR_ZERO_RETURN)) {
    // The server may reset the connection instead of closing it, depending on
    // whether our first request crossed its refusal on the wire.
    if (!handshake && !tls_->Received && tls_->Context->HasClientCertificate()) ThrowClientCertificateRefused();
    Close();
    if (handshake)
      throw EDatabaseError("ORA-28860: Fatal SSL error: the listener at " + where +
                               " closed the connection during the TLS handshake; it may speak plain TCP on this "
                               "port (use TCP instead of TCPS), or want a client certificate the wallet lacks",
                           28860);
    throw EDatabaseError(std::string("ORA-03135: connection lost contact (") +
                             (savedErrno ? std::strerror(savedErrno) : "the TLS connection was closed") + ")",
                         3135);
  }
  // The verify result and the failed certificate are used only for a handshake failure; otherwise
  // X509_V_OK and no certificate are passed on.
  const long verify = handshake ? SSL_get_verify_result(tls_->Ssl) : X509_V_OK;
  const TOracleTlsFailure failure =
      OracleTlsFailure(verify, error, handshake ? tls_->FailedCertificate : nullptr, tls_->Options, where);
  Close();
  throw EDatabaseError(failure.Message, failure.Code);
}

void TOracleSocket::ThrowClientCertificateRefused() {
  const std::string where = tls_->Where;
  Close();
  throw EDatabaseError("ORA-28860: Fatal SSL error: the Oracle server at " + where +
                           " closed the connection after the TLS handshake; it did not accept the client "
                           "certificate of the wallet, which needs a certificate issued by a CA the server trusts",
                       28860);
}

void TOracleSocket::SendAllTls(const char* p, size_t n, TOracleDeadline deadline) {
  while (n > 0) {
    ERR_clear_error();
    int sent = 0;
    {
      TNoSigPipe quiet;
      // SSL_write takes an int, so more than INT_MAX bytes go out over several rounds. A write may
      // report either kind of want, and the wait follows whichever OpenSSL asked for.
      sent = SSL_write(tls_->Ssl, p, int(std::min<size_t>(n, INT_MAX)));
    }
    if (sent > 0) {
      p += sent;
      n -= size_t(sent);
      continue;
    }
    const int kind = SSL_get_error(tls_->Ssl, sent);
    if (kind != SSL_ERROR_WANT_READ && kind != SSL_ERROR_WANT_WRITE) ThrowTlsFailure(kind, false);
    if (!WaitReady(kind == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline))
      throw EOracleTimeout("ORA-03136: the Oracle server takes nothing in", 3136);
  }
}

size_t TOracleSocket::ReceiveTls(void* data, size_t n, TOracleDeadline deadline) {
  for (;;) {
    ERR_clear_error();
    int got = 0;
    {
      TNoSigPipe quiet;  // a read may write too (a key update, a reply)
      // Reads before waiting, unlike the plain path: OpenSSL may already hold decrypted data that
      // a poll on the socket would not show.
      got = SSL_read(tls_->Ssl, data, int(std::min<size_t>(n, INT_MAX)));
    }
    if (got > 0) {
      tls_->Received = true;
      return size_t(got);
    }
    const int kind = SSL_get_error(tls_->Ssl, got);
    // A close_notify from the server reads as 0, the same end of connection as a plain recv of 0.
    if (kind == SSL_ERROR_ZERO_RETURN) return 0;
    // SYSCALL with an empty queue and a result of 0 or no errno is an end of stream without
    // close_notify, also reported as 0.
    if (kind == SSL_ERROR_SYSCALL && ERR_peek_error() == 0 && (got == 0 || errno == 0)) return 0;
    // A server that hangs up without a word once the handshake is done: at
    // the first answer this is a TLS server that did not take our client
    // certificate (TLS 1.3 checks it after the handshake); later, an end of
    // the connection like any other.
    if (kind == SSL_ERROR_SSL && ERR_GET_REASON(ERR_peek_last_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
      if (tls_->Received || !tls_->Context->HasClientCertificate()) return 0;
      ThrowClientCertificateRefused();
    }
    if (kind != SSL_ERROR_WANT_READ && kind != SSL_ERROR_WANT_WRITE) ThrowTlsFailure(kind, false);
    if (!WaitReady(kind == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline))
      throw EOracleTimeout("ORA-03136: inbound connection timed out", 3136);
  }
}

void TOracleSocket::SendAll(const void* data, size_t n, TOracleDeadline deadline) {
  const char* p = static_cast<const char*>(data);
  // Once TLS is on, all bytes go through SSL_write, and only while the descriptor is open.
  if (tls_ && fd_ >= 0) return SendAllTls(p, n, deadline);
  while (n > 0) {
    if (fd_ < 0) throw EDatabaseError("ORA-03114: not connected to ORACLE", 3114);
    // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE. MSG_DONTWAIT makes a full send buffer
    // return EAGAIN, so the wait below stays bounded by the deadline, and a short send just
    // advances p and loops.
    const ssize_t sent = ::send(fd_, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (!WaitReady(POLLOUT, deadline)) throw EOracleTimeout("ORA-03136: the Oracle server takes nothing in", 3136);
        continue;
      }
      const std::string why = std::strerror(errno);
      // The connection is closed before throwing, so later calls fail with 3114.
      Close();
      throw EDatabaseError("ORA-03135: connection lost contact (" + why + ")", 3135);
    }
    p += sent;
    n -= size_t(sent);
  }
}

size_t TOracleSocket::Receive(void* data, size_t n, TOracleDeadline deadline) {
  if (fd_ < 0) throw EDatabaseError("ORA-03114: not connected to ORACLE", 3114);
  if (tls_) return ReceiveTls(data, n, deadline);
  for (;;) {
    // Waits before each recv, and an EAGAIN after a ready poll simply waits again. A return of 0
    // is the peer's close, passed on to the caller.
    if (!WaitReady(POLLIN, deadline)) throw EOracleTimeout("ORA-03136: inbound connection timed out", 3136);
    const ssize_t got = ::recv(fd_, data, n, MSG_DONTWAIT);
    if (got >= 0) return size_t(got);
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    const std::string why = std::strerror(errno);
    Close();
    throw EDatabaseError("ORA-03135: connection lost contact (" + why + ")", 3135);
  }
}

}  // namespace corvane
