// The cursor against a scripted server, byte by byte: rows with LOB locators
// sent with the first execute, before the client redefines the LOB columns,
// and the columns described again in answer to the redefinition; row ids and
// empty or NULL LOB values in the rows that follow a redefinition; answers
// that do not fit the query. Also the session's waits on a server that
// answers slowly or not at all: the logon's deadline, and a stop.
#include "db/access/oracle/OracleCursor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/Errors.h"
#include "app/StopSignal.h"
#include "db/access/oracle/OracleAuth.h"
#include "db/access/oracle/OracleBuffer.h"
#include "db/access/oracle/OracleSession.h"
#include "testing/OracleAnswers.h"
#include "testing/ScriptedTnsPeer.h"

namespace corvane {
namespace {

constexpr char kPassword[] = "tiger";
constexpr char kSalt[] = "4F739806EBC1D7742BC6";

using TScriptedServer = testing::ScriptedTnsPeer;

// A response: the bytes written so far, in one DATA packet.
void Respond(TScriptedServer& s, const TOracleWriteBuffer& w) {
  s.Respond(std::string_view(reinterpret_cast<const char*>(w.Data()), w.Size()));
}

using testing::DataTypesAnswer;
using testing::Describe;
using testing::EndOfCall;
using testing::KeyValue;
using testing::Locator;
using testing::ProtocolAnswer;
using testing::Status;
using testing::TDescribedColumn;

std::string AnswerBytes(const TOracleWriteBuffer& w) { return std::string(reinterpret_cast<const char*>(w.Data()), w.Size()); }

// The columns of the LOB tests: a number and a CLOB.
void Describe(TOracleWriteBuffer& w) { Describe(w, {{otNumber, 0, 22, "ID"}, {otClob, 1, 4000, "C"}}); }

void ServeLogon(TScriptedServer& s) {
  s.Request();  // CONNECT
  s.Accept();
  s.Request();  // protocol
  TOracleWriteBuffer w;
  ProtocolAnswer(w, 12);
  Respond(s, w);
  s.Request();  // data types
  w.Clear();
  DataTypesAnswer(w);
  Respond(s, w);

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
  Respond(s, w);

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
  Respond(s, w);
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
    Respond(s, w);
    // The redefinition: described again, no rows.
    requests.push_back(s.Request());
    w.Clear();
    Describe(w);
    EndOfCall(w, 0, 5, 2);
    Respond(s, w);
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
      Respond(s, w);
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
    Respond(s, w);
    s.Request();  // logoff (with the cursor close piggybacked)
    w.Clear();
    Status(w);
    Respond(s, w);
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
    c.SetFetchSize(500);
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
  // The fetch (function 5) names the cursor the server gave (5) and asks for
  // 50 rows, not the 500 set: CLOB values come inline, up to megabytes a row.
  EXPECT_EQ(requests[4].substr(0, 2), std::string("\x03\x05", 2));
  EXPECT_EQ(requests[4].substr(3), std::string("\x01\x05\x01\x32", 4));
}

// LOB columns read inline and a ROWID column in one query, as the server
// answers after the redefinition: row ids keep their binary form (the client
// defines them as VARCHAR, the rows still carry the four parts), and a LONG
// value of no bytes whose indicator is not NULL is an empty LOB, not NULL.
TEST(OracleCursor, RowIdsAndEmptyLobsAfterTheRedefinition) {
  const std::vector<TDescribedColumn> columns = {
      {otNumber, 0, 22, "ID"}, {otClob, 1, 4000, "C"}, {otBlob, 0, 4000, "B"}, {otRowid, 0, 10, "R"}};
  auto rowid = [](TOracleWriteBuffer& w, uint16_t slot) {
    w.U8(1);
    w.UB4(73196);  // data object
    w.UB2(4);      // file
    w.U8(0);
    w.UB4(151);  // block
    w.UB2(slot);
  };
  auto inlineValue = [](TOracleWriteBuffer& w, std::string_view bytes, int32_t indicator) {
    w.BytesWithLength(bytes);
    w.SB4(indicator);
    w.UB4(0);  // return code
  };
  TScriptedServer server([&](TScriptedServer& s) {
    ServeLogon(s);
    s.Request();  // execute: described, no rows before the LOBs are defined
    TOracleWriteBuffer w;
    Describe(w, columns);
    EndOfCall(w, 0, 5, 0);
    Respond(s, w);
    s.Request();  // the redefinition
    w.Clear();
    EndOfCall(w, 0, 5, 0);
    Respond(s, w);
    s.Request();  // fetch
    w.Clear();
    w.U8(mtRowHeader);
    w.U8(0);
    w.UB2(0);
    w.UB4(0);
    w.UB4(3);
    w.UB2(0);
    w.UB4(0);
    w.UB4(0);
    w.U8(mtRowData);
    w.BytesWithLength("\xC1\x02");
    inlineValue(w, "x", 0);
    inlineValue(w, std::string_view("\x01\x00", 2), 0);
    rowid(w, 0);
    w.U8(mtRowData);
    w.BytesWithLength("\xC1\x03");
    inlineValue(w, "", 0);  // EMPTY_CLOB()
    inlineValue(w, "", 0);  // EMPTY_BLOB()
    w.U8(0);                // NULL row id
    w.U8(mtRowData);
    w.BytesWithLength("\xC1\x04");
    inlineValue(w, "", -1);  // NULL
    inlineValue(w, "", -1);
    rowid(w, 1);
    EndOfCall(w, 1403, 5, 3, "ORA-01403: no data found");
    Respond(s, w);
    s.Request();  // logoff
    w.Clear();
    Status(w);
    Respond(s, w);
  });

  TOracleSession session;
  TOracleLogon logon;
  logon.Target = "127.0.0.1:" + std::to_string(server.Port()) + "/SVC";
  logon.User = "scott";
  logon.Password = kPassword;
  logon.Net.ConnectTimeoutMs = logon.Net.ReadTimeoutMs = 5000;
  session.Connect(logon);
  {
    TOracleCursor c(session);
    c.Prepare("SELECT ID, C, B, R FROM T");
    c.Execute();
    ASSERT_EQ(c.Columns().size(), 4u);
    EXPECT_EQ(c.Columns()[3].FetchTypeNum, otRowid);
    struct TRow {
      std::string Id;
      bool ClobNull, BlobNull, RowidNull;
      std::string Clob, Blob, Rowid;
    };
    std::vector<TRow> rows;
    while (c.Next()) {
      TCell blob;
      c.ReadValue(2, blob);
      rows.push_back({c.Text(0), c.IsNull(1), blob.IsNull(), c.IsNull(3), c.Text(1), std::string(blob.Bytes()),
                      c.Text(3)});
      if (!blob.IsNull()) EXPECT_EQ(blob.Kind(), TValueKind::Blob);
    }
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Id, "1");
    EXPECT_FALSE(rows[0].ClobNull);
    EXPECT_EQ(rows[0].Clob, "x");
    EXPECT_EQ(rows[0].Blob, std::string("\x01\x00", 2));
    EXPECT_EQ(rows[0].Rowid, "AAAR3sAAEAAAACXAAA");
    // Empty, not NULL.
    EXPECT_FALSE(rows[1].ClobNull);
    EXPECT_FALSE(rows[1].BlobNull);
    EXPECT_EQ(rows[1].Clob, "");
    EXPECT_EQ(rows[1].Blob, "");
    EXPECT_TRUE(rows[1].RowidNull);
    // NULL stays NULL.
    EXPECT_TRUE(rows[2].ClobNull);
    EXPECT_TRUE(rows[2].BlobNull);
    EXPECT_EQ(rows[2].Rowid, "AAAR3sAAEAAAACXAAB");
  }
  session.Close();
  EXPECT_EQ(server.Failure(), "");
}

// Answers that do not fit the query they answer are refused as protocol
// errors instead of being read past their end: more columns described after
// rows arrived, in the same answer or in the answer to the LOB redefinition,
// and a row whose bit vector covers fewer columns than the row has.
TEST(OracleCursor, AnswersThatDoNotFitTheQueryAreRefused) {
  const std::vector<TDescribedColumn> two = {{otNumber, 0, 22, "ID"}, {otVarchar, 1, 20, "C"}};
  const std::vector<TDescribedColumn> three = {{otNumber, 0, 22, "ID"}, {otVarchar, 1, 20, "C"}, {otVarchar, 1, 20, "X"}};
  auto rowHeader = [](TOracleWriteBuffer& w, uint32_t rows, std::string_view bits) {
    w.U8(mtRowHeader);
    w.U8(0);
    w.UB2(0);
    w.UB4(0);
    w.UB4(rows);
    w.UB2(0);
    w.UB4(uint32_t(bits.size()));
    if (!bits.empty()) {
      w.U8(0);
      w.Raw(bits);
    }
    w.UB4(0);
  };
  std::vector<TDescribedColumn> ten;
  for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}) ten.push_back({otNumber, 0, 22, name});

  struct TCase {
    const char* Name;
    std::vector<std::string> Answers;
    const char* Error;
  };
  std::vector<TCase> cases;
  {
    TOracleWriteBuffer w;
    Describe(w, two);
    rowHeader(w, 1, "");
    w.U8(mtRowData);
    w.BytesWithLength("\xC1\x02");
    w.BytesWithLength("one");
    Describe(w, three);
    EndOfCall(w, 1403, 5, 1, "ORA-01403: no data found");
    cases.push_back({"described again with more columns after a row", {AnswerBytes(w)},
                     "the query was described again with 3 columns instead of 2"});
  }
  {
    TOracleWriteBuffer w;
    Describe(w);
    rowHeader(w, 1, "");
    w.U8(mtRowData);
    w.BytesWithLength("\xC1\x02");
    const std::string loc = Locator(1);
    w.UB4(uint32_t(loc.size()));
    w.UB8(3);
    w.UB4(8132);
    w.BytesWithLength(loc);
    EndOfCall(w, 0, 5, 1);
    TOracleWriteBuffer again;
    Describe(again, {{otNumber, 0, 22, "ID"}, {otClob, 1, 4000, "C"}, {otVarchar, 1, 20, "X"}});
    EndOfCall(again, 0, 5, 1);
    cases.push_back({"the redefinition answered with more columns", {AnswerBytes(w), AnswerBytes(again)},
                     "the query was described again with 3 columns instead of 2"});
  }
  {
    TOracleWriteBuffer w;
    Describe(w, ten);
    rowHeader(w, 1, "\xFF");
    w.U8(mtRowData);
    for (int i = 0; i < 10; ++i) w.BytesWithLength("\xC1\x02");
    EndOfCall(w, 1403, 5, 1, "ORA-01403: no data found");
    cases.push_back({"a bit vector of 8 bits for 10 columns", {AnswerBytes(w)},
                     "a row's bit vector covers 8 of its 10 columns"});
  }

  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TScriptedServer server([&](TScriptedServer& s) {
      ServeLogon(s);
      for (const std::string& answer : c.Answers) {
        s.Request();
        s.Respond(answer);
      }
      // Nothing more: the client's attempt to get back in step ends with
      // the connection.
      s.Close();
    });
    TOracleSession session;
    TOracleLogon logon;
    logon.Target = "127.0.0.1:" + std::to_string(server.Port()) + "/SVC";
    logon.User = "scott";
    logon.Password = kPassword;
    logon.Net.ConnectTimeoutMs = logon.Net.ReadTimeoutMs = 5000;
    session.Connect(logon);
    std::string error = "(no error)";
    try {
      TOracleCursor cursor(session);
      cursor.Prepare("SELECT * FROM T");
      cursor.Execute();
      while (cursor.Next())
        for (size_t i = 0; i < cursor.Columns().size(); ++i) (void)cursor.RawValue(i);
    } catch (const EDatabaseError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, std::string("Oracle protocol error: ") + c.Error);
    session.Close();
    EXPECT_EQ(server.Failure(), "");
  }
}

