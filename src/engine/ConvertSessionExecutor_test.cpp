// The engine over two SQLite databases: sessions loaded from files, run by
// the executor with the log outputer, rows checked in the destination.
#include "engine/ConvertSessionExecutor.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace corvane
