// TNS packets. The header is 8 bytes: length (2 bytes, or 4 once version 315
// or later was accepted), 2 zero bytes in the short form, type, flags and a
// zero header checksum. DATA packets carry 2 bytes of data flags before the
// payload.
#include "db/access/oracle/OracleTransport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "app/StrUtil.h"

namespace corvane {
namespace {

constexpr size_t kHeader = 8;
constexpr uint16_t kVersionDesired = 319;
constexpr uint16_t kVersionMinimum = 300;
constexpr uint16_t kProtocolCharacteristics = 0x4F98;
constexpr uint8_t kNsiFlags = 0x80 | 0x04;  // supports security renegotiation, NA disabled
constexpr uint8_t kNaRequired = 0x10;
constexpr size_t kConnectDataOffset = 74;
constexpr size_t kMaxConnectDataInline = 230;
constexpr uint8_t kRedirectedConnect = 0x04;
constexpr size_t kMaxPacket = 4u << 20;

uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

std::string Text(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

std::string Where(const TOracleAddress& a) { return a.Host + ":" + std::to_string(a.Port); }

const TOracleNvNode* FirstAddressNode(const TOracleNvNode& node) {
  if (SameText(node.Name, "ADDRESS")) return &node;
  for (const TOracleNvNode& c : node.Children)
    if (const TOracleNvNode* a = FirstAddressNode(c)) return a;
  return nullptr;
}

// The SSH tunnels open now, by local port.
std::mutex& TunnelsLock() {
  static std::mutex lock;
  return lock;
}

std::map<int, TOracleTunnelRoute>& Tunnels() {
  static std::map<int, TOracleTunnelRoute> tunnels;
  return tunnels;
}

// The database host each tunnel leads to, for the name check of TLS.
std::map<int, std::string>& TunnelHosts() {
  static std::map<int, std::string> tunnels;
  return tunnels;
}

}  // namespace

TOracleAccept ParseOracleAccept(const uint8_t* p, size_t n) {
  if (n < 24) ThrowOracleProtocolError("an ACCEPT packet of " + std::to_string(n) + " bytes arrived");
  TOracleAccept a;
  a.Version = Be16(p + 8);
  a.Options = Be16(p + 10);
  a.Sdu = Be16(p + 12);
  a.NaFlags0 = p[22];
  a.NaFlags1 = p[23];
  if (a.Version >= 315 && n >= 36) a.Sdu = Be32(p + 32);
  if (a.Version >= 318 && n >= 45) a.Flags2 = Be32(p + 41);
  return a;
}

std::string ParseOracleRefuseText(const uint8_t* p, size_t n) {
  if (n < 12) ThrowOracleProtocolError("a REFUSE packet of " + std::to_string(n) + " bytes arrived");
  const size_t len = Be16(p + 10);
  if (n <= 12) return {};
  return Text(p + 12, std::min(len ? len : n - 12, n - 12));
}

std::string ParseOracleRedirectText(const uint8_t* p, size_t n) {
  if (n < 10) ThrowOracleProtocolError("a REDIRECT packet of " + std::to_string(n) + " bytes arrived");
  const size_t len = Be16(p + 8);
  if (n <= 10) return {};
  return Text(p + 10, std::min(len ? len : n - 10, n - 10));
}

int OracleListenerErrorCode(std::string_view text) {
  TOracleNvNode root;
  size_t used = 0;
  if (ParseOracleNv(text, &root, &used)) {
    int code = 0;
    if (TryStrToInt(root.Find("ERR"), &code)) return code;
  }
  const size_t at = text.find("(ERR=");
  if (at == std::string_view::npos) return 0;
  int code = 0;
  for (size_t i = at + 5; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) code = code * 10 + (text[i] - '0');
  return code;
}

std::string OracleRefuseMessage(int code, std::string_view text, const TOracleAddress& address) {
  std::string what;
  switch (code) {
    case 12505: what = "TNS:listener does not currently know of SID given in connect descriptor"; break;
    case 12514: what = "TNS:listener does not currently know of service requested in connect descriptor"; break;
    case 12516: what = "TNS:listener could not find available handler with matching protocol stack"; break;
    case 12519: what = "TNS:no appropriate service handler found"; break;
    case 12520: what = "TNS:listener could not find available handler for requested type of server"; break;
    case 12521: what = "TNS:listener does not currently know of instance requested in connect descriptor"; break;
    case 12526: what = "TNS:listener: all appropriate instances are in restricted mode"; break;
    case 12528: what = "TNS:listener: all appropriate instances are blocking new connections"; break;
    default: what = "TNS:the listener refused the connection"; break;
  }
  if (code == 0)
    return "The Oracle listener at " + Where(address) + " refused the connection (" + OracleServerText(text) + ")";
  char head[16];
  std::snprintf(head, sizeof head, "ORA-%05d: ", code);
  return head + what + " (listener at " + Where(address) + ")";
}

// --- connect ---------------------------------------------------------------

void TOracleTransport::SendPacket(uint8_t type, uint8_t flags, const uint8_t* body, size_t n, bool largeLength) {
  tx_.Clear();
  uint8_t* h = tx_.Extend(kHeader);
  std::memset(h, 0, kHeader);
  const size_t total = kHeader + n;
  if (largeLength) {
    Put32(h, uint32_t(total));
  } else {
    Put16(h, uint16_t(total));
  }
  h[4] = type;
  h[5] = flags;
  tx_.Append(body, n);
  socket_.SendAll(tx_.Data(), tx_.Size(), deadline_);
}

void TOracleTransport::SendConnect(const std::string& connectData, uint8_t packetFlags) {
  uint8_t b[kConnectDataOffset] = {};  // offsets count from the packet start
  const uint16_t sdu16 = uint16_t(std::min<uint32_t>(requestedSdu_, 65535));
  Put16(b + 8, kVersionDesired);
  Put16(b + 10, kVersionMinimum);
  Put16(b + 12, 0x0001);  // service options: don't care
  Put16(b + 14, sdu16);
  Put16(b + 16, sdu16);
  Put16(b + 18, kProtocolCharacteristics);
  Put16(b + 20, 0);  // line turnaround
  Put16(b + 22, 1);  // the value 1 in our byte order
  Put16(b + 24, uint16_t(connectData.size()));
  Put16(b + 26, uint16_t(kConnectDataOffset));
  Put32(b + 28, 0);  // maximum receivable connect data
  b[32] = kNsiFlags;
  b[33] = kNsiFlags;
  Put32(b + 58, requestedSdu_);
  Put32(b + 62, requestedSdu_);
  Put32(b + 66, 0);  // connect flags 1
  Put32(b + 70, 0);  // connect flags 2: no out-of-band check
  std::string packet(reinterpret_cast<char*>(b + kHeader), sizeof b - kHeader);
  const bool inlineData = connectData.size() <= kMaxConnectDataInline;
  if (inlineData) packet += connectData;
  SendPacket(ptConnect, packetFlags, reinterpret_cast<const uint8_t*>(packet.data()), packet.size(), false);
  if (!inlineData) {
    std::string data("\0\0", 2);
    data += connectData;
    SendPacket(ptData, 0, reinterpret_cast<const uint8_t*>(data.data()), data.size(), false);
  }
}

std::string TOracleTransport::NextDataText() {
  const TPacket p = ReadPacket();
  if (p.Type != ptData || p.Size < kHeader + 2) ThrowOracleProtocolError("the listener's message is missing");
  return Text(p.Data + kHeader + 2, p.Size - kHeader - 2);
}

void RegisterOracleTunnel(int localPort, TOracleTunnelRoute route) {
  std::lock_guard<std::mutex> hold(TunnelsLock());
  Tunnels()[localPort] = std::move(route);
}

void SetOracleTunnelHost(int localPort, std::string host) {
  std::lock_guard<std::mutex> hold(TunnelsLock());
  TunnelHosts()[localPort] = std::move(host);
}

void UnregisterOracleTunnel(int localPort) {
  std::lock_guard<std::mutex> hold(TunnelsLock());
  Tunnels().erase(localPort);
  TunnelHosts().erase(localPort);
}

std::string OracleTlsNameFor(const TOracleAddress& address) {
  if (SameText(address.Host, "127.0.0.1") || SameText(address.Host, "localhost") || address.Host == "::1") {
    std::lock_guard<std::mutex> hold(TunnelsLock());
    const auto it = TunnelHosts().find(address.Port);
    if (it != TunnelHosts().end() && !it->second.empty()) return it->second;
  }
  return address.Host;
}

TOracleAddress TOracleTransport::RedirectRoute(const TOracleAddress& from, const TOracleAddress& target) {
  TOracleTunnelRoute tunnel;
  if (SameText(from.Host, "127.0.0.1") || SameText(from.Host, "localhost") || from.Host == "::1") {
    std::lock_guard<std::mutex> hold(TunnelsLock());
    const auto it = Tunnels().find(from.Port);
    if (it != Tunnels().end()) tunnel = it->second;
  }
  // Through a tunnel the target's host is the database side's name; it is
  // reached through the tunnel, whatever it names.
  if (tunnel) return tunnel(target);
  if (SameText(target.Host, from.Host) || socket_.IsPeer(target.Host)) return target;
  Abort();
  throw EDatabaseError("The Oracle listener at " + Where(from) + " redirected the connection to " +
                       OracleServerText(Where(target)) +
                       ", another host; redirects are followed only to the same host");
}

void TOracleTransport::Connect(const TOracleAddress& start, const std::string& startData,
                               const TOracleNetOptions& options) {
  requestedSdu_ = std::clamp<uint32_t>(options.Sdu, 512, 2u << 20);
  TOracleAddress address = start;
  std::string connectData = startData;
  uint8_t packetFlags = 0;
  largeLength_ = false;
  skipMarkers_ = false;
  rx_.Clear();
  rxPos_ = 0;
  // The exchange keeps the caller's deadline, within the connect timeout.
  const TOracleDeadline outer = deadline_;
  deadline_ = std::min(outer, OracleDeadlineIn(options.ConnectTimeoutMs));
  readTimeoutMs_ = 0;
  struct TRestore {
    TOracleTransport& t;
    TOracleDeadline outer;
    ~TRestore() { t.deadline_ = outer; }
  } restore{*this, outer};
  socket_.Connect(address.Host, address.Port, deadline_, options.ConnectTimeoutMs);
  if (address.Tls) socket_.StartTls(options.Tls, OracleTlsNameFor(address), address.Port, deadline_, options.ConnectTimeoutMs);
  for (int round = 0;; ++round) {
    if (round >= 16) ThrowOracleProtocolError("the listener kept redirecting or asking to resend");
    SendConnect(connectData, packetFlags);
    const TPacket p = ReadConnectAnswer(address);
    if (p.Type == ptAccept) {
      accept_ = ParseOracleAccept(p.Data, p.Size);
      if (accept_.Version < kOracleMinProtocolVersion) {
        Abort();
        throw EDatabaseError("The Oracle server at " + Where(address) + " is older than Oracle Database 12.1 " +
                             "(network protocol version " + std::to_string(accept_.Version) +
                             "); this client needs 12.1 or later");
      }
      if ((accept_.NaFlags0 | accept_.NaFlags1) & kNaRequired) {
        Abort();
        throw EDatabaseError("ORA-12660: The Oracle server at " + Where(address) +
                                 " requires native network encryption or data integrity, which this client does not "
                                 "support; set SQLNET.ENCRYPTION_SERVER and SQLNET.CRYPTO_CHECKSUM_SERVER to "
                                 "ACCEPTED (or lower) on the server",
                             12660);
      }
      sdu_ = std::clamp<uint32_t>(accept_.Sdu ? accept_.Sdu : 8192, 512, requestedSdu_);
      largeLength_ = true;
      readTimeoutMs_ = options.ReadTimeoutMs;
      return;
    }
    if (p.Type == ptRefuse) {
      std::string text = ParseOracleRefuseText(p.Data, p.Size);
      if (text.empty()) text = NextDataText();
      Abort();
      const int code = OracleListenerErrorCode(text);
      throw EOracleRefused(OracleRefuseMessage(code, text, address), code);
    }
    if (p.Type == ptResend) continue;
    if (p.Type == ptRedirect) {
      // The text may start in the REDIRECT packet or wholly follow it, and
      // run on over further DATA packets up to the length it announces.
      std::string text = ParseOracleRedirectText(p.Data, p.Size);
      const size_t announced = Be16(p.Data + 8);
      if (text.empty()) text = NextDataText();
      for (int more = 0; text.size() < announced; ++more) {
        if (more >= 64) ThrowOracleProtocolError("the listener's redirect text did not end");
        text += NextDataText();
      }
      if (announced > 0 && text.size() > announced) text.resize(announced);
      const size_t zero = text.find('\0');
      const std::string addressText = text.substr(0, zero);
      if (zero != std::string::npos) connectData = text.substr(zero + 1);
      TOracleNvNode node;
      size_t used = 0;
      if (!ParseOracleNv(addressText, &node, &used))
        ThrowOracleProtocolError("the listener redirected to an unreadable address: " + OracleServerText(addressText));
      // A bare ADDRESS, or one inside a DESCRIPTION or ADDRESS_LIST: the first.
      const TOracleNvNode* a = FirstAddressNode(node);
      if (!a)
        ThrowOracleProtocolError("the listener redirected to an unreadable address: " + OracleServerText(addressText));
      TOracleAddress next;
      next.Host = a->Find("HOST");
      int port = 0;
      if (next.Host.empty() || !TryStrToInt(a->Find("PORT"), &port) || port <= 0 || port > 65535)
        ThrowOracleProtocolError("the listener redirected to an unreadable address: " + OracleServerText(addressText));
      next.Port = port;
      // A TLS route stays TLS; the certificate must name the host the
      // listener sent us to.
      next.Tls = start.Tls || SameText(a->Find("PROTOCOL"), "tcps");
      address = RedirectRoute(start, next);
      address.Tls = next.Tls;
      socket_.Connect(address.Host, address.Port, deadline_, options.ConnectTimeoutMs);
      if (address.Tls) socket_.StartTls(options.Tls, next.Host, next.Port, deadline_, options.ConnectTimeoutMs);
      rx_.Clear();
      rxPos_ = 0;
      packetFlags = kRedirectedConnect;
      continue;
    }
    ThrowOracleProtocolError("the listener answered the connect request with packet type " + std::to_string(p.Type));
  }
}

TOracleTransport::TPacket TOracleTransport::ReadConnectAnswer(const TOracleAddress& address) {
  if (address.Tls) return ReadPacket();
  // A listener that wants TLS drops a plain CONNECT, or answers it with a
  // TLS alert, which no TNS packet starts with.
  auto tlsHint = [&](const std::string& what) {
    return what + "; the listener at " + Where(address) +
           " may expect TLS on this port: use TCPS (tcps://host:port/service, or PROTOCOL=TCPS)";
  };
  try {
    const TPacket p = ReadPacket();
    if (p.Size >= 2 && (p.Data[0] == 0x15 || p.Data[0] == 0x16) && p.Data[1] == 0x03) {
      Abort();
      throw EDatabaseError(tlsHint("ORA-12537: TNS:connection closed (the listener answered in TLS)"), 12537);
    }
    return p;
  } catch (const EOracleTimeout&) {
    throw;
  } catch (const EDatabaseError& e) {
    if (e.code() != 3113 && e.code() != 3135) throw;
    const bool tlsAlert = rx_.Size() - rxPos_ >= 2 && (rx_.Data()[rxPos_] == 0x15 || rx_.Data()[rxPos_] == 0x16) &&
                          rx_.Data()[rxPos_ + 1] == 0x03;
    Abort();
    throw EDatabaseError(tlsHint(std::string(e.what()) + (tlsAlert ? " (the listener answered in TLS)" : "")),
                         e.code());
  }
}

// --- packets ---------------------------------------------------------------

TOracleTransport::TPacket TOracleTransport::ReadPacket() {
  auto fill = [this](size_t need) {
    while (rx_.Size() - rxPos_ < need) {
      // Keep the buffer small: move what is left of the last read to the
      // front before reading more.
      const size_t live = rx_.Size() - rxPos_;
      if (rxPos_ > 0) {
        if (live) std::memmove(rx_.Data(), rx_.Data() + rxPos_, live);
        rx_.Shrink(live);
        rxPos_ = 0;
      }
      rx_.Reserve(std::max<size_t>(need, 65536));
      const TOracleDeadline deadline = std::min(deadline_, OracleDeadlineIn(readTimeoutMs_));
      const size_t got = socket_.Receive(rx_.Data() + rx_.Size(), rx_.Capacity() - rx_.Size(), deadline);
      if (got == 0) {
        socket_.Close();
        throw EDatabaseError("ORA-03113: end-of-file on communication channel", 3113);
      }
      rx_.Extend(got);
    }
  };
  fill(kHeader);
  const uint8_t* h = rx_.Data() + rxPos_;
  const size_t size = largeLength_ ? Be32(h) : Be16(h);
  if (size < kHeader || size > kMaxPacket) ThrowOracleProtocolError("a packet of " + std::to_string(size) + " bytes arrived");
  fill(size);
  h = rx_.Data() + rxPos_;
  TPacket p{h[4], h[5], h, size};
  rxPos_ += size;
  return p;
}

void TOracleTransport::SendData(const uint8_t* data, size_t n, uint16_t dataFlags) {
  const size_t room = sdu_ - kHeader - 2;
  do {
    const size_t chunk = std::min(n, room);
    tx_.Clear();
    uint8_t* h = tx_.Extend(kHeader + 2);
    std::memset(h, 0, kHeader);
    Put32(h, uint32_t(kHeader + 2 + chunk));
    h[4] = ptData;
    Put16(h + kHeader, n == chunk ? dataFlags : 0);
    tx_.Append(data, chunk);
    socket_.SendAll(tx_.Data(), tx_.Size(), deadline_);
    data += chunk;
    n -= chunk;
  } while (n > 0);
}

void TOracleTransport::SendMarker(uint8_t kind) {
  const uint8_t body[3] = {1, 0, kind};
  SendPacket(ptMarker, 0, body, sizeof body, largeLength_);
}

void TOracleTransport::Pull(TOracleBytes& out) {
  for (;;) {
    const TPacket p = ReadPacket();
    switch (p.Type) {
      case ptData: {
        if (p.Size < kHeader + 2) ThrowOracleProtocolError("a DATA packet without data flags arrived");
        const uint16_t flags = Be16(p.Data + kHeader);
        skipMarkers_ = false;
        if (flags & kOracleDataFlagEof) {
          socket_.Close();
          throw EDatabaseError("ORA-03113: end-of-file on communication channel" + AnnouncedEnd(), 3113);
        }
        if (p.Size == kHeader + 2) continue;
        out.Append(p.Data + kHeader + 2, p.Size - kHeader - 2);
        return;
      }
      case ptMarker:
        if (skipMarkers_) continue;
        throw TOracleMarkerSeen{p.Size > 10 ? p.Data[10] : uint8_t(0)};
      case ptControl:
        ReadControl(p);
        continue;
      default:
        ThrowOracleProtocolError("packet type " + std::to_string(p.Type) + " arrived in a response");
    }
  }
}

// A CONTROL packet of command 8 is an in-band notification carrying an error:
// the error's kind (22 for an ORA error, else TNS), its number and a length.
// A connection manager shutting down (12572) or a message (12573) lets the
// call go on; any other error means the server ended the session, as it does
// with a session that stayed idle longer than its profile allows (ORA-02396).
void TOracleTransport::ReadControl(const TPacket& p) {
  if (p.Size < kHeader + 14 || Be16(p.Data + kHeader) != 8) return;
  const uint32_t kind = Be32(p.Data + kHeader + 2);
  const uint32_t code = Be32(p.Data + kHeader + 6);
  if (code == 12572 || code == 12573) {
    announcedEnd_ = code;
    return;
  }
  socket_.Close();
  char name[24];
  std::snprintf(name, sizeof name, "%s-%05u", kind == 22 ? "ORA" : "TNS", code);
  std::string message = std::string(name) + ": the Oracle server ended the session and sent this error as its reason";
  if (kind == 22 && code == 2396) message += " (the session was idle longer than the server allows)";
  throw EDatabaseError(message, int(code));
}

std::string TOracleTransport::AnnouncedEnd() const {
  if (announcedEnd_ == 12572) return " (the server had announced TNS-12572: its connection manager is shutting down)";
  if (announcedEnd_ == 12573) return " (the server had sent an in-band message, TNS-12573, before it closed)";
  return {};
}

void TOracleTransport::AwaitReset() {
  for (;;) {
    const TPacket p = ReadPacket();
    if (p.Type == ptMarker && p.Size > 10 && p.Data[10] == kOracleMarkerReset) break;
  }
  skipMarkers_ = true;
}

void TOracleTransport::Close() {
  if (!socket_.IsOpen()) return;
  try {
    const uint8_t flags[2] = {0, uint8_t(kOracleDataFlagEof)};
    SendPacket(ptData, 0, flags, 2, largeLength_);
  } catch (const EDatabaseError&) {
    // The peer is gone already; closing is all that is left.
  }
  socket_.Close();
  announcedEnd_ = 0;
}

void TOracleTransport::Abort() {
  socket_.Close();
  announcedEnd_ = 0;
}

}  // namespace corvane
