// An idle pump that passes at most one call per interval on to another pump.
// The row loop asks for idle processing after every row; a display needs it
// only every few tens of milliseconds, and a monotonic clock read costs far
// less than a pass through an event loop.
#pragma once

#include <chrono>

#include "app/Platform.h"

namespace corvane {

class TThrottledIdlePump : public IIdlePump {
 public:
  // inner: not owned.
  TThrottledIdlePump(IIdlePump& inner, std::chrono::milliseconds interval)
      : inner_(inner), interval_(interval) {}

  void ProcessMessages() override {
    auto now = std::chrono::steady_clock::now();
    if (now - last_ < interval_) return;
    last_ = now;
    inner_.ProcessMessages();
    ++passed_;
  }
  // Calls passed on so far.
  long Passed() const { return passed_; }

 private:
  IIdlePump& inner_;
  std::chrono::milliseconds interval_;
  std::chrono::steady_clock::time_point last_{};
  long passed_ = 0;
};

}  // namespace corvane
