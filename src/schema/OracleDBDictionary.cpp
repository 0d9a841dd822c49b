// The Oracle dictionary.
#include "schema/OracleDBDictionary.h"

#include <algorithm>
#include <cstdlib>

#include "app/Log.h"
#include "app/StrUtil.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"

namespace corvane {

namespace {

// A name as the text of a '...' literal: dequoted, every "'" doubled.
std::string Literal(const std::string& name) {
  // Example: a quoted "My""T" becomes My"T, and O'B becomes O''B, ready to sit between single
  // quotes.
  return ReplaceAll(TOracleDBDictionary::TrimAndDequote(name), "'", "''");
}

// A blank schema, or "" once dequoted, counts as no schema, so callers leave the owner filter out.
bool HasName(const std::string& name) { return !TOracleDBDictionary::TrimAndDequote(name).empty(); }

// "TABLE_NAME IN ('A','B')" for the given column, every name a literal.
std::string InList(const std::string& column, const std::vector<std::string>& tables) {
  std::string list;
  // Example: tables {A, O'B} give "TABLE_NAME IN ('A','O''B')".
  for (const std::string& table : tables) list += (list.empty() ? "'" : ",'") + Literal(table) + "'";
  return column + " IN (" + list + ")";
}

// The column positions of a columns statement's result.
struct TColumnFields {
  // Looks the positions up once per result, so the row loops read by index. The single-table and
  // many-table column statements both select these names, so either result fits.
  explicit TColumnFields(TQuery& query)
      : name(query.FieldByName("COLUMN_NAME")),
        type(query.FieldByName("DATA_TYPE")),
        length(query.FieldByName("CHAR_LENGTH")),
        precision(query.FieldByName("DATA_PRECISION")),
        scale(query.FieldByName("DATA_SCALE")),
        nullable(query.FieldByName("NULLABLE")),
        defaultValue(query.FieldByName("DATA_DEFAULT")) {}
  int name, type, length, precision, scale, nullable, defaultValue;
};

// Enters the column of the query's current row: number(p,s), varchar2(n),
// date, ...
void AddColumn(TQuery& query, const TColumnFields& f, TTableInfo& info) {
  // Examples: NUMBER with precision 10 and scale 2 gives "number(10,2)"; VARCHAR2 with CHAR_LENGTH
  // 30 gives "varchar2(30)". Any type containing "char", such as nchar or nvarchar2, takes the
  // length form.
  std::string type = LowerCase(query.AsString(f.type));
  std::string text = type;
  if (type == "number") {
    text = "number(" + query.AsString(f.precision) + "," + query.AsString(f.scale) + ")";
  } else if (type.find("char") != std::string::npos) {
    text = type + "(" + query.AsString(f.length) + ")";
  }
  std::string name = query.AsString(f.name);
  // A name is listed once even when it arrives again; the types, flags and defaults below are
  // overwritten by the later row.
  if (info.FieldNames.IndexOf(name) < 0) info.FieldNames.Add(name);
  info.FieldTypes.SetValue(name, text);
  info.NotNulls.SetFlag(name, query.AsString(f.nullable) == "N");
  info.DefaultValues.SetValue(name, query.AsString(f.defaultValue));
  // IndexKinds is keyed by column names here, with "No", and by index names in AddIndexColumn, so
  // both kinds of key share one list.
  info.IndexKinds.SetValue(name, "No");
}

void AddIndexColumn(const std::string& index, const std::string& column, const std::string& uniqueness,
                    TTableInfo& info) {
  // Columns join in the order the rows arrive: rows (IX, A) and (IX, B) give "A,B". The statements
  // have no ORDER BY on column position.
  std::string existing = info.IndexColumns.Value(index);
  info.IndexColumns.SetValue(index, existing.empty() ? column : existing + "," + column);
  // Any uniqueness other than "UNIQUE" is recorded as NON_UNIQUE.
  info.IndexKinds.SetValue(index, uniqueness == "UNIQUE" ? "UNIQUE" : "NON_UNIQUE");
}

}  // namespace

// Example: '  "a""b"  ' becomes a"b. An unquoted name comes back trimmed with its case kept; a
// lone '"' becomes empty.
std::string TOracleDBDictionary::TrimAndDequote(const std::string& name) {
  std::string s = Trim(name);
  if (s.empty() || s[0] != '"') return s;
  s.erase(0, 1);
  if (!s.empty() && s.back() == '"') s.pop_back();
  return ReplaceAll(s, "\"\"", "\"");
}

std::string TOracleDBDictionary::SchemasSql() {
  // Lists every user plus PUBLIC, sorted on the first column.
  return "select username from sys.all_users  union all  select 'PUBLIC' username from dual  order by 1";
}

std::string TOracleDBDictionary::CurrentSchemaSql() {
  return "select SYS_CONTEXT('USERENV','CURRENT_SCHEMA') CURRENT_SCHEMA from dual";
}

std::string TOracleDBDictionary::FieldTypesSql(const std::string& schema, const std::string& table) {
  // Without a schema the OWNER filter is dropped, so same-named tables of every owner come back
  // together.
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
  // Indexes are read from the user_ views, unlike the all_ views used for columns and keys.
  // TABLE_OWNER narrows them only when a schema is named.
  std::string sql =
      "SELECT c.column_name, i.index_name, i.uniqueness FROM user_ind_columns c, user_indexes i "
      "where c.index_name=i.index_name and c.table_name=i.table_name and i.TABLE_NAME='" +
      Literal(table) + "' ";
  if (HasName(schema)) sql += " and i.TABLE_OWNER='" + Literal(schema) + "' ";
  return sql;
}

std::string TOracleDBDictionary::PrimaryKeySql(const std::string& schema, const std::string& table) {
  // Primary keys are constraints of type 'P'; constraints and their columns are matched on name,
  // table and owner.
  std::string sql =
      "SELECT cols.column_name FROM all_constraints cons, all_cons_columns cols "
      "WHERE cons.constraint_type = 'P' AND cons.constraint_name = cols.constraint_name "
      "AND cons.table_name = cols.table_name AND cons.owner = cols.owner AND cons.table_name='" +
      Literal(table) + "' ";
  if (HasName(schema)) sql += "AND cons.owner='" + Literal(schema) + "' ";
  return sql;
}

std::string TOracleDBDictionary::ColumnsOfTablesSql(const std::string& schema,
                                                    const std::vector<std::string>& tables) {
  // TABLE_NAME comes first so each row can be routed to its table. Ordering by COLUMN_ID across
  // all tables still keeps every table's own columns in position order.
  std::string sql =
      "SELECT TABLE_NAME,COLUMN_NAME,DATA_TYPE,CHAR_LENGTH,DATA_PRECISION,DATA_SCALE, NULLABLE, DATA_DEFAULT "
      "FROM ALL_TAB_COLUMNS WHERE " +
      InList("TABLE_NAME", tables);
  if (HasName(schema)) sql += " and OWNER='" + Literal(schema) + "'";
  return sql + " order by COLUMN_ID";
}

std::string TOracleDBDictionary::IndexesOfTablesSql(const std::string& schema,
                                                    const std::vector<std::string>& tables) {
  std::string sql =
      "SELECT i.table_name, c.column_name, i.index_name, i.uniqueness FROM user_ind_columns c, user_indexes i "
      "where c.index_name=i.index_name and c.table_name=i.table_name and " +
      InList("i.TABLE_NAME", tables);
  if (HasName(schema)) sql += " and i.TABLE_OWNER='" + Literal(schema) + "'";
  return sql;
}

std::string TOracleDBDictionary::PrimaryKeysOfTablesSql(const std::string& schema,
                                                        const std::vector<std::string>& tables) {
  std::string sql =
      "SELECT cons.table_name, cols.column_name FROM all_constraints cons, all_cons_columns cols "
      "WHERE cons.constraint_type = 'P' AND cons.constraint_name = cols.constraint_name "
      "AND cons.table_name = cols.table_name AND cons.owner = cols.owner AND " +
      InList("cons.table_name", tables);
  if (HasName(schema)) sql += " AND cons.owner='" + Literal(schema) + "'";
  return sql;
}

// Dequoting makes "EMP", EMP and " EMP " the same key. Case is not folded, so emp stays a
// different key.
TOracleDBDictionary::TTableKey TOracleDBDictionary::KeyOf(const std::string& schema, const std::string& table) {
  return {TrimAndDequote(schema), TrimAndDequote(table)};
}

const TOracleDBDictionary::TTableRead* TOracleDBDictionary::FindTableRead(const std::string& schema,
                                                                          const std::string& table) const {
  // Skips the lookup, and building the key, when nothing has been read ahead.
  if (tablesRead_.empty()) return nullptr;
  auto it = tablesRead_.find(KeyOf(schema, table));
  return it == tablesRead_.end() ? nullptr : &it->second;
}

void TOracleDBDictionary::ReadTablesAhead(const std::string& schema, const std::vector<std::string>& tables) {
  // A new read-ahead replaces the previous one. Names are dequoted, blanks are skipped and
  // duplicates are kept once before the batches are formed.
  tablesRead_.clear();
  std::vector<std::string> names;
  for (const std::string& table : tables) {
    const std::string name = TrimAndDequote(table);
    if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) continue;
    names.push_back(name);
  }
  TLog::Global().Info("TOracleDBDictionary.ReadTablesAhead: " + schema + ", " + std::to_string(names.size()) +
                      " tables");
  try {
    // The names go out kTablesPerStatement at a time; the last batch takes the remainder, so 2×k+1
    // names make batches of k, k and 1.
    for (size_t first = 0; first < names.size(); first += kTablesPerStatement) {
      const size_t last = std::min(names.size(), first + kTablesPerStatement);
      ReadAheadBatch(schema, std::vector<std::string>(names.begin() + first, names.begin() + last));
    }
  } catch (...) {
    // Half an answer is none: every table is asked for on its own again.
    tablesRead_.clear();
    throw;
  }
}