// An error text with terminal escape sequences arrives with the sequences
// shown as escapes, so it cannot drive the terminal it is printed on.
// BOOLEAN columns (23ai): the value's last byte is 1 for TRUE; an empty value
// is NULL.
TEST(OracleCursor, BooleanColumns) {
  TScriptedServer server([&](TScriptedServer& s) {
    ServeLogon(s);
    s.Request();
    TOracleWriteBuffer w;
    Describe(w, {{otNumber, 0, 22, "ID"}, {otBoolean, 0, 4, "B"}});
    w.U8(mtRowHeader);
    w.U8(0);
    w.UB2(0);
    w.UB4(0);
    w.UB4(4);
    w.UB2(0);
    w.UB4(0);
    w.UB4(0);
    for (const auto& [id, value] : std::vector<std::pair<std::string, std::string>>{
             {"\xC1\x02", std::string("\x01\x01", 2)},
             {"\xC1\x03", std::string("\x00", 1)},
             {"\xC1\x04", std::string("\x01\x00", 2)},
             {"\xC1\x05", std::string()}}) {
      w.U8(mtRowData);
      w.BytesWithLength(id);
      w.BytesWithLength(value);
    }
    EndOfCall(w, 1403, 5, 4, "ORA-01403: no data found");
    s.Respond(AnswerBytes(w));
    s.Request();  // logoff
    w.Clear();
    Status(w);
    s.Respond(AnswerBytes(w));
  });
  TOracleSession session;
  TOracleLogon logon;
  logon.Target = "127.0.0.1:" + std::to_string(server.Port()) + "/SVC";
  logon.User = "scott";
  logon.Password = kPassword;
  logon.Net.ConnectTimeoutMs = logon.Net.ReadTimeoutMs = 5000;
  session.Connect(logon);
  std::vector<std::string> values;
  {
    TOracleCursor cursor(session);
    cursor.Prepare("SELECT ID, B FROM T");
    cursor.Execute();
    EXPECT_EQ(cursor.Columns()[1].TypeName(), "BOOLEAN");
    while (cursor.Next()) values.push_back(cursor.Text(0) + "=" + (cursor.IsNull(1) ? "NULL" : cursor.Text(1)));
  }
  EXPECT_EQ(values, (std::vector<std::string>{"1=1", "2=0", "3=0", "4=NULL"}));
  session.Close();
  EXPECT_EQ(server.Failure(), "");
}

