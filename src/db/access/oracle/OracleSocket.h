// A TCP connection for the Oracle client: connect with a time limit, send
// everything, receive with a time limit, optionally over TLS (TCPS). Owns its
// descriptor.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/Errors.h"
#include "db/access/oracle/OracleTls.h"

namespace corvane {

// The peer did not answer within the time limit.
class EOracleTimeout : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// A point in time by which a wait must end; kOracleNoDeadline: none.
using TOracleClock = std::chrono::steady_clock;
using TOracleDeadline = TOracleClock::time_point;
inline constexpr TOracleDeadline kOracleNoDeadline = TOracleDeadline::max();
// Now plus ms, or no deadline for ms <= 0.
TOracleDeadline OracleDeadlineIn(int ms);

// Every wait of the socket also ends when a stop is asked for (see
// app/StopSignal.h), with EStopped, unless told to finish regardless (the
// cancel that follows a stop).
class TOracleSocket {
 public:
  TOracleSocket();
  ~TOracleSocket();
  TOracleSocket(const TOracleSocket&) = delete;
  TOracleSocket& operator=(const TOracleSocket&) = delete;
  TOracleSocket(TOracleSocket&& other) noexcept;
  TOracleSocket& operator=(TOracleSocket&& other) noexcept;

  // Tries every address the host name resolves to until the deadline.
  // Throws EDatabaseError (EOracleTimeout when the time ran out, saying
  // timeoutMs) naming host and port. The connection keeps TCP keepalive on,
  // so a peer that vanished is noticed within minutes.
  void Connect(const std::string& host, int port, TOracleDeadline deadline, int timeoutMs);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

  // Runs the TLS handshake on the open connection by the deadline, then
  // checks that the certificate names the server (`host`: the name the
  // user gave, also when the connection goes through a tunnel). From then
  // on all traffic is encrypted. Throws EDatabaseError with a message that
  // names the cause and the fix (untrusted or expired certificate, name
  // mismatch, no common TLS version, a plain TCP listener, a client
  // certificate required or refused), EOracleTimeout when the handshake did
  // not end in time; the connection is closed then.
  void StartTls(const TOracleTlsOptions& options, const std::string& host, int port, TOracleDeadline deadline,
                int timeoutMs);
  bool IsTls() const { return tls_ != nullptr; }
  // Whether `host` names the peer this socket is connected to (the same
  // name, or an address the name resolves to).
  bool IsPeer(const std::string& host) const;

  // Waits end with EStopped when a stop is asked for (the default).
  void SetHeedStop(bool heed) { heedStop_ = heed; }

  // Throws EDatabaseError when the connection is broken, EOracleTimeout when
  // the peer takes nothing in until the deadline.
  void SendAll(const void* data, size_t n, TOracleDeadline deadline = kOracleNoDeadline);
  // Up to n bytes; 0 when the peer closed the connection. Throws
  // EOracleTimeout when nothing arrived by the deadline.
  size_t Receive(void* data, size_t n, TOracleDeadline deadline);

 private:
  // False when the deadline passed first.
  bool WaitReady(short events, TOracleDeadline deadline) const;

  struct TTls;
  // Throws the message for the TLS failure that OpenSSL just reported.
  [[noreturn]] void ThrowTlsFailure(int sslResult, bool handshake);
  // A TLS 1.3 server checks our certificate after the handshake and hangs up
  // on one it does not take: said so when nothing came back yet.
  [[noreturn]] void ThrowClientCertificateRefused();
  void SendAllTls(const char* p, size_t n, TOracleDeadline deadline);
  size_t ReceiveTls(void* data, size_t n, TOracleDeadline deadline);

  int fd_ = -1;
  bool heedStop_ = true;
  std::unique_ptr<TTls> tls_;
};

}  // namespace corvane
