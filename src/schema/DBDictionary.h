// Dictionaries answer what a database contains: schemas, tables and views,
// the columns of a table with types, nullability and defaults, its indexes and
// primary key, and the statements that select, count or drop it. Each
// database object factory owns one, created by composed class name (role
// "DBDictionary") and bound to the logon's connection. Nothing is cached,
// except what ReadTablesAhead read for a run until ForgetTablesRead: every
// other call asks the database again, and every list or record returned is a
// new one for the caller.
//
// TDBDictionary answers through the access layer's metadata requests;
// TUniDBDictionary adds queries on the connection. The per-kind dictionaries
// override what their database answers better with its own SQL.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/Object.h"
#include "app/StringList.h"
#include "db/access/Provider.h"
#include "schema/DBHelper.h"
#include "schema/TableInfo.h"

namespace corvane {

class TConnection;
class TQuery;

class TDBDictionary : public TObject {
 public:
  TDBDictionary();
  ~TDBDictionary() override;
  std::string ClassName() const override { return "TDBDictionary"; }

  // The schema and table chosen in the main window's object tree; the
  // dictionary itself never reads them.
  std::string SelectedSchema;
  std::string SelectedTable;

  // IndexKinds and IndexColumns of every index of the table.
  virtual void GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info);
  // Primary key and auto-increment columns; nothing in the base.
  virtual void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) {}
  // A name as the catalogue stores it; unchanged in the base.
  virtual std::string NormalizeName(const std::string& name) const { return name; }
  virtual std::string GetDatabaseDescription() = 0;
  virtual TStringList GetSchemas() = 0;
  virtual std::string GetCurrentSchema() = 0;
  virtual TStringList GetTables(const std::string& schema) = 0;
  virtual TStringList GetViews(const std::string& schema) = 0;
  // Whether GetTables(schema) holds `table` (compared without regard to case).
  virtual bool HasTable(const std::string& schema, const std::string& table) {
    return GetTables(schema).Contains(table);
  }
  // column=type text, in column order ("salary=numeric(10,2)").
  virtual TStringList GetDBFieldTypes(const std::string& schema, const std::string& table);
  // Columns, then GetIndexes, then GetConstraints.
  virtual TTableInfo GetTableInfo(const std::string& schema, const std::string& table);
  // The columns that identify a row on their own: those of single-column
  // unique indexes.
  virtual TStringList GetUniqueIndexFields(const std::string& schema, const std::string& table);
  virtual std::string GetDropTableSql(const std::string& schema, const std::string& table);
  // A run over many tables: reads what GetTableInfo and GetDBFieldTypes
  // answer for all of `tables` of `schema` at once, and answers those two
  // from it until ForgetTablesRead. Nothing in the base, which asks per table.
  virtual void ReadTablesAhead(const std::string& schema, const std::vector<std::string>& tables) {}
  virtual void ForgetTablesRead() {}
  // The result columns of the table's SELECT * (names and field data types,
  // as a query would describe them), from what ReadTablesAhead read. False
  // when the table was not read ahead or a column's type is one that only a
  // query can tell.
  virtual bool DescribeTableRead(const std::string& schema, const std::string& table,
                                 std::vector<TFieldDef>& columns) const {
    return false;
  }

  // Binds the dictionary to a connection (not owned) and creates the dialect
  // helper of its provider.
  void SetConnection(TConnection* connection);
  TConnection* Connection() const { return connection_; }
  TDBHelper& DBHelper() const;
  std::string GetProviderName() const;
  // False for SQLite, Access and DBF.
  bool SupportsSchemas() const;
  std::string GetDatabase() const;
  std::string QualifiedName(const std::string& schema, const std::string& table) const;
  std::string GetSelectSql(const std::string& schema, const std::string& table) const;
  std::string GetCountSql(const std::string& schema, const std::string& table) const;
  // The result columns of the table's SELECT, read without fetching rows. Any
  // error gives the names got so far (usually none).
  TStringList GetFieldNames(const std::string& schema, const std::string& table);
  bool CanCountRecords(const std::string& selectSql) const;

 protected:
  TConnection& RequireConnection() const;
  // Column reading of GetTableInfo through the "Columns" request.
  void ReadColumns(const std::string& schema, const std::string& table, TTableInfo& info);

 private:
  TConnection* connection_ = nullptr;
  std::unique_ptr<TDBHelper> helper_;
};

class TUniDBDictionary : public TDBDictionary {
 public:
  std::string ClassName() const override { return "TUniDBDictionary"; }

  // The connection description: user, "@", server, ":", port, ":", database,
  // without a trailing ":".
  std::string GetDatabaseDescription() override;
  TStringList GetTables(const std::string& schema) override;
  TStringList GetViews(const std::string& schema) override;

  // A new query on the connection, for the caller.
  std::unique_ptr<TQuery> CreateQuery() const;
  // TABLE_NAME of every "Tables" row of the schema and type ("TABLE", "VIEW"),
  // only those named `table` when it is given.
  TStringList GetTablesByType(const std::string& schema, const std::string& type,
                              const std::string& table = "");
};

}  // namespace corvane
