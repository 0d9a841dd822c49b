// The server side of the Oracle wire fuzz target: a loopback listener that,
// for each connection, answers the CONNECT exchange, protocol and data type
// negotiation and an O5LOGON logon (11g verifier) the way a real server does,
// then writes a given byte stream as the rest of the conversation and ends
// its half of the connection. Whatever the client asks after the logon, it
// reads exactly these bytes followed by the end of the connection, however
// its requests and our writes interleave, so an input replays the same way
// every time. Also the message builders the seed writer uses.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db/access/oracle/OracleAuth.h"
#include "db/access/oracle/OracleBuffer.h"
#include "db/access/oracle/OracleSession.h"
#include "db/access/oracle/OracleTransport.h"
#include "testing/OracleAnswers.h"

namespace corvane::fuzz {

inline constexpr char kPassword[] = "tiger";
inline constexpr char kSalt[] = "4F739806EBC1D7742BC6";

// A DATA packet (4-byte length, as after the ACCEPT) around a TTC payload.
inline std::string DataPacket(const std::string& payload, uint16_t dataFlags = 0) {
  const size_t n = 10 + payload.size();
  std::string p(10, '\0');
  for (int i = 0; i < 4; ++i) p[size_t(i)] = char(n >> (24 - 8 * i));
  p[4] = char(ptData);
  p[8] = char(dataFlags >> 8);
  p[9] = char(dataFlags);
  return p + payload;
}

inline std::string Bytes(const TOracleWriteBuffer& w) {
  return std::string(reinterpret_cast<const char*>(w.Data()), w.Size());
}

class TWirePeer {
 public:
  TWirePeer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_, 4);
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~TWirePeer() { ::close(listen_); }
  int Port() const { return port_; }

  // One connection: the logon, then `stream`, then the end of our half.
  // Returns false when the client went away during the logon.
  bool Serve(const std::string& stream) {
    fd_ = ::accept(listen_, nullptr, nullptr);
    if (fd_ < 0) return false;
    large_ = false;
    bool ok = false;
    try {
      ok = Logon();
    } catch (const std::exception&) {
    }
    if (ok) {
      Send(stream);
      ::shutdown(fd_, SHUT_WR);
      // Drain the client's requests until it closes, so it never meets a
      // reset in the middle of what it reads; a client that stays silent
      // for long is waiting on nothing and is let go.
      char sink[4096];
      pollfd p{fd_, POLLIN, 0};
      while (::poll(&p, 1, 10000) > 0 && ::recv(fd_, sink, sizeof sink, 0) > 0) {
      }
    }
    // No TIME_WAIT: thousands of connections a minute come and go.
    const linger l{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd_);
    fd_ = -1;
    return ok;
  }

 private:
  std::string Request() {
    std::string head = Read(8);
    if (head.size() < 8) return {};
    const size_t n = large_ ? (size_t(uint8_t(head[0])) << 24 | size_t(uint8_t(head[1])) << 16 |
                               size_t(uint8_t(head[2])) << 8 | uint8_t(head[3]))
                            : (size_t(uint8_t(head[0])) << 8 | uint8_t(head[1]));
    if (n < 8) return {};
    const std::string body = Read(n - 8);
    return uint8_t(head[4]) == ptData && body.size() >= 2 ? body.substr(2) : body;
  }
  void Accept() {
    std::string p(45, '\0');
    p[1] = 45;
    p[4] = char(ptAccept);
    p[8] = 0x01;
    p[9] = 0x3E;  // version 318
    p[22] = p[23] = 0x08;
    p[34] = 0x20;  // SDU 8192
    Send(p);
    large_ = true;
  }
  void Respond(const TOracleWriteBuffer& w) { Send(DataPacket(Bytes(w))); }
  void Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += size_t(n);
    }
  }
  std::string Read(size_t n) {
    std::string out(n, '\0');
    size_t got = 0;
    while (got < n) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) break;
      const ssize_t r = ::recv(fd_, out.data() + got, n - got, 0);
      if (r <= 0) break;
      got += size_t(r);
    }
    out.resize(got);
    return out;
  }

  bool Logon() {
    if (Request().empty()) return false;  // CONNECT
    Accept();
    if (Request().empty()) return false;  // protocol
    TOracleWriteBuffer w;
    testing::ProtocolAnswer(w, 12);
    Respond(w);
    if (Request().empty()) return false;  // data types
    w.Clear();
    testing::DataTypesAnswer(w);
    Respond(w);

    const std::string key = O5Logon11gKey(kPassword, HexDecode(kSalt));
    const std::string serverHalf(48, '\x33');
    if (Request().empty()) return false;
    w.Clear();
    w.U8(mtParameter);
    w.UB2(2);
    w.KeyValue("AUTH_SESSKEY", HexEncodeUpper(OracleAesEncrypt(key, serverHalf).substr(0, 48)));
    w.BytesWithTwoLengths("AUTH_VFR_DATA");
    w.BytesWithTwoLengths(kSalt);
    w.UB4(kOracleVerifier11g2);
    testing::Status(w);
    Respond(w);

    const std::string phaseTwo = Request();
    if (phaseTwo.empty()) return false;
    const std::string clientHalf = OracleAesDecrypt(key, HexDecode(testing::KeyValue(phaseTwo, "AUTH_SESSKEY")));
    TO5LogonChallenge challenge;
    challenge.VerifierType = kOracleVerifier11g2;
    challenge.VfrData = kSalt;
    challenge.ServerSessKey = HexEncodeUpper(OracleAesEncrypt(key, serverHalf).substr(0, 48));
    const TO5LogonAnswer same = AnswerO5Logon(challenge, kPassword, [&](uint8_t* p, size_t n) {
      std::memcpy(p, clientHalf.data(), std::min(n, clientHalf.size()));
    });
    w.Clear();
    w.U8(mtParameter);
    w.UB2(3);
    w.KeyValue("AUTH_SVR_RESPONSE",
               HexEncodeUpper(OracleAesEncrypt(same.ComboKey, std::string(16, 'r') + "SERVER_TO_CLIENT")));
    w.KeyValue("AUTH_VERSION_NO", std::to_string((19 << 24) | (3 << 16)));
    w.KeyValue("AUTH_SESSION_ID", "7");
    testing::Status(w);
    Respond(w);
    return true;
  }

  int listen_ = -1, fd_ = -1, port_ = 0;
  bool large_ = false;
};

}  // namespace corvane::fuzz
