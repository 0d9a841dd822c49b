// The conversion controller of a set session: besides the row bar it moves
// the item bar once per table and, in the all-tables wizard, writes each
// table's result into its row of the item map grid. A run that ends before
// every table was reached (Stop, or a failure that ends the run) marks the
// tables it never started as not run, in the grid and in the output.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/ConvertSessionExecuteController.h"

namespace corvane {

class TBatchOutputers;
class TGridBatchOutputer;
class TProgressBatchOutputer;

class TNItemConvertSessionExecuteController : public TConvertSessionExecuteController {
 public:
  TNItemConvertSessionExecuteController();
  ~TNItemConvertSessionExecuteController() override;
  std::string ClassName() const override { return "TNItemConvertSessionExecuteController"; }

  void CreateView() override;
  bool RunConversion() override;

  TProgressBatchOutputer& BatchOutputer() const { return *progress_; }
  TGridBatchOutputer& GridOutputer() const { return *grid_; }
  // The tables the last run never started.
  const std::vector<std::string>& NotRun() const { return notRun_; }

 private:
  // The tables the run is to convert, in order.
  std::vector<std::string> PlannedItems() const;

  std::unique_ptr<TProgressBatchOutputer> progress_;
  std::unique_ptr<TGridBatchOutputer> grid_;
  std::unique_ptr<TBatchOutputers> batch_;
  std::vector<std::string> notRun_;
};

}  // namespace corvane
