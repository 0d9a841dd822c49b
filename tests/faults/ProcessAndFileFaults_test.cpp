// Faults around the corvane process and its files: the process killed or
// stopped mid-run, session files that are damaged, a log file that cannot be
// written, and an SSH host whose key has changed. Each runs corvane as a user
// would, against the Oracle test server, and checks the SQLite file, the log,
// stderr and the exit code afterwards.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testing/CorvaneProcess.h"
#include "testing/OracleTestServer.h"
#include "testing/SessionTexts.h"
#include "testing/SshServer.h"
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

// SCOTT.BIG of the test server: rows generated from their number, so every
// column of a stored row can be checked against its ID.
const char* kBigTable =
    "CREATE TABLE big (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), AMOUNT NUMERIC(12,2), QTY NUMERIC,"
    " CREATED TIMESTAMP, UPDATED_AT TIMESTAMP, CODE CHAR(8), RATIO DOUBLE, NOTE VARCHAR(200), FLAG INTEGER)";

// Rows of `big` that are not whole: a column missing or not the one the
// server generates for that ID.
const char* kBrokenBigRows =
    "select count(*) from big where NAME is not 'name ' || ID or CODE is not printf('C%07d', ID % 10000000)"
    " or FLAG is not ID % 2 or (NOTE is null) <> (ID % 3 = 0) or (QTY is null) <> (ID % 10 = 0)"
    " or CREATED is null or UPDATED_AT is null or RATIO is null or AMOUNT is null";

// PRAGMA integrity_check of a file, opened for writing as a later run would
// (so a journal left by a killed writer is rolled back first).
std::string IntegrityCheck(const std::string& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::string msg = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    return msg;
  }
  std::string result;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) {
    result = sqlite3_errmsg(db);
  } else {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      if (!result.empty()) result += "\n";
      result += t ? reinterpret_cast<const char*>(t) : "";
    }
    if (result.empty()) result = sqlite3_errmsg(db);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return result;
}

int64_t FileSize(const std::string& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  return ec ? 0 : static_cast<int64_t>(size);
}

// The file change counter of an SQLite database (header bytes 24-27), which a
// commit in rollback-journal mode raises and pages spilled from the cache in
// the middle of a transaction leave alone; -1 while the file has no header.
int64_t ChangeCounter(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char b[4];
  if (!in.seekg(24) || !in.read(reinterpret_cast<char*>(b), 4)) return -1;
  return (int64_t(b[0]) << 24) | (int64_t(b[1]) << 16) | (int64_t(b[2]) << 8) | int64_t(b[3]);
}

int64_t Count(const std::string& db, const std::string& sql) {
  Rows rows = SqliteQuery(db, sql);
  return rows.size() == 1 ? std::stoll(rows[0]) : -1;
}

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

class ProcessFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = dir_.File("home");
    process_ = std::make_unique<CorvaneProcess>(home_);
  }

  std::string Path(const std::string& name) const { return dir_.File(name); }
  std::string Log() const { return ReadAll(Path("run.log")); }

  void StartServer(std::vector<std::string> args = {}) { server_ = std::make_unique<OracleTestServer>(args); }

  // The user's config.ini.
  void WriteConfigIni(const std::string& text) {
    std::filesystem::create_directories(home_ + "/.local/share/Corvane");
    WriteText(home_ + "/.local/share/Corvane/config.ini", text);
  }

  // The logon sections for the test server and an SQLite file.
  std::string LogonSections(const std::string& dbFile) const {
    return corvane::testing::LogonSections(dbFile, server_->Port());
  }

  static std::string TableSession(const std::string& source, const std::string& dest, const std::string& loadType) {
    return corvane::testing::TableSession(source, dest, loadType);
  }

  std::vector<std::string> SessionArgs(const std::string& sessionText, const std::string& name = "s.uld") {
    WriteText(Path(name), sessionText);
    return {"session=" + Path(name), "logfile=" + Path("run.log")};
  }

  // Starts a run of SCOTT.BIG into `big` and waits until the file shows
  // several commits (its change counter has moved on; a grown file alone may
  // be pages spilled before the first commit). False when the run ended first.
  bool StartBigRunAndWaitForCommits(const std::string& db, const std::string& loadType) {
    return StartAndWaitForCommits(db, SessionArgs(TableSession("BIG", "big", loadType) + LogonSections(db)));
  }
  bool StartAndWaitForCommits(const std::string& db, const std::vector<std::string>& args) {
    process_->Start(args);
    const int64_t start = ChangeCounter(db);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
      // Three commits on: the first of the rows has finished, whatever the
      // one under way does when the run is cut short.
      if (ChangeCounter(db) >= start + 3) return true;
      if (!process_->Running()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (process_->Running()) process_->Signal(SIGKILL);
    CorvaneResult r = process_->Wait();
    ADD_FAILURE() << "the run ended before the file showed commits: exit " << r.exitCode << " " << r.err
                  << Log();
    return false;
  }

  TempDir dir_;
  std::string home_;
  std::unique_ptr<CorvaneProcess> process_;
  std::unique_ptr<OracleTestServer> server_;
};

