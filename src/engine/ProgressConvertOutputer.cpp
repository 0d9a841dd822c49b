/*
 * The interactive outputer. It sends each line to an optional output box callback and then to the
 * log file, and drives a progress monitor from the status events. A do-nothing monitor is
 * installed at construction and whenever SetControls gets none, so monitor_ is never null.
 */
#include "engine/ProgressConvertOutputer.h"

#include "engine/ConvertStatus.h"

namespace corvane {

TProgressConvertOutputer::TProgressConvertOutputer()
    : monitor_(std::make_unique<TMockProgressMonitor>()) {}

TProgressConvertOutputer::~TProgressConvertOutputer() = default;

void TProgressConvertOutputer::SetControls(std::unique_ptr<TProgressMonitor> monitor, TOutputBox outputBox) {
  // A null monitor is replaced by a do-nothing one, so the handlers can call through monitor_
  // without checks.
  monitor_ = monitor ? std::move(monitor) : std::make_unique<TMockProgressMonitor>();
  outputBox_ = std::move(outputBox);
}

void TProgressConvertOutputer::Clear() {
  // A null line asks the box to empty itself.
  if (outputBox_) outputBox_(nullptr);
  monitor_->Reset();
}

void TProgressConvertOutputer::Output(const std::string& text) {
  if (outputBox_) outputBox_(&text);
  // The box gets the line first, so a log write error still reaches the caller after the line is
  // shown.
  TOutputer::Output(text);
}

void TProgressConvertOutputer::DoError(TConvertStatus& status) { Output(status.LastError); }

void TProgressConvertOutputer::DoStart(TConvertStatus& status) {
  // The start time is the status clock's reading when the start event fires.
  monitor_->SetStartTime(status.Now());
  monitor_->SetTotal(status.TotalRows);
  monitor_->SetUpdateStep(UpdateStepForTotal(status.TotalRows));
  monitor_->Progress(0);
}

void TProgressConvertOutputer::DoProgress(TConvertStatus& status) { monitor_->Progress(status.SuccessCount); }

std::string TProgressConvertOutputer::FinishLine(const TConvertStatus& status) {
  // From the test: "2497 records,    Elapsed: 00:00:04." is followed by both descriptions and then
  // "3 rows can not convert."
  std::string line = std::to_string(status.SuccessCount) + " records" + ",    Elapsed: " +
                     FormatElapsed(status.ElapsedMs());
  if (!status.SourceDescription.empty() && !status.DestDescription.empty()) {
    line += ".    " + status.SourceDescription + ",    " + status.DestDescription;
  }
  // The separator is appended even with no errors, so such a line ends in ".    ".
  line += ".    ";
  if (status.ErrorCount > 0) line += std::to_string(status.ErrorCount) + " rows can not convert.";
  return line;
}

std::string TProgressConvertOutputer::FinishWarning(const TConvertStatus& status) {
  std::string warning;
  if (!status.LastError.empty()) warning = "Error, please see log.    ";
  // When both are set, the warning reads "Error, please see log.    " followed by the message.
  if (!status.Message.empty()) warning += status.Message;
  return warning;
}

void TProgressConvertOutputer::DoFinish(TConvertStatus& status) {
  monitor_->SetTotal(status.TotalRows);
  monitor_->Finish(status.SuccessCount);
  std::string line = FinishLine(status);
  monitor_->SetStatus(line);
  Output(line);
  std::string warning = FinishWarning(status);
  // An empty warning leaves the monitor's earlier message unchanged.
  if (!warning.empty()) monitor_->SetMessage(warning);
}

}  // namespace corvane
