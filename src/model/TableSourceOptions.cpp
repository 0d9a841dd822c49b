// TTableSourceOptions.
#include "model/TableSourceOptions.h"

#include "app/StrUtil.h"
#include "dataflow/DBReader.h"
#include "dataflow/DBTableStruct.h"
#include "db/DBLogon.h"
#include "model/SessionDatabases.h"
#include "schema/DBDictionary.h"
#include "schema/DBHelper.h"
#include "schema/DBObjectFactory.h"

namespace corvane {

// The structure exists from construction on, and the table model's schema and ShowViews copies
// start from the schema model.
TTableSourceOptions::TTableSourceOptions() {
  tableStructure_ = std::make_unique<TDBTableStruct>();
  table_.SourceSchema = schema_.SourceSchema();
  table_.ShowViews = schema_.ShowViews();
}

TTableSourceOptions::~TTableSourceOptions() = default;

std::string TTableSourceOptions::Trim(const std::string& s) { return corvane::Trim(s); }

TDBHelper& TTableSourceOptions::Helper() {
  // The helper is created once, for the source database type at first use, and reused afterwards.
  if (!helper_) helper_ = TDBObjectFactory::CreateDBHelper(corvane::SourceDBType());
  return *helper_;
}

void TTableSourceOptions::SetSourceSchema(const std::string& schema) {
  schema_.SetSourceSchema(schema);
  table_.SourceSchema = schema;
}

void TTableSourceOptions::SetShowViews(bool value) {
  schema_.SetShowViews(value);
  table_.ShowViews = value;
}

// The item name and caption follow the table name.
void TTableSourceOptions::SetItemName(const std::string& name) {
  table_.SourceTable = name;
  ItemName = name;
  ItemCaption = name;
}

void TTableSourceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TSourceOptions::SaveToFile(fileName, section);
  schema_.SaveToFile(fileName, section);
  table_.SaveToFile(fileName, section);
}

void TTableSourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TSourceOptions::LoadFromFile(fileName, section);
  schema_.LoadFromFile(fileName, section);
  table_.LoadFromFile(fileName, section);
  table_.SourceSchema = schema_.SourceSchema();
  // The copies are reset from the schema model, so the schema model decides and the two agree
  // after a load.
  table_.ShowViews = schema_.ShowViews();
  ItemName = table_.SourceTable;
  ItemCaption = table_.SourceTable;
}

bool TTableSourceOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  // Base-class comparison comes last, after both sub-models.
  return schema_.SameAs(o.schema_) && table_.SameAs(o.table_) && TSourceOptions::SameAs(other);
}

void TTableSourceOptions::Describe(std::string& text) {
  TSourceOptions::Describe(text);
  text += "\r\nSource Field Data Type:\r\n" + FieldDataTypeLines();
  text += "\r\nSource Field DB Type:\r\n" + TableStructure().FieldDBTypes.Text();
}

TDataReader& TTableSourceOptions::DataReader() { return Reader(); }

std::string TTableSourceOptions::QualifiedName() {
  // Quoting and qualification of the schema and table are left to the helper.
  return Helper().QualifiedName(SourceSchema(), SourceTable());
}

void TTableSourceOptions::SetReaderStatement(const std::string& sql) {
  TDBReader& reader = DBReader();
  reader.SourceType = "Table";
  reader.SchemaName = SourceSchema();
  reader.TableName = SourceTable();
  reader.Sql = sql;
  // The item name follows the reader's table.
  ItemName = SourceTable();
  ItemCaption = SourceTable();
}

void TTableSourceOptions::PrepareReaderForAll() {
  SetReaderStatement("select * from " + QualifiedName());
}

bool TTableSourceOptions::RefreshFromDictionary() {
  TDBObjectFactory* db = SourceDatabase();
  // Any other database, or no database, gives false and changes nothing.
  if (!db || !SameText(db->GetDBType(), "Oracle")) return false;
  std::vector<TFieldDef> columns;
  // A failed describe returns before the clears, so the columns, preview and structure stay as
  // they were.
  if (!db->GetDictionary().DescribeTableRead(SourceSchema(), SourceTable(), columns)) return false;
  ColumnNames.clear();
  PreviewRows.clear();
  tableStructure_->Clear();
  PrepareReaderForAll();
  // The preview is cleared and the columns come from the dictionary alone; no rows are read.
  for (const TFieldDef& column : columns) ColumnNames.push_back(column.Name);
  TDBReader& reader = DBReader();
  reader.SampleColumns = std::move(columns);
  // The sample is keyed by the schema and table that PrepareReaderForAll just set, so
  // FillTableStructure can reuse it only for the same table.
  reader.SampleSchemaName = reader.SchemaName;
  reader.SampleTableName = reader.TableName;
  return true;
}

void TTableSourceOptions::PrepareReader() { SetReaderStatement(BuildSelectSql()); }

std::string TTableSourceOptions::BuildSelectSql() {
  std::vector<std::string> names = SelectedNames();
  // The fallbacks run selected names, then every column, then "select * from <qualified name>"
  // while no columns are known.
  if (names.empty()) names = ColumnNames;
  if (names.empty()) return "select * from " + QualifiedName();
  return "select " + Helper().QuoteNameList(names) + " from " + QualifiedName();
}

void TTableSourceOptions::FillTableStructure() {
  // tableStructure_ was created as a TDBTableStruct in the constructor, which the cast relies on.
  auto& s = static_cast<TDBTableStruct&>(TableStructure());
  s.Clear();
  s.SchemaName = SourceSchema();
  s.TableName = SourceTable();
  TDBObjectFactory* db = SourceDatabase();
  // Without a source database, the structure keeps only the schema and table names.
  if (!db) return;
  s.SetObjectFactory(db);
  // The preview just read this table's columns; the structure takes them.
  // Only from Oracle, which describes a result the same with rows as without:
  // SQLite types a column without a declared type by its first value.
  const TDBReader& reader = DBReader();
  const bool sampled = SameText(db->GetDBType(), "Oracle") && reader.SampleSchemaName == s.SchemaName &&
                       reader.SampleTableName == s.TableName;
  // Other databases, or a sample of another table, get null, and the structure is read afresh.
  s.FillStruct(sampled ? &reader.SampleColumns : nullptr);
  // The selection is applied only once the columns are known.
  if (!ColumnNames.empty()) {
    TStringList selected;
    for (const std::string& name : SelectedNames()) selected.Add(name);
    s.SetSelectedFields(selected);
  }
}

std::string TTableSourceOptions::GetDescription() {
  std::string database;
  if (TDBObjectFactory* db = SourceDatabase()) database = db->GetDBLogon().GetDescription();
  std::string schema = Trim(SourceSchema());
  // For example, schema " hr " and table "emp" give "DB: <logon>, Table: hr.emp"; a blank schema
  // gives "Table: emp".
  return "DB: " + database + ", Table: " + (schema.empty() ? "" : schema + ".") + Trim(SourceTable());
}

std::string TTableSourceOptions::GetItemName() const { return corvane::Trim(table_.SourceTable); }

}  // namespace corvane
