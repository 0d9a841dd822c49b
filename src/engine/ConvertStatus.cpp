/*
 * Keeps one item's counts and times against a replaceable millisecond tick source, resetting them
 * on Start and firing the listeners' events.
 */
#include "engine/ConvertStatus.h"

#include <chrono>

namespace corvane {

double TickCountMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

TConvertStatus::TConvertStatus() : tick_(TickCountMs) {}

void TConvertStatus::Start() {
  SuccessCount = 0;
  ErrorCount = 0;
  UnmatchedCount = 0;
  Message.clear();
  LastError.clear();
  StartTime = Now();
  Fire(OnStart);
}

void TConvertStatus::Finish() {
  EndTime = Now();
  Fire(OnFinish);
}

double TConvertStatus::ElapsedMs() const { return Now() - StartTime; }

void TConvertStatus::SettleTotal() {
  // Example: total 10, 7 written, 1 unmatched and no errors gives a total of 8; a single error
  // keeps the total at 10.
  if (SuccessCount + UnmatchedCount != TotalRows && ErrorCount == 0) TotalRows = SuccessCount + UnmatchedCount;
}

}  // namespace corvane