void TOracleDBDictionary::ReadAheadBatch(const std::string& schema, const std::vector<std::string>& tables) {
  const std::string owner = TrimAndDequote(schema);
  // Every table gets its entry, so one without columns is answered as such.
  for (const std::string& table : tables) tablesRead_[{owner, table}];
  // A result row is used only when its TABLE_NAME equals a dequoted requested name exactly, case
  // included; rows for other names are skipped.
  auto entry = [&](const std::string& table) -> TTableRead* {
    auto it = tablesRead_.find({owner, table});
    return it == tablesRead_.end() ? nullptr : &it->second;
  };
  // One query runs three statements in turn: columns, then indexes, then primary keys. Each SetSql
  // and Open replaces the previous result.
  auto query = CreateQuery();
  // The UseUnicode provider option decides whether text types are described as wide.
  const bool unicode = Connection() && ReadFlagText(Connection()->ProviderOption("UseUnicode"));
  query->SetSql(ColumnsOfTablesSql(schema, tables));
  if (query->Open()) {
    const int tableIndex = query->FieldByName("TABLE_NAME");
    const TColumnFields fields(*query);
    for (; !query->Eof(); query->Next()) {
      TTableRead* read = entry(query->AsString(tableIndex));
      if (!read) continue;
      AddColumn(*query, fields, read->Info);
      // FieldTypes keeps the raw DATA_TYPE per column, the same form GetDBFieldTypes returns when
      // it reads the table itself.
      read->FieldTypes.SetValue(query->AsString(fields.name), query->AsString(fields.type));
      TFieldDef column;
      column.Name = query->AsString(fields.name);
      column.DataType = DescribedFieldType(query->AsString(fields.type), query->AsString(fields.precision),
                                           query->AsString(fields.scale), unicode);
      // One type that cannot be mapped marks the whole table, and DescribeTableRead then answers
      // false for it.
      if (column.DataType == ftUnknown) read->Describable = false;
      read->Described.push_back(std::move(column));
    }
  }
  query->SetSql(IndexesOfTablesSql(schema, tables));
  if (query->Open()) {
    const int tableIndex = query->FieldByName("TABLE_NAME");
    const int columnIndex = query->FieldByName("COLUMN_NAME");
    const int indexIndex = query->FieldByName("INDEX_NAME");
    const int uniqueIndex = query->FieldByName("UNIQUENESS");
    for (; !query->Eof(); query->Next()) {
      if (TTableRead* read = entry(query->AsString(tableIndex))) {
        AddIndexColumn(query->AsString(indexIndex), query->AsString(columnIndex), query->AsString(uniqueIndex),
                       read->Info);
      }
    }
  }
  query->SetSql(PrimaryKeysOfTablesSql(schema, tables));
  if (query->Open()) {
    const int tableIndex = query->FieldByName("TABLE_NAME");
    const int columnIndex = query->FieldByName("COLUMN_NAME");
    for (; !query->Eof(); query->Next()) {
      if (TTableRead* read = entry(query->AsString(tableIndex))) {
        // Every primary-key column is flagged in the table's info.
        read->Info.PrimaryKeys.SetFlag(query->AsString(columnIndex), true);
      }
    }
  }
}