// A column this client cannot read fails the query with a message that names
// the column and its type and says how a query source copies it anyway.
TEST(OracleCursor, UnreadableColumnsSayHowToCopyThem) {
  const struct {
    const char* Name;
    TDescribedColumn Column;
    const char* Message;
  } cases[] = {
      {"XMLTYPE", {otObject, 0, 4000, "DOC", 0, 0, "SYS", "XMLTYPE"},
       "Column \"DOC\" has Oracle type SYS.XMLTYPE, which this program cannot read. To copy it, use a query source "
       "that selects XMLSERIALIZE(DOCUMENT \"DOC\" AS CLOB) AS \"DOC\"."},
      {"SDO_GEOMETRY", {otObject, 0, 4000, "SHAPE", 0, 0, "MDSYS", "SDO_GEOMETRY"},
       "Column \"SHAPE\" has Oracle type MDSYS.SDO_GEOMETRY, which this program cannot read. To copy it, use a query "
       "source that selects SDO_UTIL.TO_WKTGEOMETRY(\"SHAPE\") AS \"SHAPE\"."},
      {"native JSON", {otJson, 0, 8000, "J"},
       "Column \"J\" has Oracle type JSON, which this program cannot read. To copy it, use a query source that "
       "selects JSON_SERIALIZE(\"J\" RETURNING CLOB) AS \"J\"."},
      {"another object type", {otObject, 0, 4000, "ADDR", 0, 0, "HR", "ADDRESS_T"},
       "Column \"ADDR\" has Oracle type HR.ADDRESS_T, which this program cannot read. To copy it, use a query source "
       "that converts the column to text, a number or a LOB."},
      {"REF CURSOR", {otCursor, 0, 0, "RC"},
       "Column \"RC\" has Oracle type REF CURSOR, which this program cannot read. To copy it, use a query source that "
       "converts the column to text, a number or a LOB."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TScriptedServer server([&](TScriptedServer& s) {
      ServeLogon(s);
      s.Request();
      TOracleWriteBuffer w;
      Describe(w, {{otNumber, 0, 22, "ID"}, c.Column});
      EndOfCall(w, 0, 5, 0);
      s.Respond(AnswerBytes(w));
      s.Close();
    });
    TOracleSession session;
    TOracleLogon logon;
    logon.Target = "127.0.0.1:" + std::to_string(server.Port()) + "/SVC";
    logon.User = "scott";
    logon.Password = kPassword;
    logon.Net.ConnectTimeoutMs = logon.Net.ReadTimeoutMs = 5000;
    session.Connect(logon);
    std::string error = "(no error)";
    try {
      TOracleCursor cursor(session);
      cursor.Prepare("SELECT * FROM T");
      cursor.Execute();
    } catch (const EDatabaseError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.Message);
    session.Close();
  }
}

TEST(OracleCursor, ServerErrorTextsCarryNoControlCharacters) {
  TScriptedServer server([&](TScriptedServer& s) {
    ServeLogon(s);
    s.Request();
    TOracleWriteBuffer w;
    EndOfCall(w, 942, 0, 0, "ORA-00942: \x1b[31mtable\x07 or view\tdoes not exist\xC2\x9B"
                  "2J\nsecond line");
    Respond(s, w);
    s.Request();  // logoff
    w.Clear();
    Status(w);
    Respond(s, w);
  });
  TOracleSession session;
  TOracleLogon logon;
  logon.Target = "127.0.0.1:" + std::to_string(server.Port()) + "/SVC";
  logon.User = "scott";
  logon.Password = kPassword;
  logon.Net.ConnectTimeoutMs = logon.Net.ReadTimeoutMs = 5000;
  session.Connect(logon);
  try {
    TOracleCursor cursor(session);
    cursor.Prepare("SELECT * FROM T");
    cursor.Execute();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.code(), 942);
    EXPECT_EQ(std::string(e.what()),
              "ORA-00942: \\x1b[31mtable\\x07 or view\tdoes not exist\\u009b2J\nsecond line");
  }
  session.Close();
  EXPECT_EQ(server.Failure(), "");
}

