// The item map area of a wizard. The all-tables wizard pairs every chosen
// source table with a destination table of the chosen schema (the table
// matcher: the table of the same name, else "To Be Created") and keeps a
// field map for every pair into an existing table (the column matcher's
// proposal, or what the user made of it in "Map Fields"). The other wizards
// have no item map: TNullItemMapController does nothing.
#pragma once

#include <string>

#include "app/StringList.h"
#include "model/ItemMapItem.h"
#include "ui/DataConvertController.h"

namespace corvane {

class TNItemDestSetOptions;
class TNItemSourceSetOptions;
class TNToNItemMapOptions;
class TTableItemMapDestColumnOptions;

class TItemMapController : public TDataConvertController {
 public:
  std::string ClassName() const override { return "TItemMapController"; }
  // The chosen source tables changed (source page Next).
  virtual void SourceSetChanged() {}
  // The destination schema changed.
  virtual void DestSetChanged() {}
  // After every run, also a failed one.
  virtual void RunFinished() {}
};

class TNullItemMapController : public TItemMapController {
 public:
  std::string ClassName() const override { return "TNullItemMapController"; }
};

class TNToNItemMapController : public TItemMapController {
 public:
  std::string ClassName() const override { return "TNToNItemMapController"; }
  void CreateView() override;
  void ViewToOptions() override;
  void OptionsToView() override;
  bool ValidateOptions() override;
  void SourceSetChanged() override;
  void DestSetChanged() override;
  // Pairs still reading "To Be Created" show the table the run made for them.
  void RunFinished() override;

  // "Fields" on a row: "Map Fields" for a pair into an existing table.
  void ConfigFields(int row);
  // "..." on a row: the source table's rows.
  void ShowSourceData(int row);
  // A destination chosen by hand: the pair's field map, made for the table
  // chosen before, is dropped.
  void ChooseDest(int row, const std::string& name);
  // The grid's pairs as they stand.
  TItemMapItems GridRows() const;
  // The field maps of the pairs (source table = field map text).
  const TStringList& FieldsMaps() const;

 private:
  TNToNItemMapOptions& Map() const;
  TNItemSourceSetOptions& SourceSet() const;
  TNItemDestSetOptions& DestSet() const;
  TTableItemMapDestColumnOptions& DestColumn() const;
  TStringList DestTables() const;
  void ShowRows(const TItemMapItems& rows);
  // The column matcher's field map for a pair into an existing table.
  void ConfigureRow(const TItemMapItem& row);
  void ConfigureRows(const TItemMapItems& rows, bool onlyUnmapped);

  TStringList destList_;
};

}  // namespace corvane
