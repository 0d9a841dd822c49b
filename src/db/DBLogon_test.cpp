// ctest-label: sqlite
// Database object factories and logons on real SQLite files: command-line and
// file logons with their exact error texts, the script executor stopping at
// the failing statement, the connection check, and creation by class name.
#include "db/DBLogon.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/Errors.h"
#include "app/Platform.h"
#include "app/RttiUtil.h"
#include "db/DBLogonForm.h"
#include "db/DBLogonOption.h"
#include "db/SSHTunnel.h"
#include "db/UniProvider.h"
#include "db/UniSqlExecutor.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "schema/DBClassInit.h"
#include "schema/DBDictionary.h"
#include "schema/DBFacade.h"
#include "schema/DBObjectFactory.h"
#include "schema/TableCreator.h"
#include "testing/ErrorOf.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

using testing::ErrorOf;

// Keeps every message and error shown, answers No to confirmations and cancels input, so a test
// can check what a logon showed without a dialog.
class RecordingPrompter : public IPrompter {
 public:
  void ShowMessage(const std::string& text) override { shown.push_back(text); }
  void ShowError(const std::string& text) override { shown.push_back(text); }
  TPromptAnswer Confirm(const std::string&, bool) override { return TPromptAnswer::No; }
  bool Input(const std::string&, const std::string&, std::string&) override { return false; }
  std::vector<std::string> shown;
};

class DBLogonTest : public ::testing::Test {
 protected:
  // Registers the SQLite and Oracle classes so factories can create them by composed name. Then it
  // makes a real database file holding table t; ForceCreateDatabase lets the connect create the
  // missing file.
  void SetUp() override {
    RegisterSqliteDBClasses();
    RegisterOracleDBClasses();
    dbFile = dir.File("dest.db");
    TConnection c("SQLite");
    c.SetDatabase(dbFile);
    c.SetProviderOption("ForceCreateDatabase", "True");
    c.Connect();
    c.ExecSql("CREATE TABLE t (a int)");
  }

  // A fresh query on the given connection; AsInt64(0) reads the first column of the single result
  // row.
  int64_t RowCount(TConnection& c, const std::string& table) {
    auto q = c.CreateQuery();
    q->SetSql("select count(*) from " + table);
    q->Open();
    return q->AsInt64(0);
  }

  TempDir dir;
  std::string dbFile;
};

TEST_F(DBLogonTest, FactoryOwnsLogonDictionaryAndExecutor) {
  // The factory builds one logon, and the dictionary, the script executor and the logon all use
  // that logon's connection.
  TDBObjectFactory f("Sqlite");
  EXPECT_EQ(f.GetDBType(), "Sqlite");
  EXPECT_EQ(f.GetConnection().ProviderName(), "SQLite");
  EXPECT_FALSE(f.GetConnection().LoginPrompt());
  // The option prepared the connection when the logon created it.
  EXPECT_EQ(f.GetConnection().ProviderOption("Direct"), "True");
  EXPECT_EQ(f.GetConnection().ProviderOption("NativeDate"), "False");
  EXPECT_EQ(f.GetDictionary().ClassName(), "TSqliteDBDictionary");
  EXPECT_EQ(f.GetDBLogon().GetLogonOption().ClassName(), "TSqliteDBLogonOption");
  EXPECT_EQ(f.GetSqlExecutor().Connection(), &f.GetConnection());
  EXPECT_EQ(&f.GetDBLogon().Connection(), &f.GetConnection());
}

TEST_F(DBLogonTest, LogonByCmdLineAndLogoff) {
  TDBObjectFactory f("Sqlite");
  TDBLogon& logon = f.GetDBLogon();
  // The extra session= parameter does not stop the logon; sqlite_database alone gives the file.
  EXPECT_TRUE(logon.LogonByCmdLine(TStringList{"session=x.uld", "sqlite_database=" + dbFile}));
  EXPECT_TRUE(logon.IsConnected());
  // For SQLite the description is the bare file path, with no user, server or port.
  EXPECT_EQ(logon.GetDescription(), dbFile);
  TDBFacade facade;
  facade.SetFactory(&f);
  EXPECT_TRUE(facade.IsConnected());
  EXPECT_EQ(facade.GetDatabaseDescription(), dbFile);
  // Logoff through the facade disconnects the factory's logon.
  EXPECT_TRUE(facade.Logoff());
  EXPECT_FALSE(logon.IsConnected());
}

