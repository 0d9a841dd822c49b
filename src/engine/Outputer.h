// Outputers: the listeners of a conversion run. TOutputer writes text lines
// to a log file; TConvertOutputer also listens to the status record of the
// item being converted; TLogConvertOutputer is the one of unattended runs.
// TBatchOutputer receives the outcome of each item of a run of many items.
#pragma once

#include <cstdint>
#include <string>

namespace corvane {

class TConvertStatus;
class TProgressMonitor;

// "hh:mm:ss" of a duration; the total is rounded to whole seconds first
// (halves to even), so 59.6 s is "00:01:00".
std::string FormatElapsed(double ms);

class TOutputer {
 public:
  virtual ~TOutputer() = default;
  void SetLogFile(std::string path) { logFile_ = std::move(path); }
  const std::string& LogFile() const { return logFile_; }

  virtual void Attach() = 0;
  virtual void Clear() {}
  // Appends the text, with the time stamp prefix, to the log file (when
  // there is one). Raises the log's I/O error when it cannot be written.
  virtual void Output(const std::string& text);

 protected:
  std::string logFile_;
};

class TConvertOutputer : public TOutputer {
 public:
  void SetStatus(TConvertStatus* status) { status_ = status; }
  TConvertStatus* Status() const { return status_; }

  // Wires the status's events to this outputer.
  void Attach() override;
  virtual void DoError(TConvertStatus& status) = 0;
  virtual void DoMessage(TConvertStatus& status) = 0;
  virtual void DoStart(TConvertStatus& status) = 0;
  virtual void DoFinish(TConvertStatus& status) = 0;
  virtual void DoProgress(TConvertStatus& status) = 0;

 protected:
  TConvertStatus* status_ = nullptr;
};

class TLogConvertOutputer : public TConvertOutputer {
 public:
  // The unattended run's log is its report, not its work: a line that cannot
  // be written is dropped and the conversion goes on. The command-line
  // processor, whose own lines go to the same file, reports the failure on
  // stderr and in the exit code.
  void Output(const std::string& text) override;
  // The first write error of this outputer ("" when every line was written).
  const std::string& WriteError() const { return writeError_; }

  // A display that also follows the rows (the terminal progress line of an
  // unattended run); not owned, may be null.
  void SetProgressMonitor(TProgressMonitor* monitor) { monitor_ = monitor; }

  void DoError(TConvertStatus& status) override;
  void DoMessage(TConvertStatus& status) override;
  void DoStart(TConvertStatus& status) override;
  void DoFinish(TConvertStatus& status) override;
  void DoProgress(TConvertStatus& status) override;

  // The line DoFinish writes last.
  static std::string FinishLine(const TConvertStatus& status);

 private:
  TProgressMonitor* monitor_ = nullptr;
  std::string writeError_;
};

class TBatchOutputer {
 public:
  virtual ~TBatchOutputer() = default;
  virtual void SetSourceName(const std::string& name) = 0;
  virtual void SetOutcome(const std::string& outcome) = 0;
  virtual void SetRecordCount(int64_t count) = 0;
  virtual void SetDestName(const std::string& name) = 0;
  virtual void BeginBatch() = 0;
  virtual void SetItemCount(int count) = 0;
  virtual void FinishBatch(int64_t totalRecords) = 0;
  virtual void ShowMessage(const std::string& text) {}
};

}  // namespace corvane
