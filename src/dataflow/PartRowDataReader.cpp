// TPartRowDataReader.
#include "dataflow/PartRowDataReader.h"

#include <limits>

namespace corvane {

void TPartRowDataReader::GotoIndex(int64_t i) {
  // A window far down a source must not wrap round to its first rows.
  const int64_t offset = start_row_ - 1;
  const int64_t largest = std::numeric_limits<int64_t>::max();
  inner_->GotoIndex(i > 0 && offset > largest - i ? largest : i + offset);
}

int64_t TPartRowDataReader::RowCount() {
  int64_t n = inner_->RowCount() + 1 - start_row_;
  if (n > row_limit_) n = row_limit_;
  if (n < 0) n = 0;
  return n;
}

}  // namespace corvane
