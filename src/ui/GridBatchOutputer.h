// The batch outputers of the interactive run of a set of tables.
// TGridBatchOutputer writes each table's outcome, record count and
// destination into that table's row of the item map grid (outcomes
// coloured); TProgressBatchOutputer moves the conversion page's second bar
// once per table that did not fail. TBatchOutputers hands every call to
// several outputers, and remembers which tables were reported, so that the
// run can say which ones it never reached.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Outputer.h"

class QLabel;
class QProgressBar;
class QTableWidget;

namespace corvane {

class TGUIProgressMonitor;

class TGridBatchOutputer : public TBatchOutputer {
 public:
  // The grid is not owned; a destination column of -1 means none.
  void SetGrid(QTableWidget* grid, int sourceColumn, int outcomeColumn, int countColumn, int destColumn);
  QTableWidget* Grid() const { return grid_; }

  void SetSourceName(const std::string& name) override;
  void SetOutcome(const std::string& outcome) override;
  void SetRecordCount(int64_t count) override;
  void SetDestName(const std::string& name) override;
  void BeginBatch() override;
  void SetItemCount(int) override {}
  void FinishBatch(int64_t) override {}
  // Every row in `names` (source names) whose outcome is still empty gets
  // "Not Run".
  void MarkNotRun(const std::vector<std::string>& names);

 private:
  std::vector<std::string> SourceNames() const;
  void SetCell(int column, const std::string& text);

  QTableWidget* grid_ = nullptr;
  int row_ = -1;
  std::string sourceName_;
  int sourceColumn_ = 1;
  int outcomeColumn_ = 4;
  int countColumn_ = 5;
  int destColumn_ = -1;
};

class TProgressBatchOutputer : public TBatchOutputer {
 public:
  TProgressBatchOutputer();
  ~TProgressBatchOutputer() override;
  // The bar and labels are not owned; unit: the items word ("tables").
  void SetControls(QProgressBar* bar, QLabel* status, QLabel* percent, QLabel* message, const std::string& unit);
  TGUIProgressMonitor& Monitor() const { return *monitor_; }

  void SetSourceName(const std::string& name) override;
  void SetOutcome(const std::string& outcome) override;
  void SetRecordCount(int64_t count) override;
  void SetDestName(const std::string& name) override;
  void BeginBatch() override;
  void SetItemCount(int count) override;
  void FinishBatch(int64_t totalRecords) override;

 private:
  void Update();

  std::unique_ptr<TGUIProgressMonitor> monitor_;
  std::string sourceName_;
  std::string destName_;
  int64_t done_ = 0;
  int64_t records_ = 0;
  int itemCount_ = 0;
};

class TBatchOutputers : public TBatchOutputer {
 public:
  // Not owned.
  void Add(TBatchOutputer* outputer) { outputers_.push_back(outputer); }
  // The source names reported since the batch began.
  const std::vector<std::string>& Reported() const { return reported_; }
  // Whether a batch began since ForgetRun.
  bool Began() const { return began_; }
  void ForgetRun() {
    began_ = false;
    reported_.clear();
  }

  void SetSourceName(const std::string& name) override;
  void SetOutcome(const std::string& outcome) override;
  void SetRecordCount(int64_t count) override;
  void SetDestName(const std::string& name) override;
  void BeginBatch() override;
  void SetItemCount(int count) override;
  void FinishBatch(int64_t totalRecords) override;

 private:
  std::vector<TBatchOutputer*> outputers_;
  std::vector<std::string> reported_;
  bool began_ = false;
};

}  // namespace corvane
