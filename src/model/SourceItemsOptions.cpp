// TSourceItemsOptions.
#include "model/SourceItemsOptions.h"

#include "app/IniFile.h"
#include "model/ItemMapItem.h"
#include "model/SessionValueForms.h"

namespace corvane {

void TSourceItemsOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  // A name holding a blank or a comma is written quoted.
  ini.WriteString(section, "SelectedItems", JoinCommaList(Items));
}

void TSourceItemsOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  Items.clear();
  // The first non-empty key wins, so an empty SelectedItems= falls through to Tables and then
  // Collections.
  for (const char* key : {"SelectedItems", "Tables", "Collections"}) {
    std::string value = ini.ReadString(section, key);
    if (!value.empty()) {
      Items = SplitCommaList(value);
      return;
    }
  }
  // As the load tests show, rows whose flag is 0 are left out, so their source names are not
  // chosen.
  for (const TItemMapItem& row : ParseTableMaps(ini.ReadString(section, "TableMaps"))) {
    Items.push_back(row.SourceItem);
  }
}

bool TSourceItemsOptions::SameAs(const TDataConvertModel& other) const {
  return Items == SameClass(*this, other).Items;
}

}  // namespace corvane
