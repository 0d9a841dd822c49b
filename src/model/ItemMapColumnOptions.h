// The two columns of a many-to-many table map. Both work on the map's rows.
// The source column knows the source tables (from SelectedItems); the
// destination column keeps TableMaps and the per-table field maps
// (FieldsMaps), creates destination tables that do not exist yet and applies
// each pair's field map before the pair is converted.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/StringList.h"
#include "model/DataConvertModel.h"
#include "model/ItemMapItem.h"

namespace corvane {

class TCreateDestTableCommand;
class TDestSetOptions;
class TSourceSetOptions;

class TItemMapSourceColumnOptions : public TDataConvertModel {
 public:
  std::string ClassName() const override { return "TItemMapSourceColumnOptions"; }

  void SetRows(TItemMapItems* rows) { rows_ = rows; }
  void SetSourceSet(TSourceSetOptions* sourceSet) { sourceSet_ = sourceSet; }
  // The rows' source names, in order.
  std::vector<std::string> SourceNames() const;
  // One selected row per name, without destination.
  void RebuildRows(const std::vector<std::string>& names);

 protected:
  TItemMapItems* rows_ = nullptr;
  TSourceSetOptions* sourceSet_ = nullptr;
};

class TTableItemMapSourceColumnOptions : public TItemMapSourceColumnOptions {
 public:
  std::string ClassName() const override { return "TTableItemMapSourceColumnOptions"; }

  // Writes nothing.
  void SaveToFile(const std::string& fileName, const std::string& section) override {}
  // The rows from SelectedItems, else SelectedTables, else Tables.
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
};

class TItemMapDestColumnOptions : public TDataConvertModel {
 public:
  std::string ClassName() const override { return "TItemMapDestColumnOptions"; }

  void SetRows(TItemMapItems* rows) { rows_ = rows; }
  void SetSourceSet(TSourceSetOptions* sourceSet) { sourceSet_ = sourceSet; }
  void SetDestSet(TDestSetOptions* destSet) { destSet_ = destSet; }

  virtual void ApplyFieldMap(const std::string& sourceTable, bool matchWhenUnmapped) {}
  virtual std::string EnsureDestTable(const std::string& name) { return name; }
  virtual void AfterConvertOne(int index) {}

 protected:
  TItemMapItems* rows_ = nullptr;
  TSourceSetOptions* sourceSet_ = nullptr;
  TDestSetOptions* destSet_ = nullptr;
};

class TTableItemMapDestColumnOptions : public TItemMapDestColumnOptions {
 public:
  TTableItemMapDestColumnOptions();
  ~TTableItemMapDestColumnOptions() override;
  std::string ClassName() const override { return "TTableItemMapDestColumnOptions"; }

  // Source table name = that table's field map text.
  TStringList FieldsMaps;
  // Whether the destination table of the current pair was created for it.
  bool IsNewTable = false;

  // The field map of the current pair:
  // - a table created for it: every column into every field, and the map is
  //   stored under the source name;
  // - otherwise the stored map of the source table. When none is stored and
  //   matchWhenUnmapped is set (the pair was "To Be Created" and its table
  //   exists by now), the column matcher maps it and the map is stored;
  //   otherwise ECorvaneError names the table.
  void ApplyFieldMap(const std::string& sourceTable, bool matchWhenUnmapped) override;
  // The name of an existing table (looked up as the destination set will
  // name it), unchanged; otherwise the table is created from the current
  // source table and the created name is returned. IsNewTable tells which;
  // a creation that fails raises and leaves it false.
  std::string EnsureDestTable(const std::string& name) override;
  // Builds the indexes of the table created for the pair, now that its rows
  // are in.
  void AfterConvertOne(int index) override;
  // The destination of row i.
  std::string DestItemAt(int index) const;

  // TableMaps, then FieldsMaps.
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // TableMaps replaces the rows (its selected entries; none when it is empty
  // or missing), FieldsMaps the field maps.
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;

 private:
  std::unique_ptr<TCreateDestTableCommand> createCommand_;
};

}  // namespace corvane
