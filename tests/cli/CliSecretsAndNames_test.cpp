// End-to-end runs about what a run keeps private and which tables it names:
// passwords given without the command line, warnings for readable files that
// hold one, logs that never go through a planted link or hold a script's
// text, and a table whose name looks quoted.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/CorvaneProcess.h"
#include "testing/OracleTestServer.h"
#include "testing/TempDir.h"

namespace {

using corvane::testing::CorvaneProcess;
using corvane::testing::CorvaneResult;
using corvane::testing::OracleTestServer;
using corvane::testing::ReadAll;
using corvane::testing::TempDir;
using corvane::testing::WriteText;

std::vector<std::string> Query(const std::string& file, const std::string& sql) {
  return corvane::testing::SqliteQuery(file, sql);
}

void Exec(const std::string& file, const std::string& sql) {
  ASSERT_EQ(corvane::testing::SqliteExec(file, sql), "") << sql;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = std::make_unique<std::string>(old);
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::unique_ptr<std::string> old_;
};

class CliPrivacyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = dir_.path().string() + "/home";
  }

  void StartServer(const std::string& seed = "") {
    std::vector<std::string> args;
    if (!seed.empty()) {
      WriteText(Path("seed.sql"), seed);
      args = {"--seed", Path("seed.sql")};
    }
    server_ = std::make_unique<OracleTestServer>(args);
  }

  std::string Path(const std::string& name) const { return dir_.path().string() + "/" + name; }

  std::string LogonSections(const std::string& dbFile) const {
    return "[SourceDB]\nUsername=scott\nPassword=tiger\nPasswordEncrypted=0\nProtocol=TCP/IP Connect\n"
           "Server=127.0.0.1\nPort=" +
           std::to_string(server_->Port()) + "\nDatabase=FREEPDB1\n[TargetDB]\nDatabase=" + dbFile + "\n";
  }

  std::string TableSession(const std::string& source, const std::string& dest, const std::string& loadType) {
    return "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceSchema=SCOTT\n"
           "SourceTable=" +
           source + "\nMapColumns=0\nDestSchema=\nDestTable=" + dest + "\nLoadType=" + loadType + "\n";
  }

  CorvaneResult Run(const std::vector<std::string>& args) { return CorvaneProcess(home_).Run(args); }
  std::string Log() const { return ReadAll(Path("run.log")); }

  TempDir dir_;
  std::string home_;
  std::unique_ptr<OracleTestServer> server_;
};

