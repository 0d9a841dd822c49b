// The Oracle dictionary: schemas from the user list, the current schema from
// the session context, and columns, indexes and primary keys read with its own
// statements on Oracle's data dictionary views. Tables and views come through
// the access layer's catalogue requests, as for every kind.
//
// Names go into the statements as '...' literals: a name in double quotes is
// dequoted first (Oracle's catalogue keeps it without them) and every single
// quote in it is doubled, so no name can change the statement.
//
// A run over many tables reads the columns, indexes and keys of all of them
// with one statement of each kind (ReadTablesAhead), instead of three round
// trips per table, and answers from what it read until ForgetTablesRead.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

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
  // A table of `tables` with no columns (one that does not exist) is answered
  // as the database answers it, without columns. A call replaces what an
  // earlier one read.
  void ReadTablesAhead(const std::string& schema, const std::vector<std::string>& tables) override;
  void ForgetTablesRead() override;
  bool DescribeTableRead(const std::string& schema, const std::string& table,
                         std::vector<TFieldDef>& columns) const override;

  // The field data type a query describes for a column of DATA_TYPE with
  // DATA_PRECISION and DATA_SCALE ("" when null), as the Oracle provider
  // maps it; ftUnknown for a type only a query can tell (object types,
  // XMLTYPE, NUMBER(*,0), ...).
  static TFieldType DescribedFieldType(const std::string& dataType, const std::string& precision,
                                       const std::string& scale, bool unicode);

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
  // The same for several tables (TABLE_NAME IN (...)), each row naming its
  // table in TABLE_NAME.
  static std::string ColumnsOfTablesSql(const std::string& schema, const std::vector<std::string>& tables);
  static std::string IndexesOfTablesSql(const std::string& schema, const std::vector<std::string>& tables);
  static std::string PrimaryKeysOfTablesSql(const std::string& schema, const std::vector<std::string>& tables);
  // Names in one statement of ReadTablesAhead: Oracle takes at most 1000
  // expressions in an IN list.
  static constexpr size_t kTablesPerStatement = 500;

 private:
  struct TTableRead {
    TTableInfo Info;
    TStringList FieldTypes;
    // As a SELECT * describes the table; empty when a column's type leaves
    // that to the query.
    std::vector<TFieldDef> Described;
    bool Describable = true;
  };
  // Keyed by the dequoted schema ("" for none) and table.
  using TTableKey = std::pair<std::string, std::string>;
  static TTableKey KeyOf(const std::string& schema, const std::string& table);
  const TTableRead* FindTableRead(const std::string& schema, const std::string& table) const;
  void ReadAheadBatch(const std::string& schema, const std::vector<std::string>& tables);

  std::map<TTableKey, TTableRead> tablesRead_;

  void ReadOracleColumns(const std::string& schema, const std::string& table, TTableInfo& info);
  void ReadOracleIndexes(const std::string& schema, const std::string& table, TTableInfo& info);
  void ReadPrimaryKey(const std::string& schema, const std::string& table, TTableInfo& info);
};

}  // namespace corvane
