// Item maps: which source item is converted into which destination item.
// T1To1ItemMapOptions has nothing to decide; TNTo1ItemMapOptions runs every
// chosen table into the one destination table; TNToNItemMapOptions keeps a
// table map (TableMaps) and the field map of every pair (FieldsMaps).
#pragma once

#include <memory>
#include <string>

#include "model/DataConvertModel.h"
#include "model/ItemMapColumnOptions.h"
#include "model/ItemMapItem.h"

namespace corvane {

class TConvertSessionObjectFactory;
class TConvertTypeOptions;
class TDestSetOptions;
class TSourceSetOptions;

class TItemMapOptions : public TDataConvertModel {
 public:
  std::string ClassName() const override { return "TItemMapOptions"; }

  virtual void SetSourceSet(TSourceSetOptions* sourceSet) { sourceSet_ = sourceSet; }
  virtual void SetDestSet(TDestSetOptions* destSet) { destSet_ = destSet; }
  TSourceSetOptions* SourceSet() const { return sourceSet_; }
  TDestSetOptions* DestSet() const { return destSet_; }
  // By default the source set's item count.
  virtual int ItemCount() const;
  // Prepares pair `index` for converting.
  virtual void SelectItem(int index) {}
  // Runs after pair `index` was converted.
  virtual void AfterConvertOne(int index) {}

 protected:
  TSourceSetOptions* sourceSet_ = nullptr;
  TDestSetOptions* destSet_ = nullptr;
};

class T1To1ItemMapOptions : public TItemMapOptions {
 public:
  std::string ClassName() const override { return "T1To1ItemMapOptions"; }
};

class TNTo1ItemMapOptions : public TItemMapOptions {
 public:
  std::string ClassName() const override { return "TNTo1ItemMapOptions"; }
  // Selects source item `index` and marks the destination as one of a set,
  // first at 0 and last at ItemCount() - 1.
  void SelectItem(int index) override;
};

class TNToNItemMapOptions : public TItemMapOptions {
 public:
  // The columns are the factory's item-map column options of the source and
  // destination types of the conversion type.
  TNToNItemMapOptions(TConvertSessionObjectFactory& factory, const TConvertTypeOptions& convertType);
  ~TNToNItemMapOptions() override;
  std::string ClassName() const override { return "TNToNItemMapOptions"; }

  TItemMapItems& Rows() { return rows_; }
  const TItemMapItems& Rows() const { return rows_; }
  TItemMapSourceColumnOptions& SourceColumn() const { return *sourceColumn_; }
  TItemMapDestColumnOptions& DestColumn() const { return *destColumn_; }

  void SetSourceSet(TSourceSetOptions* sourceSet) override;
  void SetDestSet(TDestSetOptions* destSet) override;
  // The number of selected rows.
  int ItemCount() const override;
  // The a-th selected row: its source table is selected on the source set;
  // its destination ("To Be Created": a table named after the source) is
  // made sure to exist, becomes the row's destination and is selected on the
  // destination set; then the pair's field map is applied.
  void SelectItem(int index) override;
  void AfterConvertOne(int index) override;
  // The row index of the a-th selected row; "TNToNItemMapOptions.
  // GetOriginIndex(a)" when there are fewer.
  int GetOriginIndex(int index) const;

  // The source column (nothing), then the destination column.
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  // The same selected rows and the same field maps.
  bool SameAs(const TDataConvertModel& other) const override;

 private:
  TItemMapItems rows_;
  std::unique_ptr<TItemMapSourceColumnOptions> sourceColumn_;
  std::unique_ptr<TItemMapDestColumnOptions> destColumn_;
};

}  // namespace corvane
