// TProgressConvertOutputer: the conversion outputer of the interactive run.
// Every output line goes to the page's output box (and to the session's log
// file); the item's status drives a progress monitor whose bar and labels
// belong to the conversion page.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Outputer.h"
#include "engine/ProgressMonitor.h"

namespace corvane {

class TProgressConvertOutputer : public TConvertOutputer {
 public:
  // Adds one line to the output box; empty text: empties the box.
  using TOutputBox = std::function<void(const std::string* line)>;

  TProgressConvertOutputer();
  ~TProgressConvertOutputer() override;

  // The monitor (owned) and the output box (may be empty).
  void SetControls(std::unique_ptr<TProgressMonitor> monitor, TOutputBox outputBox);
  TProgressMonitor& Monitor() const { return *monitor_; }

  // Empties the output box and resets the monitor.
  void Clear() override;
  // The line into the output box, then into the log file.
  void Output(const std::string& text) override;

  void DoError(TConvertStatus& status) override;
  // The stop message is shown when the item finishes.
  void DoMessage(TConvertStatus& status) override {}
  void DoStart(TConvertStatus& status) override;
  void DoFinish(TConvertStatus& status) override;
  void DoProgress(TConvertStatus& status) override;

  // The status line DoFinish shows and writes.
  static std::string FinishLine(const TConvertStatus& status);
  // The warning above the bar after an item ("" for none).
  static std::string FinishWarning(const TConvertStatus& status);

 private:
  std::unique_ptr<TProgressMonitor> monitor_;
  TOutputBox outputBox_;
};

}  // namespace corvane
