// TFilterDataReader: the base of readers that wrap another reader and change
// what it shows (a column subset, a row window). It forwards every operation to
// the inner reader, which it does not own.
#pragma once

#include "dataflow/DataReader.h"

namespace corvane {

class TFilterDataReader : public TDataReader {
 public:
  explicit TFilterDataReader(TDataReader* inner) : inner_(inner) {}
  std::string ClassName() const override { return "TFilterDataReader"; }

  TDataReader* Inner() const { return inner_; }

  int64_t RowIndex() const override { return inner_->RowIndex(); }
  std::string PositionText() const override { return inner_->PositionText(); }
  bool HasFieldNameRow() const override { return inner_->HasFieldNameRow(); }
  // "FilterDataReader class " + class name + CR LF + " " + the inner Describe.
  std::string Describe() const override;

  void Open() override { inner_->Open(); }
  void Close() override { inner_->Close(); }
  // Not forwarded: the sample read of a wrapped reader opens it whole.
  void OpenFirst(int n) override { Open(); }
  void GotoIndex(int64_t i) override { inner_->GotoIndex(i); }
  bool HasNext() override { return inner_->HasNext(); }
  void Next() override { inner_->Next(); }

  std::string ColumnName(int i) override { return inner_->ColumnName(i); }
  const std::string& Value(int i) override { return inner_->Value(i); }
  const std::string& FilteredValue(int i) override { return inner_->FilteredValue(i); }
  bool IsNull(int i) override { return inner_->IsNull(i); }

  int64_t RowCount() override { return inner_->RowCount(); }
  int ColumnCount() override { return inner_->ColumnCount(); }
  bool RowCountUnknown() const override { return false; }
  std::string SourceDescription() const override { return inner_->SourceDescription(); }
  std::string BadFileName() const override { return inner_->BadFileName(); }

 protected:
  TDataReader* inner_;
};

}  // namespace corvane
