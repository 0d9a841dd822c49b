// The SQLite dictionary: no schemas, tables without SQLite's own
// "sqlite_sequence", and primary keys (with their key positions) and
// AUTOINCREMENT read from the table_info pragma and the table's definition.
#pragma once

#include "schema/DBDictionary.h"

namespace corvane {

class TSqliteDBDictionary : public TUniDBDictionary {
 public:
  std::string ClassName() const override { return "TSqliteDBDictionary"; }

  TStringList GetSchemas() override { return TStringList(); }
  std::string GetCurrentSchema() override { return ""; }
  TStringList GetTables(const std::string& schema) override;
  // Asks the catalogue for this one name rather than listing every table.
  bool HasTable(const std::string& schema, const std::string& table) override;
  // PrimaryKeys: column = key position ("1", "2", ...); AutoIncrements: the
  // key column of an AUTOINCREMENT table.
  void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) override;
  // The primary-key columns, in column order.
  TStringList GetUniqueIndexFields(const std::string& schema, const std::string& table) override;

  // The statements, with the table name as an escaped literal.
  std::string TableInfoSql(const std::string& table) const;
  std::string SequenceCountSql(const std::string& table) const;

 private:
  // (name, pk) of every column whose pk is not "0", in column order.
  std::vector<std::pair<std::string, std::string>> ReadKeyColumns(const std::string& table);
  bool DeclaredAutoIncrement(const std::string& table);
};

}  // namespace corvane
