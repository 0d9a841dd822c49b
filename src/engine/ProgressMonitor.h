// TProgressMonitor: one progress display with its texts. The interactive
// one belongs to the user interface; TMockProgressMonitor shows nothing, and
// TTerminalProgressMonitor keeps one line up to date on a terminal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace corvane {

class TProgressMonitor {
 public:
  virtual ~TProgressMonitor() = default;

  // n, or 1 when n is 0.
  void SetUpdateStep(int64_t n) { updateStep_ = n == 0 ? 1 : n; }
  int64_t UpdateStep() const { return updateStep_; }
  void SetStartTime(double ms) { startTime_ = ms; }
  double StartTime() const { return startTime_; }
  void SetUnitText(std::string text) { unitText_ = std::move(text); }
  const std::string& UnitText() const { return unitText_; }

  // The amount that means 100 %; -1: unknown.
  virtual void SetTotal(int64_t n) = 0;
  // n units done; the display is refreshed when n is a multiple of the step.
  virtual void Progress(int64_t n) = 0;
  virtual void Finish(int64_t n) = 0;
  virtual void Reset() = 0;
  virtual void SetMessage(const std::string& text) = 0;
  virtual void SetStatus(const std::string& text) = 0;

 protected:
  double startTime_ = 0;
  int64_t updateStep_ = 1;
  std::string unitText_ = "records";
};

class TMockProgressMonitor : public TProgressMonitor {
 public:
  void SetTotal(int64_t) override {}
  void Progress(int64_t) override {}
  void Finish(int64_t) override {}
  void Reset() override {}
  void SetMessage(const std::string&) override {}
  void SetStatus(const std::string&) override {}
};

// The update step for a total: 1 below 100 (also for -1), the total / 100
// rounded up up to 10,000, 100 above.
int64_t UpdateStepForTotal(int64_t total);

// The texts of an interactive progress display after n of total units
// (total -1: unknown). The percentage is "45 %" ("" without a total); the
// remaining time is extrapolated in floating point from the elapsed time and
// is 0 until both n and the total are known; the status line reads
// "n unit / total unit    Elapsed: hh:mm:ss    Remaining: hh:mm:ss", with
// "> n" as the total while it is unknown.
std::string ProgressPercentText(int64_t n, int64_t total);
double RemainingMs(double elapsedMs, int64_t n, int64_t total);
std::string ProgressStatusText(int64_t n, int64_t total, const std::string& unit, double elapsedMs);

// A progress line on a terminal: the status text (the item), rows done of
// the total and rows per second, rewritten in place at most every 200 ms
// and ended with a line feed at Finish. Writes nothing unless the stream is
// a terminal (see IsTerminal).
class TTerminalProgressMonitor : public TProgressMonitor {
 public:
  // `stream` is not owned.
  explicit TTerminalProgressMonitor(FILE* stream);
  // Whether the stream is a terminal; false makes the monitor silent.
  bool Active() const { return active_; }
  void SetActive(bool active) { active_ = active; }

  void SetTotal(int64_t n) override { total_ = n; }
  void Progress(int64_t n) override;
  void Finish(int64_t n) override;
  void Reset() override;
  void SetMessage(const std::string&) override {}
  void SetStatus(const std::string& text) override { status_ = text; }

  // The line shown for n rows after elapsedMs.
  std::string LineText(int64_t n, double elapsedMs) const;

 private:
  void Draw(int64_t n, bool force);

  FILE* stream_;
  bool active_ = false;
  bool drawn_ = false;
  int64_t total_ = -1;
  double lastDraw_ = -1e18;
  std::string status_;
};

}  // namespace corvane
