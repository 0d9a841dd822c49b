// TGUIProgressMonitor: the progress display of the conversion page: the bar,
// the percentage, the status line ("n records / total records    Elapsed:
// ...    Remaining: ...") and the warning line above the bar. The texts are
// computed by the core; this class only puts them into the controls.
#pragma once

#include <cstdint>

#include "engine/ProgressMonitor.h"

class QLabel;
class QProgressBar;

namespace corvane {

class TGUIProgressMonitor : public TProgressMonitor {
 public:
  // The controls are not owned.
  void SetControls(QProgressBar* bar, QLabel* status, QLabel* percent, QLabel* message);

  void SetTotal(int64_t n) override;
  void Progress(int64_t n) override;
  void Finish(int64_t n) override;
  void Reset() override;
  void SetMessage(const std::string& text) override;
  void SetStatus(const std::string& text) override;
  void AppendStatus(const std::string& text);

 private:
  void SetPosition(int64_t n);

  QProgressBar* bar_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* percent_ = nullptr;
  QLabel* message_ = nullptr;
  int64_t total_ = -1;
  bool unknownTotal_ = true;
};

}  // namespace corvane
