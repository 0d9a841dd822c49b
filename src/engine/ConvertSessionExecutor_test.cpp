// The engine over two SQLite databases: sessions loaded from files, run by
// the executor with the log outputer, rows checked in the destination.
#include "engine/ConvertSessionExecutor.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "app/Config.h"
#include "app/Log.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "engine/ConvertSession.h"
#include "engine/Outputer.h"
#include "model/TableDestOptions.h"
#include "testing/SessionTestSupport.h"

namespace corvane {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TLog::Init();
    InstallConversionEngine();
  }

  // Loads the session text and runs it; the log outputer writes run.log.
  bool RunText(const std::string& ext, const std::string& text, TConvertSessionExecutor& executor,
               TLogConvertOutputer& outputer) {
    const std::string file = db.File("s." + ext);
    WriteFileBytes(file, text);
    session = db.factory.LoadSession(file);
    outputer.SetLogFile(db.File("run.log"));
    executor.SetSession(session.get());
    executor.SetOutputer(&outputer);
    return executor.Execute();
  }

  std::vector<std::string> Rows(const std::string& sql) {
    TConnection c("SQLite");
    c.SetDatabase(db.DestFile());
    c.Connect();
    TQuery q(c);
    q.SetSql(sql);
    q.Open();
    std::vector<std::string> rows;
    while (!q.Eof()) {
      std::string row;
      for (int i = 0; i < q.FieldCount(); ++i) {
        if (i) row += "|";
        row += q.IsNull(i) ? "<null>" : q.AsString(i);
      }
      rows.push_back(row);
      q.Next();
    }
    return rows;
  }

  std::string Log() { return ReadFileBytes(db.File("run.log")); }

  testing::SessionTestDatabases db;
  std::shared_ptr<TConvertSession> session;
};

std::string NumsSession(const std::string& extra) {
  return "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceTable=NUMS\n"
         "MapColumns=0\nDestTable=nums\nLoadType=0\n" +
         extra;
}

TEST_F(EngineTest, RowWindowConvertsTheRowsAfterTheSkippedOnes) {
  db.Open(testing::SampleSourceSql(), {"CREATE TABLE nums (N INTEGER, LABEL VARCHAR(10))"});
  TConvertSessionExecutor executor;
  TLogConvertOutputer outputer;
  ASSERT_TRUE(RunText("uld", NumsSession("LoadRowsType=Part\nLoadRows=5\nSkipRows=2\n"), executor, outputer));
  EXPECT_EQ(Rows("select group_concat(N) from (select N from nums order by N)"),
            std::vector<std::string>{"3,4,5,6,7"});
  EXPECT_TRUE(executor.AllSucceeded()) << Log();
  EXPECT_EQ(executor.TotalRecords(), 5);
  EXPECT_NE(Log().find("5 records    Elapsed: "), std::string::npos) << Log();
  // A single item prints no summary lines.
  EXPECT_EQ(Log().find("Total 1"), std::string::npos);

  // Skipping every row fails the item with the skip-rows text.
  TConvertSessionExecutor again;
  ASSERT_TRUE(RunText("uld", NumsSession("LoadRowsType=PART\nLoadRows=5\nSkipRows=10\n"), again, outputer));
  EXPECT_FALSE(again.AllSucceeded());
  EXPECT_NE(Log().find("Error: Skip rows (10) >= Total rows (10)"), std::string::npos) << Log();
  EXPECT_NE(Log().find("Convert Failed"), std::string::npos);
}

TEST_F(EngineTest, ManyIntoOneReplacesOnceAndCommitsTheSharedWriter) {
  db.Open(testing::SampleSourceSql(), testing::SampleDestSql());
  {
    TConnection c("SQLite");
    c.SetDatabase(db.DestFile());
    c.Connect();
    c.ExecSql("insert into emp values (1, 'GONE', '2000-01-01', 1)");
  }
  const std::string text =
      "[Load]\nConvertType=TableSetToTable\nSourceType=TableSet\nDestType=Table\nSelectedItems=EMP,EMP_OLD\n"
      "MapColumns=0\nDestTable=emp\nLoadType=1\n";
  TConvertSessionExecutor executor;
  TLogConvertOutputer outputer;
  ASSERT_TRUE(RunText("uls", text, executor, outputer));
  EXPECT_TRUE(executor.AllSucceeded()) << Log();
  EXPECT_EQ(Rows("select group_concat(EMPNO) from (select EMPNO from emp order by EMPNO)"),
            std::vector<std::string>{"7000,7369,7499,7521"});
  EXPECT_NE(Log().find("Total 2 tables"), std::string::npos) << Log();
  EXPECT_NE(Log().find("Total Convert Records: 4"), std::string::npos) << Log();
}

// An outputer that asks the executor to stop after the first row.
class StoppingOutputer : public TLogConvertOutputer {
 public:
  TConvertSessionExecutor* executor = nullptr;
  void DoProgress(TConvertStatus& status) override {
    if (status.SuccessCount == 1) executor->Stop();
  }
};

