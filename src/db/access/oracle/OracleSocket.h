// A TCP connection for the Oracle client: connect with a time limit, send
// everything, receive with a time limit. Owns its descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Errors.h"

namespace corvane {

// The peer did not answer within the time limit.
class EOracleTimeout : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

class TOracleSocket {
 public:
  TOracleSocket() = default;
  ~TOracleSocket() { Close(); }
  TOracleSocket(const TOracleSocket&) = delete;
  TOracleSocket& operator=(const TOracleSocket&) = delete;
  TOracleSocket(TOracleSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  TOracleSocket& operator=(TOracleSocket&& other) noexcept;

  // Tries every address the host name resolves to. timeoutMs <= 0 waits as
  // long as the system does. Throws EDatabaseError (EOracleTimeout when the
  // time ran out) naming host and port.
  void Connect(const std::string& host, int port, int timeoutMs);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

  // Throws EDatabaseError when the connection is broken.
  void SendAll(const void* data, size_t n);
  // Up to n bytes; 0 when the peer closed the connection. Throws
  // EOracleTimeout when nothing arrived within timeoutMs (> 0).
  size_t Receive(void* data, size_t n, int timeoutMs);

 private:
  int fd_ = -1;
};

}  // namespace corvane
