// TConvertStatus: the record of one conversion item's run. The row loop
// fills it and fires its events; the outputers listen to them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace corvane {

class TConvertStatus {
 public:
  using TEvent = std::function<void(TConvertStatus&)>;
  using TTickSource = std::function<double()>;

  TConvertStatus();

  TEvent OnStart, OnFinish, OnError, OnMessage, OnProgress;

  int64_t TotalRows = -1;  // -1: unknown
  int64_t SuccessCount = 0;
  int64_t ErrorCount = 0;
  // Rows an update found no destination row for: neither written nor failed.
  int64_t UnmatchedCount = 0;
  double StartTime = 0;  // milliseconds of the tick counter
  double EndTime = 0;
  std::string Message;
  std::string LastError;
  std::string SourceDescription;
  std::string DestDescription;

  // Counts, texts and start time reset, then OnStart. TotalRows is the
  // caller's to set before.
  void Start();
  void Finish();
  void ReportError() { Fire(OnError); }
  void ReportMessage() { Fire(OnMessage); }
  void ReportProgress() { Fire(OnProgress); }
  double ElapsedMs() const;
  // When the rows converted (written or unmatched) differ from the total and
  // nothing failed, the total becomes the rows converted.
  void SettleTotal();

  // The tick counter (milliseconds of a monotonic clock); replaceable.
  void SetTickSource(TTickSource source) { tick_ = std::move(source); }
  double Now() const { return tick_(); }

 private:
  void Fire(const TEvent& event) {
    if (event) event(*this);
  }
  TTickSource tick_;
};

// Milliseconds of the monotonic clock.
double TickCountMs();

}  // namespace corvane
