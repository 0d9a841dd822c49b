// TDBReader.
#include "dataflow/DBReader.h"

#include "app/AppData.h"
#include "app/StrUtil.h"

namespace corvane {

std::string TDBReader::SourceDescription() const {
  if (SameText(SourceType, "Table")) {
    if (SchemaName.empty()) return "From Table: " + TableName;
    return "From Table: " + SchemaName + "." + TableName;
  }
  return "From Query: " + Sql;
}

std::string BadFileNamePart(std::string_view tableName) {
  std::string out;
  out.reserve(tableName.size());
  for (size_t i = 0; i < tableName.size(); ++i) {
    char c = tableName[i];
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
      out += '_';
    } else if (c == '.' && i + 1 < tableName.size() && tableName[i + 1] == '.') {
      out += "__";
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

std::string TDBReader::BadFileName() const {
  return GetDocumentsProductFolder() + BadFileNamePart(LowerCase(TableName)) + "_bad.csv";
}

}  // namespace corvane
