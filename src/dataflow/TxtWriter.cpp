// TTxtWriter.
#include "dataflow/TxtWriter.h"

namespace corvane {

void TTxtWriter::SetValue(int i, std::string_view value) {
  line_ += quote_;
  for (char c : value) {
    if (c == '\n') continue;
    if (c == '\r') c = ' ';
    if (c == '"' && quote_ == '"') line_ += '"';
    line_ += c;
  }
  line_ += quote_;
  if (i != static_cast<int>(FieldNames().Count()) - 1) line_ += delimiter_;
}

void TTxtWriter::Write() {
  line_ += "\r\n";
  WriteText(line_);
}

}  // namespace corvane