TEST_F(DBLogonTest, LogonErrorTexts) {
  TDBObjectFactory f("Sqlite");
  TDBLogon& logon = f.GetDBLogon();
  std::string missing = dir.File("missing.db");
  std::string reason = "Database file \"" + missing + "\" does not exist";

  // A failed command-line logon throws "Can not via cmd login database <path>. " followed by the
  // provider's reason; a file logon says "ini" in place of "cmd".
  EXPECT_EQ(ErrorOf([&] { logon.LogonByCmdLine(TStringList{"database=" + missing}); }),
            "Can not via cmd login database " + missing + ". " + reason);
  EXPECT_FALSE(logon.IsConnected());

  std::string session = dir.File("s.uld");
  WriteFileBytes(session,
                 "[TargetDB]\r\nDatabase=" + missing + "\r\n"
                 "[Tunnelled]\r\nDatabase=" + dbFile + "\r\nUseSSH=1\r\nSSHHost=gate\r\n"
                 "[Good]\r\nDatabase=" + dbFile + "\r\n");
  EXPECT_EQ(ErrorOf([&] { logon.LogonByFile(session, "TargetDB"); }),
            "Can not via ini login database " + missing + ". " + reason);
  // The tunnel is set up before the database is opened. This build has none, so the reason comes
  // from the SSH connect step although the database file exists.
  EXPECT_EQ(ErrorOf([&] { logon.LogonByFile(session, "Tunnelled"); }),
            "Can not via ini login database " + dbFile +
                ". At SSH connect: SSH tunnelling is not available in this build.");
  EXPECT_FALSE(logon.IsConnected());
  // After the failed attempts, the same logon still connects from another section.
  EXPECT_TRUE(logon.LogonByFile(session, "Good"));
  EXPECT_TRUE(logon.IsConnected());
}

// A tunnel that only records how it was opened.
class FakeTunnel : public TSSHTunnel {
 public:
  // Records DestPort as it is when Open is called and reports local port 1, so a connection
  // re-pointed at the tunnel fails instead of reaching a database.
  void Open() override {
    opened = true;
    openedDestPort = DestPort;
    LocalPort = 1;  // nothing listens on 127.0.0.1:1
  }
  void Close() override { opened = false; }
  bool IsActive() const override { return opened; }
  bool opened = false;
  int openedDestPort = -1;
};

TEST_F(DBLogonTest, FileLogonThroughTunnelRepointsTheConnection) {
  FakeTunnel* fake = nullptr;
  // The factory is installed only while the logon is constructed, and the logon keeps the tunnel
  // it made. Resetting the factory to null afterwards leaves that tunnel in place.
  SetSSHTunnelFactory([&] {
    auto t = std::make_unique<FakeTunnel>();
    fake = t.get();
    return t;
  });
  TDBLogon oracle("Oracle");
  SetSSHTunnelFactory(nullptr);
  ASSERT_NE(fake, nullptr);

  std::string session = dir.File("o.uld");
  WriteFileBytes(session,
                 "[SourceDB]\r\nUsername=scott\r\nPassword=tiger\r\nProtocol=TCP/IP Connect\r\n"
                 "Server=db.internal\r\nPort=1522\r\nDatabase=ORCL\r\nUseSSH=1\r\nSSHHost=gate\r\n"
                 "SSHUserName=me\r\n");
  // The logon opens the tunnel with the section's Port 1522 as destination, re-points the
  // connection to the local end and then fails to connect there.
  std::string error = ErrorOf([&] { oracle.LogonByFile(session, "SourceDB"); });
  // Oracle's target is in the server text, so the message names no database.
  EXPECT_EQ(error.rfind("Can not via ini login database . ", 0), 0u) << error;
  EXPECT_EQ(fake->openedDestPort, 1522);
  EXPECT_EQ(fake->Host, "gate");
  EXPECT_EQ(fake->UserName, "me");
  EXPECT_EQ(oracle.Connection().Server(), "127.0.0.1:1:ORCL");
  oracle.Logoff();
  // Logoff closes the tunnel it opened.
  EXPECT_FALSE(fake->opened);
}

