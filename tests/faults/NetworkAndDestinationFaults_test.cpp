// Faults of the network and of the destination: corvane run as a process
// against the Oracle test server while the connection drops, the listener
// refuses or redirects, the logon or a fetch fails, and while the SQLite
// destination is full, read-only, locked or cannot commit. Each case checks
// what the destination holds (whole committed rows only), the rejected-row
// file, the log and the exit code.
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testing/CorvaneProcess.h"
#include "testing/OracleTestServer.h"
#include "testing/SessionTexts.h"
#include "testing/TempDir.h"

namespace {

using corvane::testing::CorvaneProcess;
using corvane::testing::CorvaneResult;
using corvane::testing::OracleTestServer;
using corvane::testing::ReadAll;
using corvane::testing::SqliteExec;
using corvane::testing::SqliteQuery;
using corvane::testing::TempDir;
using corvane::testing::WriteText;
using Rows = std::vector<std::string>;

const char* kEmpTable =
    "CREATE TABLE emp (EMPNO INTEGER PRIMARY KEY, ENAME VARCHAR(10), JOB VARCHAR(9), MGR INTEGER,"
    " HIREDATE TIMESTAMP, SAL NUMERIC(7,2), COMM NUMERIC(7,2), DEPTNO INTEGER)";

const char* kBigTable =
    "CREATE TABLE big (ID INTEGER, NAME VARCHAR(40), AMOUNT NUMERIC(12,2), QTY NUMERIC, CREATED TIMESTAMP,"
    " UPDATED_AT TIMESTAMP, CODE CHAR(8), RATIO DOUBLE, NOTE VARCHAR(200), FLAG INTEGER)";

// Rows of `big` that differ in any column from what the test server's
// generator puts into row ID of SCOTT.BIG.
const char* kBigRowsNotAsGenerated =
    "select count(*) from big where not ("
    " NAME IS 'name ' || ID"
    " AND AMOUNT IS (CASE WHEN (ID * 7919) % 100000 % 100 = 0 THEN (ID * 7919) % 100000 / 100"
    "                ELSE ((ID * 7919) % 100000) / 100.0 END)"
    " AND QTY IS (CASE WHEN ID % 10 = 0 THEN NULL ELSE ID % 1000 - 500 END)"
    " AND CREATED IS strftime('%Y-%m-%d %H:%M:%S', 946684800 + ID * 3607, 'unixepoch')"
    " AND UPDATED_AT IS strftime('%Y-%m-%d %H:%M:%S', 946684800 + ID * 61, 'unixepoch') || '.' ||"
    "     rtrim(printf('%06d', (ID * 389) % 1000000), '0')"
    " AND CODE IS printf('C%07d', ID)"
    " AND RATIO IS ID / 7.0"
    " AND NOTE IS (CASE WHEN ID % 3 = 0 THEN NULL ELSE 'note for row ' || ID || ' with some text' END)"
    " AND FLAG IS ID % 2)";

// Count, and whether the IDs are exactly 1..count.
Rows BigCountAndRun(const std::string& db) {
  return SqliteQuery(db, "select count(*), count(*) = count(distinct ID) and min(ID) = 1 and max(ID) = count(*)"
                         " from big");
}

// A port of 127.0.0.1 nobody listens on.
int ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    close(fd);
    return 0;
  }
  close(fd);
  return ntohs(a.sin_port);
}

int CountLines(const std::string& text, const std::string& end = "\n") {
  int n = 0;
  for (size_t p = 0; (p = text.find(end, p)) != std::string::npos; p += end.size()) ++n;
  return n;
}

