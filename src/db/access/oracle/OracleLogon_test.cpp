// The program's own Oracle logon (command-line keys, as an unattended run
// gives them) reaching the test server through this client.
#include <gtest/gtest.h>

#include "app/Errors.h"
#include "app/StringList.h"
#include "db/DBLogon.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "schema/DBClassInit.h"
#include "schema/DBObjectFactory.h"
#include "testing/OracleTestServer.h"

namespace corvane {
namespace {

using testing::OracleTestServer;

TEST(OracleLogon, CommandLineLogonConnects) {
  RegisterOracleDBClasses();
  OracleTestServer server;
  TDBObjectFactory factory("Oracle");
  TDBLogon& logon = factory.GetDBLogon();
  const std::string database = "oracle_database=" + server.HostPortName("FREEPDB1");
  EXPECT_TRUE(logon.LogonByCmdLine(TStringList{"oracle_username=scott", "oracle_password=tiger", database}));
  ASSERT_TRUE(logon.IsConnected());
  EXPECT_TRUE(logon.CheckConnection());
  auto q = logon.Connection().CreateQuery();
  q->SetSql("SELECT USER FROM DUAL");
  ASSERT_TRUE(q->Open());
  EXPECT_EQ(q->AsString(0), "SCOTT");
  EXPECT_EQ(logon.Connection().ServerVersion(), "23.4.0.24.5");
  logon.Logoff();
  EXPECT_FALSE(logon.IsConnected());

  // A refused logon names the database's reason.
  try {
    logon.LogonByCmdLine(TStringList{"oracle_username=scott", "oracle_password=lion", database});
    FAIL() << "logged on with a wrong password";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Can not via cmd login database . ORA-01017: invalid username/password; logon denied");
  }
}

}  // namespace
}  // namespace corvane
