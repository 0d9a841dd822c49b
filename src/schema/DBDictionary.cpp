// The dictionary framework: metadata requests, statements built from
// qualified names, and the column and index reading shared by the kinds.
#include "schema/DBDictionary.h"

#include "app/Errors.h"
#include "app/Log.h"
#include "app/StrUtil.h"
#include "db/DBLogonOption.h"
#include "db/access/Connection.h"
#include "db/access/Metadata.h"
#include "db/access/Query.h"
#include "schema/DBObjectFactory.h"

namespace corvane {

namespace {

// The match is exact and case-sensitive, so callers lowercase the type before asking.
bool OneOf(const std::string& s, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    if (s == n) return true;
  }
  return false;
}

}  // namespace

TDBDictionary::TDBDictionary() = default;
TDBDictionary::~TDBDictionary() = default;

// The old helper is dropped first, so a null connection leaves no helper and DBHelper throws until
// a connection is set again.
void TDBDictionary::SetConnection(TConnection* connection) {
  connection_ = connection;
  helper_.reset();
  if (connection_ != nullptr) helper_ = TDBObjectFactory::CreateDBHelper(connection_->ProviderName());
}

TConnection& TDBDictionary::RequireConnection() const {
  if (connection_ == nullptr) throw EDatabaseError("The dictionary has no connection");
  return *connection_;
}

// A helper exists only while a connection is set, hence the same message as RequireConnection.
TDBHelper& TDBDictionary::DBHelper() const {
  if (!helper_) throw EDatabaseError("The dictionary has no connection");
  return *helper_;
}

std::string TDBDictionary::GetProviderName() const { return RequireConnection().ProviderName(); }

// The provider name is lowercased, so the test ignores case; any other provider, including an
// unknown one, counts as supporting schemas.
bool TDBDictionary::SupportsSchemas() const {
  std::string p = LowerCase(GetProviderName());
  return p != "access" && p != "sqlite" && p != "dbf";
}

std::string TDBDictionary::GetDatabase() const { return RequireConnection().Database(); }

// Quoting and the schema prefix are left to the provider's helper, so these statements follow its
// dialect.
std::string TDBDictionary::QualifiedName(const std::string& schema, const std::string& table) const {
  return DBHelper().QualifiedName(schema, table);
}

std::string TDBDictionary::GetSelectSql(const std::string& schema, const std::string& table) const {
  return "select * from " + QualifiedName(schema, table);
}

std::string TDBDictionary::GetCountSql(const std::string& schema, const std::string& table) const {
  return "select count(1) from " + QualifiedName(schema, table);
}

std::string TDBDictionary::GetDropTableSql(const std::string& schema, const std::string& table) {
  return "drop table " + QualifiedName(schema, table);
}

bool TDBDictionary::CanCountRecords(const std::string& selectSql) const {
  return DBHelper().CanCountRecords(RequireConnection(), selectSql);
}

// "where 1=0" returns no rows, yet the opened query still describes its columns. A fetch size of 1
// keeps opening cheap.
TStringList TDBDictionary::GetFieldNames(const std::string& schema, const std::string& table) {
  TStringList names;
  std::string sql = GetSelectSql(schema, table) + " where 1=0";
  try {
    TQuery query(RequireConnection());
    query.SetFetchSize(1);
    query.SetSql(sql);
    if (query.Open()) {
      for (const auto& field : query.Fields()) names.Add(field.Name);
    }
  } catch (const std::exception&) {
    // A table that cannot be read simply has no names to offer.
  }
  // The log line is written whether or not the read succeeded.
  TLog::Global().Info("TDBDictionary.GetFieldNames: " + sql);
  return names;
}

// For example, numeric with precision 10 and scale 2 gives "salary=numeric(10,2)", and varchar
// with length 40 gives "varchar(40)". Any other type is just its lowercased name.
TStringList TDBDictionary::GetDBFieldTypes(const std::string& schema, const std::string& table) {
  TLog::Global().Info("TDBDictionary.GetDBFieldTypes: " + schema + "." + table);
  TStringList types;
  TMetadata meta(RequireConnection());
  meta.SetKind(meta::kColumns);
  // The restrictions go through NormalizeName so that they match the catalogue's spelling of the
  // names.
  meta.SetRestriction(meta::kTableSchema, NormalizeName(schema));
  meta.SetRestriction(meta::kTableName, NormalizeName(table));
  for (meta.Open(); !meta.Eof(); meta.Next()) {
    std::string type = LowerCase(meta.Value(meta::kDataType));
    std::string text = type;
    if (OneOf(type, {"decimal", "numeric"})) {
      text = type + "(" + meta.Value(meta::kDataPrecision) + "," + meta.Value(meta::kDataScale) + ")";
    } else if (OneOf(type, {"varchar", "nvarchar", "char", "nchar", "vargraphic", "varbinary"})) {
      text = type + "(" + meta.Value(meta::kDataLength) + ")";
    }
    types.Add(meta.Value(meta::kColumnName) + "=" + text);
  }
  return types;
}