// A second SQLite connection of the test process that holds a lock on the
// destination while corvane runs.
class LockHolder {
 public:
  explicit LockHolder(const std::string& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << file;
  }
  ~LockHolder() { sqlite3_close(db_); }
  std::string Exec(const std::string& sql) {
    char* err = nullptr;
    std::string msg;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) msg = err ? err : "error";
    sqlite3_free(err);
    return msg;
  }

 private:
  sqlite3* db_ = nullptr;
};

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = Path("home");
    CorvaneProcess make(home_);  // creates the per-user folders
  }

  std::string Path(const std::string& name) const { return dir_.path().string() + "/" + name; }

  void StartServer(std::vector<std::string> args = {}) { server_ = std::make_unique<OracleTestServer>(args); }

  // Rows per round trip of the source reader ([DBRead] ReadBuffer), and a
  // commit at every 1,000 rows whatever the time ([DBImport] CommitSeconds=0),
  // so the faults below meet the same commits on a fast machine and a slow one.
  void SetReadBuffer(int rows) {
    std::filesystem::create_directories(home_ + "/.local/share/Corvane");
    WriteText(home_ + "/.local/share/Corvane/config.ini",
              "[DBRead]\nReadBuffer=" + std::to_string(rows) + "\n[DBImport]\nCommitSeconds=0\n");
  }

  std::string Logon(const std::string& db, int port, const std::string& password = "tiger") const {
    return corvane::testing::LogonSections(db, port, password);
  }
  std::string Logon(const std::string& db) const { return Logon(db, server_->Port()); }

  static std::string TableSession(const std::string& source, const std::string& dest,
                                  const std::string& extra = "") {
    return corvane::testing::TableSession(source, dest, "0", extra);
  }

  // Runs the session; `wrapper` is a program (and its first arguments) that
  // runs corvane for the test, e.g. with a file size limit.
  CorvaneResult RunSession(const std::string& text, const std::string& ext = "uld",
                           const std::vector<std::string>& wrapper = {}) {
    const std::string session = Path("s." + ext);
    WriteText(session, text);
    std::filesystem::remove(LogPath());
    std::vector<std::string> args = {"session=" + session, "logfile=" + LogPath()};
    if (wrapper.empty()) return CorvaneProcess(home_).Run(args);
    std::vector<std::string> all(wrapper.begin() + 1, wrapper.end());
    all.push_back(corvane::testing::BinaryDir() + "/corvane");
    all.insert(all.end(), args.begin(), args.end());
    return CorvaneProcess(home_, wrapper[0]).Run(all);
  }

  std::string LogPath() const { return Path("run.log"); }
  std::string Log() const { return ReadAll(LogPath()); }
  std::string BadFile(const std::string& table) const { return home_ + "/Documents/Corvane/" + table + "_bad.csv"; }

  // The exit code and the one stderr line of a failed run.
  void ExpectFailedRun(const CorvaneResult& r, const std::string& what) {
    EXPECT_EQ(r.exitCode, 1) << r.err << Log();
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(what), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(LogPath()), std::string::npos) << r.err;
  }

  // Runs corvane without the power to override file permissions, so that a
  // test run by root meets read-only files as any user does.
  std::vector<std::string> WithoutPermissionOverride() {
    if (geteuid() != 0) return {};
    if (access("/usr/bin/setpriv", X_OK) != 0) return {"skip"};
    return {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"};
  }

  // Runs corvane with files limited to `kib` KiB: writes beyond fail, as on
  // a file system that is full.
  std::vector<std::string> WithFileSizeLimit(int kib) {
    const std::string script = Path("limit.sh");
    WriteText(script, "ulimit -f " + std::to_string(kib * 2) + " || exit 99\ntrap '' XFSZ\nexec \"$@\"\n");
    return {"/bin/sh", script};
  }

  TempDir dir_;
  std::string home_;
  std::unique_ptr<OracleTestServer> server_;
};

// ---- the network