// The password from a file or from the environment logs on; a password file
// or a session file holding a password that others can read is named in one
// warning, on stderr and in the log.
TEST_F(CliPrivacyTest, PasswordsWithoutTheCommandLine) {
  StartServer();
  const std::string db = Path("out.db");
  Exec(db, "CREATE TABLE dept (DEPTNO INTEGER, DNAME VARCHAR(14), LOC VARCHAR(13))");
  const std::string session = Path("s.uld");
  WriteText(session, TableSession("DEPT", "dept", "1"));
  const std::string pw = Path("oracle.pw");
  WriteText(pw, "tiger\n");
  ScopedEnv noEnv("CORVANE_ORACLE_PASSWORD", nullptr);
  const std::vector<std::string> base = {"session=" + session, "logfile=" + Path("run.log"),
                                         "oracle_username=scott", "oracle_database=" + server_->HostPortName(),
                                         "sqlite_database=" + db};
  struct Case {
    const char* name;
    mode_t fileMode;
    std::vector<std::string> extra;
    const char* env;
    int exitCode;
    bool warns;
  } cases[] = {
      {"private password file", 0600, {"oracle_password_file=" + pw}, nullptr, 0, false},
      {"password file others can read", 0644, {"oracle_password_file=" + pw}, nullptr, 0, true},
      {"environment variable", 0600, {}, "tiger", 0, false},
      {"wrong password in the environment", 0600, {}, "lion", 1, false},
      {"missing password file", 0600, {"oracle_password_file=" + Path("nope.pw")}, "tiger", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::chmod(pw.c_str(), c.fileMode), 0);
    ScopedEnv env("CORVANE_ORACLE_PASSWORD", c.env);
    std::filesystem::remove(Path("run.log"));
    std::vector<std::string> args = base;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    CorvaneResult r = Run(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err << Log();
    const std::string warning = "the password file " + pw + " can be read by other users";
    EXPECT_EQ(Count(r.err, "corvane: warning: " + warning), c.warns ? 1u : 0u) << r.err;
    EXPECT_EQ(Count(Log(), warning), c.warns ? 1u : 0u) << Log();
    if (c.exitCode == 0) {
      EXPECT_EQ(Query(db, "select count(*) from dept"), std::vector<std::string>{"4"});
    }
  }

  // A session file holding the logons, readable by others: one warning.
  WriteText(session, TableSession("DEPT", "dept", "1") + LogonSections(db));
  for (mode_t mode : {0644, 0600}) {
    ASSERT_EQ(::chmod(session.c_str(), mode), 0);
    std::filesystem::remove(Path("run.log"));
    CorvaneResult r = Run({"session=" + session, "logfile=" + Path("run.log")});
    EXPECT_EQ(r.exitCode, 0) << r.err << Log();
    const std::string warning = "the session file " + session + " holds a password and can be read by other users";
    EXPECT_EQ(Count(r.err, warning), mode == 0644 ? 1u : 0u) << r.err;
    EXPECT_EQ(Count(Log(), warning), mode == 0644 ? 1u : 0u) << Log();
  }
}

// A script can set passwords: the log names the file and the statement
// count, never the text.
TEST_F(CliPrivacyTest, SqlRunLogsNoScriptText) {
  StartServer();
  const std::string db = Path("out.db");
  Exec(db, "CREATE TABLE t (N INTEGER)");
  WriteText(Path("d.sql"),
            "create table creds (pw text default 'hunter2');\ninsert into creds values ('hunter2');\n");
  CorvaneResult r = Run({"oracle_username=scott", "oracle_password=tiger",
                         "oracle_database=" + server_->HostPortName(), "sqlite_database=" + db,
                         "dest_sql=" + Path("d.sql"), "logfile=" + Path("run.log")});
  EXPECT_EQ(r.exitCode, 0) << r.err << Log();
  EXPECT_EQ(Query(db, "select count(*) from creds"), std::vector<std::string>{"1"});
  const std::string log = Log();
  EXPECT_EQ(log.find("hunter2"), std::string::npos) << log;
  EXPECT_NE(log.find(Path("d.sql")), std::string::npos) << log;
  EXPECT_NE(log.find("2 statement(s) run."), std::string::npos) << log;
  struct stat st {};
  ASSERT_EQ(::stat(Path("run.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A link planted at the log's name is never written through: the file it
// points at keeps its content and stderr says why the log is missing.
TEST_F(CliPrivacyTest, LogFileLinkIsRefused) {
  WriteText(Path("outside"), "keep me");
  std::filesystem::create_symlink(Path("outside"), Path("run.log"));
  CorvaneResult r = Run({"session=" + Path("nope.uld"), "logfile=" + Path("run.log")});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_EQ(ReadAll(Path("outside")), "keep me");
  EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << r.err;
}

// An Oracle table literally named "[KEEPME]" is its own table on SQLite,
// never the table KEEPME: created, then replaced, KEEPME keeps its rows.
TEST_F(CliPrivacyTest, TableNamedLikeAQuotedNameIsItsOwnTable) {
  StartServer(
      "CREATE TABLE \"[KEEPME]\" (N NUMBER(4));\n"
      "INSERT INTO \"[KEEPME]\" VALUES (1);\nINSERT INTO \"[KEEPME]\" VALUES (2);\nCOMMIT;\n");
  const std::string db = Path("out.db");
  Exec(db, "CREATE TABLE KEEPME (N INTEGER); INSERT INTO KEEPME VALUES (7), (8), (9)");
  const std::string logon = LogonSections(db);

  WriteText(Path("create.ula"),
            "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema=SCOTT\n"
            "SelectedItems=[KEEPME]\nMapColumns=0\nDestSchema=\nLoadType=0\n"
            "TableMaps=-1;[KEEPME];To Be Created\n" +
                logon);
  CorvaneResult r = Run({"session=" + Path("create.ula"), "logfile=" + Path("run.log")});
  EXPECT_EQ(r.exitCode, 0) << r.err << Log();
  EXPECT_EQ(Query(db, "select group_concat(N) from (select N from \"[KEEPME]\" order by N)"),
            std::vector<std::string>{"1,2"});
  EXPECT_EQ(Query(db, "select group_concat(N) from (select N from KEEPME order by N)"),
            std::vector<std::string>{"7,8,9"});

  Exec(db, "INSERT INTO \"[KEEPME]\" VALUES (5)");
  WriteText(Path("replace.uld"), TableSession("[KEEPME]", "[KEEPME]", "1") + logon);
  r = Run({"session=" + Path("replace.uld"), "logfile=" + Path("run.log")});
  EXPECT_EQ(r.exitCode, 0) << r.err << Log();
  EXPECT_EQ(Query(db, "select group_concat(N) from (select N from \"[KEEPME]\" order by N)"),
            std::vector<std::string>{"1,2"});
  EXPECT_EQ(Query(db, "select group_concat(N) from (select N from KEEPME order by N)"),
            std::vector<std::string>{"7,8,9"});
}

}  // namespace
