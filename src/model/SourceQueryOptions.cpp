// TSourceQueryOptions.
#include "model/SourceQueryOptions.h"

#include "app/IniFile.h"
#include "app/StrUtil.h"
#include "model/SessionValueForms.h"

namespace corvane {

void TSourceQueryOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  ini.WriteString(section, "Sql", EncodeLineBreaks(Sql));
}

void TSourceQueryOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  Sql = DecodeLineBreaks(ini.ReadString(section, "Sql"));
}

bool TSourceQueryOptions::SameAs(const TDataConvertModel& other) const {
  return Trim(Sql) == Trim(SameClass(*this, other).Sql);
}

}  // namespace corvane