TEST_F(EngineTest, StopInAManyIntoOneRunStillCommitsWhatWasWritten) {
  db.Open(testing::SampleSourceSql(), testing::SampleDestSql());
  const std::string text =
      "[Load]\nConvertType=TableSetToTable\nSourceType=TableSet\nDestType=Table\nSelectedItems=EMP,EMP_OLD\n"
      "MapColumns=0\nDestTable=emp\nLoadType=0\n";
  TConvertSessionExecutor executor;
  StoppingOutputer outputer;
  outputer.executor = &executor;
  ASSERT_TRUE(RunText("uls", text, executor, outputer));
  EXPECT_FALSE(executor.AllSucceeded());
  EXPECT_NE(Log().find("Stopped"), std::string::npos) << Log();
  // The row written before the stop is committed, and no transaction keeps
  // the file locked: another connection can write.
  EXPECT_EQ(Rows("select count(*) from emp"), std::vector<std::string>{"1"});
  TConnection c("SQLite");
  c.SetDatabase(db.DestFile());
  c.Connect();
  EXPECT_NO_THROW(c.ExecSql("insert into emp values (2, 'X', '2000-01-01', 1)"));
}

TEST_F(EngineTest, WriterFieldsNoColumnFeedsAreNull) {
  db.Open(testing::SampleSourceSql(),
          {"CREATE TABLE nums (N INTEGER, LABEL VARCHAR(10))", "INSERT INTO nums VALUES (0, 'stale')"});
  // Only N is read; LABEL is a writer field without a source column.
  TConvertSessionExecutor executor;
  TLogConvertOutputer outputer;
  ASSERT_TRUE(RunText("uld",
                      NumsSession("Columns=1\nSelectedColumnNames=N\nMapColumns=1\n"
                                  "DestFields=N;integer;;|LABEL;varchar(10);;\n"),
                      executor, outputer));
  EXPECT_TRUE(executor.AllSucceeded()) << Log();
  EXPECT_EQ(Rows("select count(*), count(LABEL) from nums where N > 0"), std::vector<std::string>{"10|0"});
}

TEST_F(EngineTest, StructOnlyCountsNoRows) {
  db.Open(testing::SampleSourceSql(), {"CREATE TABLE nums (N INTEGER, LABEL VARCHAR(10))"});
  const std::string file = db.File("s.uld");
  WriteFileBytes(file, NumsSession(""));
  session = db.factory.LoadSession(file);
  dynamic_cast<TTableDestOptions&>(session->DestSet().DestOptions()).SetLoadType("Struct Only");
  TConvertSessionExecutor executor;
  TLogConvertOutputer outputer;
  outputer.SetLogFile(db.File("run.log"));
  executor.SetSession(session.get());
  executor.SetOutputer(&outputer);
  ASSERT_TRUE(executor.Execute());
  EXPECT_EQ(executor.TotalRecords(), 0);
  EXPECT_EQ(executor.Converter().Status().SuccessCount, 0);
  EXPECT_EQ(Rows("select count(*) from nums"), std::vector<std::string>{"0"});
  EXPECT_NE(Log().find("Total Convert Records: 0"), std::string::npos) << Log();
}

// ---- the tables of a many-to-many run in one shared transaction

// Counts the commits of every SQLite connection of the process and refuses
// those the test chooses (a refused commit fails and rolls back, as a commit
// on a full disk does).
struct CommitWatch {
  int commits = 0;
  std::function<bool(int)> refuse;  // by 1-based commit number
};
CommitWatch* g_watch = nullptr;

int OnCommit(void*) {
  if (!g_watch) return 0;
  const int n = ++g_watch->commits;
  return g_watch->refuse && g_watch->refuse(n) ? 1 : 0;
}

int InstallCommitHook(sqlite3* db, const char**, const struct sqlite3_api_routines*) {
  sqlite3_commit_hook(db, OnCommit, nullptr);
  return SQLITE_OK;
}

class SetRunTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // No commit falls due by the clock while the run lasts.
    saved_seconds_ = AppConfig().CommitSeconds;
    AppConfig().CommitSeconds = 3600;
    db.Open(testing::SampleSourceSql(), testing::SampleDestSql());
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(InstallCommitHook));
    // The destination was opened before the hook: open it again with it.
    db.DestConnection().Disconnect();
    db.DestConnection().Connect();
    g_watch = &watch_;
  }
  void TearDown() override {
    g_watch = nullptr;
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(InstallCommitHook));
    AppConfig().CommitSeconds = saved_seconds_;
  }

  // BONUS (1 row), NUMS (10 rows) and EMP_OLD (1 row), each into the table
  // TableMaps gives it.
  static std::string SetSession(const std::string& tableMaps) {
    return "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
           "SelectedItems=BONUS,NUMS,EMP_OLD\nMapColumns=0\nDestSchema=\nLoadType=0\nTableMaps=" +
           tableMaps + "\n";
  }

  // The row counts of the created tables BONUS, NUMS and EMP_OLD ("-" for
  // one not there) and of emp and dept.
  std::string TableCounts() {
    std::string text;
    for (const char* table : {"BONUS", "NUMS", "EMP_OLD", "emp", "dept"}) {
      const bool there = Rows("select count(*) from sqlite_master where name like '" + std::string(table) + "'") ==
                         std::vector<std::string>{"1"};
      text += (text.empty() ? "" : "|") + (there ? Rows("select count(*) from " + std::string(table))[0] : "-");
    }
    return text;
  }

  // The texts in the log one after another, in this order.
  void ExpectInOrder(const std::vector<std::string>& texts) {
    const std::string log = Log();
    size_t at = 0;
    for (const std::string& text : texts) {
      const size_t found = log.find(text, at);
      EXPECT_NE(found, std::string::npos) << text << "\n" << log;
      if (found != std::string::npos) at = found;
    }
  }

  CommitWatch watch_;
  double saved_seconds_ = 0;
};

