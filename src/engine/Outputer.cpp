/*
 * Formats durations and implements the outputers that write to the log. TConvertOutputer::Attach
 * points a status record's event callbacks at the virtual Do handlers. TLogConvertOutputer turns
 * those events into log lines and optional terminal progress. It swallows write errors but keeps
 * the first message.
 */
#include "engine/Outputer.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "app/Log.h"
#include "engine/ConvertStatus.h"
#include "engine/ProgressMonitor.h"

namespace corvane {

std::string FormatElapsed(double ms) {
  // NaN and negative durations become 0, because !(ms > 0) is true for both.
  if (!(ms > 0)) ms = 0;
  // Whole seconds first, so the seconds never read 60.
  const int64_t total = static_cast<int64_t>(std::nearbyint(ms / 1000.0));
  // For example, 3725000 ms gives 3725 s, which is 1 h, 2 min and 5 s.
  const int64_t hours = total / 3600;
  const int64_t minutes = (total % 3600) / 60;
  const int64_t seconds = total % 60;
  char buf[64];
  // %.2lld pads to two digits but never cuts the value, so 100 hours print as "100:00:00".
  std::snprintf(buf, sizeof buf, "%.2lld:%.2lld:%.2lld", static_cast<long long>(hours),
                static_cast<long long>(minutes), static_cast<long long>(seconds));
  return buf;
}

void TOutputer::Output(const std::string& text) {
  if (!logFile_.empty()) WriteLogLine(logFile_, text);
}

void TConvertOutputer::Attach() {
  // Without a status nothing is wired. The callbacks capture this, so the outputer must outlive
  // the status's use of them.
  if (status_ == nullptr) return;
  status_->OnError = [this](TConvertStatus& s) { DoError(s); };
  status_->OnMessage = [this](TConvertStatus& s) { DoMessage(s); };
  status_->OnStart = [this](TConvertStatus& s) { DoStart(s); };
  status_->OnFinish = [this](TConvertStatus& s) { DoFinish(s); };
  status_->OnProgress = [this](TConvertStatus& s) { DoProgress(s); };
}

void TLogConvertOutputer::Output(const std::string& text) {
  try {
    TConvertOutputer::Output(text);
  } catch (const std::exception& e) {
    // Only the first failure is kept; the failed line and any later errors are dropped.
    if (writeError_.empty()) writeError_ = e.what();
  }
}

void TLogConvertOutputer::DoError(TConvertStatus& status) { Output(status.LastError); }

void TLogConvertOutputer::DoMessage(TConvertStatus& status) { Output(status.Message); }

void TLogConvertOutputer::DoStart(TConvertStatus& status) {
  if (monitor_ == nullptr) return;
  monitor_->SetStartTime(status.StartTime);
  monitor_->SetTotal(status.TotalRows);
  // The step follows the total; for example, 2500 rows refresh every 25.
  monitor_->SetUpdateStep(UpdateStepForTotal(status.TotalRows));
  monitor_->Progress(0);
}

void TLogConvertOutputer::DoProgress(TConvertStatus& status) {
  if (monitor_ != nullptr) monitor_->Progress(status.SuccessCount);
}

std::string TLogConvertOutputer::FinishLine(const TConvertStatus& status) {
  std::string line = std::to_string(status.SuccessCount) + " records" + "    Elapsed: " +
                     FormatElapsed(status.ElapsedMs());
  if (status.ErrorCount > 0)
    line += ".  " + std::to_string(status.ErrorCount) + " rows can not convert.";
  return line;
}

void TLogConvertOutputer::DoFinish(TConvertStatus& status) {
  if (monitor_ != nullptr) {
    // The total is passed again at finish, because EndConvert may have settled it since the start.
    monitor_->SetTotal(status.TotalRows);
    monitor_->Finish(status.SuccessCount);
  }
  const std::string line = FinishLine(status);
  // The descriptions are written only when both are non-empty, and always before the summary line.
  if (!status.SourceDescription.empty() && !status.DestDescription.empty()) {
    Output(status.SourceDescription);
    Output(status.DestDescription);
  }
  Output(line);
}

}  // namespace corvane
