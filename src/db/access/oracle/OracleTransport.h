// The network packet layer of the Oracle client (TNS): the CONNECT exchange
// with the listener (accept, refuse, resend, redirect), DATA packets split at
// the negotiated SDU on the way out and unpacked on the way in, break/reset
// markers, control packets, and the end-of-file packet that closes a session.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "db/access/oracle/OracleBuffer.h"
#include "db/access/oracle/OracleConnectTarget.h"
#include "db/access/oracle/OracleSocket.h"

namespace corvane {

// Packet types.
enum TOraclePacketType : uint8_t {
  ptConnect = 1,
  ptAccept = 2,
  ptRefuse = 4,
  ptRedirect = 5,
  ptData = 6,
  ptResend = 11,
  ptMarker = 12,
  ptControl = 14,
};

// Marker kinds (the third byte of a marker packet).
inline constexpr uint8_t kOracleMarkerBreak = 1;
inline constexpr uint8_t kOracleMarkerReset = 2;
inline constexpr uint8_t kOracleMarkerInterrupt = 3;

inline constexpr uint16_t kOracleDataFlagEof = 0x0040;
inline constexpr uint16_t kOracleMinProtocolVersion = 315;  // Oracle Database 12.1

// The listener turned the connection down; code() is its ERR code.
class EOracleRefused : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// Raised by Pull when the server sends a break marker in the middle of a
// response; the session answers with a reset and reads the error that
// follows. Not an error in itself.
struct TOracleMarkerSeen {
  uint8_t Kind;
};

struct TOracleNetOptions {
  // The session: TCP connect, the CONNECT exchange, negotiation and
  // authentication together; the transport alone: connect and exchange.
  int ConnectTimeoutMs = 20000;
  // The session: each call; the transport alone: each wait for response
  // bytes. 0: no limit.
  int ReadTimeoutMs = 0;
  uint32_t Sdu = 65535;
  // For addresses with TLS (TCPS).
  TOracleTlsOptions Tls;
};

// The way to a listener's redirect target from a connection through an SSH
// tunnel: the local address that the tunnel forwards to `target` next.
using TOracleTunnelRoute = std::function<TOracleAddress(const TOracleAddress& target)>;
// Tunnels announce the local port they listen on (127.0.0.1) while open;
// a redirect that arrives through one is followed through it.
void RegisterOracleTunnel(int localPort, TOracleTunnelRoute route);
void UnregisterOracleTunnel(int localPort);
// The database host a tunnel's local port leads to, as the logon names it:
// the name a TLS server's certificate is checked against.
void SetOracleTunnelHost(int localPort, std::string host);
// The name a TLS certificate must list for a connection to `address`: its
// host, or the database host when the address is a tunnel's local end.
std::string OracleTlsNameFor(const TOracleAddress& address);

// What an ACCEPT packet says.
struct TOracleAccept {
  uint16_t Version = 0;
  uint16_t Options = 0;
  uint32_t Sdu = 0;
  uint8_t NaFlags0 = 0;
  uint8_t NaFlags1 = 0;
  uint32_t Flags2 = 0;
};

// Parsers of whole packets (header included), exposed for tests with
// captured packets. Each throws EDatabaseError on a malformed packet.
TOracleAccept ParseOracleAccept(const uint8_t* packet, size_t n);
// The refuse text, "" when it comes in a following packet.
std::string ParseOracleRefuseText(const uint8_t* packet, size_t n);
// The redirect text, "" when it comes in a following packet.
std::string ParseOracleRedirectText(const uint8_t* packet, size_t n);
// The listener's code from "(DESCRIPTION=...(ERR=12514)...)"; 0 when absent.
int OracleListenerErrorCode(std::string_view refuseText);
// The message for a listener refusal.
std::string OracleRefuseMessage(int code, std::string_view refuseText, const TOracleAddress& address);

class TOracleTransport : public TOracleByteSource {
 public:
  TOracleTransport() = default;
  TOracleTransport(const TOracleTransport&) = delete;
  TOracleTransport& operator=(const TOracleTransport&) = delete;

  // Opens the TCP connection and completes the CONNECT exchange, following
  // RESEND and REDIRECT, all by the deadline (SetDeadline) and within the
  // connect timeout. A redirect is followed to the host connected to, or
  // through the SSH tunnel the connection came through; any other is
  // refused. Throws EOracleRefused when the listener refuses, EDatabaseError
  // naming the problem for refused redirects, for servers older than 12.1
  // and for servers that require native network encryption.
  void Connect(const TOracleAddress& address, const std::string& connectData, const TOracleNetOptions& options);
  bool IsOpen() const { return socket_.IsOpen(); }
  const TOracleAccept& Accept() const { return accept_; }
  uint32_t Sdu() const { return sdu_; }
  // Limit for each wait for response bytes (0: none), on top of the
  // deadline that every wait keeps.
  void SetReadTimeout(int ms) { readTimeoutMs_ = ms; }
  int ReadTimeout() const { return readTimeoutMs_; }
  void SetDeadline(TOracleDeadline deadline) { deadline_ = deadline; }
  TOracleDeadline Deadline() const { return deadline_; }
  // Whether waits end when a stop is asked for (the default).
  void SetHeedStop(bool heed) { socket_.SetHeedStop(heed); }

  // Sends one request as DATA packets of at most SDU bytes each.
  void SendData(const uint8_t* data, size_t n, uint16_t dataFlags = 0);
  void SendMarker(uint8_t kind);
  // Appends the payload of the next DATA packet. Throws TOracleMarkerSeen on
  // a marker, EDatabaseError (ORA-03113) when the server ended the session.
  void Pull(TOracleBytes& out) override;
  // After our reset marker: drops everything up to the server's reset
  // marker; markers right after it are skipped too.
  void AwaitReset();
  // Sends the end-of-file packet and closes the socket.
  void Close();
  // Closes the socket without a word (broken connection, lost sync).
  void Abort();

 private:
  struct TPacket {
    uint8_t Type;
    uint8_t Flags;
    const uint8_t* Data;  // whole packet, header included
    size_t Size;
  };
  TPacket ReadPacket();
  // The listener's answer to CONNECT; on a plain route, a listener that
  // hangs up or answers in TLS gets a message saying to use TCPS.
  TPacket ReadConnectAnswer(const TOracleAddress& address);
  void SendPacket(uint8_t type, uint8_t flags, const uint8_t* body, size_t n, bool largeLength);
  void SendConnect(const std::string& connectData, uint8_t packetFlags);
  // The body of a REFUSE/REDIRECT that did not fit in its own packet.
  std::string NextDataText();
  // Where to connect for a redirect to `target` that arrived on the
  // connection to `from` (the first address of this connect).
  TOracleAddress RedirectRoute(const TOracleAddress& from, const TOracleAddress& target);
  // An in-band notification; throws when it ends the session.
  void ReadControl(const TPacket& p);
  // What a notification announced, for the message of a closed connection.
  std::string AnnouncedEnd() const;

  TOracleSocket socket_;
  TOracleAccept accept_;
  uint32_t sdu_ = 8192;
  uint32_t requestedSdu_ = 65535;
  bool largeLength_ = false;
  bool skipMarkers_ = false;
  uint32_t announcedEnd_ = 0;  // 12572 or 12573 from a CONTROL packet
  int readTimeoutMs_ = 0;
  TOracleDeadline deadline_ = kOracleNoDeadline;
  TOracleBytes rx_;
  size_t rxPos_ = 0;
  TOracleBytes tx_;
};

}  // namespace corvane
