// The item choice of a many-item source: TSourceSetChoiceOptions is the
// base, TSchemaChoiceOptions a schema with the tables chosen from it (in the
// order chosen). The choice points a set's inner source at one chosen item.
#pragma once

#include <string>
#include <vector>

#include "model/DataConvertModel.h"
#include "model/SourceItemsOptions.h"
#include "model/SourceSchemaOptions.h"

namespace corvane {

class TSourceOptions;

class TSourceSetChoiceOptions : public TDataConvertModel {
 public:
  std::string ClassName() const override { return "TSourceSetChoiceOptions"; }

  virtual const std::vector<std::string>& Items() const = 0;
  virtual void SetItems(const std::vector<std::string>& items) = 0;
  int ItemCount() const { return static_cast<int>(Items().size()); }
  // Exact first, then ignoring case; -1.
  int IndexOfItem(const std::string& name) const;
  // The text of item i for display and for naming its destination: the name
  // unchanged.
  std::string ItemText(int i) const { return Items().at(i); }
  // Points `source` at chosen item `index` (not refreshed).
  virtual void PointSource(TSourceOptions& source, int index) = 0;
  // What the source side reads from, for descriptions.
  virtual std::string ContainerName() const { return ""; }
};

class TSchemaChoiceOptions : public TSourceSetChoiceOptions {
 public:
  std::string ClassName() const override { return "TSchemaChoiceOptions"; }

  TSourceSchemaOptions& SchemaOptions() { return schema_; }
  const TSourceSchemaOptions& SchemaOptions() const { return schema_; }
  TSourceItemsOptions& ItemsOptions() { return items_; }

  const std::vector<std::string>& Items() const override { return items_.Items; }
  void SetItems(const std::vector<std::string>& items) override { items_.Items = items; }
  // The table source gets the schema and the table name.
  void PointSource(TSourceOptions& source, int index) override;
  std::string ContainerName() const override { return schema_.SourceSchema(); }

  // The schema, then the chosen items.
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;

 private:
  TSourceSchemaOptions schema_;
  TSourceItemsOptions items_;
};

}  // namespace corvane
