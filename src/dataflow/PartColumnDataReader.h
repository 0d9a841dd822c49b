// TPartColumnDataReader shows a subset of the inner reader's columns, in the
// order of a column map (each entry the decimal index of an inner column; -1
// for a column the source does not have, which reads as ""). The adapter
// builds one such reader at a time for the source options.
#pragma once

#include <memory>
#include <vector>

#include "app/StringList.h"
#include "dataflow/FilterDataReader.h"

namespace corvane {

class TPartColumnDataReader : public TFilterDataReader {
 public:
  // The map is read once, here; an entry that is not a decimal integer
  // raises EConvertError when its column is used.
  TPartColumnDataReader(TDataReader* inner, const TStringList& columnMap);
  std::string ClassName() const override { return "TPartColumnDataReader"; }

  int ColumnCount() override { return static_cast<int>(map_.size()); }
  std::string ColumnName(int i) override;
  const std::string& Value(int i) override;
  const std::string& FilteredValue(int i) override;
  bool IsNull(int i) override;

 private:
  static constexpr int kNotAnIndex = -2;
  // The inner column of exposed column i; -1 for none.
  int InnerColumn(int i) const;

  std::vector<int> map_;
  TStringList texts_;  // the entries as given, for the error message
};

// Wraps readers for the source options: keeps the decorator it built last and
// releases it when it builds the next one.
class TPartColumnDataReaderAdapter {
 public:
  TPartColumnDataReader* Wrap(TDataReader* reader, const TStringList& columnMap);

 private:
  std::unique_ptr<TPartColumnDataReader> reader_;
};

}  // namespace corvane
