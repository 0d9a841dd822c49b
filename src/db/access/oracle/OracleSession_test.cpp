// The client against the Oracle test server over a real socket: logon forms,
// queries, DML, transactions, errors and recovery.
#include "db/access/oracle/OracleSession.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/Errors.h"
#include "db/access/oracle/OracleCursor.h"
#include "testing/OracleTestServer.h"

namespace corvane {
namespace {

using testing::OracleTestServer;

// Builds the logon every test uses. The account is scott/tiger unless given otherwise, with a 10 s
// connect limit and a 30 s read limit, so only the test that lowers the read limit runs into it.
TOracleLogon Logon(const std::string& target, const std::string& user = "scott", const std::string& password = "tiger") {
  TOracleLogon logon;
  logon.Target = target;
  logon.User = user;
  logon.Password = password;
  logon.Net.ConnectTimeoutMs = 10000;
  logon.Net.ReadTimeoutMs = 30000;
  return logon;
}

// Drains the cursor into strings, one vector per row and one entry per column. NULL becomes
// "<null>" so it stays distinct from an empty text.
std::vector<std::vector<std::string>> Rows(TOracleCursor& c) {
  std::vector<std::vector<std::string>> rows;
  while (c.Next()) {
    std::vector<std::string> row;
    for (size_t i = 0; i < c.Columns().size(); ++i) row.push_back(c.IsNull(i) ? "<null>" : c.Text(i));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Prepares, executes and drains one statement on a fresh cursor that goes out of scope on return.
// The CREATE TABLE in the LOB test also runs through here, and its result is ignored.
std::vector<std::vector<std::string>> Query(TOracleSession& s, const std::string& sql) {
  TOracleCursor c(s);
  c.Prepare(sql);
  c.Execute();
  return Rows(c);
}

TEST(OracleSession, ConnectsAndQueries) {
  OracleTestServer server;
  TOracleSession s;
  s.Connect(Logon(server.EzConnect()));
  EXPECT_TRUE(s.IsConnected());
  EXPECT_EQ(s.ServerVersion(), "23.4.0.24.5");
  const auto rows = Query(s, "SELECT DEPTNO, DNAME, LOC FROM DEPT ORDER BY DEPTNO");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"10", "ACCOUNTING", "NEW YORK"}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{"40", "OPERATIONS", "BOSTON"}));
  s.Ping();
  s.Close();
  EXPECT_FALSE(s.IsConnected());
}

// The cross join must outlast the 50 ms read limit. Execute is therefore expected to throw
// EOracleTimeout with code 3136 and the "did not answer within" wording instead of returning.
TEST(OracleSession, ReadTimeoutCancelsTheCallAndKeepsTheSession) {
  OracleTestServer server({"--rows", "5000"});
  TOracleSession s;
  TOracleLogon logon = Logon(server.EzConnect());
  s.Connect(logon);
  s.SetReadTimeout(50);
  TOracleCursor slow(s);
  slow.Prepare("SELECT COUNT(*) FROM SCOTT.BIG A, SCOTT.BIG B");
  try {
    slow.Execute();
    FAIL() << "the query finished within the time limit";
  } catch (const EOracleTimeout& e) {
    EXPECT_EQ(e.code(), 3136);
    EXPECT_NE(std::string(e.what()).find("did not answer within"), std::string::npos) << e.what();
  }
  // The call was broken off and the session is in step again.
  ASSERT_TRUE(s.IsConnected());
  // The limit goes back up before the check query; with 50 ms still set, that query could be cut
  // off as well.
  s.SetReadTimeout(30000);
  EXPECT_EQ(Query(s, "SELECT COUNT(*) FROM DEPT"), (std::vector<std::vector<std::string>>{{"4"}}));
}

TEST(OracleSession, ErrorsAndCleanClose) {
  OracleTestServer server;
  TOracleSession s;
  // The first logon uses HostPortName() and the one after Close uses EzConnect(), so both target
  // forms are exercised.
  s.Connect(Logon(server.HostPortName()));
  // In each of three rounds, the failed query must raise ORA-00942 with exactly this message, and
  // the session must still run the next query.
  for (int i = 0; i < 3; ++i) {
    try {
      Query(s, "SELECT * FROM NO_SUCH_TABLE");
      FAIL();
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.code(), 942);
      EXPECT_EQ(std::string(e.what()), "ORA-00942: table or view does not exist");
    }
    EXPECT_EQ(Query(s, "SELECT 1 FROM DUAL"), (std::vector<std::vector<std::string>>{{"1"}}));
  }
  // Many cursors opened and dropped: each is closed with a later call.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Query(s, "SELECT " + std::to_string(i) + " FROM DUAL")[0][0], std::to_string(i));
  // The second Close must do nothing. A Commit afterwards must then fail with 3114 instead of
  // touching a closed connection.
  s.Close();
  s.Close();
  EXPECT_FALSE(s.IsConnected());
  try {
    s.Commit();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.code(), 3114);
  }
  // The session can log on again.
  s.Connect(Logon(server.EzConnect()));
  EXPECT_EQ(Query(s, "SELECT COUNT(*) FROM EMP")[0][0], "14");
}

