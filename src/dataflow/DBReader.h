// TDBReader: a reader whose rows come from a SELECT statement on a database.
// The source options fill in what to read (a table or a free query); the
// concrete reader runs it. Row count, column names, the description used in
// logs and the rejected-row file name are common to every database reader.
#pragma once

#include <string>
#include <vector>

#include "app/StringList.h"
#include "dataflow/DataReader.h"
#include "db/access/Provider.h"

namespace corvane {

class TDBReader : public TDataReader {
 public:
  std::string ClassName() const override { return "TDBReader"; }

  int64_t RowCount() override { return RecordCount; }
  int ColumnCount() override { return static_cast<int>(FieldNames.Count()); }
  // "From Table: " + schema + "." + table (the table alone without a
  // schema), or "From Query: " + Sql.
  std::string SourceDescription() const override;
  // <documents>/Corvane/ + the lower-cased table name + "_bad.csv"; the name
  // is made safe as a file name first (BadFileNamePart).
  std::string BadFileName() const override;

  std::string SourceType;  // "Table" or "Query"
  std::string Sql;
  std::string SchemaName;
  std::string TableName;  // empty for a query
  int64_t RecordCount = 0;  // -1 when it could not be determined
  TStringList FieldNames;   // result columns, filled by the first open
  // The result columns of the last sample read (OpenFirst) of a table, and
  // that table; empty when the sample's statement failed. The table's
  // structure can take them instead of asking the database again.
  std::vector<TFieldDef> SampleColumns;
  std::string SampleSchemaName;
  std::string SampleTableName;
};

// A table name as the leading part of a file name in a fixed folder: path
// separators, ".." and control characters become "_", so the file cannot
// land outside the folder.
std::string BadFileNamePart(std::string_view tableName);

}  // namespace corvane
