// TTableDestOptions.
#include "model/TableDestOptions.h"

#include "app/Errors.h"
#include "app/GlobalStores.h"
#include "app/IniFile.h"
#include "app/StrUtil.h"
#include "dataflow/DBConvertObjectFactory.h"
#include "dataflow/DBTableStruct.h"
#include "dataflow/SqlWriter.h"
#include "dataflow/UniDBWriter.h"
#include "db/DBLogon.h"
#include "model/SessionDatabases.h"
#include "model/SessionValueForms.h"
#include "schema/DBObjectFactory.h"

namespace corvane {

// The structure exists from construction on, so Structure() and Refresh can dereference it without
// a null check; the table model's schema copy starts equal to the schema model's.
TTableDestOptions::TTableDestOptions() : structure_(std::make_unique<TDBTableStruct>()) {
  table_.DestSchema = schema_.DestSchema;
}

TTableDestOptions::~TTableDestOptions() = default;

void TTableDestOptions::SetDestSchema(const std::string& schema) {
  schema_.DestSchema = schema;
  // Both copies must match: SameAs compares both models, and Refresh reads the schema from
  // schema_.
  table_.DestSchema = schema;
}

bool TTableDestOptions::IsDateField(const std::string& name) const {
  TFieldType type = ftUnknown;
  // A name absent from the structure, for example before any Refresh, fails TryGet and gives
  // false.
  return structure_->FieldDataTypes.TryGet(name, &type) && IsDateTimeType(type);
}

void TTableDestOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  schema_.SaveToFile(fileName, section);
  table_.SaveToFile(fileName, section);
  std::vector<std::string> items;
  items.reserve(FieldNames.Count());
  // Each item holds four fields: name, database type, format and NULLIF. The database type comes
  // from the structure as of the last Refresh, and ParseDestFields ignores it when reading.
  for (const std::string& name : FieldNames) {
    items.push_back(JoinRecord(
        {name, structure_->FieldDBTypes.Value(name), FieldFormats.Value(name), FieldNullIfs.Value(name)}));
  }
  TIniFile ini(fileName);
  ini.WriteString(section, "DestFields", JoinBarList(items));
}

void TTableDestOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  schema_.LoadFromFile(fileName, section);
  table_.LoadFromFile(fileName, section);
  // Whatever schema the table model read is overwritten, so the schema model decides and the two
  // copies agree after a load.
  table_.DestSchema = schema_.DestSchema;
  TIniFile ini(fileName);
  std::string value = ini.ReadString(section, "DestFields");
  if (value.empty()) value = ini.ReadString(section, "Fields");
  ParseDestFields(value);
}

void TTableDestOptions::ParseDestFields(const std::string& value) {
  // The list is cleared first, so a load replaces the fields rather than adding to them; an empty
  // value leaves no fields.
  ClearDestFields();
  // The separator is detected once from the whole value and used for every item.
  const char sep = SniffFieldSeparator(value);
  for (const std::string& item : SplitBarList(value)) {
    std::vector<std::string> fields = SplitRecord(item, sep);
    if (fields.size() < 3) throw EFileError("TTableDestOptions.LoadFromFile, Parse Fields Error.");
    const std::string& name = fields[0];
    // The database type (field 1) is the table's business, not the file's.
    std::string format = fields.size() >= 4 ? fields[2] : std::string();
    // With four or more fields, for example {"HIREDATE", db type, "yyyy-mm-dd", ""}, field 2 is
    // the format and field 3 the NULLIF. With exactly three, for example {"SAL", db type, "0"},
    // there is no format and field 2 is the NULLIF "0".
    const std::string& nullIf = fields.size() >= 4 ? fields[3] : fields[2];
    FieldNames.Add(name);
    // Empty formats and NULLIF texts are not stored, so these maps hold only non-empty entries.
    if (!format.empty()) FieldFormats.SetValue(name, format);
    if (!nullIf.empty()) FieldNullIfs.SetValue(name, nullIf);
  }
}

bool TTableDestOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return schema_.SameAs(o.schema_) && table_.SameAs(o.table_) && TDestOptions::SameAs(other);
}

void TTableDestOptions::Refresh() {
  // Every full refresh clears refreshKept_, including the early returns below.
  refreshKept_ = false;
  TDBTableStruct& s = *structure_;
  // The structure is cleared before the early returns, so a blank table or a missing database
  // leaves it empty rather than holding the previous table.
  s.Clear();
  if (Trim(table_.DestTable).empty()) return;
  s.SchemaName = schema_.DestSchema;
  s.TableName = table_.DestTable;
  s.LoadType = table_.LoadType;
  s.UpdateKey = table_.UpdateKey;
  TDBObjectFactory* db = DestDatabase();
  if (!db) return;
  s.SetObjectFactory(db);
  s.FillStruct();
  // The selection is applied after FillStruct because it restricts the columns that FillStruct
  // just read.
  ApplyFieldSelection();
}

