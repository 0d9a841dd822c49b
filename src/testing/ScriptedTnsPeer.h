// Test support: a TNS peer on 127.0.0.1 that accepts one connection and runs
// a script on it in its own thread, so the Oracle client can be tested
// against answers written byte by byte: listener replies, markers, and
// server responses the test server never sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace corvane::testing {

class ScriptedTnsPeer {
 public:
  using Script = std::function<void(ScriptedTnsPeer&)>;

  // Listens on a free port and runs the script once a client connects. An
  // exception the script throws is kept as Failure().
  explicit ScriptedTnsPeer(Script script);
  // Stops listening, waits for the script and closes the connection.
  ~ScriptedTnsPeer();
  ScriptedTnsPeer(const ScriptedTnsPeer&) = delete;
  ScriptedTnsPeer& operator=(const ScriptedTnsPeer&) = delete;

  int Port() const { return port_; }
  const std::string& Failure() const { return failure_; }

  // The next whole packet, header included; lengths are 2 bytes unless
  // `large` (4 bytes, after an ACCEPT of version 315 or later). "" when the
  // client hung up.
  std::string Packet(bool large = false);
  // The payload of the next request: the body of a DATA packet without its
  // data flags, or the body of another packet (CONNECT). Lengths are 4 bytes
  // once Accept has been sent.
  std::string Request();
  // Sends an ACCEPT of AcceptPacket(sdu); later packets have 4-byte lengths.
  void Accept(uint32_t sdu = 8192);
  // Sends one DATA packet with this payload.
  void Respond(std::string_view payload) { Send(DataPacket(payload)); }
  void Send(std::string_view bytes);
  // Closes the connection (the client sees end of file).
  void Close();

  // An ACCEPT of protocol version 318 with the given SDU (at offset 32) and
  // NA flags.
  static std::string AcceptPacket(uint32_t sdu = 8192, uint8_t naFlags = 0x08);
  // A DATA packet with a 4-byte length and the given data flags.
  static std::string DataPacket(std::string_view payload, uint16_t flags = 0);

 private:
  std::string Read(size_t n);

  Script script_;
  int listen_ = -1;
  int fd_ = -1;
  int port_ = 0;
  bool large_ = false;
  std::string failure_;
  std::thread thread_;
};

}  // namespace corvane::testing
