// Neutral table and column records passed between dictionaries, type
// mapping, table creation and writers.
#pragma once

#include <string>

#include "app/StringList.h"

namespace corvane {

// Everything a dictionary knows about one table. Every name=value list is
// keyed by column name, except IndexColumns and IndexKinds (index names; the
// column reading also enters each column in IndexKinds with "No").
struct TTableInfo {
  std::string SchemaName;
  std::string TableName;
  TStringList FieldNames;      // column names in database order
  TStringList FieldTypes;      // column = lower-case type text, "varchar2(20)", "number(,)"
  TStringList NotNulls;        // column = flag
  TStringList PrimaryKeys;     // column = flag (SQLite: key position "1", "2", ...)
  TStringList AutoIncrements;  // column = flag
  TStringList DefaultValues;   // column = default text as the database reports it
  TStringList IndexColumns;    // index = columns joined with ","
  TStringList IndexKinds;      // index = "UNIQUE" / "NON_UNIQUE"
};

// The column a table creator is writing now; reused for every column.
struct TFieldInfo {
  std::string FieldName;
  std::string FieldType;
  bool NotNull = false;
  bool IsPrimaryKey = false;
  bool IsAutoIncrement = false;
  std::string DefaultValue;

  void Clear() { *this = TFieldInfo(); }
};

}  // namespace corvane
