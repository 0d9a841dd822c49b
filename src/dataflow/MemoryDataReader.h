// TMemoryDataReader: a reader over rows held in memory (values as texts, any
// of them NULL). It serves sample rows to code that expects a reader, and
// gives tests and benchmarks a source that costs nothing to read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/StringList.h"
#include "dataflow/DataReader.h"

namespace corvane {

class TMemoryDataReader : public TDataReader {
 public:
  using TRow = std::vector<std::optional<std::string>>;  // nullopt: NULL

  explicit TMemoryDataReader(TStringList columns = {}) : columns_(std::move(columns)) {}
  std::string ClassName() const override { return "TMemoryDataReader"; }

  void SetColumns(TStringList columns) { columns_ = std::move(columns); }
  void AddRow(TRow row) { rows_.push_back(std::move(row)); }
  void Reserve(size_t rows) { rows_.reserve(rows); }
  // The name BadFileName proposes.
  void SetBadFileName(std::string name) { bad_file_name_ = std::move(name); }

  void Open() override { row_index_ = 1; }
  void Close() override {}
  void GotoIndex(int64_t i) override {
    while (row_index_ < i) Next();
  }
  bool HasNext() override { return row_index_ >= 1 && row_index_ <= static_cast<int64_t>(rows_.size()); }
  void Next() override { ++row_index_; }

  std::string ColumnName(int i) override { return columns_[i]; }
  const std::string& Value(int i) override;
  bool IsNull(int i) override { return !Cell(i).has_value(); }

  int64_t RowCount() override { return static_cast<int64_t>(rows_.size()); }
  int ColumnCount() override { return static_cast<int>(columns_.Count()); }
  std::string SourceDescription() const override { return "From Memory"; }
  std::string BadFileName() const override { return bad_file_name_; }

 private:
  const std::optional<std::string>& Cell(int i) const;

  TStringList columns_;
  std::vector<TRow> rows_;
  std::string bad_file_name_;
};

}  // namespace corvane
