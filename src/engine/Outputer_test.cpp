/*
 * Tests duration formatting, the status record's start, settle and finish cycle, and the lines the
 * log outputer writes. It also tests the update step rule and that the terminal monitor stays
 * silent on a plain file.
 */
#include "engine/Outputer.h"

#include <gtest/gtest.h>

#include "app/Log.h"
#include "engine/ConvertStatus.h"
#include "engine/ProgressMonitor.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// 3725 ms rounds to 4 s. 59600 ms rounds to 60 s and carries into a minute. 500 ms rounds half to
// even, down to 0, while 1500 ms goes up to 2.
TEST(FormatElapsedTest, RoundsToWholeSecondsFirst) {
  struct Case {
    double ms;
    const char* text;
  } cases[] = {
      {0, "00:00:00"},          {3725, "00:00:04"},      {3725000, "01:02:05"},
      {59600, "00:01:00"},      {3599600, "01:00:00"},   {500, "00:00:00"},  // half to even
      {1500, "00:00:02"},       {-20, "00:00:00"},       {360000000, "100:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatElapsed(c.ms), c.text) << c.ms;
}

TEST(ConvertStatusTest, StartFinishAndSettle) {
  TConvertStatus status;
  double now = 1000;
  // The clock is faked so elapsed times are exact: starting at 1000 and finishing at 3500 gives
  // 2500 ms.
  status.SetTickSource([&] { return now; });
  int starts = 0, finishes = 0;
  status.OnStart = [&](TConvertStatus&) { ++starts; };
  status.OnFinish = [&](TConvertStatus&) { ++finishes; };
  status.TotalRows = 10;
  status.SuccessCount = 3;
  status.ErrorCount = 2;
  status.LastError = "x";
  // Start clears the counts and the last error but keeps the total that was set before it.
  status.Start();
  EXPECT_EQ(status.SuccessCount, 0);
  EXPECT_EQ(status.ErrorCount, 0);
  EXPECT_EQ(status.LastError, "");
  EXPECT_EQ(status.TotalRows, 10);
  now = 3500;
  status.SuccessCount = 7;
  // With no errors, the total settles to the success count, 7.
  status.SettleTotal();
  EXPECT_EQ(status.TotalRows, 7);
  status.ErrorCount = 1;
  status.SuccessCount = 5;
  status.SettleTotal();  // errors: the total stays
  EXPECT_EQ(status.TotalRows, 7);
  status.Finish();
  EXPECT_EQ(status.ElapsedMs(), 2500);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(finishes, 1);
  status.OnError = nullptr;
  // This only checks that a null handler is skipped without throwing.
  status.ReportError();  // an unset handler is skipped
}

TEST(LogConvertOutputerTest, FinishLinesAndNoLogFile) {
  TLog::Init();
  testing::TempDir dir;
  const std::string log = dir.File("run.log");
  TConvertStatus status;
  double now = 0;
  status.SetTickSource([&] { return now; });
  TLogConvertOutputer outputer;
  outputer.SetLogFile(log);
  outputer.SetStatus(&status);
  // Attach must follow SetStatus; before that the outputer has no status to wire.
  outputer.Attach();
  status.SourceDescription = "From Table: SCOTT.EMP";
  status.DestDescription = "DataWriter class TSqliteWriter";
  status.TotalRows = 2500;
  // The first run converts 2500 rows between ticks 0 and 3725, so the log shows "00:00:04".
  status.Start();
  now = 3725;
  status.SuccessCount = 2500;
  status.Finish();
  // The second run starts at 3725 and finishes at 4725, giving "00:00:01" with 3 errors.
  status.Start();
  status.SuccessCount = 10;
  status.ErrorCount = 3;
  status.LastError = "Write Data Error";
  status.ReportError();
  now = 3725 + 1000;
  status.Finish();
  const std::string text = testing::ReadFileBytes(log);
  const size_t src = text.find("From Table: SCOTT.EMP");
  const size_t dst = text.find("DataWriter class TSqliteWriter");
  const size_t line = text.find("2500 records    Elapsed: 00:00:04");
  ASSERT_NE(src, std::string::npos) << text;
  ASSERT_NE(dst, std::string::npos) << text;
  ASSERT_NE(line, std::string::npos) << text;
  // The two descriptions must precede the summary line.
  EXPECT_LT(src, dst);
  EXPECT_LT(dst, line);
  EXPECT_NE(text.find("10 records    Elapsed: 00:00:01.  3 rows can not convert."), std::string::npos) << text;
  EXPECT_NE(text.find("Write Data Error"), std::string::npos);

  // Without a log file nothing is written and nothing raises.
  TLogConvertOutputer silent;
  // Attach replaces the first outputer's handlers on the same status, so the next Finish reaches
  // only this one, which has no log file.
  silent.SetStatus(&status);
  silent.Attach();
  EXPECT_NO_THROW(status.Finish());
  EXPECT_NO_THROW(silent.Output("x"));
}

TEST(ProgressMonitorTest, UpdateStepsAndTerminalLine) {
  EXPECT_EQ(UpdateStepForTotal(-1), 1);
  EXPECT_EQ(UpdateStepForTotal(99), 1);
  EXPECT_EQ(UpdateStepForTotal(100), 1);
  // (150 + 99) / 100 gives 2; totals past 10000 stay at 100.
  EXPECT_EQ(UpdateStepForTotal(150), 2);
  EXPECT_EQ(UpdateStepForTotal(10000), 100);
  EXPECT_EQ(UpdateStepForTotal(10001), 100);
  // A file is no terminal: the monitor stays silent.
  testing::TempDir dir;
  FILE* f = std::fopen(dir.File("err.txt").c_str(), "w");
  // The stream is a file, not a terminal, so the monitor is inactive.
  TTerminalProgressMonitor monitor(f);
  EXPECT_FALSE(monitor.Active());
  monitor.SetTotal(10);
  monitor.Progress(5);
  monitor.Finish(10);
  std::fclose(f);
  EXPECT_EQ(testing::ReadFileBytes(dir.File("err.txt")), "");
  monitor.SetStatus("EMP");
  // LineText works while inactive: a total of 10 and 5 rows in 1000 ms give 5 records/s.
  EXPECT_EQ(monitor.LineText(5, 1000), "EMP: 5 of 10 records, 5 records/s");
}

}  // namespace
}  // namespace corvane