// The tunnel rule every logon path shares: the connection's own port, else the
// port of a host:port:service text, where an empty port is the listener's 1521;
// with no port at all the tunnel is asked for port 0, which the SSH tunnel
// refuses.
TEST(RouteThroughTunnel, ForwardsToTheDatabasePort) {
  struct Case {
    std::string server;
    int port;
    int destPort;
    std::string routedServer;
  };
  const Case cases[] = {
      {"db.internal", 1522, 1522, "127.0.0.1"},
      {"db.internal:1523:ORCL", 0, 1523, "127.0.0.1:1:ORCL"},
      {"db.internal::ORCL", 0, 1521, "127.0.0.1:1:ORCL"},
      {"db.internal: :ORCL", 0, 1521, "127.0.0.1:1:ORCL"},
      {"db.internal", 0, 0, "127.0.0.1"},
      {"db.internal:0:ORCL", 0, 0, "127.0.0.1"},
      {"db.internal:x:ORCL", 0, 0, "127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server + " port " + std::to_string(c.port));
    TConnection connection("Oracle");
    connection.SetServer(c.server);
    connection.SetPort(c.port);
    FakeTunnel tunnel;
    // ErrorOf returns "(no error)" when nothing is thrown. The fake tunnel accepts port 0, so even
    // the cases without a port run through.
    EXPECT_EQ(ErrorOf([&] { RouteThroughTunnel(connection, tunnel); }), "(no error)");
    EXPECT_EQ(tunnel.openedDestPort, c.destPort);
    EXPECT_EQ(connection.Server(), c.routedServer);
    EXPECT_EQ(connection.Port(), c.routedServer == "127.0.0.1" ? 1 : 0);
  }
}

// The script runs on a real file through the executor the factory made.
TEST_F(DBLogonTest, ScriptStopsAtTheFailingStatementWithTheDatabaseMessage) {
  TDBObjectFactory f("Sqlite");
  ASSERT_TRUE(f.GetDBLogon().LogonByCmdLine(TStringList{"sqlite_database=" + dbFile}));
  TUniSqlExecutor& executor = f.GetSqlExecutor();
  EXPECT_TRUE(executor.Execute("insert into t values (1);\ninsert into t values (2)"));
  EXPECT_EQ(RowCount(f.GetConnection(), "t"), 2);

  // The third statement fails: the first two stay inserted, giving 4 rows, the fourth never runs,
  // and the error is the database's own message without a wrapper.
  std::string error = ErrorOf([&] {
    executor.Execute(
        "insert into t values (3);\n"
        "insert into t values (4);\n"
        "insert into missing_table values (5);\n"
        "insert into t values (6);\n");
  });
  EXPECT_EQ(error, "no such table: missing_table");
  EXPECT_EQ(RowCount(f.GetConnection(), "t"), 4);
  // The connection stays open.
  EXPECT_TRUE(f.GetConnection().Connected());
}

TEST_F(DBLogonTest, CheckConnectionReopensOrShowsWhy) {
  RecordingPrompter prompter;
  TScopedPrompter use(&prompter);
  TDBObjectFactory f("Sqlite");
  TDBLogon& logon = f.GetDBLogon();
  ASSERT_TRUE(logon.LogonByCmdLine(TStringList{"sqlite_database=" + dbFile}));
  // While connected the check passes; after Logoff it reconnects with the settings the logon kept.
  EXPECT_TRUE(logon.CheckConnection());
  logon.Logoff();
  EXPECT_TRUE(logon.CheckConnection());
  EXPECT_TRUE(logon.IsConnected());
  logon.Logoff();
  // With the file gone the reconnect fails. The reason is shown once through the prompter, and
  // CheckConnection returns false rather than throwing.
  std::filesystem::remove(dbFile);
  EXPECT_FALSE(logon.CheckConnection());
  ASSERT_EQ(prompter.shown.size(), 1u);
  EXPECT_EQ(prompter.shown[0], "Database file \"" + dbFile + "\" does not exist");
}

// A dialog stand-in, counting how many were made.
int gFormsCreated = 0;
// Registered below under the name the factory composes for SQLite's logon form.
class TSqliteTestLogonForm : public TDBLogonForm {
 public:
  TSqliteTestLogonForm() { ++gFormsCreated; }
  std::string ClassName() const override { return "TSqliteTestLogonForm"; }
  void SetSSHTunnel(TSSHTunnel* t) override { tunnel = t; }
  void SetLogonOption(TDBLogonOption* o) override { option = o; }
  void SetConnection(TConnection* c) override { connection = c; }
  TSSHTunnel* tunnel = nullptr;
  TDBLogonOption* option = nullptr;
  TConnection* connection = nullptr;
};

class TNotAnything : public TObject {
 public:
  std::string ClassName() const override { return "TNotAnything"; }
};

TEST_F(DBLogonTest, LogonDialogIsMadeOnFirstUseOnly) {
  TRttiUtil::RegisterClass<TSqliteTestLogonForm>("USqliteLogonForm.TSqliteLogonForm");
  gFormsCreated = 0;
  {
    TDBObjectFactory f("Sqlite");
    // Making the factory creates no form. GetLogonForm creates it and hands it the connection,
    // option and tunnel, and a second call reuses the same form.
    EXPECT_EQ(gFormsCreated, 0);
    auto& form = static_cast<TSqliteTestLogonForm&>(f.GetDBLogon().GetLogonForm());
    EXPECT_EQ(form.connection, &f.GetConnection());
    EXPECT_EQ(form.option, &f.GetDBLogon().GetLogonOption());
    EXPECT_EQ(form.tunnel, &f.GetDBLogon().SSHTunnel());
    f.GetDBLogon().GetLogonForm();
    EXPECT_EQ(gFormsCreated, 1);
  }
  // Unregistered, so CreationByNameErrors still finds the SQLite form class missing.
  TRttiUtil::UnregisterClass("USqliteLogonForm.TSqliteLogonForm");
}

TEST_F(DBLogonTest, CreationByNameErrors) {
  // Class names are composed as "U<kind><role>.T<kind><role>". An unrelated class registered under
  // such a name makes creation fail at the type check, naming the real type.
  TRttiUtil::RegisterClass<TNotAnything>("UFakeDBLogonOption.TFakeDBLogonOption");
  TRttiUtil::RegisterClass<TNotAnything>("UFakeLogonForm.TFakeLogonForm");
  TRttiUtil::RegisterClass<TNotAnything>("UFakeDBHelper.TFakeDBHelper");
  EXPECT_EQ(ErrorOf([] { TDBObjectFactory::CreateDBLogonOption("Fake"); }),
            "Cast Error: TObject to TDBLogonOption, Real type: TNotAnything");
  EXPECT_EQ(ErrorOf([] { TDBObjectFactory::CreateLogonForm("Fake"); }),
            "Cast Error: TComponent to TDBLogonForm, Real type: TNotAnything");
  EXPECT_EQ(ErrorOf([] { TDBObjectFactory::CreateDBHelper("Fake"); }),
            "Cast Error: TObject to TDBHelper, Real type: TNotAnything");
  // A name with nothing registered reports the full composed class name.
  EXPECT_EQ(ErrorOf([] { TDBObjectFactory::CreateDBHelper("Nothing"); }),
            "Can not find class type: UNothingDBHelper.TNothingDBHelper");
  EXPECT_EQ(ErrorOf([] { TDBObjectFactory::CreateLogonForm("Sqlite"); }),
            "Can not find class type: USqliteLogonForm.TSqliteLogonForm");
  for (const char* name : {"UFakeDBLogonOption.TFakeDBLogonOption", "UFakeLogonForm.TFakeLogonForm",
                           "UFakeDBHelper.TFakeDBHelper"}) {
    TRttiUtil::UnregisterClass(name);
  }
  // "Microsoft SQL Server" and "SQLite" name the class stems MsSql and Sqlite.
  EXPECT_EQ(ErrorOf([] { TDBObjectFactory::CreateDBHelper("Microsoft SQL Server"); }),
            "Can not find class type: UMsSqlDBHelper.TMsSqlDBHelper");
  EXPECT_EQ(TDBObjectFactory::CreateDBHelper("SQLite")->ClassName(), "TSqliteDBHelper");
  // Connection kinds are matched without regard to case, so "sqlite" gives the SQLite provider.
  EXPECT_EQ(TDBObjectFactory::CreateConnection("sqlite")->ProviderName(), "SQLite");
  EXPECT_EQ(TDBObjectFactory::CreateConnection("Oracle")->ProviderName(), "Oracle");
  EXPECT_EQ(TDBObjectFactory::CreateTableCreator("Sqlite")->ClassName(), "TSqliteTableCreator");
  EXPECT_EQ(TDBObjectFactory::CreateTableCreator("Oracle")->ClassName(), "TOracleTableCreator");
  EXPECT_EQ(TDBObjectFactory::CreateDBLogonOption("Oracle")->ClassName(), "TOracleDBLogonOption");
}

TEST(ProviderComponent, ClassNamesByKind) {
  struct Case {
    const char* kind;
    const char* name;
  } cases[] = {
      {"Sqlite", "SQLiteUniProvider.TSQLiteUniProvider"},
      {"SQLite", "SQLiteUniProvider.TSQLiteUniProvider"},
      {"Oracle", "OracleUniProvider.TOracleUniProvider"},
      {"PostgreSQL", "PostgreSQLUniProvider.TPostgreSQLUniProvider"},
      {"MySQL", "MySQLUniProvider.TMySQLUniProvider"},
      {"Microsoft SQL Server", "SQLServerUniProvider.TSQLServerUniProvider"},
      {"dbf", "DBFUniProvider.TDBFUniProvider"},
      {"Access", "AccessUniProvider.TAccessUniProvider"},
  };
  // Each kind maps to "<stem>UniProvider.T<stem>UniProvider". The stem spelling depends on the
  // kind: "dbf" gives DBF and "Microsoft SQL Server" gives SQLServer, not the MsSql stem used for
  // helpers.
  for (const auto& c : cases) EXPECT_EQ(ProviderComponentClassName(c.kind), c.name) << c.kind;
  RegisterSqliteDBClasses();
  // After the SQLite classes are registered, the provider is created from that composed name and
  // checked as TUniProvider.
  auto provider = CreateObjectAs<TUniProvider>(ProviderComponentClassName("Sqlite"), "TUniProvider");
  EXPECT_EQ(provider->ProviderName(), "SQLite");
}

}  // namespace
}  // namespace corvane
