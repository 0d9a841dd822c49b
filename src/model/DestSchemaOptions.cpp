// TDestSchemaOptions.
#include "model/DestSchemaOptions.h"

#include "app/IniFile.h"
#include "model/SessionDatabases.h"
#include "schema/DBDictionary.h"
#include "schema/DBObjectFactory.h"

namespace corvane {

// When a destination database is connected, DestSchema starts as its dictionary's current schema.
// Without a connection it stays empty until it is loaded or set.
TDestSchemaOptions::TDestSchemaOptions() {
  if (TDBObjectFactory* db = ConnectedDestDatabase()) {
    DestSchema = db->GetDictionary().GetCurrentSchema();
  }
}

void TDestSchemaOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  ini.WriteString(section, "DestSchema", DestSchema);
}

void TDestSchemaOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  DestSchema = ini.ReadString(section, "DestSchema");
  // An empty DestSchema value falls back in the same way as a missing key. When both keys are
  // empty, DestSchema stays empty.
  if (DestSchema.empty()) DestSchema = ini.ReadString(section, "Schema");
}

bool TDestSchemaOptions::SameAs(const TDataConvertModel& other) const {
  // Only the schema name is compared, as an exact, case-sensitive string match.
  return DestSchema == SameClass(*this, other).DestSchema;
}

}  // namespace corvane