// The connection drops while rows are fetched: the rows of the transactions
// committed before the drop stay, whole; the open transaction goes. The
// source is read ahead of the writer, so the drop is met while rows before it
// still wait to be written: they are written first, as if read in turn.
TEST_F(FaultTest, DropMidFetchKeepsWholeCommittedTransactionsOnly) {
  struct Case {
    int readBuffer;  // rows that arrive before the first fetch call, which the server drops
    const char* kept;
  } cases[] = {
      // Commits after rows 1,000 and 2,000, then 500 rows in the open
      // transaction.
      {2500, "2000"},
      {1200, "1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readBuffer);
    StartServer({"--rows", "6000", "--fault", "drop-mid-fetch"});
    SetReadBuffer(c.readBuffer);
    const std::string db = Path("out" + std::to_string(c.readBuffer) + ".db");
    ASSERT_EQ(SqliteExec(db, kBigTable), "");
    CorvaneResult r = RunSession(TableSession("BIG", "big") + Logon(db));
    ExpectFailedRun(r, "1 item(s) failed");
    const std::string log = Log();
    EXPECT_NE(log.find("Convert Failed"), std::string::npos) << log;
    EXPECT_NE(log.find("ORA-03113"), std::string::npos) << log;
    // No count of converted rows claims what the file does not hold.
    EXPECT_EQ(log.find(" records    Elapsed: "), std::string::npos) << log;
    EXPECT_NE(log.find("Total Convert Records: 0"), std::string::npos) << log;
    // ... and the rows that stay are not hidden either.
    EXPECT_NE(log.find(std::string(c.kept) + " rows committed before the failure stay in the destination."),
              std::string::npos)
        << log;
    EXPECT_EQ(BigCountAndRun(db), Rows{std::string(c.kept) + "|1"});
    EXPECT_EQ(SqliteQuery(db, kBigRowsNotAsGenerated), Rows{"0"});
    // A lost connection is no fault of a row: nothing is rejected.
    EXPECT_FALSE(std::filesystem::exists(BadFile("big")));
    EXPECT_EQ(SqliteQuery(db, "pragma integrity_check"), Rows{"ok"});
    EXPECT_FALSE(std::filesystem::exists(db + "-journal"));
    server_.reset();
  }
}

// An ORA error on the Nth fetch fails the item the same way; the error's
// text reaches the log.
TEST_F(FaultTest, OraErrorOnTheNthFetchFailsTheItem) {
  struct Case {
    const char* fault;
    int readBuffer;  // rows per round trip
    const char* text;
    const char* kept;  // rows kept and whether they are IDs 1..n
    const char* keptLine;
  } cases[] = {
      // 2,800 rows read before the 4th fetch fails.
      {"ora-on-fetch:4", 700, "ORA-01555: snapshot too old", "2000|1", "2000 rows committed before the failure"},
      {"ora-on-fetch:1:1722", 700, "ORA-01722: invalid number", "0|<null>", nullptr},
      // 2,400 rows in small batches: the error is met by the reading thread
      // while batches before it still wait for the writer.
      {"ora-on-fetch:24", 100, "ORA-01555: snapshot too old", "2000|1", "2000 rows committed before the failure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    SetReadBuffer(c.readBuffer);
    StartServer({"--rows", "3500", "--fault", c.fault});
    const std::string db = Path(std::string(c.fault).substr(13) + ".db");
    ASSERT_EQ(SqliteExec(db, kBigTable), "");
    CorvaneResult r = RunSession(TableSession("BIG", "big") + Logon(db));
    ExpectFailedRun(r, "1 item(s) failed");
    const std::string log = Log();
    EXPECT_NE(log.find("Convert Failed"), std::string::npos) << log;
    EXPECT_NE(log.find(c.text), std::string::npos) << log;
    EXPECT_EQ(log.find(" records    Elapsed: "), std::string::npos) << log;
    EXPECT_EQ(log.find("rows committed before the failure") != std::string::npos, c.keptLine != nullptr) << log;
    if (c.keptLine != nullptr) {
      EXPECT_NE(log.find(c.keptLine), std::string::npos) << log;
    }
    EXPECT_EQ(BigCountAndRun(db), Rows{c.kept});
    EXPECT_EQ(SqliteQuery(db, kBigRowsNotAsGenerated), Rows{"0"});
    EXPECT_FALSE(std::filesystem::exists(BadFile("big")));
    server_.reset();
  }
}

// A listener that is not there fails the logon; a listener that redirects
// is followed to the one it names.
TEST_F(FaultTest, RefusedListenerFailsTheLogonAndARedirectIsFollowed) {
  const std::string db = Path("out.db");
  ASSERT_EQ(SqliteExec(db, kEmpTable), "");
  const std::string before = ReadAll(db);
  const int port = ClosedPort();
  ASSERT_NE(port, 0);
  CorvaneResult r = RunSession(TableSession("EMP", "emp") + Logon(db, port));
  ExpectFailedRun(r, "logon failed");
  const std::string log = Log();
  EXPECT_NE(log.find("ORA-12541"), std::string::npos) << log;
  EXPECT_NE(log.find("127.0.0.1:" + std::to_string(port)), std::string::npos) << log;
  EXPECT_EQ(log.find("Start Convert"), std::string::npos) << log;
  EXPECT_EQ(ReadAll(db), before);

  StartServer({"--fault", "redirect"});
  r = RunSession(TableSession("EMP", "emp") + Logon(db));
  EXPECT_EQ(r.exitCode, 0) << r.err << Log();
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(SqliteQuery(db, "select count(*), sum(ENAME = 'KING') from emp"), Rows{"14|1"});
  EXPECT_NE(Log().find("14 records    Elapsed: "), std::string::npos) << Log();
}

// A listener that answers one byte every few seconds: the logon, bounded by
// its connection timeout (20 s) as a whole, fails soon after it.
TEST_F(FaultTest, DrippingListenerFailsTheLogonWithinTheConnectionTimeout) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
  std::atomic<bool> done{false};
  std::thread drip([&] {
    pollfd p{listener, POLLIN, 0};
    while (!done && poll(&p, 1, 100) == 0) {
    }
    if (done) return;
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    // An ACCEPT packet, sent a byte every 3 s.
    std::string accept(45, '\0');
    accept[1] = 45;
    accept[4] = 2;
    accept[8] = 0x01;
    accept[9] = 0x3E;
    for (size_t i = 0; fd >= 0 && !done; i = (i + 1) % accept.size()) {
      if (send(fd, accept.data() + i, 1, MSG_NOSIGNAL) != 1) break;
      for (int t = 0; t < 30 && !done; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (fd >= 0) close(fd);
  });
  const std::string db = Path("out.db");
  ASSERT_EQ(SqliteExec(db, kEmpTable), "");
  const auto start = std::chrono::steady_clock::now();
  CorvaneResult r = RunSession(TableSession("EMP", "emp") + Logon(db, ntohs(a.sin_port)));
  const auto took = std::chrono::steady_clock::now() - start;
  done = true;
  drip.join();
  close(listener);
  ExpectFailedRun(r, "logon failed");
  EXPECT_LT(took, std::chrono::seconds(26));
  const std::string log = Log();
  EXPECT_NE(log.find("ORA-12170: TNS:Connect timeout occurred (the logon at 127.0.0.1:" +
                     std::to_string(ntohs(a.sin_port)) + " did not complete within 20 s)"),
            std::string::npos)
      << log;
  EXPECT_EQ(SqliteQuery(db, "select count(*) from emp"), Rows{"0"});
}

// Error texts of the server with terminal escape sequences reach the log and
// the stderr line with the sequences shown as escapes, never raw.
TEST_F(FaultTest, EscapeSequencesInServerErrorsAreShownEscaped) {
  StartServer({"--fault", "escapes-in-errors"});
  const std::string db = Path("out.db");
  ASSERT_EQ(SqliteExec(db, "CREATE TABLE t (N INTEGER)"), "");
  WriteText(Path("o.sql"), "select * from NO_SUCH_TABLE;\n");
  std::filesystem::remove(LogPath());
  CorvaneResult r = CorvaneProcess(home_).Run({"oracle_username=scott", "oracle_password=tiger",
                                               "oracle_database=" + server_->HostPortName(),
                                               "sqlite_database=" + db, "source_sql=" + Path("o.sql"),
                                               "logfile=" + LogPath()});
  EXPECT_EQ(r.exitCode, 1) << r.err << Log();
  const std::string shown = "ORA-00942: \\x1b[31m\\x1b[2Jtable or view does not exist\\x1b[0m";
  EXPECT_NE(r.err.find(shown), std::string::npos) << r.err;
  EXPECT_NE(Log().find(shown), std::string::npos) << Log();
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_EQ(Log().find('\x1b'), std::string::npos) << Log();
}

// A wrong password: the server's logon error in the log, the password in
// neither the log nor stderr, and the destination untouched.
TEST_F(FaultTest, WrongPasswordFailsTheLogonAndTouchesNothing) {
  StartServer();
  const std::string db = Path("out.db");
  ASSERT_EQ(SqliteExec(db, kEmpTable), "");
  const std::string before = ReadAll(db);
  const std::string password = "Wr0ng-Secret-7731";
  CorvaneResult r = RunSession(TableSession("EMP", "emp") + Logon(db, server_->Port(), password));
  ExpectFailedRun(r, "logon failed");
  const std::string log = Log();
  EXPECT_NE(log.find("ORA-01017: invalid username/password; logon denied"), std::string::npos) << log;
  EXPECT_EQ(log.find(password), std::string::npos) << log;
  EXPECT_EQ(r.err.find(password), std::string::npos) << r.err;
  EXPECT_EQ(log.find("Start Convert"), std::string::npos) << log;
  EXPECT_EQ(ReadAll(db), before);
}

// ---- the destination

// The destination's file cannot grow past a limit (as on a full file
// system): the commit that needs the space fails, its rows go, the
// transactions committed before stay whole.
TEST_F(FaultTest, FullDestinationFailsTheCommitAndKeepsEarlierTransactions) {
  StartServer({"--rows", "6000"});
  SetReadBuffer(500);
  const std::string db = Path("out.db");
  ASSERT_EQ(SqliteExec(db, kBigTable), "");
  // About 2,500 rows of SCOTT.BIG fit into 256 KiB: the commits after rows
  // 1,000 and 2,000 succeed, the one after row 3,000 has no room.
  CorvaneResult r = RunSession(TableSession("BIG", "big") + Logon(db), "uld", WithFileSizeLimit(256));
  ASSERT_NE(r.exitCode, 99) << "no file size limit";
  ExpectFailedRun(r, "1 item(s) failed");
  const std::string log = Log();
  EXPECT_NE(log.find("Convert Failed"), std::string::npos) << log;
  EXPECT_NE(log.find("Commit failed, the last 1000 rows written are not stored"), std::string::npos) << log;
  EXPECT_EQ(log.find(" records    Elapsed: "), std::string::npos) << log;
  EXPECT_NE(log.find("2000 rows committed before the failure stay in the destination."), std::string::npos)
      << log;
  EXPECT_EQ(SqliteQuery(db, "pragma integrity_check"), Rows{"ok"});
  EXPECT_EQ(BigCountAndRun(db), Rows{"2000|1"});
  EXPECT_EQ(SqliteQuery(db, kBigRowsNotAsGenerated), Rows{"0"});
  EXPECT_FALSE(std::filesystem::exists(db + "-journal"));
  // The lost transaction is not passed off as one rejected row.
  EXPECT_FALSE(std::filesystem::exists(BadFile("big")));
}

// A destination that cannot be written: the file's mode, or the folder's
// (SQLite cannot create its journal there). Nothing is written, nothing is
// reported as converted, and the run fails.
TEST_F(FaultTest, ReadOnlyDestinationFailsAndStaysUntouched) {
  std::vector<std::string> wrapper = WithoutPermissionOverride();
  if (wrapper == std::vector<std::string>{"skip"}) GTEST_SKIP() << "run as root without setpriv";
  StartServer();
  struct Case {
    const char* name;
    bool folder;  // the folder read-only, else the file
  } cases[] = {{"file mode 0444", false}, {"folder mode 0555", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = Path(c.folder ? "ro-folder" : "ro-file");
    std::filesystem::create_directories(folder);
    const std::string db = folder + "/out.db";
    ASSERT_EQ(SqliteExec(db, kEmpTable), "");
    chmod(c.folder ? folder.c_str() : db.c_str(), c.folder ? 0555 : 0444);
    std::filesystem::remove(BadFile("emp"));
    const std::string before = ReadAll(db);
    CorvaneResult r = RunSession(TableSession("EMP", "emp") + Logon(db), "uld", wrapper);
    chmod(c.folder ? folder.c_str() : db.c_str(), c.folder ? 0755 : 0644);
    ExpectFailedRun(r, "1 item(s) failed");
    const std::string log = Log();
    EXPECT_NE(log.find("attempt to write a readonly database"), std::string::npos) << log;
    EXPECT_EQ(log.find("14 records"), std::string::npos) << log;
    EXPECT_NE(log.find("Total Convert Records: 0"), std::string::npos) << log;
    EXPECT_EQ(ReadAll(db), before);
    EXPECT_FALSE(std::filesystem::exists(db + "-journal"));
    if (!c.folder) {
      // The file refuses the transaction itself: the item fails before its
      // first row, and no row is called rejected.
      EXPECT_NE(log.find("Convert Failed"), std::string::npos) << log;
      EXPECT_FALSE(std::filesystem::exists(BadFile("emp")));
    } else {
      // Every row is refused on its own: each is rejected.
      EXPECT_NE(log.find("14 rows can not convert."), std::string::npos) << log;
      EXPECT_EQ(CountLines(ReadAll(BadFile("emp")), "\r\n"), 14);
    }
  }
}

// Another process holds the destination: corvane waits out its busy
// timeout once, then fails clearly; the other process's work is intact.
TEST_F(FaultTest, LockedDestinationWaitsThenFailsClearly) {
  StartServer();
  struct Case {
    const char* name;
    const char* hold;
    const char* failure;  // in the stderr line
  } cases[] = {
      // Another writer in the middle of its transaction: reading works,
      // writing waits.
      {"reserved", "BEGIN IMMEDIATE; INSERT INTO emp (EMPNO, ENAME) VALUES (1, 'HOLD')", "1 item(s) failed"},
      // Another process committing: not even the logon can read the file.
      {"exclusive", "BEGIN EXCLUSIVE; INSERT INTO emp (EMPNO, ENAME) VALUES (1, 'HOLD')", "logon failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string db = Path(std::string(c.name) + ".db");
    ASSERT_EQ(SqliteExec(db, kEmpTable), "");
    LockHolder holder(db);
    ASSERT_EQ(holder.Exec(c.hold), "");
    const auto start = std::chrono::steady_clock::now();
    CorvaneResult r = RunSession(TableSession("EMP", "emp", "ErrorsToAllow=0\n") + Logon(db));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ExpectFailedRun(r, c.failure);
    const std::string log = Log();
    EXPECT_NE(log.find("database is locked"), std::string::npos) << log;
    // One wait of the busy timeout (5 s), not one per row.
    EXPECT_GE(seconds, 4.5);
    EXPECT_LT(seconds, 30.0) << log;
    EXPECT_EQ(log.find("14 records"), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(BadFile("emp")));
    ASSERT_EQ(holder.Exec("COMMIT"), "");
    EXPECT_EQ(SqliteQuery(db, "select group_concat(ENAME) from emp"), Rows{"HOLD"});
  }
}

// Another connection keeps a read transaction open, so corvane's COMMIT
// cannot get the file: the rows it held are not reported as written, the
// transaction is rolled back rather than left holding the file, and the run
// goes on once the reader is gone. With a commit at the end of every table
// only the first table fails; with the shipped commit seconds both tables
// wait for the run's one commit, and the log names both.
TEST_F(FaultTest, FailedCommitFailsTheItemAndLeavesNothingOpen) {
  StartServer();
  struct Case {
    const char* name;
    const char* config;
    const char* failure;  // what the command line says
    std::vector<std::string> log;  // in this order
    std::string rows;  // emp|dept
  } cases[] = {
      {"a commit at the end of every table", "[DBImport]\nCommitSeconds=0\n", "1 item(s) failed",
       {"Commit failed, the last 14 rows written are not stored: database is locked", "Convert Failed",
        "4 records    Elapsed: ", "Total Convert Records: 4", "Succeeded 1 tables", "Failed (partly) 1 tables"},
       "0|4"},
      {"one commit for the run", "", "2 item(s) failed",
       {"14 records    Elapsed: ", "4 records    Elapsed: ",
        "Commit failed, what these items wrote since the last commit is not stored: database is locked",
        "SCOTT.EMP: 14 rows not stored", "SCOTT.DEPT: 4 rows not stored", "Total Convert Records: 0",
        "Succeeded 0 tables", "Failed (partly) 2 tables"},
       "0|0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directories(home_ + "/.local/share/Corvane");
    WriteText(home_ + "/.local/share/Corvane/config.ini", c.config);
    const std::string db = Path(std::string("out") + (c.config[0] ? "0" : "") + ".db");
    std::filesystem::remove(Path("run.log"));
    ASSERT_EQ(SqliteExec(db, std::string(kEmpTable) + "; CREATE TABLE dept (DEPTNO INTEGER, DNAME VARCHAR(14),"
                                                       " LOC VARCHAR(13))"),
              "");
    LockHolder reader(db);
    ASSERT_EQ(reader.Exec("BEGIN; SELECT count(*) FROM emp"), "");
    // The reader goes when a commit has failed.
    std::atomic<bool> done{false};
    std::thread release([&] {
      while (!done && Log().find("Commit failed") == std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      reader.Exec("ROLLBACK");
    });
    CorvaneResult r = RunSession(
        "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema=SCOTT\n"
        "SelectedItems=EMP,DEPT\nMapColumns=0\nDestSchema=\nLoadType=0\nTableMaps=-1;EMP;emp|-1;DEPT;dept\n"
        "FieldsMaps=EMP=-1;EMPNO;EMPNO;;0|-1;ENAME;ENAME;;0|-1;JOB;JOB;;0|-1;MGR;MGR;;0|-1;HIREDATE;HIREDATE;;0|"
        "-1;SAL;SAL;;0|-1;COMM;COMM;;0|-1;DEPTNO;DEPTNO;;0,DEPT=-1;DEPTNO;DEPTNO;;0|-1;DNAME;DNAME;;0|-1;LOC;LOC;;0\n" +
            Logon(db),
        "ula");
    done = true;
    release.join();
    ExpectFailedRun(r, c.failure);
    const std::string log = Log();
    size_t at = 0;
    for (const std::string& text : c.log) {
      const size_t found = log.find(text, at);
      EXPECT_NE(found, std::string::npos) << text << "\n" << log;
      if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(log.find("rows committed before the failure"), std::string::npos) << log;
    EXPECT_EQ(SqliteQuery(db, "select (select count(*) from emp), (select count(*) from dept)"), Rows{c.rows});
    EXPECT_FALSE(std::filesystem::exists(db + "-journal"));
    EXPECT_FALSE(std::filesystem::exists(BadFile("emp")));
    // Nobody holds the file now.
    LockHolder after(db);
    EXPECT_EQ(after.Exec("PRAGMA busy_timeout = 0; BEGIN IMMEDIATE; ROLLBACK"), "");
  }
}

}  // namespace
