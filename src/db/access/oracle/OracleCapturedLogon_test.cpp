// Logon answers captured from real servers, played to the client by a
// scripted peer (testdata/README.md names each source and what was filled in).
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "app/Errors.h"
#include "db/access/oracle/OracleAuth.h"
#include "db/access/oracle/OracleBuffer.h"
#include "db/access/oracle/OracleSession.h"
#include "db/access/oracle/OracleTypes.h"
#include "testing/OracleAnswers.h"
#include "testing/ScriptedTnsPeer.h"

namespace corvane {
namespace {

using TScriptedServer = testing::ScriptedTnsPeer;
using testing::DataTypesAnswer;
using testing::ProtocolAnswer;

void Respond(TScriptedServer& s, const TOracleWriteBuffer& w) {
  s.Respond(std::string_view(reinterpret_cast<const char*>(w.Data()), w.Size()));
}

// Connect, protocol and data types as a 12.2 server answers them (field
// version 8, so the end of a call carries no SQL type or checksum).
void ServeUpToAuthentication(TScriptedServer& s) {
  s.Request();  // CONNECT
  s.Accept();
  s.Request();  // protocol
  TOracleWriteBuffer w;
  ProtocolAnswer(w, 8);
  Respond(s, w);
  s.Request();  // data types
  w.Clear();
  DataTypesAnswer(w);
  Respond(s, w);
}

// One key/value pair as this server writes it: the UB4 before each string
// is three times its byte length (so a client must take the length from the
// string's own length byte), then the flags.
void ServerPair(std::string& out, std::string_view key, std::string_view value, std::string_view flags) {
  auto text = [&](std::string_view s) {
    if (s.empty()) {
      out += '\0';
      return;
    }
    out += '\x01';
    out += char(s.size() * 3);
    out += char(s.size());
    out += s;
  };
  text(key);
  text(value);
  out += flags;
}

// The first logon answer (packet 12) a 12.2 server sent for an account with
// only a 10g verifier, from node-oracledb issue #1589: six pairs, then a
// server piggyback (message 23) and the end of the call. Bytes 0-127 and
// 337-370 are the dump's; 128-336 are not in it and are filled (see
// testdata/README.md).
std::string CapturedPhaseOneWithPiggyback(uint8_t pidByte) {
  const std::string head = HexDecode(
      "0000017306000000"  // DATA packet of 0x173 bytes
      "2000"              // data flags
      "08" "0106"         // parameters: 6 pairs
      "01240C" "415554485F534553534B4559"  // AUTH_SESSKEY
      "01C040"
      "324137464631314434323742413337434242353142444536333731343339343839"
      "4637373030384245454539313946373130443433373135344133413530453900"
      "01270D" "415554485F5646525F44415441"  // AUTH_VFR_DATA
      "016020" "41393431453345313930313734");
  const std::string tail = HexDecode(
      "04" "0101" "02336A"  // end of call: call status 1, sequence 0x336A
      "00000000000000000000000000000000000000" "01"
      "0000000000000000");
  std::string p = head;
  p += std::string(19, '0');    // the rest of the 32-digit salt
  p += HexDecode("020939");     // verifier type 0x939 (10g)
  ServerPair(p, "AUTH_PBKDF2_CSK_SALT", std::string(32, '0'), std::string(1, '\0'));
  ServerPair(p, "AUTH_PBKDF2_VGEN_COUNT", "4096", std::string(1, '\0'));
  ServerPair(p, "AUTH_PBKDF2_SDER_COUNT", "3", std::string(1, '\0'));
  ServerPair(p, std::string("AUTH_GLOBALLY_UNIQUE_DBID\0", 26), "", std::string(1, '\0'));
  // Message 23, opcode 2 (the process id of a shared server): a count, then
  // the bytes with their own length; the body ends at byte 336.
  p += HexDecode("1702" "011D");
  p += char(pidByte);
  p += std::string(29, '\0');
  p += tail;
  return p;
}

// Plays the captured answer to a logon and expects it read to the end.
void PlayPhaseOne(const std::string& packet) {
  ASSERT_EQ(packet.size(), 0x173u);
  // The places the dump shows: the piggyback right before byte 304, the end
  // of the call at 337.
  ASSERT_EQ(uint8_t(packet[303]), mtServerPiggyback);
  ASSERT_EQ(uint8_t(packet[337]), mtError);

  // Whether the client went on to a second request, known once it hung up.
  std::promise<bool> wentOn;
  TScriptedServer server([&](TScriptedServer& s) {
    try {
      ServeUpToAuthentication(s);
      s.Request();  // phase one
      s.Send(packet);
      wentOn.set_value(!s.Request().empty());
    } catch (...) {
      wentOn.set_exception(std::current_exception());
    }
  });

  TOracleSession session;
  TOracleLogon logon;
  logon.Target = "127.0.0.1:" + std::to_string(server.Port()) + "/SVC";
  logon.User = "scott";
  logon.Password = "tiger";
  logon.Net.ConnectTimeoutMs = logon.Net.ReadTimeoutMs = 5000;
  // The whole answer is read (pairs, piggyback, end of call) and the
  // verifier type taken from its place after AUTH_VFR_DATA: the logon ends
  // on the 10g verifier, not on a protocol error.
  try {
    session.Connect(logon);
    FAIL() << "logged on with a 10g verifier";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("10g password verifier"), std::string::npos) << e.what();
  }
  session.Close();
  std::future<bool> result = wentOn.get_future();
  ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_FALSE(result.get());
}

TEST(OracleCapturedLogon, PiggybackAfterTheKeysOfATwelveTwoServer) {
  // The process id goes out as a byte string with its own length, here the
  // count again, as the servers the Oracle drivers were mended against send it.
  PlayPhaseOne(CapturedPhaseOneWithPiggyback(0x1D));
}

}  // namespace
}  // namespace corvane