// Enough rows that a run lasts a few seconds.
constexpr int64_t kBigRows = 150000;

// ---- killed and stopped mid-run

TEST_F(ProcessFaultTest, KilledMidRunLeavesWholeCommitsAndAReplaceRunRepairs) {
  StartServer({"--rows", std::to_string(kBigRows)});
  // A commit at every 1,000 rows once a tenth of a second has passed: many
  // commits before the kill, each of them whole.
  WriteConfigIni("[DBImport]\nCommitSeconds=0.1\n");
  struct Case {
    const char* name;
    bool setRun;  // DEPT, then BIG, each into a table the run creates
  } cases[] = {{"one table into its table", false}, {"a set run creating its tables", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string db = Path(c.setRun ? "set.db" : "out.db");
    if (c.setRun) {
      ASSERT_EQ(SqliteExec(db, "CREATE TABLE placeholder (x)"), "");
      WriteText(Path("set.ula"),
                "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
                "SourceSchema=SCOTT\nSelectedItems=DEPT,BIG\nMapColumns=0\nDestSchema=\nLoadType=0\n"
                "TableMaps=-1;DEPT;To Be Created|-1;BIG;To Be Created\n" +
                    LogonSections(db));
      ASSERT_TRUE(StartAndWaitForCommits(db, {"session=" + Path("set.ula"), "logfile=" + Path("run.log")}));
    } else {
      ASSERT_EQ(SqliteExec(db, kBigTable), "");
      ASSERT_TRUE(StartBigRunAndWaitForCommits(db, "0"));
    }
    process_->Signal(SIGKILL);
    CorvaneResult r = process_->Wait();
    EXPECT_EQ(r.exitCode, 128 + SIGKILL);

    // A valid database holding whole transactions of 1000 rows, in order;
    // a table the run created before them is there whole.
    EXPECT_EQ(IntegrityCheck(db), "ok");
    const int64_t kept = Count(db, "select count(*) from big");
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, kBigRows);
    EXPECT_EQ(kept % 1000, 0) << kept;
    EXPECT_EQ(SqliteQuery(db, "select min(ID), max(ID) from big"),
              Rows{"1|" + std::to_string(kept)});
    EXPECT_EQ(Count(db, kBrokenBigRows), 0);
    if (c.setRun) EXPECT_EQ(Count(db, "select count(*) from dept"), 4);

    // Run again with Replace: the whole table, right.
    r = process_->Run(SessionArgs(TableSession("BIG", "big", "1") + LogonSections(db)));
    ASSERT_EQ(r.exitCode, 0) << r.err << Log();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(SqliteQuery(db, "select count(*), min(ID), max(ID), sum(ID) from big"),
              Rows{std::to_string(kBigRows) + "|1|" + std::to_string(kBigRows) + "|" +
                   std::to_string(kBigRows * (kBigRows + 1) / 2)});
    EXPECT_EQ(Count(db, kBrokenBigRows), 0);
    EXPECT_EQ(SqliteQuery(db, "select NAME, AMOUNT, QTY, CODE, NOTE, FLAG from big where ID in (12345, 12346)"),
              (Rows{"name 12345|600.55|-155|C0012345|<null>|1",
                    "name 12346|679.74|-154|C0012346|note for row 12346 with some text|0"}));
    EXPECT_NE(Log().find(std::to_string(kBigRows) + " records    Elapsed: "), std::string::npos) << Log();
    EXPECT_EQ(IntegrityCheck(db), "ok");
  }
}

