// The Oracle dictionary.
#include "schema/OracleDBDictionary.h"

#include "app/Log.h"
#include "app/StrUtil.h"
#include "db/access/Query.h"

namespace corvane {

namespace {

// A name as the text of a '...' literal: dequoted, every "'" doubled.
std::string Literal(const std::string& name) {
  return ReplaceAll(TOracleDBDictionary::TrimAndDequote(name), "'", "''");
}

bool HasName(const std::string& name) { return !TOracleDBDictionary::TrimAndDequote(name).empty(); }

}  // namespace

std::string TOracleDBDictionary::TrimAndDequote(const std::string& name) {
  std::string s = Trim(name);
  if (s.empty() || s[0] != '"') return s;
  s.erase(0, 1);
  if (!s.empty() && s.back() == '"') s.pop_back();
  return ReplaceAll(s, "\"\"", "\"");
}

std::string TOracleDBDictionary::SchemasSql() {
  return "select username from sys.all_users  union all  select 'PUBLIC' username from dual  order by 1";
}

std::string TOracleDBDictionary::CurrentSchemaSql() {
  return "select SYS_CONTEXT('USERENV','CURRENT_SCHEMA') CURRENT_SCHEMA from dual";
}

std::string TOracleDBDictionary::FieldTypesSql(const std::string& schema, const std::string& table) {
  std::string sql = "SELECT COLUMN_NAME,DATA_TYPE FROM ALL_TAB_COLUMNS WHERE TABLE_NAME='" + Literal(table) + "' ";
  if (HasName(schema)) sql += " and OWNER='" + Literal(schema) + "' ";
  return sql + " order by COLUMN_ID";
}

std::string TOracleDBDictionary::ColumnsSql(const std::string& schema, const std::string& table) {
  std::string sql =
      "SELECT COLUMN_NAME,DATA_TYPE,CHAR_LENGTH,DATA_PRECISION,DATA_SCALE, NULLABLE, DATA_DEFAULT "
      "FROM ALL_TAB_COLUMNS WHERE TABLE_NAME='" +
      Literal(table) + "' ";
  if (HasName(schema)) sql += " and OWNER='" + Literal(schema) + "' ";
  return sql + " order by COLUMN_ID";
}

std::string TOracleDBDictionary::IndexesSql(const std::string& schema, const std::string& table) {
  std::string sql =
      "SELECT c.column_name, i.index_name, i.uniqueness FROM user_ind_columns c, user_indexes i "
      "where c.index_name=i.index_name and c.table_name=i.table_name and i.TABLE_NAME='" +
      Literal(table) + "' ";
  if (HasName(schema)) sql += " and i.TABLE_OWNER='" + Literal(schema) + "' ";
  return sql;
}

std::string TOracleDBDictionary::PrimaryKeySql(const std::string& schema, const std::string& table) {
  std::string sql =
      "SELECT cols.column_name FROM all_constraints cons, all_cons_columns cols "
      "WHERE cons.constraint_type = 'P' AND cons.constraint_name = cols.constraint_name "
      "AND cons.table_name = cols.table_name AND cons.owner = cols.owner AND cons.table_name='" +
      Literal(table) + "' ";
  if (HasName(schema)) sql += "AND cons.owner='" + Literal(schema) + "' ";
  return sql;
}

TStringList TOracleDBDictionary::GetSchemas() {
  TStringList schemas;
  auto query = CreateQuery();
  query->SetSql(SchemasSql());
  if (query->Open()) {
    for (; !query->Eof(); query->Next()) schemas.Add(query->AsString(0));
  }
  return schemas;
}

std::string TOracleDBDictionary::GetCurrentSchema() {
  try {
    auto query = CreateQuery();
    query->SetSql(CurrentSchemaSql());
    if (query->Open() && !query->Eof()) return Trim(query->AsString(0));
  } catch (const std::exception&) {
    // Without the session context there is no current schema to offer.
  }
  return "";
}

TStringList TOracleDBDictionary::GetDBFieldTypes(const std::string& schema, const std::string& table) {
  TStringList types;
  auto query = CreateQuery();
  query->SetSql(FieldTypesSql(schema, table));
  if (!query->Open()) return types;
  int nameIndex = query->FieldByName("COLUMN_NAME");
  int typeIndex = query->FieldByName("DATA_TYPE");
  for (; !query->Eof(); query->Next()) types.SetValue(query->AsString(nameIndex), query->AsString(typeIndex));
  return types;
}

TTableInfo TOracleDBDictionary::GetTableInfo(const std::string& schema, const std::string& table) {
  TLog::Global().Info("TOracleDBDictionary.GetTableInfo: " + schema + "." + table);
  TTableInfo info;
  info.SchemaName = schema;
  info.TableName = table;
  ReadOracleColumns(schema, table, info);
  ReadOracleIndexes(schema, table, info);
  ReadPrimaryKey(schema, table, info);
  return info;
}

void TOracleDBDictionary::ReadOracleColumns(const std::string& schema, const std::string& table,
                                            TTableInfo& info) {
  auto query = CreateQuery();
  query->SetSql(ColumnsSql(schema, table));
  if (!query->Open()) return;
  int nameIndex = query->FieldByName("COLUMN_NAME");
  int typeIndex = query->FieldByName("DATA_TYPE");
  int lengthIndex = query->FieldByName("CHAR_LENGTH");
  int precisionIndex = query->FieldByName("DATA_PRECISION");
  int scaleIndex = query->FieldByName("DATA_SCALE");
  int nullableIndex = query->FieldByName("NULLABLE");
  int defaultIndex = query->FieldByName("DATA_DEFAULT");
  for (; !query->Eof(); query->Next()) {
    std::string type = LowerCase(query->AsString(typeIndex));
    std::string text = type;
    if (type == "number") {
      text = "number(" + query->AsString(precisionIndex) + "," + query->AsString(scaleIndex) + ")";
    } else if (type.find("char") != std::string::npos) {
      text = type + "(" + query->AsString(lengthIndex) + ")";
    }
    std::string name = query->AsString(nameIndex);
    if (info.FieldNames.IndexOf(name) < 0) info.FieldNames.Add(name);
    info.FieldTypes.SetValue(name, text);
    info.NotNulls.SetFlag(name, query->AsString(nullableIndex) == "N");
    info.DefaultValues.SetValue(name, query->AsString(defaultIndex));
    info.IndexKinds.SetValue(name, "No");
  }
}

void TOracleDBDictionary::ReadOracleIndexes(const std::string& schema, const std::string& table,
                                            TTableInfo& info) {
  auto query = CreateQuery();
  query->SetSql(IndexesSql(schema, table));
  if (!query->Open()) return;
  int columnIndex = query->FieldByName("COLUMN_NAME");
  int indexIndex = query->FieldByName("INDEX_NAME");
  int uniqueIndex = query->FieldByName("UNIQUENESS");
  for (; !query->Eof(); query->Next()) {
    std::string index = query->AsString(indexIndex);
    std::string column = query->AsString(columnIndex);
    std::string existing = info.IndexColumns.Value(index);
    info.IndexColumns.SetValue(index, existing.empty() ? column : existing + "," + column);
    info.IndexKinds.SetValue(index, query->AsString(uniqueIndex) == "UNIQUE" ? "UNIQUE" : "NON_UNIQUE");
  }
}

void TOracleDBDictionary::ReadPrimaryKey(const std::string& schema, const std::string& table,
                                         TTableInfo& info) {
  auto query = CreateQuery();
  query->SetSql(PrimaryKeySql(schema, table));
  if (!query->Open()) return;
  for (; !query->Eof(); query->Next()) info.PrimaryKeys.SetFlag(query->AsString(0), true);
}

}  // namespace corvane
