// Proposes the columns of a table created for a query source: each result
// column's field data type becomes a destination type text. The create-table
// dialog shows the result for editing.
#pragma once

#include <string>

#include "app/StringList.h"
#include "schema/DelphiFieldTypeMap.h"

namespace corvane {

class TTableCreateHelper {
 public:
  // Where the table is proposed and under which name.
  std::string SchemaName;
  std::string TableName;
  // The result of PrepareFieldTypes: field name = destination type text.
  TStringList FieldTypes;
  // Field names for a dialog without proposed types.
  TStringList FieldNames;

  // fieldDataTypes: field name = field data type name ("ftString").
  void PrepareFieldTypes(const TStringList& fieldDataTypes, const std::string& destKind);

 private:
  TDelphiFieldTypeMap typeMap_;
};

}  // namespace corvane