// Ctrl-C and SIGTERM are the Stop of the unattended run: the item ends after
// its current row, what was written is committed and counted truly, and the
// exit code says the run did not do everything.
TEST_F(ProcessFaultTest, StopSignalEndsTheItemAndKeepsWholeCountedRows) {
  StartServer({"--rows", std::to_string(kBigRows)});
  WriteConfigIni("[DBImport]\nCommitSeconds=0.1\n");  // several commits before the signal
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
    const std::string db = Path(std::to_string(sig) + ".db");
    std::filesystem::remove(Path("run.log"));
    ASSERT_EQ(SqliteExec(db, kBigTable), "");
    ASSERT_TRUE(StartBigRunAndWaitForCommits(db, "0"));
    process_->Signal(sig);
    CorvaneResult r = process_->Wait();
    const std::string log = Log();
    EXPECT_EQ(r.exitCode, 1) << r.err << log;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    const std::string name = sig == SIGTERM ? "SIGTERM" : "SIGINT";
    EXPECT_NE(r.err.find("stopped by " + name), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(Path("run.log")), std::string::npos) << r.err;

    EXPECT_EQ(IntegrityCheck(db), "ok");
    const int64_t kept = Count(db, "select count(*) from big");
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, kBigRows);
    EXPECT_EQ(SqliteQuery(db, "select min(ID), max(ID) from big"), Rows{"1|" + std::to_string(kept)});
    EXPECT_EQ(Count(db, kBrokenBigRows), 0);
    // The log tells what happened, with the count of the rows kept.
    const std::string records = std::to_string(kept) + " records    Elapsed: ";
    EXPECT_NE(log.find("] Stopped\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(records), std::string::npos) << log;
    EXPECT_NE(log.find("Total Convert Records: " + std::to_string(kept)), std::string::npos) << log;
    EXPECT_NE(log.find("End Convert"), std::string::npos) << log;
    EXPECT_LT(log.find("] Stopped\r\n"), log.find(records)) << log;
    EXPECT_NE(log.find("[error]"), std::string::npos) << log;
  }
}

// Stop during the first of several items: no further item is started and
// the summary still follows; a workspace runs no further session.
TEST_F(ProcessFaultTest, StopSignalEndsTheItemLoopAndTheWorkspace) {
  StartServer({"--rows", std::to_string(kBigRows)});
  WriteConfigIni("[DBImport]\nCommitSeconds=0.1\n");  // several commits before the signal
  const std::string db = Path("out.db");
  ASSERT_EQ(SqliteExec(db, std::string(kBigTable) + "; CREATE TABLE emp (EMPNO INTEGER, ENAME VARCHAR(10))"), "");
  WriteText(Path("all.ula"),
            "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema=SCOTT\n"
            "SelectedItems=BIG,DEPT\nMapColumns=0\nDestSchema=\nLoadType=0\n"
            "TableMaps=-1;BIG;To Be Created|-1;DEPT;To Be Created\n" +
                LogonSections(db));
  WriteText(Path("emp.uld"), TableSession("EMP", "emp", "0") + LogonSections(db));
  WriteText(Path("w.txt"), Path("all.ula") + "\n" + Path("emp.uld") + "\n");
  ASSERT_TRUE(StartAndWaitForCommits(
      db, {"workspace=" + Path("w.txt"), "session=" + Path("all.ula"), "logfile=" + Path("run.log")}));
  process_->Signal(SIGTERM);
  CorvaneResult r = process_->Wait();
  const std::string log = Log();
  EXPECT_EQ(r.exitCode, 1) << r.err << log;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("session " + Path("all.ula") + " stopped by SIGTERM after "), std::string::npos) << r.err;

  const int64_t kept = Count(db, "select count(*) from big");
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, kBigRows);
  EXPECT_EQ(Count(db, kBrokenBigRows), 0);
  // DEPT was not started (its table not even created), EMP's session not run.
  EXPECT_EQ(Count(db, "select count(*) from sqlite_master where name like 'dept'"), 0);
  EXPECT_EQ(Count(db, "select count(*) from emp"), 0);
  const std::string expect[] = {"] Stopped\r\n",
                                std::to_string(kept) + " records    Elapsed: ",
                                "Total Convert Records: " + std::to_string(kept),
                                "End Convert",
                                "Total 2 tables",
                                "Converted 1 tables",
                                "Succeeded 0 tables",
                                "Failed (partly) 1 tables",
                                "[error]\tstopped by SIGTERM: the rest of the workspace was not run."};
  size_t at = 0;
  for (const std::string& line : expect) {
    const size_t found = log.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << log;
    if (found != std::string::npos) at = found;
  }
  EXPECT_EQ(log.find(Path("emp.uld")), std::string::npos) << log;
}

