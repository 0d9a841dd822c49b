// The field map grid of the destination table page: one row per source
// column with its Include tick, the destination field it feeds and the
// format of that field's values. The rows themselves and every rule about
// them live in TTableFieldMap; the controller shows them and reads them back.
#pragma once

#include <memory>
#include <string>

#include "model/TableFieldMap.h"
#include "ui/DataConvertController.h"

namespace corvane {

class TSourceOptions;
class TTableDestOptions;

class TFieldMapController : public TDataConvertController {
 public:
  std::string ClassName() const override { return "TFieldMapController"; }
  virtual void SetSourceOptions(TSourceOptions* source) {}
  virtual void SetDestOptions(TTableDestOptions* dest) {}
  // The source set changed / the destination set changed.
  virtual void SourceChanged() {}
  virtual void DestChanged() {}
};

class TNullFieldMapController : public TFieldMapController {
 public:
  std::string ClassName() const override { return "TNullFieldMapController"; }
};

class TTableFieldMapController : public TFieldMapController {
 public:
  std::string ClassName() const override { return "TTableFieldMapController"; }
  void SetSourceOptions(TSourceOptions* source) override { map_.SetSourceOptions(source); }
  void SetDestOptions(TTableDestOptions* dest) override { map_.SetDestOptions(dest); }
  void CreateView() override;
  void ViewToOptions() override;
  void OptionsToView() override;
  bool ValidateOptions() override;
  void SourceChanged() override;
  void DestChanged() override;

  std::string SuggestRowFormat(const std::string& destField, int row) const {
    return map_.SuggestRowFormat(destField, row);
  }
  // The grid's rows as they stand.
  TFieldMapRows GridRows() const;
  // Chooses a field in a row as the user would (the format follows).
  void ChooseField(int row, const std::string& destField);
  void SelectAll(bool selected);
  // Shows rows made elsewhere (a stored field map) against the
  // destination's fields.
  void ShowMap(const TFieldMapRows& rows);
  const TTableFieldMap& Map() const { return map_; }

 private:
  // The rows into the grid.
  void ShowRows();
  void ReadRows();
  void ShowFormatColumn();

  TTableFieldMap map_;
  bool showing_ = false;
};

}  // namespace corvane
