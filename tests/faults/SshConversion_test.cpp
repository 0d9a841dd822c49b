// ctest-label: ssh
// A session file whose [SourceDB] logon goes through an SSH tunnel, run as
// corvane would be run unattended: a real sshd on loopback whose host key is
// already trusted in the product data folder, the Oracle test server behind
// it, and a table converted into an SQLite file.
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/CorvaneProcess.h"
#include "testing/OracleTestServer.h"
#include "testing/SshServer.h"
#include "testing/TempDir.h"

namespace {

using corvane::testing::CorvaneProcess;
using corvane::testing::CorvaneResult;
using corvane::testing::LocalAccount;
using corvane::testing::MakeSshKeyPair;
using corvane::testing::OracleTestServer;
using corvane::testing::ReadAll;
using corvane::testing::SqliteExec;
using corvane::testing::SqliteQuery;
using corvane::testing::SshKeyPair;
using corvane::testing::SshServer;
using corvane::testing::TempDir;
using corvane::testing::WriteText;
using Rows = std::vector<std::string>;

class SshConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = dir_.File("home");
    oracle_ = std::make_unique<OracleTestServer>();
    ssh_ = std::make_unique<SshServer>();
    // The unattended run accepts only a known host key: trust the server's.
    knownHosts_ = home_ + "/.local/share/Corvane/known_hosts";
    std::filesystem::create_directories(home_ + "/.local/share/Corvane");
    WriteText(knownHosts_, "[127.0.0.1]:" + std::to_string(ssh_->Port()) + " " + ssh_->HostKey().publicLine + "\n");
    db_ = dir_.File("out.db");
    ASSERT_EQ(SqliteExec(db_, "CREATE TABLE dept (DEPTNO INTEGER, DNAME VARCHAR(14), LOC VARCHAR(13))"), "");
  }

  // A table-to-table session with the tunnelled source logon. The database
  // server is named 127.0.0.2, where nothing listens: the rows can only
  // come through the tunnel, which forwards to the SSH host's side.
  std::string Session(const std::string& sshUser, const std::string& sshAuth) const {
    return "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceSchema=SCOTT\n"
           "SourceTable=DEPT\nMapColumns=0\nDestSchema=\nDestTable=dept\nLoadType=1\n"
           "[SourceDB]\nUsername=scott\nPassword=tiger\nPasswordEncrypted=0\nProtocol=TCP/IP Connect\n"
           "Server=127.0.0.2\nPort=" +
           std::to_string(oracle_->Port()) + "\nDatabase=FREEPDB1\nUseSSH=1\nSSHHost=127.0.0.1\nSSHPort=" +
           std::to_string(ssh_->Port()) + "\nSSHUserName=" + sshUser + "\n" + sshAuth + "[TargetDB]\nDatabase=" +
           db_ + "\n";
  }

  CorvaneResult Run(const std::string& session) {
    WriteText(dir_.File("s.uld"), session);
    return CorvaneProcess(home_).Run({"session=" + dir_.File("s.uld"), "logfile=" + dir_.File("run.log")});
  }

  void ExpectDeptConverted(const CorvaneResult& r) {
    const std::string log = ReadAll(dir_.File("run.log"));
    ASSERT_EQ(r.exitCode, 0) << r.err << log << ssh_->Log();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(SqliteQuery(db_, "select DEPTNO, DNAME, LOC from dept order by DEPTNO"),
              (Rows{"10|ACCOUNTING|NEW YORK", "20|RESEARCH|DALLAS", "30|SALES|CHICAGO", "40|OPERATIONS|BOSTON"}));
    EXPECT_NE(log.find("4 records    Elapsed: "), std::string::npos) << log;
    EXPECT_NE(log.find("Total Convert Records: 4"), std::string::npos) << log;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    // The trusted key is used as it is, not added again.
    EXPECT_EQ(ReadAll(knownHosts_),
              "[127.0.0.1]:" + std::to_string(ssh_->Port()) + " " + ssh_->HostKey().publicLine + "\n");
  }

  TempDir dir_;
  std::string home_;
  std::string knownHosts_;
  std::string db_;
  std::unique_ptr<OracleTestServer> oracle_;
  std::unique_ptr<SshServer> ssh_;
};

TEST_F(SshConversionTest, KeyLogonConvertsATableThroughTheTunnel) {
  const SshKeyPair key = MakeSshKeyPair(dir_.File("id_ed25519"));
  ssh_->Authorize(key);
  CorvaneResult r = Run(Session(SshServer::CurrentUser(), "SSHKeyFile=" + key.privateFile + "\n"));
  ExpectDeptConverted(r);
  EXPECT_NE(ssh_->Log().find("Accepted publickey for " + SshServer::CurrentUser()), std::string::npos)
      << ssh_->Log();
}

// The listener behind the tunnel redirects to a second listener: the client
// reaches that one through the tunnel too, so the SSH server opens a second
// forwarding channel rather than the client connecting to it directly.
TEST_F(SshConversionTest, ARedirectIsFollowedThroughTheTunnel) {
  oracle_ = std::make_unique<OracleTestServer>(std::vector<std::string>{"--fault", "redirect"});
  const SshKeyPair key = MakeSshKeyPair(dir_.File("id_ed25519"));
  ssh_->Authorize(key);
  CorvaneResult r = Run(Session(SshServer::CurrentUser(), "SSHKeyFile=" + key.privateFile + "\n"));
  ExpectDeptConverted(r);
  const std::string log = ssh_->Log();
  const std::string listener = "target 127.0.0.1 port " + std::to_string(oracle_->Port());
  size_t channels = 0, toListener = 0;
  for (size_t at = log.find("originator 127.0.0.1 port "); at != std::string::npos;
       at = log.find("originator 127.0.0.1 port ", at + 1)) {
    ++channels;
    const size_t target = log.find(", ", at) + 2;
    const size_t end = target + listener.size();
    if (log.compare(target, listener.size(), listener) == 0 && (end >= log.size() || !std::isdigit(log[end])))
      ++toListener;
  }
  EXPECT_EQ(channels, 2u) << log;
  EXPECT_EQ(toListener, 1u) << log;
}

TEST_F(SshConversionTest, PasswordLogonConvertsATableThroughTheTunnel) {
  std::string why;
  std::unique_ptr<LocalAccount> account = LocalAccount::Create(&why);
  if (!account) GTEST_SKIP() << "password logons not tested: " << why;
  CorvaneResult r =
      Run(Session(account->Name(), "SSHPassword=" + account->Password() + "\nSSHPasswordEncrypted=0\n"));
  ExpectDeptConverted(r);
  EXPECT_NE(ssh_->Log().find("Accepted password for " + account->Name()), std::string::npos) << ssh_->Log();
  // The password is in no report of the run.
  EXPECT_EQ(ReadAll(dir_.File("run.log")).find(account->Password()), std::string::npos);
  EXPECT_EQ(r.err.find(account->Password()), std::string::npos);
}

}  // namespace