// Afterwards every lookup goes back to the database.
void TOracleDBDictionary::ForgetTablesRead() { tablesRead_.clear(); }

bool TOracleDBDictionary::DescribeTableRead(const std::string& schema, const std::string& table,
                                            std::vector<TFieldDef>& columns) const {
  const TTableRead* read = FindTableRead(schema, table);
  // False when the table was not read ahead, has an unmapped type, or got no columns, for example
  // because no table of that name was found. The caller then gets nothing here.
  if (!read || !read->Describable || read->Described.empty()) return false;
  columns = read->Described;
  return true;
}

// Examples for NUMBER: (9,0) gives ftInteger, (10,0) ftLargeint, (19,0) ftFMTBcd, (16,2) ftFMTBcd
// and (15,2) ftFloat. With neither precision nor scale it gives ftFloat; a negative scale, or
// precision 0, also falls through to ftFloat.
TFieldType TOracleDBDictionary::DescribedFieldType(const std::string& dataType, const std::string& precision,
                                                   const std::string& scale, bool unicode) {
  const std::string type = UpperCase(Trim(dataType));
  // With UseUnicode on, the narrow text types map to their wide field types; the N types are wide
  // in either case.
  if (type == "VARCHAR2" || type == "ROWID" || type == "UROWID") return unicode ? ftWideString : ftString;
  if (type == "NVARCHAR2") return ftWideString;
  if (type == "CHAR") return unicode ? ftFixedWideChar : ftFixedChar;
  if (type == "NCHAR") return ftFixedWideChar;
  if (type == "LONG") return unicode ? ftWideMemo : ftMemo;
  if (type == "CLOB") return unicode ? ftWideMemo : ftOraClob;
  if (type == "NCLOB") return ftWideMemo;
  if (type == "NUMBER") {
    // NUMBER(*,0) is described with a precision the dictionary does not give.
    if (precision.empty()) return scale.empty() ? ftFloat : ftUnknown;
    const int p = std::atoi(precision.c_str());
    const int s = scale.empty() ? 0 : std::atoi(scale.c_str());
    if (s == 0 && p > 0) return p <= 9 ? ftInteger : p <= 18 ? ftLargeint : ftFMTBcd;
    if (s > 0 && p > 15) return ftFMTBcd;
    return ftFloat;
  }
  if (type == "FLOAT" || type == "BINARY_DOUBLE") return ftFloat;
  if (type == "BINARY_FLOAT") return ftSingle;
  if (type == "DATE") return ftDateTime;
  if (StartsText("TIMESTAMP", type)) {
    // A local time zone timestamp is treated as a plain timestamp; only WITH TIME ZONE carries an
    // offset.
    if (EndsText("WITH LOCAL TIME ZONE", type)) return ftTimeStamp;
    if (EndsText("WITH TIME ZONE", type)) return ftTimeStampOffset;
    return ftTimeStamp;
  }
  // The trailing space matches the "INTERVAL YEAR…" and "INTERVAL DAY…" forms.
  if (StartsText("INTERVAL ", type)) return ftOraInterval;
  if (type == "RAW") return ftVarBytes;
  if (type == "LONG RAW" || type == "BFILE") return ftBlob;
  if (type == "BLOB") return ftOraBlob;
  if (type == "BOOLEAN") return ftBoolean;
  // Every other type stays unmapped, which makes its table not describable from the read-ahead.
  return ftUnknown;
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
  // Any error, like an empty result, yields "" instead of raising.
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
  // A table read ahead is answered from that read without a query.
  if (const TTableRead* read = FindTableRead(schema, table)) return read->FieldTypes;
  TStringList types;
  auto query = CreateQuery();
  query->SetSql(FieldTypesSql(schema, table));
  // A statement that does not open gives an empty list.
  if (!query->Open()) return types;
  int nameIndex = query->FieldByName("COLUMN_NAME");
  int typeIndex = query->FieldByName("DATA_TYPE");
  for (; !query->Eof(); query->Next()) types.SetValue(query->AsString(nameIndex), query->AsString(typeIndex));
  return types;
}