// A second signal does not wait for the current row: the process may end
// at once. Either way the file holds only whole committed rows.
TEST_F(ProcessFaultTest, SecondStopSignalMayEndAtOnceLeavingAValidFile) {
  StartServer({"--rows", std::to_string(kBigRows)});
  WriteConfigIni("[DBImport]\nCommitSeconds=0.1\n");  // several commits before the signal
  const std::string db = Path("out.db");
  ASSERT_EQ(SqliteExec(db, kBigTable), "");
  ASSERT_TRUE(StartBigRunAndWaitForCommits(db, "0"));
  process_->Signal(SIGINT);
  process_->Signal(SIGINT);
  CorvaneResult r = process_->Wait();
  EXPECT_TRUE(r.exitCode == 1 || r.exitCode == 128 + SIGINT) << r.exitCode << " " << r.err;
  EXPECT_EQ(IntegrityCheck(db), "ok");
  const int64_t kept = Count(db, "select count(*) from big");
  EXPECT_LT(kept, kBigRows);
  if (r.exitCode == 128 + SIGINT) EXPECT_EQ(kept % 1000, 0) << kept;
  EXPECT_EQ(SqliteQuery(db, "select count(*) = coalesce(max(ID), 0) from big"), Rows{"1"});
  EXPECT_EQ(Count(db, kBrokenBigRows), 0);
}

// A run that hangs in its logon, on a listener that never answers: the
// first signal ends the wait, and with it the run.
TEST_F(ProcessFaultTest, StopSignalEndsARunHangingInItsLogon) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const std::string db = Path("out.db");
  ASSERT_EQ(SqliteExec(db, "CREATE TABLE dept (DEPTNO INTEGER)"), "");
  WriteText(Path("s.uld"), TableSession("DEPT", "dept", "0") +
                               "[SourceDB]\nUsername=scott\nPassword=tiger\nPasswordEncrypted=0\n"
                               "Protocol=TCP/IP Connect\nServer=127.0.0.1\nPort=" +
                               std::to_string(ntohs(addr.sin_port)) + "\nDatabase=FREEPDB1\n[TargetDB]\nDatabase=" +
                               db + "\n");
  process_->Start({"session=" + Path("s.uld"), "logfile=" + Path("run.log")});
  // Once corvane has connected it waits for an answer that never comes.
  pollfd p = {listener, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 20000), 1) << "corvane did not connect";
  const int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto sent = std::chrono::steady_clock::now();
  process_->Signal(SIGTERM);
  CorvaneResult r = process_->Wait();
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(5));
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(Log().find("Stopped by SIGTERM while waiting for the Oracle server"), std::string::npos) << Log();
  if (peer >= 0) ::close(peer);
  ::close(listener);
  EXPECT_EQ(IntegrityCheck(db), "ok");
}

// A server that falls silent in the middle of a fetch: one signal ends the
// wait, the call is broken off, and the item ends as after a stop between
// rows, with every row it read committed whole and a log that says so.
TEST_F(ProcessFaultTest, StopSignalEndsARunWhoseServerFellSilent) {
  StartServer({"--rows", "6000", "--fault", "stall-mid-fetch"});
  // 2,500 rows arrive with the execute; the first fetch after them stalls.
  // Commits after rows 1,000 and 2,000, whatever the time, show the writer
  // has reached the stall.
  WriteConfigIni("[DBRead]\nReadBuffer=2500\n[DBImport]\nCommitSeconds=0\n");
  const std::string db = Path("out.db");
  ASSERT_EQ(SqliteExec(db, kBigTable), "");
  process_->Start(SessionArgs(TableSession("BIG", "big", "0") + LogonSections(db)));
  // Wait for the stall: the file has grown with the first commits and then
  // stays as it is.
  const int64_t empty = FileSize(db);
  int64_t size = empty;
  auto changed = std::chrono::steady_clock::now();
  const auto deadline = changed + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline && process_->Running()) {
    const int64_t now = FileSize(db);
    if (now != size) {
      size = now;
      changed = std::chrono::steady_clock::now();
    } else if (size > empty && std::chrono::steady_clock::now() - changed > std::chrono::milliseconds(1500)) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(process_->Running()) << Log();
  const auto sent = std::chrono::steady_clock::now();
  process_->Signal(SIGTERM);
  CorvaneResult r = process_->Wait();
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(10));
  const std::string log = Log();
  EXPECT_EQ(r.exitCode, 1) << r.err << log;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("stopped by SIGTERM after 2500 records"), std::string::npos) << r.err;
  EXPECT_EQ(IntegrityCheck(db), "ok");
  EXPECT_EQ(SqliteQuery(db, "select count(*), min(ID), max(ID) from big"), Rows{"2500|1|2500"});
  EXPECT_EQ(Count(db, kBrokenBigRows), 0);
  const std::string expect[] = {"] Stopped\r\n", "2500 records    Elapsed: ", "Total Convert Records: 2500",
                                "End Convert"};
  size_t at = 0;
  for (const std::string& line : expect) {
    const size_t found = log.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << log;
    if (found != std::string::npos) at = found;
  }
  EXPECT_EQ(log.find("Convert Failed"), std::string::npos) << log;
}

