// Destination set containers.
#include "model/DestSetContainOptions.h"

#include "app/Errors.h"
#include "app/StrUtil.h"
#include "model/SessionDatabases.h"
#include "model/TableDestOptions.h"
#include "schema/DBDictionary.h"
#include "schema/DBObjectFactory.h"

namespace corvane {

// Backslashes are replaced first, then slashes, and every other character is kept. For example,
// "a\b/c" becomes "a_b_c".
std::string TDestSetContainOptions::SafeTableName(const std::string& name) const {
  return ReplaceAll(ReplaceAll(name, "\\", "_"), "/", "_");
}

// tableList_ starts with the tables of the schema that schema_ took from the connected destination
// in its own constructor.
TSchemaContainOptions::TSchemaContainOptions() { Refresh(); }

void TSchemaContainOptions::Refresh() {
  // The list is cleared first so that, without a connected destination, it is empty and IsNewTable
  // reports every name as new.
  tableList_.Clear();
  if (TDBObjectFactory* db = ConnectedDestDatabase()) {
    tableList_ = db->GetDictionary().GetTables(schema_.DestSchema);
  }
}

void TSchemaContainOptions::RefreshTable(const std::string& name) {
  TDBObjectFactory* db = ConnectedDestDatabase();
  if (!db) {
    tableList_.Clear();
    return;
  }
  const bool exists = db->GetDictionary().HasTable(schema_.DestSchema, name);
  // The loop walks backwards so that Delete(i) shifts only entries already visited. Every SameText
  // match is removed, so earlier spellings of the name do not pile up. The name is then added
  // once, in the caller's spelling, when the dictionary has it.
  for (size_t i = tableList_.Count(); i-- > 0;) {
    if (SameText(tableList_[i], name)) tableList_.Delete(i);
  }
  if (exists) tableList_.Add(name);
}

void TSchemaContainOptions::SelectItem(TDestOptions& dest, const std::string& name) {
  auto* table = dynamic_cast<TTableDestOptions*>(&dest);
  if (!table) throw EConfigError("TSchemaContainOptions: the inner destination is no table destination.");
  table->SetDestSchema(schema_.DestSchema);
  table->SetDestTable(SafeTableName(name));
  table->SetLoadType(batch_.LoadType);
  // The previous table's field list is dropped so that it is not carried over into this table
  // before Refresh.
  table->ClearDestFields();
  table->Refresh();
}

bool TSchemaContainOptions::IsNewTable(const std::string& name) const {
  // Only the cached list is consulted, so callers need RefreshTable or Refresh first for a current
  // answer.
  return !tableList_.Contains(name);
}

std::string TSchemaContainOptions::GetDescription() {
  if (!schema_.DestSchema.empty()) return schema_.DestSchema;
  if (TDBObjectFactory* db = ConnectedDestDatabase()) return db->GetDictionary().GetDatabase();
  return "";
}

void TSchemaContainOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  schema_.SaveToFile(fileName, section);
  batch_.SaveToFile(fileName, section);
}

void TSchemaContainOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  schema_.LoadFromFile(fileName, section);
  batch_.LoadFromFile(fileName, section);
  // The table list is rebuilt for the loaded schema, because the list from construction belongs to
  // the connection's current schema.
  Refresh();
}

bool TSchemaContainOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return schema_.SameAs(o.schema_) && batch_.SameAs(o.batch_);
}

}  // namespace corvane