TTableInfo TOracleDBDictionary::GetTableInfo(const std::string& schema, const std::string& table) {
  TLog::Global().Info("TOracleDBDictionary.GetTableInfo: " + schema + "." + table);
  const TTableRead* read = FindTableRead(schema, table);
  // Info read ahead is reused, but the schema and table names are set to the caller's text as
  // given.
  TTableInfo info = read ? read->Info : TTableInfo();
  info.SchemaName = schema;
  info.TableName = table;
  if (read) return info;
  // Columns come before indexes: AddColumn marks every column "No" in IndexKinds, and the index
  // read then adds entries keyed by index names.
  ReadOracleColumns(schema, table, info);
  ReadOracleIndexes(schema, table, info);
  ReadPrimaryKey(schema, table, info);
  return info;
}

void TOracleDBDictionary::ReadOracleColumns(const std::string& schema, const std::string& table,
                                            TTableInfo& info) {
  auto query = CreateQuery();
  query->SetSql(ColumnsSql(schema, table));
  // When the statement does not open, info keeps what it already holds.
  if (!query->Open()) return;
  const TColumnFields fields(*query);
  for (; !query->Eof(); query->Next()) AddColumn(*query, fields, info);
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
    AddIndexColumn(query->AsString(indexIndex), query->AsString(columnIndex), query->AsString(uniqueIndex), info);
  }
}

void TOracleDBDictionary::ReadPrimaryKey(const std::string& schema, const std::string& table,
                                         TTableInfo& info) {
  auto query = CreateQuery();
  query->SetSql(PrimaryKeySql(schema, table));
  if (!query->Open()) return;
  // The statement selects only column_name, so index 0 is that name.
  for (; !query->Eof(); query->Next()) info.PrimaryKeys.SetFlag(query->AsString(0), true);
}

}  // namespace corvane
