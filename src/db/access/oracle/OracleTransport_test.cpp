// TNS packets: captured listener answers parsed, and the transport against a
// scripted peer on 127.0.0.1 (refuse, old servers, resend, encryption
// demands, SDU splitting both ways, markers, end of file, read timeouts).
#include "db/access/oracle/OracleTransport.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "app/Errors.h"
#include "testing/ScriptedTnsPeer.h"
#include "testing/TempDir.h"
#include "testing/TestPaths.h"

namespace corvane {
namespace {

// Packets captured from a real listener by SpiderLabs/net-tns
// (spec/net/tns/raw, Apache License 2.0); see testdata/README.md.
std::string Captured(const std::string& name) {
  const std::string bytes = testing::ReadFileBytes(testing::SourceDir() +
                                                   "/src/db/access/oracle/testdata/nettns_" + name + ".raw");
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(OracleTransport, ParsesCapturedListenerPackets) {
  const std::string accept = Captured("accept");
  const TOracleAccept a = ParseOracleAccept(U(accept), accept.size());
  EXPECT_EQ(a.Version, 308);  // a 10g listener
  EXPECT_EQ(a.Sdu, 2048u);
  EXPECT_EQ(a.NaFlags0, 0x41);
  EXPECT_EQ(a.NaFlags1, 0x01);

  const std::string withData = Captured("accept_with_data");
  EXPECT_EQ(ParseOracleAccept(U(withData), withData.size()).Version, 308);

  const std::string refuse = Captured("refuse");
  const std::string text = ParseOracleRefuseText(U(refuse), refuse.size());
  EXPECT_EQ(text.rfind("(DESCRIPTION=(ERR=12618)", 0), 0u) << text;
  EXPECT_EQ(OracleListenerErrorCode(text), 12618);
  EXPECT_EQ(OracleRefuseMessage(12618, text, {"db", 1521}),
            "ORA-12618: TNS:the listener refused the connection (listener at db:1521)");
  EXPECT_EQ(OracleRefuseMessage(12514, "", {"db", 1521}).rfind("ORA-12514: TNS:listener does not currently know of "
                                                               "service requested in connect descriptor",
                                                               0),
            0u);

  const std::string redirect = Captured("redirect");
  EXPECT_EQ(ParseOracleRedirectText(U(redirect), redirect.size()),
            "(ADDRESS=(PROTOCOL=tcp)(HOST=192.168.0.4)(PORT=2143))");

  const std::string resend = Captured("resend");
  EXPECT_EQ(resend.size(), 8u);
  EXPECT_EQ(uint8_t(resend[4]), ptResend);
  const std::string marker = Captured("marker_request");
  EXPECT_EQ(uint8_t(marker[4]), ptMarker);
  EXPECT_EQ(uint8_t(marker[10]), kOracleMarkerReset);
  EXPECT_EQ(uint8_t(Captured("marker_response")[10]), kOracleMarkerBreak);
  const std::string eof = Captured("data_disconnect");
  EXPECT_EQ(uint8_t(eof[4]), ptData);
  EXPECT_EQ(uint8_t(eof[9]), kOracleDataFlagEof);

  EXPECT_THROW(ParseOracleAccept(U(accept), 10), EDatabaseError);
}

// A peer on 127.0.0.1 that accepts one connection and runs a script on it.
using TPeer = testing::ScriptedTnsPeer;

// An ACCEPT of protocol version 318 with the given SDU and NA flags.
std::string ModernAccept(uint32_t sdu, uint8_t naFlags = 0x08) { return TPeer::AcceptPacket(sdu, naFlags); }

// A DATA packet with 4-byte length.
std::string DataPacket(const std::string& payload, uint16_t flags = 0) { return TPeer::DataPacket(payload, flags); }

std::string MarkerPacket(uint8_t kind) {
  std::string p(11, '\0');
  p[3] = 11;
  p[4] = char(ptMarker);
  p[8] = 1;
  p[10] = char(kind);
  return p;
}

TOracleNetOptions Options(uint32_t sdu = 8192, int readTimeoutMs = 5000) {
  TOracleNetOptions o;
  o.ConnectTimeoutMs = 5000;
  o.ReadTimeoutMs = readTimeoutMs;
  o.Sdu = sdu;
  return o;
}

std::string ErrorOf(const std::function<void()>& f, int* code = nullptr) {
  try {
    f();
  } catch (const EDatabaseError& e) {
    if (code) *code = e.code();
    return e.what();
  }
  return "(no error)";
}

TEST(OracleTransport, ListenerAnswersAtConnect) {
  struct TCase {
    const char* Name;
    std::function<void(TPeer&)> Script;
    int Code;
    const char* Message;  // expected part of the error; "" for success
  } cases[] = {
      {"refuse with the listener's code", [](TPeer& p) { p.Packet(); p.Send(Captured("refuse")); }, 12618,
       "ORA-12618: TNS:the listener refused the connection (listener at 127.0.0.1:"},
      {"a server older than 12.1", [](TPeer& p) { p.Packet(); p.Send(Captured("accept")); }, 0,
       "is older than Oracle Database 12.1 (network protocol version 308)"},
      {"a server that requires network encryption",
       [](TPeer& p) { p.Packet(); p.Send(ModernAccept(8192, 0x10 | 0x01)); }, 12660,
       "requires native network encryption"},
      {"resend, then accept",
       [](TPeer& p) {
         p.Packet();
         p.Send(Captured("resend"));
         const std::string again = p.Packet();
         if (again.size() > 4 && uint8_t(again[4]) == ptConnect) p.Send(ModernAccept(8192));
       },
       0, ""},
      {"the listener hangs up", [](TPeer& p) { p.Packet(); p.Close(); }, 3113,
       "ORA-03113: end-of-file on communication channel"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPeer peer(c.Script);
    TOracleTransport t;
    int code = -1;
    const std::string error =
        ErrorOf([&] { t.Connect({"127.0.0.1", peer.Port()}, "(DESCRIPTION=(CONNECT_DATA=(SERVICE_NAME=X)))", Options()); },
                &code);
    if (*c.Message == 0) {
      EXPECT_EQ(error, "(no error)");
      EXPECT_TRUE(t.IsOpen());
      t.Abort();
    } else {
      EXPECT_NE(error.find(c.Message), std::string::npos) << error;
      EXPECT_EQ(code, c.Code) << error;
      EXPECT_FALSE(t.IsOpen());
    }
  }
}

TEST(OracleTransport, LongConnectDataGoesInADataPacket) {
  std::string seen;
  TPeer peer([&](TPeer& p) {
    const std::string connect = p.Packet();
    const std::string data = p.Packet();
    seen = data.substr(10);
    p.Send(ModernAccept(8192));
    (void)connect;
  });
  const std::string connectData = "(DESCRIPTION=" + std::string(300, 'x') + ")";
  TOracleTransport t;
  t.Connect({"127.0.0.1", peer.Port()}, connectData, Options());
  t.Abort();
  EXPECT_EQ(seen, connectData);
}

TEST(OracleTransport, SplitsAndJoinsAtTheSdu) {
  std::string payload(3000, '\0');
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = char(i * 7);
  std::string received;
  std::vector<size_t> sizes;
  uint16_t lastFlags = 0;
  TPeer peer([&](TPeer& p) {
    p.Packet();
    p.Send(ModernAccept(512));
    while (received.size() < payload.size()) {
      const std::string pkt = p.Packet(true);
      if (pkt.size() < 10) break;
      sizes.push_back(pkt.size());
      lastFlags = uint16_t(uint8_t(pkt[8]) << 8 | uint8_t(pkt[9]));
      received += pkt.substr(10);
    }
    // Answer with a chunked byte string cut across small packets.
    std::string answer = "\xFE";
    answer += std::string("\x02\x01\x2C", 3) + std::string(300, 'a');  // chunk of 300
    answer += std::string("\x01\x05", 2) + "bcdef";                     // chunk of 5
    answer += std::string(1, '\0');
    for (size_t at = 0; at < answer.size(); at += 7) p.Send(DataPacket(answer.substr(at, 7)));
  });
  TOracleTransport t;
  t.Connect({"127.0.0.1", peer.Port()}, "(DESCRIPTION=)", Options(512));
  EXPECT_EQ(t.Sdu(), 512u);
  t.SendData(U(payload), payload.size(), 0x0800);
  TOracleReadBuffer r(&t);
  const std::string_view value = r.BytesView();
  EXPECT_EQ(value, std::string(300, 'a') + "bcdef");
  t.Abort();
  EXPECT_EQ(received, payload);
  ASSERT_GT(sizes.size(), 5u);
  for (size_t s : sizes) EXPECT_LE(s, 512u);
  EXPECT_EQ(lastFlags, 0x0800);
}

TEST(OracleTransport, MarkersAndEndOfFile) {
  TPeer peer([&](TPeer& p) {
    p.Packet();
    p.Send(ModernAccept(8192));
    p.Packet(true);                             // a request
    p.Send(MarkerPacket(kOracleMarkerBreak));   // the server breaks off
    const std::string reset = p.Packet(true);   // the client's reset
    if (reset.size() > 10 && uint8_t(reset[10]) == kOracleMarkerReset) {
      p.Send(DataPacket("stale"));                // dropped while waiting
      p.Send(MarkerPacket(kOracleMarkerReset));
      p.Send(MarkerPacket(kOracleMarkerReset));  // a second reset is skipped
      p.Send(DataPacket("after"));
    }
    p.Send(DataPacket("", kOracleDataFlagEof));
  });
  TOracleTransport t;
  t.Connect({"127.0.0.1", peer.Port()}, "(DESCRIPTION=)", Options());
  const std::string request = "ping";
  t.SendData(U(request), request.size());
  TOracleBytes out;
  try {
    t.Pull(out);
    FAIL() << "no marker seen";
  } catch (const TOracleMarkerSeen& m) {
    EXPECT_EQ(m.Kind, kOracleMarkerBreak);
  }
  t.SendMarker(kOracleMarkerReset);
  t.AwaitReset();
  t.Pull(out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.Data()), out.Size()), "after");
  int code = 0;
  EXPECT_NE(ErrorOf([&] { t.Pull(out); }, &code).find("ORA-03113"), std::string::npos);
  EXPECT_EQ(code, 3113);
  EXPECT_FALSE(t.IsOpen());
}

TEST(OracleTransport, ReadTimeoutEndsTheWait) {
  TPeer peer([&](TPeer& p) {
    p.Packet();
    p.Send(ModernAccept(8192));
    p.Packet(true);  // and never answers
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
  });
  TOracleTransport t;
  t.Connect({"127.0.0.1", peer.Port()}, "(DESCRIPTION=)", Options(8192, 200));
  const std::string request = "q";
  t.SendData(U(request), request.size());
  TOracleBytes out;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(t.Pull(out), EOracleTimeout);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(700));
  t.Abort();
}

// A listener's redirect is followed to the host connected to (by address or
// by a name of it) and, on a connection that came through an SSH tunnel,
// through the tunnel whatever host it names; a redirect to another host is
// refused, naming the target.
TEST(OracleTransport, RedirectsStayOnTheHostOrInTheTunnel) {
  struct TCase {
    const char* Name;
    const char* Host;
    bool Tunnel;
    const char* Error;  // "" for success
  } cases[] = {
      {"the same address", "127.0.0.1", false, ""},
      {"the same host by name", "localhost", false, ""},
      {"another host", "db.example.invalid", false,
       "redirected the connection to db.example.invalid:1599, another host; redirects are followed only to the "
       "same host"},
      {"another host, through a tunnel", "db.example.invalid", true, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    bool redirectedConnect = false;
    TPeer second([&](TPeer& p) {
      const std::string connect = p.Packet();
      redirectedConnect = connect.size() > 5 && (uint8_t(connect[5]) & 0x04) != 0;
      p.Send(ModernAccept(8192));
    });
    const int port = c.Tunnel || std::string(c.Error) != "" ? 1599 : second.Port();
    TPeer first([&](TPeer& p) {
      p.Packet();
      const std::string text = "(ADDRESS=(PROTOCOL=tcp)(HOST=" + std::string(c.Host) + ")(PORT=" +
                               std::to_string(port) + "))" + std::string(1, '\0') +
                               "(DESCRIPTION=(CONNECT_DATA=(SERVICE_NAME=X)))";
      std::string packet(10, '\0');
      const size_t n = packet.size() + text.size();
      packet[0] = char(n >> 8);
      packet[1] = char(n);
      packet[4] = char(ptRedirect);
      packet[8] = char(text.size() >> 8);
      packet[9] = char(text.size());
      p.Send(packet + text);
    });
    std::vector<std::string> routed;
    if (c.Tunnel) {
      RegisterOracleTunnel(first.Port(), [&](const TOracleAddress& target) {
        routed.push_back(target.Host + ":" + std::to_string(target.Port));
        return TOracleAddress{"127.0.0.1", second.Port()};
      });
    }
    TOracleTransport t;
    const std::string error =
        ErrorOf([&] { t.Connect({"127.0.0.1", first.Port()}, "(DESCRIPTION=(CONNECT_DATA=(SERVICE_NAME=X)))", Options()); });
    if (c.Tunnel) UnregisterOracleTunnel(first.Port());
    if (*c.Error == 0) {
      EXPECT_EQ(error, "(no error)");
      EXPECT_TRUE(redirectedConnect);
      t.Abort();
    } else {
      EXPECT_NE(error.find(c.Error), std::string::npos) << error;
      EXPECT_FALSE(t.IsOpen());
      EXPECT_FALSE(redirectedConnect);
    }
    EXPECT_EQ(routed, c.Tunnel ? std::vector<std::string>{"db.example.invalid:1599"} : std::vector<std::string>{});
  }
}

// Listeners send the redirect text in more than one shape: inside the
// REDIRECT packet, wholly in the DATA packet after it, or begun in the one
// and run on over several; the address alone or inside a DESCRIPTION and
// ADDRESS_LIST. Each reaches the second listener with its connect data.
TEST(OracleTransport, RedirectTextInEveryShape) {
  struct TCase {
    const char* Name;
    bool Nested;
    size_t InRedirect;      // bytes of the text in the REDIRECT packet
    size_t DataPieceBytes;  // size of each DATA packet that carries the rest
  } cases[] = {
      {"in the REDIRECT packet", false, SIZE_MAX, 0},
      {"nested in an ADDRESS_LIST", true, SIZE_MAX, 0},
      {"in the DATA packet after it", true, 0, SIZE_MAX},
      {"begun there, run on over three DATA packets", true, 20, 40},
  };
  auto packet = [](uint8_t type, const std::string& body) {
    std::string p(8, '\0');
    const size_t n = p.size() + body.size();
    p[0] = char(n >> 8);
    p[1] = char(n);
    p[4] = char(type);
    return p + body;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string connectSeen;
    TPeer second([&](TPeer& p) {
      connectSeen = p.Packet();
      p.Send(ModernAccept(8192));
    });
    TPeer first([&](TPeer& p) {
      p.Packet();
      const std::string address =
          "(ADDRESS=(PROTOCOL=tcp)(HOST=127.0.0.1)(PORT=" + std::to_string(second.Port()) + "))";
      const std::string text = (c.Nested ? "(DESCRIPTION=(ADDRESS_LIST=" + address + "))" : address) +
                               std::string(1, '\0') + "(DESCRIPTION=(CONNECT_DATA=(SERVICE_NAME=REDIRECTED)))";
      const size_t head = std::min(c.InRedirect, text.size());
      const std::string length{char(text.size() >> 8), char(text.size())};
      p.Send(packet(ptRedirect, length + text.substr(0, head)));
      for (size_t at = head; at < text.size(); at += std::min(c.DataPieceBytes, text.size() - at))
        p.Send(packet(ptData, std::string(2, '\0') + text.substr(at, c.DataPieceBytes)));
    });
    TOracleTransport t;
    const std::string error =
        ErrorOf([&] { t.Connect({"127.0.0.1", first.Port()}, "(DESCRIPTION=(CONNECT_DATA=(SERVICE_NAME=X)))", Options()); });
    EXPECT_EQ(error, "(no error)");
    EXPECT_NE(connectSeen.find("SERVICE_NAME=REDIRECTED"), std::string::npos);
    t.Abort();
  }
}

TEST(OracleTransport, NoListenerNamesTheAddress) {
  // Take a free port and leave it closed.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  const int port = ntohs(addr.sin_port);
  ::close(fd);
  TOracleTransport t;
  int code = 0;
  const std::string error = ErrorOf([&] { t.Connect({"127.0.0.1", port}, "(DESCRIPTION=)", Options()); }, &code);
  EXPECT_EQ(code, 12541) << error;
  EXPECT_NE(error.find("127.0.0.1:" + std::to_string(port)), std::string::npos) << error;
}

}  // namespace
}  // namespace corvane