// Unlike GetDBFieldTypes, varchar2 and nvarchar2 are sized too, and a length of -1 is written as
// MAX: nvarchar with length -1 gives "nvarchar(MAX)".
void TDBDictionary::ReadColumns(const std::string& schema, const std::string& table, TTableInfo& info) {
  TMetadata meta(RequireConnection());
  meta.SetKind(meta::kColumns);
  meta.SetRestriction(meta::kTableSchema, NormalizeName(schema));
  meta.SetRestriction(meta::kTableName, NormalizeName(table));
  for (meta.Open(); !meta.Eof(); meta.Next()) {
    std::string type = LowerCase(meta.Value(meta::kDataType));
    std::string text = type;
    if (OneOf(type, {"decimal", "numeric"})) {
      text = type + "(" + meta.Value(meta::kDataPrecision) + "," + meta.Value(meta::kDataScale) + ")";
    } else if (OneOf(type, {"varchar", "nvarchar", "varchar2", "nvarchar2", "vargraphic", "varbinary"})) {
      std::string length = meta.Value(meta::kDataLength);
      text = type + "(" + (length == "-1" ? std::string("MAX") : length) + ")";
    } else if (OneOf(type, {"char", "nchar"})) {
      text = type + "(" + meta.Value(meta::kDataLength) + ")";
    }
    std::string name = meta.Value(meta::kColumnName);
    // FieldNames keeps the column order. The other lists are keyed by name, so a repeated name
    // overwrites the earlier entry.
    info.FieldNames.Add(name);
    info.FieldTypes.SetValue(name, text);
    // A column is NOT NULL only when the nullable value is exactly "0".
    info.NotNulls.SetFlag(name, meta.Value(meta::kNullable) == "0");
    // Every column starts as "No". Because GetIndexes adds entries keyed by index name, an index
    // named like a column replaces that column's "No".
    info.IndexKinds.SetValue(name, "No");
    info.DefaultValues.SetValue(name, meta.Value(meta::kDefaultValue));
  }
}

TTableInfo TDBDictionary::GetTableInfo(const std::string& schema, const std::string& table) {
  TLog::Global().Info("TDBDictionary.GetTableInfo: " + schema + "." + table);
  TTableInfo info;
  info.SchemaName = schema;
  info.TableName = table;
  // Columns are read first so that the index and constraint readers add to, and may override, what
  // the column pass set.
  ReadColumns(schema, table, info);
  GetIndexes(schema, table, info);
  GetConstraints(schema, table, info);
  return info;
}

void TDBDictionary::GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info) {
  TMetadata meta(RequireConnection());
  meta.SetKind(meta::kIndexes);
  meta.SetRestriction(meta::kTableSchema, NormalizeName(schema));
  meta.SetRestriction(meta::kTableName, NormalizeName(table));
  for (meta.Open(); !meta.Eof(); meta.Next()) {
    // The uniqueness flag is read through ReadFlagText and stored as UNIQUE or NON_UNIQUE under
    // the index name.
    info.IndexKinds.SetValue(meta.Value(meta::kIndexName),
                             ReadFlagText(meta.Value(meta::kUnique)) ? "UNIQUE" : "NON_UNIQUE");
  }
  meta.SetKind(meta::kIndexColumns);
  // The earlier restrictions are cleared so that none of them carry over into the index-columns
  // request.
  meta.Restrictions().Clear();
  meta.SetRestriction(meta::kTableSchema, schema);
  meta.SetRestriction(meta::kTableName, table);
  // Columns are appended in row order: rows (pk, a) and (pk, b) give IndexColumns "pk=a,b".
  for (meta.Open(); !meta.Eof(); meta.Next()) {
    std::string index = meta.Value(meta::kIndexName);
    std::string column = meta.Value(meta::kColumnName);
    std::string existing = info.IndexColumns.Value(index);
    info.IndexColumns.SetValue(index, existing.empty() ? column : existing + "," + column);
  }
}

TStringList TDBDictionary::GetUniqueIndexFields(const std::string& schema, const std::string& table) {
  // A scratch record keeps the index reading away from any caller's TTableInfo. It holds no column
  // entries, since ReadColumns is not called.
  TTableInfo scratch;
  GetIndexes(schema, table, scratch);
  TStringList fields;
  // A UNIQUE index on "id" alone yields "id". A unique index on (a,b) is skipped because its
  // column text has a comma, and NON_UNIQUE indexes are skipped too.
  for (size_t i = 0; i < scratch.IndexKinds.Count(); ++i) {
    if (scratch.IndexKinds.ValueFromIndex(i) != "UNIQUE") continue;
    std::string columns = scratch.IndexColumns.Value(scratch.IndexKinds.Name(i));
    if (!columns.empty() && columns.find(',') == std::string::npos) fields.Add(columns);
  }
  return fields;
}

// --- TUniDBDictionary -------------------------------------------------------

std::string TUniDBDictionary::GetDatabaseDescription() {
  // The description's format is left entirely to ConnectionDescription.
  return ConnectionDescription(RequireConnection());
}

std::unique_ptr<TQuery> TUniDBDictionary::CreateQuery() const {
  // The caller owns the returned query, which is opened on this dictionary's connection.
  return std::make_unique<TQuery>(RequireConnection());
}

TStringList TUniDBDictionary::GetTables(const std::string& schema) {
  return GetTablesByType(schema, "TABLE");
}

TStringList TUniDBDictionary::GetViews(const std::string& schema) {
  return GetTablesByType(schema, "VIEW");
}

TStringList TUniDBDictionary::GetTablesByType(const std::string& schema, const std::string& type,
                                              const std::string& table) {
  TMetadata meta(RequireConnection());
  meta.SetKind(meta::kTables);
  // The catalog is always restricted to the current database.
  meta.SetRestriction(meta::kTableCatalog, GetDatabase());
  meta.SetRestriction(meta::kTableSchema, NormalizeName(schema));
  meta.SetRestriction(meta::kTableType, type);
  // An empty table name adds no restriction, so every object of the type in the schema is listed.
  if (!table.empty()) meta.SetRestriction(meta::kTableName, NormalizeName(table));
  TStringList names;
  for (meta.Open(); !meta.Eof(); meta.Next()) names.Add(meta.Value(meta::kTableName));
  return names;
}

}  // namespace corvane
