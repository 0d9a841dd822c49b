// TDataReader defaults.
#include "dataflow/DataReader.h"

namespace corvane {

std::string TDataReader::PositionText() const { return " Row " + std::to_string(RowIndex()); }

std::string TDataReader::Describe() const {
  return "DataReader class " + ClassName() + "\r\n" + " Desc: " + SourceDescription();
}

const std::string& EmptyValueText() {
  static const std::string empty;
  return empty;
}

}  // namespace corvane
