// TDestBatchDBOptions.
#include "model/DestBatchDBOptions.h"

#include "app/IniFile.h"

namespace corvane {

void TDestBatchDBOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  // The text is written as it is held, so a file read with "0" is saved back as "Replace".
  ini.WriteString(section, "LoadType", LoadType);
}

void TDestBatchDBOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  LoadType = ini.ReadString(section, "LoadType");
  // Any other stored text, such as "Struct Only" or an empty value, is kept unchanged.
  if (LoadType == "0") {
    LoadType = "Replace";
  } else if (LoadType == "1") {
    LoadType = "Append";
  }
}

bool TDestBatchDBOptions::SameAs(const TDataConvertModel& other) const {
  // SameClass raises for another class; the load types compare with case.
  return LoadType == SameClass(*this, other).LoadType;
}

}  // namespace corvane
