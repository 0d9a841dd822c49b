// TConvertSessionExecutor: runs a conversion session item by item through
// one grid converter, decides each item's outcome ("Success", "Partly",
// "Failed") and writes the run's summary lines through the outputer.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "engine/GridDataConverter.h"

namespace corvane {

class TBatchOutputer;
class TConvertOutputer;
class TConvertSession;
class TSetRunTransaction;

class TSessionExecutor {
 public:
  virtual ~TSessionExecutor() = default;
  virtual void SetSession(TConvertSession* session) { session_ = session; }
  void SetOutputer(TConvertOutputer* outputer) { outputer_ = outputer; }
  virtual bool Execute() = 0;
  virtual void Stop() = 0;

 protected:
  TConvertSession* session_ = nullptr;
  TConvertOutputer* outputer_ = nullptr;
};

class TConvertSessionExecutor : public TSessionExecutor {
 public:
  TConvertSessionExecutor();
  ~TConvertSessionExecutor() override;

  void SetSession(TConvertSession* session) override;
  void SetBatchOutputer(TBatchOutputer* outputer) { batch_ = outputer; }
  bool Execute() override;
  void Stop() override;
  virtual void ConvertAll();

  TGridDataConverter& Converter() { return converter_; }
  int64_t TotalRecords() const { return totalRecords_; }
  // Items of the last run that failed or converted only part of their rows
  // (display texts, or "Item on index: n"), and those that succeeded.
  const std::vector<std::string>& FailedItems() const { return failed_; }
  const std::vector<std::string>& SucceededItems() const { return succeeded_; }
  // Items of the last run that failed outright (an error ended them).
  int FailedOutrightCount() const { return failedOutright_; }
  // Whether the last run converted every item without error or stop.
  bool AllSucceeded() const { return ranToEnd_ && failed_.empty(); }

 private:
  void Output(const std::string& text);
  // Output from error handling: never raises.
  void SafeOutput(const std::string& text) noexcept;
  void ItemFailed(const std::exception& e, const std::string& place);
  void NotifyBatch(const std::string& outcome);
  std::string ItemDisplayText();
  std::string SafeSourceItemName() noexcept;
  std::string SafeDestItemName() noexcept;
  // Rows the current item's writer released into the shared transaction
  // that storage does not hold yet.
  int64_t UnsyncedRows();
  // Says which items lost their rows with a failed commit of the shared
  // transaction, and counts them failed; true when there were any.
  bool ReportLostItems();

  bool stopRequested_ = false;
  int itemCount_ = 0;
  int64_t totalRecords_ = 0;
  int failedOutright_ = 0;
  bool ranToEnd_ = false;
  std::vector<std::string> failed_;
  std::vector<std::string> succeeded_;
  TGridDataConverter converter_;
  TBatchOutputer* batch_ = nullptr;
  TSetRunTransaction* shared_ = nullptr;  // of the run under way
};

// The interactive run keeps the settings of its latest run in the product
// data folder ("recent." + the kind's default extension), a template for
// session files written by hand; the file text goes to the debug log.
// Failures are logged at debug level and never stop the run.
void DumpSessionTemplate(TConvertSession& session);

}  // namespace corvane
