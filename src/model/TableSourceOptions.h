// TTableSourceOptions: a table or view of the source database. It reads
// through a database reader whose statement lists the selected columns, and
// keeps its table model's copy of the schema in step with the schema model.
#pragma once

#include <memory>
#include <string>

#include "model/SourceOptions.h"
#include "model/SourceSchemaOptions.h"
#include "model/SourceTableOptions.h"

namespace corvane {

class TDBHelper;

class TTableSourceOptions : public TSourceOptions {
 public:
  TTableSourceOptions();
  ~TTableSourceOptions() override;
  std::string ClassName() const override { return "TTableSourceOptions"; }

  TSourceSchemaOptions& SchemaOptions() { return schema_; }
  TSourceTableOptions& TableOptions() { return table_; }

  std::string SourceSchema() const { return schema_.SourceSchema(); }
  // Sets the schema model and the table model's copy.
  void SetSourceSchema(const std::string& schema);
  std::string SourceTable() const { return table_.SourceTable; }
  bool ShowViews() const { return schema_.ShowViews(); }
  void SetShowViews(bool value);
  const TStringList& TableList() const { return schema_.TableList(); }

  // Source keys, then the schema, then the table.
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  // Adds the field data types and the database types of the structure.
  void Describe(std::string& text) override;
  using TDataConvertModel::Describe;

  // The reader itself: its statement lists only the selected columns.
  TDataReader& DataReader() override;
  // "select * from " + the qualified name.
  void PrepareReaderForAll() override;
  // From Oracle only, which describes a table's columns the same way its
  // dictionary records them.
  bool RefreshFromDictionary() override;
  // The statement of BuildSelectSql.
  void PrepareReader() override;
  // The structure of the table, restricted to the selection.
  void FillTableStructure() override;
  // "DB: " + the source database + ", Table: " + [schema "."] table.
  std::string GetDescription() override;
  std::string GetItemName() const override;
  // Points the source at another table; also ItemName and ItemCaption.
  void SetItemName(const std::string& name) override;
  // "select " + the quoted selected column names joined by "," + " from " +
  // the qualified name.
  std::string BuildSelectSql() override;
  // The quoted, trimmed table, preceded by the quoted schema and "." when the
  // schema is not blank.
  std::string QualifiedName();

  std::string SourceSchemaName() const override { return Trim(SourceSchema()); }
  std::string SourceTableName() const override { return Trim(SourceTable()); }

 private:
  // The source dialect, made on first use.
  TDBHelper& Helper();
  void SetReaderStatement(const std::string& sql);
  static std::string Trim(const std::string& s);

  TSourceSchemaOptions schema_;
  TSourceTableOptions table_;
  std::unique_ptr<TDBHelper> helper_;
};

}  // namespace corvane
