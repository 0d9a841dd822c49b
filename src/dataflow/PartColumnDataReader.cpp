// TPartColumnDataReader and its adapter.
#include "dataflow/PartColumnDataReader.h"

#include "app/Errors.h"
#include "app/StrUtil.h"

namespace corvane {

TPartColumnDataReader::TPartColumnDataReader(TDataReader* inner, const TStringList& columnMap)
    : TFilterDataReader(inner), texts_(columnMap) {
  map_.reserve(columnMap.Count());
  for (const std::string& entry : columnMap) {
    int j = 0;
    map_.push_back(TryStrToInt(entry, &j) ? j : kNotAnIndex);
  }
}

int TPartColumnDataReader::InnerColumn(int i) const {
  if (i < 0 || i >= static_cast<int>(map_.size())) {
    throw ECorvaneError("Column index out of range: " + std::to_string(i));
  }
  int j = map_[i];
  if (j == kNotAnIndex) throw EConvertError("'" + texts_[i] + "' is not a valid integer value");
  return j;
}

std::string TPartColumnDataReader::ColumnName(int i) {
  int j = InnerColumn(i);
  return j == -1 ? std::string() : inner_->ColumnName(j);
}

const std::string& TPartColumnDataReader::Value(int i) {
  int j = InnerColumn(i);
  return j == -1 ? EmptyValueText() : inner_->Value(j);
}

const std::string& TPartColumnDataReader::FilteredValue(int i) {
  int j = InnerColumn(i);
  return j == -1 ? EmptyValueText() : inner_->FilteredValue(j);
}

bool TPartColumnDataReader::IsNull(int i) {
  int j = InnerColumn(i);
  return j == -1 ? false : inner_->IsNull(j);
}

TPartColumnDataReader* TPartColumnDataReaderAdapter::Wrap(TDataReader* reader, const TStringList& columnMap) {
  reader_.reset();
  reader_ = std::make_unique<TPartColumnDataReader>(reader, columnMap);
  return reader_.get();
}

}  // namespace corvane
