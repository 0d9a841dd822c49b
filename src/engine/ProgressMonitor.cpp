/*
 * Computes progress texts (update step, percent, remaining time, status line) and runs a terminal
 * monitor. The monitor redraws one line in place, at most every 200 ms unless forced, and only
 * when its stream is a terminal. Finish forces a last draw and ends the line.
 */
#include "engine/ProgressMonitor.h"

#include <unistd.h>

#include "engine/ConvertStatus.h"
#include "engine/Outputer.h"

namespace corvane {

int64_t UpdateStepForTotal(int64_t total) {
  if (total < 100) return 1;
  // The step rounds up: 150 gives 2 and 2500 gives 25.
  if (total <= 10000) return (total + 99) / 100;
  return 100;
}

std::string ProgressPercentText(int64_t n, int64_t total) {
  if (total <= 0) return "";
  char text[64];
  // %.0f rounds to whole percent: 45 of 100 gives "45 %".
  std::snprintf(text, sizeof text, "%.0f %%", static_cast<double>(n) * 100.0 / static_cast<double>(total));
  return text;
}

double RemainingMs(double elapsedMs, int64_t n, int64_t total) {
  if (n <= 0 || total <= 0) return 0;
  // The estimate is linear: 250 of 1000 rows in 1000 ms gives 1000 × 4 − 1000 = 3000 ms. Doubles
  // keep sub-millisecond times and billions of rows exact enough.
  double remaining = elapsedMs * (static_cast<double>(total) / static_cast<double>(n)) - elapsedMs;
  return remaining > 0 ? remaining : 0;
}

std::string ProgressStatusText(int64_t n, int64_t total, const std::string& unit, double elapsedMs) {
  // An unknown total shows as "> n", for example "> 7".
  std::string totalText = total > 0 ? std::to_string(total) : "> " + std::to_string(n);
  return std::to_string(n) + " " + unit + " / " + totalText + " " + unit +
         "    Elapsed: " + FormatElapsed(elapsedMs) +
         "    Remaining: " + FormatElapsed(RemainingMs(elapsedMs, n, total));
}

TTerminalProgressMonitor::TTerminalProgressMonitor(FILE* stream) : stream_(stream) {
  // Only a non-null stream that isatty reports as a terminal makes the monitor active.
  active_ = stream_ != nullptr && isatty(fileno(stream_)) == 1;
}

std::string TTerminalProgressMonitor::LineText(int64_t n, double elapsedMs) const {
  std::string line = status_.empty() ? std::string() : status_ + ": ";
  line += std::to_string(n);
  if (total_ >= 0) line += " of " + std::to_string(total_);
  line += " " + unitText_;
  if (elapsedMs > 0) {
    // The rate is truncated toward zero.
    const int64_t rate = static_cast<int64_t>(n * 1000.0 / elapsedMs);
    line += ", " + std::to_string(rate) + " " + unitText_ + "/s";
  }
  return line;
}

void TTerminalProgressMonitor::Draw(int64_t n, bool force) {
  if (!active_) return;
  const double now = TickCountMs();
  // lastDraw_ starts at −1e18, so the first draw always passes the 200 ms check.
  if (!force && now - lastDraw_ < 200) return;
  lastDraw_ = now;
  // Writing to the terminal must never disturb the conversion.
  std::fprintf(stream_, "\r\033[K%s", LineText(n, now - startTime_).c_str());
  std::fflush(stream_);
  drawn_ = true;
}

void TTerminalProgressMonitor::Progress(int64_t n) {
  // Counts off the step are skipped; Finish still forces the final value.
  if (updateStep_ > 1 && n % updateStep_ != 0) return;
  Draw(n, false);
}

void TTerminalProgressMonitor::Finish(int64_t n) {
  Draw(n, true);
  // A line feed is written only after something was drawn, so an inactive or unused monitor leaves
  // no blank line.
  if (active_ && drawn_) {
    std::fputc('\n', stream_);
    std::fflush(stream_);
  }
  drawn_ = false;
  // The throttle is reset so the next item's first draw shows at once.
  lastDraw_ = -1e18;
}

void TTerminalProgressMonitor::Reset() {
  total_ = -1;
  status_.clear();
  drawn_ = false;
  lastDraw_ = -1e18;
}

}  // namespace corvane
