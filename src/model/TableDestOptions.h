// TTableDestOptions: a table of the destination database. Refresh reads the
// table's structure (restricted to the mapped fields, with their formats and
// NULLIF texts); PrepareWriter hands it to the database writer, or to the
// SQL script writer when SaveToSqlFile is set. DestFields keeps the field
// list in the session file.
#pragma once

#include <memory>
#include <string>

#include "model/DestOptions.h"
#include "model/DestSchemaOptions.h"
#include "model/DestTableOptions.h"

namespace corvane {

class TDBTableStruct;
class TDataWriter;
class TDBWriter;
class TSqlWriter;

class TTableDestOptions : public TDestOptions {
 public:
  TTableDestOptions();
  ~TTableDestOptions() override;
  std::string ClassName() const override { return "TTableDestOptions"; }

  TDestSchemaOptions& SchemaOptions() { return schema_; }
  TDestTableOptions& TableOptions() { return table_; }
  TDBTableStruct& Structure() const { return *structure_; }

  const std::string& DestSchema() const { return schema_.DestSchema; }
  // Sets the schema model and the table model's copy.
  void SetDestSchema(const std::string& schema);
  const std::string& DestTable() const { return table_.DestTable; }
  void SetDestTable(const std::string& table) { table_.DestTable = table; }
  const std::string& LoadType() const { return table_.LoadType; }
  void SetLoadType(const std::string& loadType) { table_.LoadType = loadType; }
  const std::string& UpdateKey() const { return table_.UpdateKey; }
  void SetUpdateKey(const std::string& key) { table_.UpdateKey = key; }

  // A field with a date or time data type in the structure.
  bool IsDateField(const std::string& name) const override;

  // The schema, the table, then DestFields.
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // DestFields (else Fields): "TTableDestOptions.LoadFromFile, Parse Fields
  // Error." for an item with fewer than three fields.
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  // Rebuilds the structure of the table; nothing for a blank table name or
  // without a destination database.
  void Refresh() override;
  void Describe(std::string& text) override;
  using TDataConvertModel::Describe;

  void PrepareWriter() override;
  // False for "Struct Only".
  bool CopiesData() const override;
  // "DB: " + the destination database + ", Table: " + [schema "."] table.
  std::string GetDescription() override;
  std::string GetItemName() const override;
  // Every field of the structure, in table order, with format "auto detect".
  void SelectAllDestFields() override;

 protected:
  // With a kept refresh of the same table, only the field selection is
  // applied again; the structure read then still holds.
  void RefreshForConvert(bool kept) override;

 private:
  // The mapped fields, their formats and NULLIF texts, onto the structure.
  void ApplyFieldSelection();
  // The field list of DestFields.
  void ParseDestFields(const std::string& value);

  TDestSchemaOptions schema_;
  TDestTableOptions table_;
  std::unique_ptr<TDBTableStruct> structure_;
  std::unique_ptr<TDBWriter> dbWriter_;
  std::unique_ptr<TSqlWriter> sqlWriter_;
};

}  // namespace corvane