void TTableDestOptions::RefreshForConvert(bool kept) {
  TDBTableStruct& s = *structure_;
  // The read structure is reused only when kept is requested and it was filled from the current
  // destination factory, table and schema. Any difference, or a blank table name, forces a full
  // Refresh.
  const bool sameTable = kept && !Trim(table_.DestTable).empty() && s.ObjectFactory() != nullptr &&
                         s.ObjectFactory() == DestDatabase() && s.TableName == table_.DestTable &&
                         s.SchemaName == schema_.DestSchema;
  if (!sameTable) {
    Refresh();
    return;
  }
  // As Refresh leaves it before the selection: every column, no formats.
  s.LoadType = table_.LoadType;
  s.UpdateKey = table_.UpdateKey;
  s.SetSelectedFields(s.AllFieldNames);
  s.FieldFormats.Clear();
  s.FieldNullIfs.Clear();
  s.NumericFields.Clear();
  ApplyFieldSelection();
}

void TTableDestOptions::ApplyFieldSelection() {
  // With no mapped fields, the structure keeps the selection that FillStruct or RefreshForConvert
  // left.
  if (FieldNames.Empty()) return;
  TDBTableStruct& s = *structure_;
  s.SetSelectedFields(FieldNames);
  s.FieldFormats = FieldFormats;
  s.FieldNullIfs = FieldNullIfs;
}

void TTableDestOptions::Describe(std::string& text) {
  TDataConvertModel::Describe(text);
  std::string types;
  // Only selected fields with a known data type are listed; the DB type list that follows covers
  // every field.
  for (const std::string& name : structure_->SelectedFields) {
    TFieldType type = ftUnknown;
    if (!structure_->FieldDataTypes.TryGet(name, &type)) continue;
    if (!types.empty()) types += "\r\n";
    types += name + "=" + std::string(FieldTypeName(type));
  }
  text += "\r\nDest Field Data Type:\r\n" + types;
  text += "\r\nDest All Field DB Type:\r\n" + structure_->FieldDBTypes.Text();
}

void TTableDestOptions::PrepareWriter() {
  // A set SaveToSqlFile takes precedence over the database. The SQL writer is created once and
  // re-pointed at the file, the encoding and the structure on each call.
  if (!table_.SaveToSqlFile.empty()) {
    if (!sqlWriter_) sqlWriter_ = std::make_unique<TSqlWriter>();
    sqlWriter_->SetFileName(table_.SaveToSqlFile);
    sqlWriter_->SetEncoding(table_.SqlToSqlEncoding);
    sqlWriter_->SetTableStruct(structure_.get());
    dataWriter_ = sqlWriter_.get();
    return;
  }
  if (!dbWriter_) {
    // The database writer is created on first use and reused afterwards. Without a destination
    // factory, this throws EConfigError.
    if (!DestDBConvertObjectFactory) throw EConfigError("No destination database to write into.");
    dbWriter_ = DestDBConvertObjectFactory->NewDataWriter();
  }
  dbWriter_->SetTableStruct(structure_.get());
  dataWriter_ = dbWriter_.get();
}

bool TTableDestOptions::CopiesData() const { return !SameText(table_.LoadType, "Struct Only"); }

std::string TTableDestOptions::GetDescription() {
  std::string database;
  if (TDBObjectFactory* db = DestDatabase()) database = db->GetDBLogon().GetDescription();
  std::string schema = Trim(schema_.DestSchema);
  // For example, schema " dbo " and table "emp " give "DB: <logon>, Table: dbo.emp"; a blank
  // schema gives "Table: emp". The database part is empty without a destination database.
  return "DB: " + database + ", Table: " + (schema.empty() ? "" : schema + ".") + Trim(table_.DestTable);
}

std::string TTableDestOptions::GetItemName() const { return Trim(table_.DestTable); }

void TTableDestOptions::SelectAllDestFields() {
  ClearDestFields();
  for (const std::string& name : structure_->AllFieldNames) {
    // Every field starts with the auto-detect format and an empty NULLIF.
    AddDestField(name, std::string(kAutoDetectFormat), "", false);
  }
}

}  // namespace corvane
