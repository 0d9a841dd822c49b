// TIterativeConverter: the skeleton of one item's run (initialise, start,
// the row loop, end, finalise) and the rules that stop the row loop early.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ConvertStatus.h"

namespace corvane {

class TIterativeConverter {
 public:
  virtual ~TIterativeConverter() = default;

  // Runs one item. Finalize runs in every case; an error of the other steps
  // goes on to the caller afterwards.
  bool Convert();
  void Stop() { stopped_ = true; }
  bool Stopped() const { return stopped_; }
  TConvertStatus& Status() { return status_; }
  const std::string& StepText() const { return step_; }
  int64_t LoopCount() const { return loopCount_; }

  virtual void Init() {}
  virtual void StartConvert();
  virtual void EndConvert();
  virtual void Finalize() {}
  virtual bool HasNext() = 0;
  virtual void Next() = 0;
  virtual void ConvertOneRecord() = 0;
  virtual bool IsTotalUnknown() { return status_.TotalRows < 0; }
  virtual void CalcTotalRows() = 0;
  virtual int64_t CurrentIndex() = 0;

 protected:
  bool ShouldStop();
  void AfterRecord();
  void RowLoop();

  bool stopped_ = false;
  int errorsToAllow_ = 0;
  TConvertStatus status_;
  int loggedErrors_ = 0;
  int64_t loopCount_ = 0;
  std::string step_;
};

}  // namespace corvane
