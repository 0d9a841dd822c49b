// ScriptedTnsPeer.
#include "testing/ScriptedTnsPeer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <exception>

namespace corvane::testing {
namespace {

constexpr uint8_t kPacketAccept = 2;
constexpr uint8_t kPacketData = 6;

}  // namespace

// The kernel picks the port when binding to port 0 on loopback; getsockname then reads it back
// into port_. The listen backlog is 4, but only one connection is ever accepted.
ScriptedTnsPeer::ScriptedTnsPeer(Script script) : script_(std::move(script)) {
  listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listen_, 4);
  socklen_t len = sizeof addr;
  ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // The thread blocks in accept; if the peer is destroyed before any client connects, accept fails
  // and the script never runs.
  thread_ = std::thread([this] {
    fd_ = ::accept(listen_, nullptr, nullptr);
    if (fd_ < 0) return;
    try {
      script_(*this);
    } catch (const std::exception& e) {
      failure_ = e.what();
    }
  });
}

ScriptedTnsPeer::~ScriptedTnsPeer() {
  ::shutdown(listen_, SHUT_RDWR);
  ::close(listen_);
  // Joining waits for the script to finish, so failure_ is complete once the destructor returns.
  thread_.join();
  if (fd_ >= 0) ::close(fd_);
}

std::string ScriptedTnsPeer::Packet(bool large) {
  const std::string head = Read(8);
  if (head.size() < 8) return {};
  const auto b = [&head](int i) { return size_t(uint8_t(head[size_t(i)])); };
  // The length counts the 8-byte header, so a length of 45 reads 37 more bytes; a length below 8
  // reads nothing more.
  const size_t n = large ? (b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3)) : (b(0) << 8 | b(1));
  return head + Read(n < 8 ? 0 : n - 8);
}

std::string ScriptedTnsPeer::Request() {
  const std::string packet = Packet(large_);
  if (packet.size() < 8) return {};
  // Bytes 8 and 9 of a DATA packet hold its data flags, so the payload starts at 10.
  if (uint8_t(packet[4]) == kPacketData) return packet.size() < 10 ? std::string() : packet.substr(10);
  return packet.substr(8);
}

void ScriptedTnsPeer::Accept(uint32_t sdu) {
  Send(AcceptPacket(sdu));
  // Set only after the ACCEPT is sent, so the CONNECT before it is still read with a 2-byte
  // length.
  large_ = true;
}

void ScriptedTnsPeer::Send(std::string_view bytes) {
  if (fd_ >= 0) ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void ScriptedTnsPeer::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::string ScriptedTnsPeer::AcceptPacket(uint32_t sdu, uint8_t naFlags) {
  std::string p(45, '\0');
  // The 2-byte length in bytes 0 and 1 is 45, the packet's own size.
  p[1] = 45;
  p[4] = char(kPacketAccept);
  p[8] = 0x01;
  p[9] = 0x3E;  // version 318
  p[22] = char(naFlags);
  p[23] = char(naFlags);
  // SDU written big-endian: 8192 gives bytes 00 00 20 00.
  for (int i = 0; i < 4; ++i) p[size_t(32 + i)] = char(sdu >> (24 - 8 * i));
  return p;
}

std::string ScriptedTnsPeer::DataPacket(std::string_view payload, uint16_t flags) {
  const size_t n = 10 + payload.size();
  std::string p(10, '\0');
  // Length big-endian in bytes 0 to 3: a 5-byte payload gives 15.
  for (int i = 0; i < 4; ++i) p[size_t(i)] = char(n >> (24 - 8 * i));
  p[4] = char(kPacketData);
  p[8] = char(flags >> 8);
  p[9] = char(flags);
  p.append(payload);
  return p;
}

std::string ScriptedTnsPeer::Read(size_t n) {
  std::string out(n, '\0');
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::recv(fd_, out.data() + got, n - got, 0);
    // On end of file or an error, the bytes received so far are returned, possibly fewer than n.
    if (r <= 0) return out.substr(0, got);
    got += size_t(r);
  }
  return out;
}

}  // namespace corvane::testing
