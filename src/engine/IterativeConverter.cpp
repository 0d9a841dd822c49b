/*
 * Drives one conversion item through fixed phases: Init, StartConvert, the row loop, EndConvert,
 * and Finalize on both the normal and the failing path. Subclasses supply the rows through
 * HasNext, Next, ConvertOneRecord, CurrentIndex and CalcTotalRows. This code keeps the status
 * record and the rules that end the loop early. step_ names the call under way, so it can be read
 * while the loop runs.
 */
#include "engine/IterativeConverter.h"

#include "app/Log.h"
#include "app/Platform.h"
#include "app/StopSignal.h"

namespace corvane {

bool TIterativeConverter::Convert() {
  try {
    Init();
    StartConvert();
    RowLoop();
    EndConvert();
  } catch (...) {
    // Finalize runs before the rethrow, so it happens exactly once on either path.
    Finalize();
    throw;
  }
  Finalize();
  return true;
}

void TIterativeConverter::StartConvert() {
  stopped_ = false;
  loggedErrors_ = 0;
  CalcTotalRows();
  status_.Start();
}

void TIterativeConverter::EndConvert() {
  // A stopped run keeps the total it started with; only a run that ended on its own has its total
  // settled.
  if (!stopped_) status_.SettleTotal();
  status_.Finish();
}

void TIterativeConverter::RowLoop() {
  loopCount_ = 0;
  step_ = "HasNext";
  try {
    while (HasNext() && !ShouldStop()) {
      step_ = "ConvertOneRecord";
      ConvertOneRecord();
      step_ = "DoAfterConvertOneRecord";
      AfterRecord();
      step_ = "Next";
      Next();
      ++loopCount_;
      step_ = "HasNext";
    }
  } catch (const EStopped&) {
    // A Stop that ended a wait for the next rows: the item ends as after a
    // Stop between rows, with the rows written so far.
    if (!stopped_) throw;
  }
  step_.clear();
}

bool TIterativeConverter::ShouldStop() {
  if (stopped_) return true;
  // A limit of 0 means no limit; with a limit of 5 the loop stops only after the sixth error.
  if (errorsToAllow_ > 0 && status_.ErrorCount > errorsToAllow_) {
    status_.Message = "Maxinum error count (" + std::to_string(errorsToAllow_) + ") exceeded. ";
    // A failing log write is swallowed so that reaching the limit still stops the loop.
    try {
      TLog::Global().Info(status_.Message);
    } catch (...) {
    }
    status_.ReportMessage();
    return true;
  }
  // With a known total of 10, the loop ends once the current index reaches 11.
  if (!IsTotalUnknown() && status_.TotalRows < CurrentIndex()) return true;
  return false;
}

void TIterativeConverter::AfterRecord() {
  // Success is derived, not counted: index 10 with 3 errors and 2 unmatched gives 5; a negative
  // result is clamped to 0.
  int64_t success = CurrentIndex() - status_.ErrorCount - status_.UnmatchedCount;
  status_.SuccessCount = success < 0 ? 0 : success;
  status_.ReportProgress();
  IdlePump().ProcessMessages();
}

}  // namespace corvane
