// The interactive outputer and the texts of the progress display: lines into
// the output box, the monitor driven by the status record, the finish line
// and warning, and the remaining time for totals a whole number would get
// wrong (a first batch faster than a millisecond, runs of billions of rows).
#include "engine/ProgressConvertOutputer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ConvertStatus.h"

namespace corvane {
namespace {

class TRecordingMonitor : public TProgressMonitor {
 public:
  void SetTotal(int64_t n) override { Calls.push_back("total " + std::to_string(n)); }
  void Progress(int64_t n) override { Calls.push_back("progress " + std::to_string(n)); }
  void Finish(int64_t n) override { Calls.push_back("finish " + std::to_string(n)); }
  void Reset() override { Calls.push_back("reset"); }
  void SetMessage(const std::string& text) override { Calls.push_back("message " + text); }
  void SetStatus(const std::string& text) override { Calls.push_back("status " + text); }
  std::vector<std::string> Calls;
};

TEST(ProgressTextsTest, RemainingTimeIsExtrapolatedInFloatingPoint) {
  EXPECT_DOUBLE_EQ(RemainingMs(1000, 250, 1000), 3000);
  EXPECT_DOUBLE_EQ(RemainingMs(0.4, 50, 100), 0.4);  // the first batch took less than a millisecond
  EXPECT_DOUBLE_EQ(RemainingMs(1000, 0, 1000), 0);
  EXPECT_DOUBLE_EQ(RemainingMs(1000, 10, -1), 0);
  // 5 billion rows, one thousandth done after 10 minutes: about a week left.
  EXPECT_NEAR(RemainingMs(600000, 5000000, 5000000000LL), 600000.0 * 999, 1);
  EXPECT_EQ(FormatElapsed(RemainingMs(600000, 5000000, 5000000000LL)), "166:30:00");
}

TEST(ProgressTextsTest, StatusAndPercent) {
  EXPECT_EQ(ProgressPercentText(45, 100), "45 %");
  EXPECT_EQ(ProgressPercentText(1000, 1000), "100 %");
  EXPECT_EQ(ProgressPercentText(5, -1), "");
  EXPECT_EQ(ProgressStatusText(250, 1000, "records", 1000),
            "250 records / 1000 records    Elapsed: 00:00:01    Remaining: 00:00:03");
  EXPECT_EQ(ProgressStatusText(7, -1, "records", 2000),
            "7 records / > 7 records    Elapsed: 00:00:02    Remaining: 00:00:00");
}

TEST(ProgressConvertOutputerTest, LinesGoToTheBoxAndTheMonitorFollowsTheStatus) {
  TProgressConvertOutputer outputer;
  auto monitor = std::make_unique<TRecordingMonitor>();
  TRecordingMonitor& calls = *monitor;
  std::vector<std::string> box;
  outputer.SetControls(std::move(monitor), [&](const std::string* line) {
    if (line) box.push_back(*line); else box.clear();
  });
  TConvertStatus status;
  double now = 1000;
  status.SetTickSource([&] { return now; });
  outputer.SetStatus(&status);
  outputer.Attach();
  outputer.Output("old");
  outputer.Clear();
  EXPECT_TRUE(box.empty());
  outputer.Output("Converting...");

  status.TotalRows = 2500;
  status.Start();
  EXPECT_EQ(outputer.Monitor().UpdateStep(), 25);
  status.SuccessCount = 25;
  status.ReportProgress();
  status.SuccessCount = 2497;
  status.ErrorCount = 3;
  status.LastError = "ORA-01722: invalid number";
  status.ReportError();
  status.SourceDescription = "DB: FREEPDB1, Table: SCOTT.EMP";
  status.DestDescription = "DB: /tmp/t.db, Table: emp";
  now = 4725;
  status.Finish();

  const std::string finish =
      "2497 records,    Elapsed: 00:00:04.    DB: FREEPDB1, Table: SCOTT.EMP,    DB: /tmp/t.db, Table: emp.    "
      "3 rows can not convert.";
  EXPECT_EQ(box, (std::vector<std::string>{"Converting...", "ORA-01722: invalid number", finish}));
  EXPECT_EQ(calls.Calls, (std::vector<std::string>{"reset", "total 2500", "progress 0", "progress 25",
                                                   "total 2500", "finish 2497", "status " + finish,
                                                   "message Error, please see log.    "}));
}

TEST(ProgressConvertOutputerTest, StopMessageIsShownAtTheEnd) {
  TConvertStatus status;
  status.Message = "Stopped";
  EXPECT_EQ(TProgressConvertOutputer::FinishWarning(status), "Stopped");
  status.Message.clear();
  EXPECT_EQ(TProgressConvertOutputer::FinishWarning(status), "");
}

}  // namespace
}  // namespace corvane
