// TDestTableOptions.
#include "model/DestTableOptions.h"

#include "app/IniFile.h"
#include "app/StrUtil.h"

namespace corvane {

namespace {
// An entry's index is the code written to the file. Reordering these entries would change the
// meaning of files already saved.
const char* const kLoadTypes[] = {"Append", "Replace", "Update", "Upsert"};
}

int TDestTableOptions::LoadTypeCode(const std::string& loadType) {
  for (int i = 0; i < 4; ++i) {
    // The text is trimmed before comparing, so " Update " matches index 2.
    if (SameText(Trim(loadType), kLoadTypes[i])) return i;
  }
  return -1;
}

void TDestTableOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  int code = LoadTypeCode(LoadType);
  // An unset load type must never turn into "Replace", which empties the
  // table on the next run.
  if (code < 0) {
    code = 0;
    // The field itself is rewritten as well, so the model matches the code just saved.
    LoadType = kLoadTypes[0];
  }
  TIniFile ini(fileName);
  ini.BeginUpdate();
  ini.WriteString(section, "DestTable", DestTable);
  ini.WriteInteger(section, "LoadType", code);
  // For Append and Replace no UpdateKey is written, though the field keeps its value in memory.
  if (code == 2 || code == 3) ini.WriteString(section, "UpdateKey", UpdateKey);
  ini.WriteString(section, "SaveToSqlFile", SaveToSqlFile);
  ini.WriteString(section, "SqlToSqlEncoding", SqlToSqlEncoding);
  ini.EndUpdate();
}

void TDestTableOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  DestTable = ini.ReadString(section, "DestTable");
  // DestTable falls back to the Table key when it is empty.
  if (DestTable.empty()) DestTable = ini.ReadString(section, "Table");
  int code = ini.ReadInteger(section, "LoadType", 0);
  // A code of -1 or 7, for example, keeps the previous LoadType rather than clearing it.
  if (code >= 0 && code <= 3) LoadType = kLoadTypes[code];
  UpdateKey = ini.ReadString(section, "UpdateKey");
  SaveToSqlFile = ini.ReadString(section, "SaveToSqlFile");
  SqlToSqlEncoding = ini.ReadString(section, "SqlToSqlEncoding");
}

bool TDestTableOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  // DestSchema is not part of the comparison.
  return DestTable == o.DestTable && LoadType == o.LoadType && UpdateKey == o.UpdateKey &&
         SaveToSqlFile == o.SaveToSqlFile && SqlToSqlEncoding == o.SqlToSqlEncoding;
}

}  // namespace corvane
