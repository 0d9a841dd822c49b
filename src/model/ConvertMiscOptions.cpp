// TConvertMiscOptions.
#include "model/ConvertMiscOptions.h"

#include <cstdio>

#include "app/AppData.h"
#include "app/IniFile.h"
#include "app/Platform.h"

namespace corvane {

// The date comes from Clock(), so a fixed clock gives a fixed name: for 7 March 2024 the result is
// the data folder plus "20240307.log".
std::string TConvertMiscOptions::DefaultLogFileName() {
  TLocalTime now = Clock().LocalNow();
  char date[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", now.year, now.month, now.day);
  return ProductDataFolder() + date + ".log";
}

void TConvertMiscOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  ini.BeginUpdate();
  ini.WriteInteger(section, "ErrorsToAllow", ErrorsToAllow);
  ini.WriteString(section, "LogFile", LogFile);
  ini.EndUpdate();
}

void TConvertMiscOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  // A file without a LogFile key reads it through ReadString's default, while a missing
  // ErrorsToAllow falls back to 50.
  ErrorsToAllow = ini.ReadInteger(section, "ErrorsToAllow", kDefaultErrorsToAllow);
  LogFile = ini.ReadString(section, "LogFile");
}

bool TConvertMiscOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  // The comparison covers exactly the two fields that SaveToFile persists.
  return ErrorsToAllow == o.ErrorsToAllow && LogFile == o.LogFile;
}

}  // namespace corvane
