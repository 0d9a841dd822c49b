// TPartRowDataReader shows a window of the inner reader's rows: it starts at
// a given source row and announces at most a given number of rows. Row numbers
// it reports count from the window's start; PositionText still names the
// source row.
#pragma once

#include "dataflow/FilterDataReader.h"

namespace corvane {

class TPartRowDataReader : public TFilterDataReader {
 public:
  // startRow: the first source row shown (rows skipped + 1).
  TPartRowDataReader(TDataReader* inner, int64_t rowLimit, int64_t startRow)
      : TFilterDataReader(inner), row_limit_(rowLimit), start_row_(startRow) {}
  std::string ClassName() const override { return "TPartRowDataReader"; }

  int64_t RowIndex() const override { return inner_->RowIndex() - start_row_ + 1; }
  void GotoIndex(int64_t i) override;
  // Inner rows from the start row on, at most the limit, at least 0.
  int64_t RowCount() override;

  int64_t RowLimit() const { return row_limit_; }
  int64_t StartRow() const { return start_row_; }

 private:
  int64_t row_limit_;
  int64_t start_row_;
};

}  // namespace corvane