TEST(OracleSession, LobsOfEverySizeInlineAndThroughLocators) {
  OracleTestServer server;
  TOracleSession s;
  s.Connect(Logon(server.EzConnect()));
  Query(s, "CREATE TABLE T_LOBS (ID NUMBER, C CLOB, N NCLOB, B BLOB)");
  // Size i is inserted with ID i, so ORDER BY ID returns rows in this array's order and the
  // reading loop can index sizes by row number.
  const size_t sizes[] = {0, 1, 252, 253, 32767, 32768, 100000, 1000001};
  for (size_t i = 0; i < std::size(sizes); ++i) {
    TOracleCursor ins(s);
    ins.Prepare("INSERT INTO T_LOBS VALUES (:1, :2, :3, :4)");
    std::string text;
    // The text is the alphabet repeated, so size 3 gives "abc". Size 0 binds an empty text, which
    // the reading loop expects back as NULL in all three LOB columns.
    for (size_t k = 0; k < sizes[i]; ++k) text += char('a' + k % 26);
    ins.BindInt64(0, int64_t(i));
    ins.BindText(1, text);
    ins.BindText(2, text);
    // The same bytes go into the CLOB, the NCLOB and, bound as raw bytes, the BLOB.
    ins.BindRaw(3, text);
    ins.Execute();
  }
  s.Commit();
  for (bool inlineLobs : {true, false}) {
    SCOPED_TRACE(inlineLobs ? "inline" : "locators");
    TOracleCursor q(s);
    q.SetLobsInline(inlineLobs);
    // A fetch size of 3 spreads the eight rows over several fetches, in both inline and locator
    // mode.
    q.SetFetchSize(3);
    q.Prepare("SELECT ID, C, N, B FROM T_LOBS ORDER BY ID");
    q.Execute();
    size_t row = 0;
    while (q.Next()) {
      std::string text;
      for (size_t k = 0; k < sizes[row]; ++k) text += char('a' + k % 26);
      // Columns 1 to 3 are the LOBs; column 0, the ID, is not read here.
      for (size_t col = 1; col <= 3; ++col) {
        TCell cell;
        q.ReadValue(col, cell);
        if (sizes[row] == 0) {
          EXPECT_TRUE(cell.IsNull()) << row << " " << col;
        } else {
          EXPECT_EQ(cell.Bytes().size(), text.size()) << row << " " << col;
          EXPECT_TRUE(cell.Bytes() == text) << row << " " << col;
        }
      }
      ++row;
    }
    EXPECT_EQ(row, std::size(sizes));
  }
}

}  // namespace
}  // namespace corvane
