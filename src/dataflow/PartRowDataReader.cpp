// TPartRowDataReader.
#include "dataflow/PartRowDataReader.h"

namespace corvane {

int64_t TPartRowDataReader::RowCount() {
  int64_t n = inner_->RowCount() + 1 - start_row_;
  if (n > row_limit_) n = row_limit_;
  if (n < 0) n = 0;
  return n;
}

}  // namespace corvane
