// The cursor against a scripted server that answers the way Oracle's own
// server may and the test server does not: rows with LOB locators sent with
// the first execute, before the client redefines the LOB columns, and the
// columns described again in answer to the redefinition.
#include "db/access/oracle/OracleCursor.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <thread>

#include "app/Errors.h"
#include "db/access/oracle/OracleAuth.h"
#include "db/access/oracle/OracleBuffer.h"
#include "db/access/oracle/OracleSession.h"

namespace corvane {
namespace {

constexpr char kPassword[] = "tiger";
constexpr char kSalt[] = "4F739806EBC1D7742BC6";

// Reads and writes TNS packets on the server's side of one connection.
class TScriptedServer {
 public:
  explicit TScriptedServer(std::function<void(TScriptedServer&)> script) : script_(std::move(script)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_, 1);
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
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
  ~TScriptedServer() {
    ::shutdown(listen_, SHUT_RDWR);
    ::close(listen_);
    thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  int Port() const { return port_; }
  const std::string& Failure() const { return failure_; }

  // The payload of the next request (DATA packets; 2-byte lengths before the
  // ACCEPT). Returns "" when the client hung up.
  std::string Request() {
    std::string head = Read(8);
    if (head.size() < 8) return {};
    const size_t n = large_ ? (size_t(uint8_t(head[0])) << 24 | size_t(uint8_t(head[1])) << 16 |
                               size_t(uint8_t(head[2])) << 8 | uint8_t(head[3]))
                            : (size_t(uint8_t(head[0])) << 8 | uint8_t(head[1]));
    const std::string body = Read(n - 8);
    return uint8_t(head[4]) == ptData ? body.substr(2) : body;
  }
  void Accept() {
    std::string p(45, '\0');
    p[1] = 45;
    p[4] = char(ptAccept);
    p[8] = 0x01;
    p[9] = 0x3E;
    p[22] = p[23] = 0x08;
    p[34] = 0x20;  // SDU 8192 at offset 32
    Send(p);
    large_ = true;
  }
  void Respond(const TOracleWriteBuffer& w) {
    const size_t n = 10 + w.Size();
    std::string p(10, '\0');
    for (int i = 0; i < 4; ++i) p[size_t(i)] = char(n >> (24 - 8 * i));
    p[4] = char(ptData);
    p.append(reinterpret_cast<const char*>(w.Data()), w.Size());
    Send(p);
  }

 private:
  void Send(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  std::string Read(size_t n) {
    std::string out(n, '\0');
    size_t got = 0;
    while (got < n) {
      const ssize_t r = ::recv(fd_, out.data() + got, n - got, 0);
      if (r <= 0) return out.substr(0, got);
      got += size_t(r);
    }
    return out;
  }

  std::function<void(TScriptedServer&)> script_;
  int listen_ = -1, fd_ = -1, port_ = 0;
  bool large_ = false;
  std::string failure_;
  std::thread thread_;
};

// Server-side answers.
void Status(TOracleWriteBuffer& w) {
  w.U8(mtStatus);
  w.UB4(0);
  w.UB2(0);
}

void EndOfCall(TOracleWriteBuffer& w, uint32_t error, uint16_t cursor, uint64_t rows, const std::string& message = "") {
  w.U8(mtError);
  w.UB4(0);
  w.UB2(0);
  w.UB4(0);
  w.UB2(0);
  w.UB2(0);
  w.UB2(0);
  w.UB2(cursor);
  w.UB2(0);
  for (int i = 0; i < 6; ++i) w.U8(0);
  w.UB4(0);
  w.UB2(0);
  w.U8(0);
  w.UB4(0);
  w.UB2(0);
  w.UB4(0);
  w.U8(0);
  w.U8(0);
  w.UB2(0);
  w.UB4(0);
  w.UB4(0);
  w.UB2(0);
  w.UB4(0);
  w.UB2(0);
  w.UB4(error);
  w.UB8(rows);
  if (error) w.BytesWithLength(message);
}

void Describe(TOracleWriteBuffer& w) {
  w.U8(mtDescribeInfo);
  w.U8(0);
  w.UB4(100);
  w.UB4(2);
  w.U8(0);
  const struct {
    uint8_t Type;
    uint8_t Csfrm;
    uint32_t Size;
    const char* Name;
  } columns[] = {{otNumber, 0, 22, "ID"}, {otClob, 1, 4000, "C"}};
  for (const auto& c : columns) {
    w.U8(c.Type);
    w.U8(0);
    w.U8(0);
    w.U8(0);
    w.UB4(c.Size);
    w.UB4(0);
    w.UB8(0);
    w.UB4(0);
    w.UB2(0);
    w.UB2(c.Csfrm ? 873 : 0);
    w.U8(c.Csfrm);
    w.UB4(c.Size);
    w.UB4(0);  // column id (field version 12.2 and later)
    w.U8(1);
    w.U8(0);
    w.BytesWithTwoLengths(c.Name);
    w.UB4(0);
    w.UB4(0);
    w.UB2(1);
    w.UB4(0);
  }
  w.UB4(0);
  for (int i = 0; i < 4; ++i) w.UB4(0);
  w.UB4(0);
}

std::string Locator(uint32_t id) {
  std::string loc(40, '\0');
  loc[1] = 38;
  loc[5] = 0x08;
  loc[16] = char(id);
  return loc;
}

// Finds the value of an authentication key in a request.
std::string KeyValue(const std::string& request, const std::string& key) {
  const size_t at = request.find(key);
  if (at == std::string::npos) return {};
  TOracleReadBuffer r;
  r.Load(request.data() + at + key.size(), request.size() - at - key.size());
  return r.StringWithLength();
}

void ServeLogon(TScriptedServer& s) {
  s.Request();  // CONNECT
  s.Accept();
  s.Request();  // protocol
  TOracleWriteBuffer w;
  w.U8(mtProtocol);
  w.U8(6);
  w.U8(0);
  w.Raw(std::string("scripted\0", 9));
  w.U16LE(873);
  w.U8(1);
  w.U16LE(0);
  std::string fdo(16, '\0');
  fdo[9] = char(2000 >> 8);
  fdo[10] = char(2000 & 0xFF);
  w.U16BE(uint16_t(fdo.size()));
  w.Raw(fdo);
  std::string caps(53, '\0');
  caps[7] = 12;
  w.BytesWithLength(caps);
  w.BytesWithLength(std::string("\x02\0\0\0\0\0\x05", 7));
  s.Respond(w);
  s.Request();  // data types
  w.Clear();
  w.U8(mtDataTypes);
  w.U16BE(0);
  s.Respond(w);

  // 11g verifier: the server's half under SHA-1(password || salt) || 0000.
  const std::string key = O5Logon11gKey(kPassword, HexDecode(kSalt));
  const std::string serverHalf(48, '\x33');
  s.Request();
  w.Clear();
  w.U8(mtParameter);
  w.UB2(2);
  w.KeyValue("AUTH_SESSKEY", HexEncodeUpper(OracleAesEncrypt(key, serverHalf).substr(0, 48)));
  w.BytesWithTwoLengths("AUTH_VFR_DATA");
  w.BytesWithTwoLengths(kSalt);
  w.UB4(kOracleVerifier11g2);
  Status(w);
  s.Respond(w);

  const std::string phaseTwo = s.Request();
  const std::string clientHalf = OracleAesDecrypt(key, HexDecode(KeyValue(phaseTwo, "AUTH_SESSKEY")));
  // The client's answer reproduces the combo key (checked by OracleAuth_test
  // against captured logons); the server proves itself with it.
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
  w.KeyValue("AUTH_SVR_RESPONSE", HexEncodeUpper(OracleAesEncrypt(same.ComboKey, std::string(16, 'r') + "SERVER_TO_CLIENT")));
  w.KeyValue("AUTH_VERSION_NO", std::to_string((19 << 24) | (3 << 16)));
  w.KeyValue("AUTH_SESSION_ID", "7");
  Status(w);
  s.Respond(w);
}

TEST(OracleCursor, LocatorsSentBeforeTheRedefinitionAreStillRead) {
  std::vector<std::string> requests;
  TScriptedServer server([&](TScriptedServer& s) {
    ServeLogon(s);
    // Execute: the columns, then two rows whose CLOB travels as a locator.
    requests.push_back(s.Request());
    TOracleWriteBuffer w;
    Describe(w);
    w.U8(mtRowHeader);
    w.U8(0);
    w.UB2(0);
    w.UB4(0);
    w.UB4(2);
    w.UB2(0);
    w.UB4(0);
    w.UB4(0);
    for (uint32_t id = 1; id <= 2; ++id) {
      w.U8(mtRowData);
      w.BytesWithLength(std::string("\xC1") + char(id + 1));
      const std::string loc = Locator(id);
      w.UB4(uint32_t(loc.size()));
      w.UB8(3);  // length in characters
      w.UB4(8132);
      w.BytesWithLength(loc);
    }
    EndOfCall(w, 0, 5, 2);
    s.Respond(w);
    // The redefinition: described again, no rows.
    requests.push_back(s.Request());
    w.Clear();
    Describe(w);
    EndOfCall(w, 0, 5, 2);
    s.Respond(w);
    // The values behind the two locators, in the order asked.
    for (int i = 0; i < 2; ++i) {
      const std::string read = s.Request();
      requests.push_back(read);
      w.Clear();
      w.U8(mtLobData);
      w.BytesWithLength(read.find(Locator(1)) != std::string::npos ? "one" : "two");
      w.U8(mtParameter);
      w.Raw(Locator(1));
      w.U8(1);
      w.U8(3);  // amount read: 3
      Status(w);
      s.Respond(w);
    }
    // The next fetch brings the rest inline as LONG.
    requests.push_back(s.Request());
    w.Clear();
    w.U8(mtRowData);
    w.BytesWithLength("\xC1\x04");
    w.BytesWithLength("three");
    w.U8(0);  // indicator
    w.U8(0);  // return code
    EndOfCall(w, 1403, 5, 3, "ORA-01403: no data found");
    s.Respond(w);
    s.Request();  // logoff (with the cursor close piggybacked)
    w.Clear();
    Status(w);
    s.Respond(w);
  });

  TOracleSession session;
  TOracleLogon logon;
  logon.Target = "127.0.0.1:" + std::to_string(server.Port()) + "/SVC";
  logon.User = "scott";
  logon.Password = kPassword;
  logon.Net.ConnectTimeoutMs = logon.Net.ReadTimeoutMs = 5000;
  session.Connect(logon);
  EXPECT_EQ(session.ServerVersion(), "19.3.0.0.0");
  {
    TOracleCursor c(session);
    c.Prepare("SELECT ID, C FROM T");
    c.Execute();
    ASSERT_EQ(c.Columns().size(), 2u);
    EXPECT_EQ(c.Columns()[1].FetchTypeNum, otLong);  // redefined, and kept so after the second describe
    std::vector<std::string> values;
    while (c.Next()) values.push_back(c.Text(0) + "=" + c.Text(1));
    EXPECT_EQ(values, (std::vector<std::string>{"1=one", "2=two", "3=three"}));
  }
  session.Close();
  EXPECT_EQ(server.Failure(), "");
  ASSERT_GE(requests.size(), 5u);
  // The redefinition asks for the CLOB as LONG (type 8) with the define option.
  EXPECT_NE(requests[1].find(std::string("\x08\x01\x00\x00\x04\x7F\xFF\xFF\xFF", 9)), std::string::npos);
  // The fetch (function 5) names the cursor the server gave (5) and the
  // fetch size (50).
  EXPECT_EQ(requests[4].substr(0, 2), std::string("\x03\x05", 2));
  EXPECT_EQ(requests[4].substr(3), std::string("\x01\x05\x01\x32", 4));
}

}  // namespace
}  // namespace corvane
