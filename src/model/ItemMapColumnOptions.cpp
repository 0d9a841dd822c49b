// Table map columns.
#include "model/ItemMapColumnOptions.h"

#include "app/Errors.h"
#include "app/IniFile.h"
#include "app/StrUtil.h"
#include "model/ColumnMatcher.h"
#include "model/DestSetOptions.h"
#include "model/FieldsMapStringTranslator.h"
#include "model/SessionDatabases.h"
#include "model/SessionValueForms.h"
#include "model/SourceSetOptions.h"
#include "model/TableDestOptions.h"
#include "schema/CreateDestTableCommand.h"
#include "schema/DBDictionary.h"
#include "schema/DBObjectFactory.h"

namespace corvane {

std::vector<std::string> TItemMapSourceColumnOptions::SourceNames() const {
  std::vector<std::string> names;
  // With no rows attached, the list is empty.
  if (rows_) {
    for (const auto& row : *rows_) names.push_back(row.SourceItem);
  }
  return names;
}

void TItemMapSourceColumnOptions::RebuildRows(const std::vector<std::string>& names) {
  if (!rows_) return;
  rows_->clear();
  // Any destinations the old rows had are lost.
  for (const std::string& name : names) rows_->push_back({true, name, ""});
}

void TTableItemMapSourceColumnOptions::LoadFromFile(const std::string& fileName,
                                                    const std::string& section) {
  TIniFile ini(fileName);
  std::vector<std::string> names;
  // The first key with a non-empty value wins. For example, an empty SelectedItems and a
  // SelectedTables of "A,B" give rows A and B.
  for (const char* key : {"SelectedItems", "SelectedTables", "Tables"}) {
    std::string value = ini.ReadString(section, key);
    if (!value.empty()) {
      names = SplitCommaList(value);
      break;
    }
  }
  // When no key has a value, names is empty and the rows are cleared.
  RebuildRows(names);
}

TTableItemMapDestColumnOptions::TTableItemMapDestColumnOptions() = default;
TTableItemMapDestColumnOptions::~TTableItemMapDestColumnOptions() = default;

namespace {

// A null destSet also fails the dynamic_cast and raises EConfigError.
TNItemDestSetOptions& ManyDestSet(TDestSetOptions* destSet) {
  auto* set = dynamic_cast<TNItemDestSetOptions*>(destSet);
  if (!set) throw EConfigError("The table map needs a destination schema.");
  return *set;
}

TSourceOptions& CurrentSource(TSourceSetOptions* sourceSet) {
  if (!sourceSet) throw EConfigError("The table map has no source set.");
  return sourceSet->SourceOptions();
}

TTableDestOptions& CurrentTableDest(TDestSetOptions* destSet) {
  // A null destSet and a destination of another kind both raise the same EConfigError.
  auto* dest = destSet ? dynamic_cast<TTableDestOptions*>(&destSet->DestOptions()) : nullptr;
  if (!dest) throw EConfigError("The table map needs a table destination.");
  return *dest;
}

}  // namespace

std::string TTableItemMapDestColumnOptions::EnsureDestTable(const std::string& name) {
  TDestSetContainOptions& container = ManyDestSet(destSet_).Container();
  // Both are reset before the lookup, so a failing creation leaves IsNewTable false and no command
  // left over from an earlier pair.
  IsNewTable = false;
  createCommand_.reset();
  // The table is looked for under the name the destination set will use.
  const std::string safeName = container.SafeTableName(name);
  container.RefreshTable(safeName);
  // An existing table returns the caller's name, not the safe name.
  if (!container.IsNewTable(safeName)) return name;
  TDBObjectFactory* dest = DestDatabase();
  if (!dest) throw EConfigError("No destination database to create table \"" + name + "\" in.");
  // The source database is optional; without it the command gets a null dictionary.
  TDBObjectFactory* source = SourceDatabase();
  auto command = std::make_unique<TCreateDestTableCommand>(
      *dest, source ? &source->GetDictionary() : nullptr);
  TSourceOptions& sourceOptions = CurrentSource(sourceSet_);
  auto* schema = dynamic_cast<TSchemaContainOptions*>(&container);
  // The schema is empty when the container is not a schema container.
  std::string created = command->CreateFromSourceTable(
      SourceDBType(), sourceOptions.SourceSchemaName(), name, schema ? schema->DestSchema() : "",
      DestDBType(), sourceOptions.SourceTableName());
  // These are set only after CreateFromSourceTable returns without raising.
  IsNewTable = true;
  createCommand_ = std::move(command);
  return created;
}

void TTableItemMapDestColumnOptions::ApplyFieldMap(const std::string& sourceTable,
                                                   bool matchWhenUnmapped) {
  TSourceOptions& source = CurrentSource(sourceSet_);
  TTableDestOptions& dest = CurrentTableDest(destSet_);
  TFieldsMapStringTranslator translator(source, dest);
  if (IsNewTable) {
    // A freshly created table takes every source column into every field, and that map is stored
    // under the source name.
    source.SelectAllColumns();
    dest.SelectAllDestFields();
    FieldsMaps.SetValue(sourceTable, translator.ToText());
    return;
  }
  std::string text = FieldsMaps.Value(sourceTable);
  if (text.empty()) {
    if (!matchWhenUnmapped) {
      throw ECorvaneError("No field map is stored for source table \"" + sourceTable +
                          "\" (destination table \"" + dest.GetItemName() +
                          "\"); map its fields in the session's wizard.");
    }
    TFieldMapRows rows = TColumnMatcher::MatchColumns(source, dest);
    // A column the matcher found no field for is not converted.
    for (auto& row : rows) row.Selected = row.Selected && !row.DestField.empty();
    text = FieldMapRowsToText(rows);
    // The matched map is stored, so later runs reuse it instead of matching again.
    FieldsMaps.SetValue(sourceTable, text);
  }
  // FromText replaces the current source selection and destination fields with the map's.
  translator.FromText(text);
}

void TTableItemMapDestColumnOptions::AfterConvertOne(int index) {
  // The command kept by EnsureDestTable stays alive until the next EnsureDestTable, so its indexes
  // can be built here. index is not used.
  if (IsNewTable && createCommand_) createCommand_->CreateIndexes();
}

std::string TTableItemMapDestColumnOptions::DestItemAt(int index) const {
  // A missing row list or an out-of-range index gives an empty name.
  if (!rows_ || index < 0 || index >= static_cast<int>(rows_->size())) return "";
  return (*rows_)[index].DestItem;
}

void TTableItemMapDestColumnOptions::SaveToFile(const std::string& fileName,
                                                const std::string& section) {
  TIniFile ini(fileName);
  ini.BeginUpdate();
  // With no rows attached, TableMaps is written empty.
  ini.WriteString(section, "TableMaps", rows_ ? FormatTableMaps(*rows_) : "");
  ini.WriteString(section, "FieldsMaps", JoinCommaList(FieldsMaps.Lines()));
  ini.EndUpdate();
}

void TTableItemMapDestColumnOptions::LoadFromFile(const std::string& fileName,
                                                  const std::string& section) {
  TIniFile ini(fileName);
  // The rows are replaced only when a row list is attached, but FieldsMaps is always cleared and
  // reloaded.
  if (rows_) *rows_ = ParseTableMaps(ini.ReadString(section, "TableMaps"));
  FieldsMaps.Clear();
  // Entries are split at every comma once the quotes are gone; the comma
  // list's quoting only protects blanks inside an entry.
  std::string value = ReplaceAll(NormalizeMapSeparators(ini.ReadString(section, "FieldsMaps")), "\"", "");
  if (value.empty()) return;
  for (const std::string& entry : Split(value, ',')) {
    // Empty entries, such as those between doubled commas, are skipped.
    if (!entry.empty()) FieldsMaps.Add(entry);
  }
}

bool TTableItemMapDestColumnOptions::SameAs(const TDataConvertModel& other) const {
  // Only the field maps are compared, not the table map rows.
  return FieldsMaps == SameClass(*this, other).FieldsMaps;
}

}  // namespace corvane
