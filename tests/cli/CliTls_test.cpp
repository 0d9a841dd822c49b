// Copies from an Oracle listener that speaks TLS only, run by corvane as a
// user would: by a tnsnames.ora alias whose wallet sqlnet.ora names, by a
// session file's TCP/IP logon with "Use TLS", and by tcps:// on the command
// line with the wallet folder beside it.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/CorvaneProcess.h"
#include "testing/OracleTestServer.h"
#include "testing/SessionTexts.h"
#include "testing/TempDir.h"
#include "testing/TestCertificates.h"

namespace {

using corvane::testing::CorvaneProcess;
using corvane::testing::OracleTestServer;
using corvane::testing::ReadAll;
using corvane::testing::TempDir;
using corvane::testing::TestCertificates;
using corvane::testing::WriteText;

// Returns one string per result row, with the columns of a row joined by '|'; a single count comes
// back as, say, {"14"}.
std::vector<std::string> Query(const std::string& file, const std::string& sql) {
  return corvane::testing::SqliteQuery(file, sql);
}

// The [Load] section shared by both whole-set tests: SCOTT's EMP, DEPT and SALGRADE, with DEPT
// going into the existing dept table and its three columns mapped by name, and the other two
// tables created by the run. Each test appends its own [SourceDB] and [TargetDB] sections.
const char* kAllTables =
    "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema=SCOTT\n"
    "SelectedItems=EMP,DEPT,SALGRADE\nMapColumns=0\nDestSchema=\nLoadType=0\n"
    "TableMaps=-1;EMP;To Be Created|-1;DEPT;dept|-1;SALGRADE;To Be Created\n"
    "FieldsMaps=DEPT=-1;DEPTNO;DEPTNO;;0|-1;DNAME;DNAME;;0|-1;LOC;LOC;;0\n";

class CliTlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server takes its arguments from the test certificates, so its listener accepts TLS
    // connections only; every test needs its port.
    server_ = std::make_unique<OracleTestServer>(certs_.ServerArgs());
    port_ = std::to_string(server_->Port());
  }
  // Only the alias test sets TNS_ADMIN; clearing it here keeps its wallet and aliases from
  // reaching later tests in the same process.
  void TearDown() override { unsetenv("TNS_ADMIN"); }

  std::string Path(const std::string& name) const { return dir_.File(name); }

  // The destination file, which must exist, with an empty DEPT.
  std::string Destination() const {
    const std::string db = Path("out.db");
    // An empty string from SqliteExec means the statement ran; the dept columns match the
    // FieldsMaps entry for DEPT.
    EXPECT_EQ(corvane::testing::SqliteExec(db, "CREATE TABLE dept (DEPTNO INTEGER, DNAME VARCHAR(14), LOC VARCHAR(13))"),
              "");
    return db;
  }

  corvane::testing::CorvaneResult RunSession(const std::string& text, const std::vector<std::string>& extra = {}) {
    // Each call overwrites the same s.ula, so the second run in the command-line test reuses the
    // name with new logon arguments.
    WriteText(Path("s.ula"), text);
    std::vector<std::string> args = {"session=" + Path("s.ula"), "logfile=" + Path("run.log")};
    // The extra logon arguments follow session= and logfile= on the command line.
    args.insert(args.end(), extra.begin(), extra.end());
    // The per-user home lives under the temporary folder, so no real user's settings take part.
    return CorvaneProcess(Path("home")).Run(args);
  }

  void ExpectAllTables(const std::string& db) {
    // The SCOTT sample holds 14 employees, 4 departments and 5 salary grades.
    EXPECT_EQ(Query(db, "select count(*) from emp"), std::vector<std::string>{"14"});
    EXPECT_EQ(Query(db, "select count(*) from dept"), std::vector<std::string>{"4"});
    EXPECT_EQ(Query(db, "select count(*) from salgrade"), std::vector<std::string>{"5"});
  }

  TestCertificates certs_;
  TempDir dir_;
  std::unique_ptr<OracleTestServer> server_;
  std::string port_;
};

TEST_F(CliTlsTest, AllTablesThroughATcpsAliasWithTheWalletFromSqlNet) {
  const std::string net = Path("net");
  std::filesystem::create_directories(net);
  WriteText(net + "/tnsnames.ora", "SECURE =\n  (DESCRIPTION =\n    (ADDRESS = (PROTOCOL = TCPS)(HOST = localhost)(PORT = " +
                                       port_ + "))\n    (CONNECT_DATA = (SERVICE_NAME = FREEPDB1)))\n");
  WriteText(net + "/sqlnet.ora", "WALLET_LOCATION = (SOURCE = (METHOD = file) (METHOD_DATA = (DIRECTORY=\"" +
                                     certs_.File("wallet") + "\")))\nSSL_SERVER_DN_MATCH = yes\n");
  // The third argument (1) overwrites any TNS_ADMIN already set, so the alias SECURE resolves from
  // this folder only.
  setenv("TNS_ADMIN", net.c_str(), 1);
  const std::string db = Destination();
  const auto r = RunSession(std::string(kAllTables) +
                            "[SourceDB]\nUsername=scott\nPassword=tiger\nPasswordEncrypted=0\nProtocol=OCI Connect\n"
                            "Database=SECURE\n[TargetDB]\nDatabase=" + db + "\n");
  EXPECT_EQ(r.exitCode, 0) << r.err << ReadAll(Path("run.log"));
  ExpectAllTables(db);
}

TEST_F(CliTlsTest, AllTablesByTheLogonsOwnTlsSettings) {
  const std::string db = Destination();
  const auto r = RunSession(std::string(kAllTables) +
                            "[SourceDB]\nUsername=scott\nPassword=tiger\nPasswordEncrypted=0\n"
                            "Protocol=TCP/IP Connect\nServer=localhost\nPort=" + port_ +
                            "\nDatabase=FREEPDB1\nUseTLS=1\nWalletFolder=" + certs_.File("wallet") +
                            "\n[TargetDB]\nDatabase=" + db + "\n");
  EXPECT_EQ(r.exitCode, 0) << r.err << ReadAll(Path("run.log"));
  ExpectAllTables(db);
}

TEST_F(CliTlsTest, OneTableByTcpsOnTheCommandLine) {
  const std::string db = Destination();
  const std::vector<std::string> logon = {"oracle_username=scott", "oracle_password=tiger",
                                          "oracle_database=tcps://localhost:" + port_ + "/FREEPDB1",
                                          "oracle_wallet=" + certs_.File("wallet"), "sqlite_database=" + db};
  auto r = RunSession(corvane::testing::TableSession("DEPT", "dept"), logon);
  EXPECT_EQ(r.exitCode, 0) << r.err << ReadAll(Path("run.log"));
  EXPECT_EQ(Query(db, "select count(*) from dept"), std::vector<std::string>{"4"});
  // Without the wallet the server's CA is not trusted, and the run says so.
  std::vector<std::string> without(logon.begin(), logon.begin() + 3);
  without.push_back("sqlite_database=" + db);
  r = RunSession(corvane::testing::TableSession("DEPT", "dept"), without);
  EXPECT_EQ(r.exitCode, 1);
  // The reason may be written to stderr, to the log, or to both, so the two are searched together.
  EXPECT_NE((r.err + ReadAll(Path("run.log"))).find("not issued by a CA this client trusts"), std::string::npos)
      << r.err << ReadAll(Path("run.log"));
}

}  // namespace