const char* kAllCreated = "-1;BONUS;To Be Created|-1;NUMS;To Be Created|-1;EMP_OLD;To Be Created";
// NUMS into dept, whose fields it has no map for: the item fails.
const char* kMiddleFails = "-1;BONUS;To Be Created|-1;NUMS;dept|-1;EMP_OLD;To Be Created";

TEST_F(SetRunTest, TablesAndTheirRowsReachStorageInOneCommit) {
  TConvertSessionExecutor executor;
  TLogConvertOutputer outputer;
  watch_.commits = 0;
  ASSERT_TRUE(RunText("ula", SetSession(kAllCreated), executor, outputer));
  EXPECT_TRUE(executor.AllSucceeded()) << Log();
  EXPECT_EQ(watch_.commits, 1);
  EXPECT_EQ(TableCounts(), "1|10|1|0|0");
  ExpectInOrder({"Total Convert Records: 12", "Total 3 tables", "Succeeded 3 tables", "Failed (partly) 0 tables"});
  // No transaction is left open: another connection can write.
  TConnection c("SQLite");
  c.SetDatabase(db.DestFile());
  c.Connect();
  EXPECT_NO_THROW(c.ExecSql("insert into emp values (1, 'X', '2000-01-01', 1)"));
}

// An item that fails commits what went before it, the run goes on, and the
// log says what it always said.
TEST_F(SetRunTest, AnItemThatFailsInTheMiddleKeepsTheItemsBeforeAndAfterIt) {
  TConvertSessionExecutor executor;
  TLogConvertOutputer outputer;
  watch_.commits = 0;
  ASSERT_TRUE(RunText("ula", SetSession(kMiddleFails), executor, outputer));
  EXPECT_FALSE(executor.AllSucceeded());
  EXPECT_EQ(watch_.commits, 2) << "at the failure and at the end";
  EXPECT_EQ(TableCounts(), "1|-|1|0|0");
  ExpectInOrder({"Convert Failed", "No field map is stored for source table \"NUMS\"", "Total Convert Records: 2",
                 "Total 3 tables", "Converted 3 tables", "Succeeded 2 tables", "Failed (partly) 1 tables"});
  EXPECT_EQ(Log().find("not stored"), std::string::npos) << Log();
}

// A commit that fails takes every item since the last one: the log names
// them with their rows, and none of them counts as converted.
TEST_F(SetRunTest, AFailedCommitNamesTheItemsWhoseRowsAreNotStored) {
  struct Case {
    const char* name;
    const char* tableMaps;
    std::vector<std::string> log;
    std::string tables;  // as TableCounts gives them
  } cases[] = {
      {"the run's one commit", kAllCreated,
       {"Commit failed, what these items wrote since the last commit is not stored: ", "BONUS: 1 rows not stored",
        "NUMS: 10 rows not stored", "EMP_OLD: 1 rows not stored", "Total Convert Records: 0",
        "Succeeded 0 tables", "Failed (partly) 3 tables"},
       "-|-|-|0|0"},
      {"the commit after a failed item", kMiddleFails,
       {"No field map is stored for source table \"NUMS\"",
        "Commit failed, what these items wrote since the last commit is not stored: ", "BONUS: 1 rows not stored",
        "Total Convert Records: 1", "Succeeded 1 tables", "Failed (partly) 2 tables"},
       "-|-|1|0|0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db.DestConnection().ExecSql("DROP TABLE IF EXISTS BONUS");
    db.DestConnection().ExecSql("DROP TABLE IF EXISTS NUMS");
    db.DestConnection().ExecSql("DROP TABLE IF EXISTS EMP_OLD");
    std::remove(db.File("run.log").c_str());
    watch_.commits = 0;
    watch_.refuse = [](int n) { return n == 1; };
    TConvertSessionExecutor executor;
    TLogConvertOutputer outputer;
    ASSERT_TRUE(RunText("ula", SetSession(c.tableMaps), executor, outputer));
    watch_.refuse = nullptr;
    EXPECT_FALSE(executor.AllSucceeded());
    ExpectInOrder(c.log);
    EXPECT_EQ(TableCounts(), c.tables) << Log();
  }
}

}  // namespace
}  // namespace corvane