// A listener that sends its answer a byte at a time cannot stretch the logon
// beyond the connect timeout, however often a byte arrives.
TEST(OracleSession, TheLogonKeepsOneDeadline) {
  std::atomic<bool> done{false};
  TScriptedServer server([&](TScriptedServer& s) {
    s.Request();  // CONNECT
    const std::string accept = TScriptedServer::AcceptPacket();
    for (size_t i = 0; i < accept.size() && !done; ++i) {
      s.Send(accept.substr(i, 1));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  TOracleSession session;
  TOracleLogon logon;
  logon.Target = "127.0.0.1:" + std::to_string(server.Port()) + "/SVC";
  logon.User = "scott";
  logon.Password = kPassword;
  logon.Net.ConnectTimeoutMs = 1000;
  const auto start = std::chrono::steady_clock::now();
  try {
    session.Connect(logon);
    FAIL() << "logged on";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.code(), 12170);
    EXPECT_NE(std::string(e.what()).find("did not complete within 1 s"), std::string::npos) << e.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
  done = true;
}

// A stop ends a call whose answer does not come: the call is broken off with
// a break marker; a server that confirms with a reset keeps the session, one
// that stays silent loses it within seconds.
TEST(OracleSession, AStopEndsTheWaitForAnAnswer) {
  for (const bool answersTheBreak : {true, false}) {
    SCOPED_TRACE(answersTheBreak ? "the server confirms the break" : "the server stays silent");
    std::atomic<bool> done{false};
    std::vector<int> markers;
    TScriptedServer server([&](TScriptedServer& s) {
      ServeLogon(s);
      s.Request();  // a ping that is not answered
      for (int i = 0; i < 2; ++i) {
        const std::string marker = s.Packet(true);
        if (marker.size() > 10) markers.push_back(uint8_t(marker[10]));
      }
      if (!answersTheBreak) {
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return;
      }
      std::string reset(11, '\0');
      reset[3] = 11;
      reset[4] = char(ptMarker);
      reset[8] = 1;
      reset[10] = char(kOracleMarkerReset);
      s.Send(reset);
      TOracleWriteBuffer w;
      EndOfCall(w, 1013, 0, 0, "ORA-01013: user requested cancel of current operation");
      Respond(s, w);
      s.Request();  // the next ping
      w.Clear();
      Status(w);
      Respond(s, w);
      s.Request();  // logoff
      Respond(s, w);
    });
    TOracleSession session;
    TOracleLogon logon;
    logon.Target = "127.0.0.1:" + std::to_string(server.Port()) + "/SVC";
    logon.User = "scott";
    logon.Password = kPassword;
    logon.Net.ConnectTimeoutMs = 5000;
    session.Connect(logon);
    std::thread stopper([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      RequestStop();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(session.Ping(), EStopped);
    stopper.join();
    ClearStopRequest();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(markers, (std::vector<int>{kOracleMarkerBreak, kOracleMarkerReset}));
    EXPECT_EQ(session.IsConnected(), answersTheBreak);
    if (answersTheBreak) EXPECT_NO_THROW(session.Ping());
    done = true;
    session.Close();
    EXPECT_EQ(server.Failure(), "");
  }
}

}  // namespace
}  // namespace corvane
