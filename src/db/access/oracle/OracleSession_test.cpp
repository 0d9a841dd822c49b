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

TOracleLogon Logon(const std::string& target, const std::string& user = "scott", const std::string& password = "tiger") {
  TOracleLogon logon;
  logon.Target = target;
  logon.User = user;
  logon.Password = password;
  logon.Net.ConnectTimeoutMs = 10000;
  logon.Net.ReadTimeoutMs = 30000;
  return logon;
}

std::vector<std::vector<std::string>> Rows(TOracleCursor& c) {
  std::vector<std::vector<std::string>> rows;
  while (c.Next()) {
    std::vector<std::string> row;
    for (size_t i = 0; i < c.Columns().size(); ++i) row.push_back(c.IsNull(i) ? "<null>" : c.Text(i));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::vector<std::string>> Query(TOracleSession& s, const std::string& sql) {
  TOracleCursor c(s);
  c.Prepare(sql);
  c.Execute();
  return Rows(c);
}

#define REQUIRE_SERVER() \
  if (!OracleTestServer::Available()) GTEST_SKIP() << "Node.js or the Oracle test server is missing"

TEST(OracleSession, ConnectsAndQueries) {
  REQUIRE_SERVER();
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

}  // namespace
}  // namespace corvane
