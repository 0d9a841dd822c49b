// TSourceSchemaOptions.
#include "model/SourceSchemaOptions.h"

#include "app/IniFile.h"
#include "model/SessionDatabases.h"
#include "schema/DBDictionary.h"
#include "schema/DBObjectFactory.h"

namespace corvane {

TSourceSchemaOptions::TSourceSchemaOptions() {
  if (TDBObjectFactory* db = ConnectedSourceDatabase()) {
    sourceSchema_ = db->GetDictionary().GetCurrentSchema();
  }
  RebuildTableList();
}

void TSourceSchemaOptions::SetSourceSchema(const std::string& schema) { sourceSchema_ = schema; }

void TSourceSchemaOptions::SetShowViews(bool value) {
  if (value == showViews_) return;
  showViews_ = value;
  RebuildTableList();
}

void TSourceSchemaOptions::RebuildTableList() {
  tableList_.Clear();
  TDBObjectFactory* db = ConnectedSourceDatabase();
  if (!db) return;
  TDBDictionary& dictionary = db->GetDictionary();
  tableList_ = dictionary.GetTables(sourceSchema_);
  if (showViews_) {
    for (const std::string& view : dictionary.GetViews(sourceSchema_)) tableList_.Add(view);
  }
}

void TSourceSchemaOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  ini.BeginUpdate();
  ini.WriteString(section, "SourceSchema", sourceSchema_);
  ini.WriteBool(section, "ShowViews", showViews_);
  ini.EndUpdate();
}

void TSourceSchemaOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  sourceSchema_ = ini.ReadString(section, "SourceSchema");
  if (sourceSchema_.empty()) sourceSchema_ = ini.ReadString(section, "Schema");
  showViews_ = ini.ReadBool(section, "ShowViews", false);
  RebuildTableList();
}

bool TSourceSchemaOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return sourceSchema_ == o.sourceSchema_ && showViews_ == o.showViews_;
}

}  // namespace corvane
