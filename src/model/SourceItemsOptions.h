// TSourceItemsOptions: the names of the source items (tables) chosen for a
// many-item session, in the order chosen.
#pragma once

#include <string>
#include <vector>

#include "model/DataConvertModel.h"

namespace corvane {

class TSourceItemsOptions : public TDataConvertModel {
 public:
  std::string ClassName() const override { return "TSourceItemsOptions"; }

  std::vector<std::string> Items;

  // SelectedItems as a comma list.
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // SelectedItems, else Tables, else Collections (comma lists), else the
  // source names of the selected TableMaps entries.
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
};

}  // namespace corvane