// ---- damaged session files

TEST_F(ProcessFaultTest, DamagedSessionFilesFailClearly) {
  StartServer();
  const std::string db = Path("out.db");
  ASSERT_EQ(SqliteExec(db, "CREATE TABLE emp (EMPNO INTEGER, ENAME VARCHAR(10), JOB VARCHAR(9), MGR INTEGER,"
                           " HIREDATE TIMESTAMP, SAL NUMERIC(7,2), COMM NUMERIC(7,2), DEPTNO INTEGER)"),
            "");
  const std::string whole = LogonSections(db) + TableSession("EMP", "emp", "0");
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919 + 13) % 256);
  struct Case {
    const char* name;
    std::string file;     // session file name
    std::string text;     // its contents; written unless `missing`
    bool missing;
    bool cmdLogon;        // log on from the command line, not the file
    std::string logLine;  // expected in the log
  } cases[] = {
      {"binary junk", "junk.uld", junk, false, true,
       "[error]\tinvalid session file: " + Path("junk.uld") + " (it has no [Load] section)"},
      {"binary junk, logons from the file", "junk2.uld", junk, false, false,
       "Can not logon Source DB, no cmd params, no ini values."},
      // What the cut file still names is run, and fails as such.
      {"cut in the middle of the Load section", "cut.uld", whole.substr(0, whole.find("SourceTable=") + 14), false,
       false, "Convert Failed\r\n"},
      {"cut in the middle of a key", "cut2.uld", whole.substr(0, whole.find("ConvertType=") + 7), false, false,
       "Convert Failed\r\n"},
      {"cut before the Load section", "cut3.uld", whole.substr(0, whole.find("[Load]") + 3), false, false,
       "[error]\tinvalid session file: " + Path("cut3.uld") + " (it has no [Load] section)"},
      {"unknown ConvertType", "kind.uld",
       LogonSections(db) + "[Load]\nConvertType=FileToCloud\nSourceType=File\nDestType=Cloud\nSourceTable=EMP\n"
                           "DestTable=emp\n",
       false, false, "[error]"},
      {"empty file", "empty.uld", "", false, true,
       "[error]\tinvalid session file: " + Path("empty.uld") + " (it has no [Load] section)"},
      {"missing file", "missing.uld", "", true, true, "session file: " + Path("missing.uld") + " not exists."},
      {"missing file, logons from the file", "missing2.uld", "", true, false, "not exists."},
      {"not a session kind", "emp.txt", whole, false, false, "invalid session file: " + Path("emp.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Path("run.log"));
    if (!c.missing) WriteText(Path(c.file), c.text);
    std::vector<std::string> args = {"session=" + Path(c.file), "logfile=" + Path("run.log")};
    if (c.cmdLogon) {
      for (const std::string& a : std::vector<std::string>{"oracle_username=scott", "oracle_password=tiger",
                                                            "oracle_database=" + server_->HostPortName(),
                                                            "sqlite_database=" + db})
        args.push_back(a);
    }
    CorvaneResult r = process_->Run(args);
    const std::string log = Log();
    EXPECT_EQ(r.exitCode, 1) << r.err << log;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_EQ(r.err.rfind("corvane: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(Path("run.log")), std::string::npos) << r.err;
    // The line names the file, unless the logon it was to give failed.
    if (c.cmdLogon || c.missing || c.logLine.find("Can not logon") == std::string::npos)
      EXPECT_NE(r.err.find(Path(c.file)), std::string::npos) << r.err;
    EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
    EXPECT_EQ(Count(db, "select count(*) from emp"), 0);
  }
}

// ---- a log file that cannot be written

TEST_F(ProcessFaultTest, UnwritableLogFileStillConvertsAndSaysSoOnce) {
  StartServer();
  const std::string db = Path("out.db");
  ASSERT_EQ(SqliteExec(db, "CREATE TABLE dept (DEPTNO INTEGER, DNAME VARCHAR(14), LOC VARCHAR(13))"), "");
  std::filesystem::create_directories(Path("a-folder"));
  struct Case {
    const char* name;
    std::string log;
    std::string reason;
  } cases[] = {
      {"a full device", "/dev/full", "I/O error 28: No space left on device"},
      {"a missing folder", Path("no-such-folder/run.log"), "I/O error 2: No such file or directory"},
      {"a folder", Path("a-folder"), "I/O error 21: Is a directory"},
  };
  int expectRows = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(Path("s.uld"), TableSession("DEPT", "dept", "0") + LogonSections(db));
    CorvaneResult r = process_->Run({"session=" + Path("s.uld"), "logfile=" + c.log});
    expectRows += 4;
    EXPECT_EQ(Count(db, "select count(*) from dept"), expectRows);
    // The run did its work; the exit code and one stderr line say the log
    // is missing.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err, "corvane: cannot write the log file " + c.log + " (" + c.reason + "); the run itself succeeded\n");
  }
  // When the run fails as well, the line names that failure first.
  WriteText(Path("s.uld"), TableSession("NO_SUCH_TABLE", "dept", "0") + LogonSections(db));
  CorvaneResult r = process_->Run({"session=" + Path("s.uld"), "logfile=/dev/full"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_EQ(r.err.rfind("corvane: session " + Path("s.uld"), 0), 0u) << r.err;
  EXPECT_NE(r.err.find("the log file /dev/full could not be written either (I/O error 28"), std::string::npos)
      << r.err;
  EXPECT_EQ(Count(db, "select count(*) from dept"), expectRows);
}

// ---- an SSH host key that is not the trusted one

TEST_F(ProcessFaultTest, ChangedOrUnknownSshHostKeyIsRefused) {
  using corvane::testing::MakeSshKeyPair;
  using corvane::testing::SshKeyPair;
  using corvane::testing::SshServer;
  StartServer();
  SshServer ssh;
  const SshKeyPair client = MakeSshKeyPair(Path("id_ed25519"));
  ssh.Authorize(client);
  const SshKeyPair other = MakeSshKeyPair(Path("other_host_key"));
  const std::string db = Path("out.db");
  ASSERT_EQ(SqliteExec(db, "CREATE TABLE dept (DEPTNO INTEGER, DNAME VARCHAR(14), LOC VARCHAR(13))"), "");
  const std::string knownHosts = home_ + "/.local/share/Corvane/known_hosts";
  const std::string hostName = "[127.0.0.1]:" + std::to_string(ssh.Port());
  const std::string target = "127.0.0.1:" + std::to_string(ssh.Port());
  const std::string session =
      TableSession("DEPT", "dept", "0") +
      "[SourceDB]\nUsername=scott\nPassword=tiger\nPasswordEncrypted=0\nProtocol=TCP/IP Connect\n"
      "Server=127.0.0.1\nPort=" +
      std::to_string(server_->Port()) +
      "\nDatabase=FREEPDB1\nUseSSH=1\nSSHHost=127.0.0.1\nSSHPort=" + std::to_string(ssh.Port()) +
      "\nSSHUserName=" + SshServer::CurrentUser() + "\nSSHKeyFile=" + client.privateFile + "\n[TargetDB]\nDatabase=" +
      db + "\n";
  struct Case {
    const char* name;
    std::string stored;  // known_hosts text before the run
    std::string logLine;
  } cases[] = {
      {"changed key", hostName + " " + other.publicLine + "\n",
       "The host key of SSH server " + target + " has changed (it now sends " + ssh.HostKey().fingerprint +
           "). The connection is refused."},
      {"unknown key", "",
       "The host key of SSH server " + target + " (" + ssh.HostKey().fingerprint +
           ") is not known, and an unattended run does not accept new keys."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directories(std::filesystem::path(knownHosts).parent_path());
    WriteText(knownHosts, c.stored);
    std::filesystem::remove(Path("run.log"));
    CorvaneResult r = process_->Run(SessionArgs(session));
    const std::string log = Log();
    EXPECT_EQ(r.exitCode, 1) << r.err << log;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("logon failed"), std::string::npos) << r.err;
    EXPECT_NE(log.find("[error]"), std::string::npos) << log;
    EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
    // Nothing was trusted on the way, nothing converted.
    EXPECT_EQ(ReadAll(knownHosts), c.stored);
    EXPECT_EQ(Count(db, "select count(*) from dept"), 0);
  }
}

}  // namespace
