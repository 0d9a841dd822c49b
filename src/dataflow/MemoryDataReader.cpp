// TMemoryDataReader.
#include "dataflow/MemoryDataReader.h"

#include "app/Errors.h"

namespace corvane {

// row_index_ counts from 1, because Open sets it to 1, so rows_[row_index_ - 1] is the current
// row. Before Open, or once Next has moved past the last row, this throws. A row shorter than the
// column list throws for the missing cells.
const std::optional<std::string>& TMemoryDataReader::Cell(int i) const {
  if (!(row_index_ >= 1 && row_index_ <= static_cast<int64_t>(rows_.size()))) {
    throw ECorvaneError("No current row");
  }
  const TRow& row = rows_[row_index_ - 1];
  if (i < 0 || i >= static_cast<int>(row.size())) {
    throw ECorvaneError("Column index out of range: " + std::to_string(i));
  }
  return row[i];
}

const std::string& TMemoryDataReader::Value(int i) {
  const std::optional<std::string>& cell = Cell(i);
  // A NULL cell reads as EmptyValueText(); IsNull is what tells the two apart.
  return cell ? *cell : EmptyValueText();
}

}  // namespace corvane
