// The container of a many-item destination: TDestSetContainOptions is the
// base, TSchemaContainOptions a destination schema with its table list and
// the load type used for every table. The container points a set's inner
// destination at one table at a time.
#pragma once

#include <string>

#include "app/StringList.h"
#include "model/DataConvertModel.h"
#include "model/DestBatchDBOptions.h"
#include "model/DestSchemaOptions.h"

namespace corvane {

class TDestOptions;

class TDestSetContainOptions : public TDataConvertModel {
 public:
  std::string ClassName() const override { return "TDestSetContainOptions"; }

  // Points `dest` at table `name` (made safe) and refreshes it.
  virtual void SelectItem(TDestOptions& dest, const std::string& name) = 0;
  virtual bool IsNewTable(const std::string& name) const = 0;
  // Brings what IsNewTable answers for `name` up to date (a whole Refresh
  // in the base).
  virtual void RefreshTable(const std::string& name) { Refresh(); }
  virtual std::string GetDescription() = 0;
  // Every "\" and "/" becomes "_".
  virtual std::string SafeTableName(const std::string& name) const;
};

class TSchemaContainOptions : public TDestSetContainOptions {
 public:
  TSchemaContainOptions();
  std::string ClassName() const override { return "TSchemaContainOptions"; }

  TDestSchemaOptions& SchemaOptions() { return schema_; }
  TDestBatchDBOptions& BatchOptions() { return batch_; }
  const std::string& DestSchema() const { return schema_.DestSchema; }
  void SetDestSchema(const std::string& schema) { schema_.DestSchema = schema; }
  const std::string& LoadType() const { return batch_.LoadType; }
  void SetLoadType(const std::string& loadType) { batch_.LoadType = loadType; }
  // The tables of the schema, as the destination dictionary lists them.
  const TStringList& TableList() const { return tableList_; }

  void SelectItem(TDestOptions& dest, const std::string& name) override;
  // Not in TableList.
  bool IsNewTable(const std::string& name) const override;
  // Looks up this one table (a run asks before each of its tables, and a
  // schema can hold thousands), and adds it to TableList or takes it out.
  void RefreshTable(const std::string& name) override;
  // The schema, or the destination database's name when it is empty.
  std::string GetDescription() override;

  // The schema, then the load type.
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  // Re-lists the tables of the schema.
  void Refresh() override;

 private:
  TDestSchemaOptions schema_;
  TDestBatchDBOptions batch_;
  TStringList tableList_;
};

}  // namespace corvane
