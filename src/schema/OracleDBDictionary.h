// The Oracle dictionary: schemas from the user list, the current schema from
// the session context, and columns, indexes and primary keys read with its own
// statements on Oracle's data dictionary views. Tables and views come through
// the access layer's catalogue requests, as for every kind.
//
// Names go into the statements as '...' literals: a name in double quotes is
// dequoted first (Oracle's catalogue keeps it without them) and every single
// quote in it is doubled, so no name can change the statement.
#pragma once

#include <string>

#include "schema/DBDictionary.h"

namespace corvane {

class TOracleDBDictionary : public TUniDBDictionary {
 public:
  std::string ClassName() const override { return "TOracleDBDictionary"; }

  // Every user of the database plus PUBLIC, sorted.
  TStringList GetSchemas() override;
  // The session's current schema; "" when it cannot be read.
  std::string GetCurrentSchema() override;
  // column=DATA_TYPE as Oracle names it ("EMPNO=NUMBER", "STAMP=TIMESTAMP(6)").
  TStringList GetDBFieldTypes(const std::string& schema, const std::string& table) override;
  // Columns (number(p,s), varchar2(n), date, ...), indexes of the current
  // user and the primary key.
  TTableInfo GetTableInfo(const std::string& schema, const std::string& table) override;

  // Trimmed; a name in double quotes loses them and its doubled inner quotes
  // become single ones.
  static std::string TrimAndDequote(const std::string& name);

  // The statements, for the names as given (dequoted and escaped here).
  static std::string SchemasSql();
  static std::string CurrentSchemaSql();
  static std::string FieldTypesSql(const std::string& schema, const std::string& table);
  static std::string ColumnsSql(const std::string& schema, const std::string& table);
  static std::string IndexesSql(const std::string& schema, const std::string& table);
  static std::string PrimaryKeySql(const std::string& schema, const std::string& table);

 private:
  void ReadOracleColumns(const std::string& schema, const std::string& table, TTableInfo& info);
  void ReadOracleIndexes(const std::string& schema, const std::string& table, TTableInfo& info);
  void ReadPrimaryKey(const std::string& schema, const std::string& table, TTableInfo& info);
};

}  // namespace corvane
