// TSourceTableOptions.
#include "model/SourceTableOptions.h"

#include "app/IniFile.h"

namespace corvane {

// Writes only SourceTable; the SourceSchema and ShowViews copies are not stored under this section
// by this method.
void TSourceTableOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  ini.WriteString(section, "SourceTable", SourceTable);
}

void TSourceTableOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  SourceTable = ini.ReadString(section, "SourceTable");
  // An empty stored SourceTable counts as missing, so a blank value also falls back to the older
  // key.
  if (SourceTable.empty()) SourceTable = ini.ReadString(section, "Table");
}

bool TSourceTableOptions::SameAs(const TDataConvertModel& other) const {
  // Only SourceTable is compared; TTableSourceOptions compares the schema model separately.
  return SourceTable == SameClass(*this, other).SourceTable;
}

}  // namespace corvane
