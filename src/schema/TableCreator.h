// Table creators turn a TTableInfo into a CREATE TABLE statement and CREATE
// INDEX statements in one database's dialect, run them through an SQL
// executor, clean and check table, column and index names, and tell the
// create-table dialog which features the database has. One class per kind,
// created by composed class name with the role "TableCreator".
#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/Object.h"
#include "app/StringList.h"
#include "schema/TableInfo.h"

namespace corvane {

class TDBHelper;
class TSqlExecutor;

class TTableCreator : public TObject {
 public:
  ~TTableCreator() override;
  TTableCreator(const TTableCreator&) = delete;
  TTableCreator& operator=(const TTableCreator&) = delete;

  std::string ClassName() const override { return "TTableCreator"; }

  // The table to build statements for; not owned. Building changes its
  // NotNulls (see PrepareKeyFlags).
  void SetTableInfo(TTableInfo* info) { tableInfo_ = info; }
  TTableInfo* TableInfo() const { return tableInfo_; }
  virtual void SetSqlExecutor(TSqlExecutor* executor) { sqlExecutor_ = executor; }
  TSqlExecutor* SqlExecutor() const { return sqlExecutor_; }

  // PrepareKeyFlags, MakeUniqueColumnNames, then CreateSql and IndexSqls.
  void BuildStatements();
  // Builds and runs the CREATE TABLE statement, then, when it succeeded, the
  // index statements. Statement errors arrive as exceptions from the executor.
  bool CreateTable();
  // The same without the index statements; run CreateIndexes later (after
  // the rows are loaded, which is faster than loading into indexed tables).
  bool CreateTableOnly();
  // Runs the index statements of the last build.
  void CreateIndexes();
  // CreateSql + CR LF, then every index statement followed by CR LF.
  std::string GetFullSql() const;

  const std::string& CreateSql() const { return createSql_; }
  const std::vector<std::string>& IndexSqls() const { return indexSqls_; }

  // Names as the database will take them: quotes and "()'#$" dropped, blanks
  // and separators turned into "_", cut to the limit, case normalized.
  std::string CleanTableName(const std::string& name) const;
  std::string CleanFieldName(const std::string& name) const;
  // A message for a name the dialog must not accept; "" when valid.
  std::string ValidateTableName(const std::string& name) const;
  std::string ValidateFieldName(const std::string& name) const;
  std::string ValidateIndexName(const std::string& name) const;
  // Each removed or underscore character that occurs in name, followed by a blank.
  std::string FindInvalidChars(const std::string& name) const;

  // NOT NULL for the key columns (see the definition for the rule).
  void PrepareKeyFlags();
  // The column names as they will be created: cut to the limit, repeated
  // names numbered "_2", "_3", ...
  void MakeUniqueColumnNames();
  const TStringList& UniqueColumnNames() const { return uniqueColumnNames_; }
  // Fills the current column record from column i.
  void LoadFieldInfo(size_t i);
  const TFieldInfo& FieldInfo() const { return fieldInfo_; }
  // The name an index gets in this database (see the definition).
  std::string MakeIndexName(const std::string& indexName) const;

  // What the create-table dialog offers.
  virtual bool SupportsAutoIncrement() const { return false; }
  virtual bool SupportsDefaultValue() const { return true; }
  virtual bool SupportsNotNull() const { return true; }
  virtual bool SupportsIndexes() const { return true; }
  virtual int MaxTableNameLength() const { return 255; }
  virtual int MaxFieldNameLength() const { return 255; }
  virtual std::string NormalizeNameCase(const std::string& name) const { return name; }
  const TStringList& DataTypes() const { return dataTypes_; }
  const TStringList& LobTypes() const { return lobTypes_; }
  const std::string& DefaultType() const { return defaultType_; }

  TDBHelper& DBHelper() const { return *dbHelper_; }

 protected:
  // Fills the character lists. Descendants call Initialize() at the end of
  // their constructors, once their overrides are in place.
  TTableCreator();
  void Initialize();

  virtual void BeforeCreate() {}
  virtual void AfterCreate() {}
  virtual std::unique_ptr<TDBHelper> CreateDBHelper() const = 0;
  virtual std::string GetQualifiedTableName() const;
  virtual std::string MapFieldType(const std::string& type) const { return type; }
  // The DEFAULT clause of the current column (FieldInfo()).
  virtual std::string GetDefaultClause() const = 0;
  virtual std::string GetAutoIncrementClause() const = 0;
  virtual std::string GetTableOptions() const { return ""; }
  virtual bool KeepIndexNames() const { return true; }
  virtual void InitDataTypes() = 0;
  virtual void InitLobTypes() = 0;

  // The default value as one SQL string literal.
  std::string QuotedDefault() const;
  // An index or constraint name as it goes into a statement: as it is when it
  // is a plain identifier, otherwise quoted.
  std::string NameForSql(const std::string& name) const;

  TStringList dataTypes_;
  TStringList lobTypes_;
  std::string defaultType_;

 private:
  std::string CleanName(const std::string& name, int maxLength) const;
  std::string ValidateName(const std::string& name, const char* what, int maxLength) const;
  void BuildCreateSql();
  void BuildIndexSqls();
  void Execute(const std::string& sql);

  std::string createSql_;
  std::vector<std::string> indexSqls_;
  std::vector<std::string> quoteChars_;
  std::vector<std::string> removedChars_;
  std::vector<std::string> underscoreChars_;
  std::vector<std::string> wideChars_;
  TTableInfo* tableInfo_ = nullptr;
  TFieldInfo fieldInfo_;
  TSqlExecutor* sqlExecutor_ = nullptr;
  std::unique_ptr<TDBHelper> dbHelper_;
  TStringList uniqueColumnNames_;
  // Per column: the name its entries are found under ("" for a repeated name,
  // which has none of its own).
  std::vector<std::string> lookupNames_;
  mutable std::minstd_rand random_;
};

// The function a default value names when it is a function of the moment
// ("sysdate", "systimestamp", "current_date", "current_time",
// "current_timestamp", "localtimestamp"), lower-cased; "" otherwise. A
// precision in parentheses is allowed ("systimestamp(3)").
std::string MomentFunctionName(const std::string& value);

}  // namespace corvane
