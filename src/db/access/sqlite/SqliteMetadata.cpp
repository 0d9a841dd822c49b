// SQLite catalogue reading for the metadata kinds. Names from the caller go
// into the statements as bound parameters; the schema name, which SQLite
// cannot bind, is first matched against the attached databases and then
// quoted.
#include "db/access/sqlite/SqliteMetadata.h"

#include <sqlite3.h>

#include "app/Errors.h"
#include "app/StrUtil.h"
#include "db/access/sqlite/SqliteDatabase.h"
#include "db/access/sqlite/SqliteTypes.h"

namespace corvane {

namespace {

using TRow = std::vector<std::optional<std::string>>;

std::optional<std::string> ColumnOrNull(const TSqliteStatement& s, int col) {
  if (s.ColumnType(col) == SQLITE_NULL) return std::nullopt;
  return std::string(s.ColumnText(col));
}

std::string QuoteIdent(std::string_view name) { return "\"" + ReplaceAll(name, "\"", "\"\"") + "\""; }

// The attached database named `wanted` (without regard to case), "main" for
// an empty name, or "" when there is none.
std::string ResolveSchema(const TSqliteDatabase& db, std::string_view wanted) {
  std::string want = Trim(wanted);
  if (want.empty()) return "main";
  TSqliteStatement s(db, "SELECT name FROM pragma_database_list");
  while (s.Step()) {
    std::string_view name = s.ColumnText(0);
    if (SameText(name, want)) return std::string(name);
  }
  return "";
}

struct TTableRef {
  std::string Name;
  std::string Type;  // "TABLE" / "VIEW"
};

// The catalogue table of a schema.
std::string Catalogue(const std::string& schema) { return QuoteIdent(schema) + ".sqlite_master AS m"; }

// The WHERE clause of the catalogue rows (as m) of tables and views, internal
// tables left out; only the one named ?1 when `byName`.
std::string CatalogueFilter(bool byName) {
  std::string sql = " WHERE m.type IN ('table','view') AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
  if (byName) sql += " AND m.name = ?1 COLLATE NOCASE";
  return sql;
}

// Tables and views of a schema, by name, internal tables left out.
std::vector<TTableRef> ListTables(const TSqliteDatabase& db, const std::string& schema,
                                  std::string_view name, std::string_view types) {
  std::string sql = "SELECT m.name, upper(m.type) FROM " + Catalogue(schema) + CatalogueFilter(!name.empty()) +
                    " ORDER BY m.name";
  TSqliteStatement s(db, sql);
  std::string nameText(name);
  if (!name.empty()) s.BindText(1, nameText);
  bool wantTables = types.empty(), wantViews = types.empty();
  for (const std::string& t : Split(types, ',')) {
    if (SameText(Trim(t), "TABLE")) wantTables = true;
    if (SameText(Trim(t), "VIEW")) wantViews = true;
  }
  std::vector<TTableRef> out;
  while (s.Step()) {
    TTableRef ref{std::string(s.ColumnText(0)), std::string(s.ColumnText(1))};
    if ((ref.Type == "TABLE" && wantTables) || (ref.Type == "VIEW" && wantViews)) out.push_back(ref);
  }
  return out;
}

TRow NewRow(const TMetadataTable& t, const std::string& schema, const std::string& table) {
  TRow row(t.Columns.size());
  row[t.ColumnIndex(meta::kTableSchema)] = schema;
  row[t.ColumnIndex(meta::kTableName)] = table;
  return row;
}

void Set(TRow& row, const TMetadataTable& t, std::string_view column, std::optional<std::string> v) {
  row[t.ColumnIndex(column)] = std::move(v);
}

}  // namespace

TMetadataTable ReadSqliteMetadata(const TSqliteDatabase& db, std::string_view kind,
                                  const TStringList& restrictions) {
  TMetadataTable out = TMetadataTable::ForKind(kind);
  std::string schema = ResolveSchema(db, restrictions.Value(meta::kTableSchema));
  if (schema.empty()) return out;
  std::string tableName = Trim(restrictions.Value(meta::kTableName));
  std::string indexName = Trim(restrictions.Value(meta::kIndexName));

  if (SameText(kind, meta::kTables)) {
    for (const TTableRef& t : ListTables(db, schema, tableName, restrictions.Value(meta::kTableType))) {
      TRow row = NewRow(out, schema, t.Name);
      Set(row, out, meta::kTableType, t.Type);
      out.Rows.push_back(std::move(row));
    }
    return out;
  }

  if (SameText(kind, meta::kColumns)) {
    // The tables and their columns in one statement: a run reads the columns
    // of each table it writes.
    TSqliteStatement s(db, "SELECT p.cid, p.name, p.type, p.\"notnull\", p.dflt_value, m.name FROM " +
                               Catalogue(schema) + " CROSS JOIN pragma_table_info(m.name, ?2) AS p" +
                               CatalogueFilter(!tableName.empty()) + " ORDER BY m.name, p.cid");
    if (!tableName.empty()) s.BindText(1, tableName);
    s.BindText(2, schema);
    while (s.Step()) {
      const std::string table(s.ColumnText(5));
      TRow row = NewRow(out, schema, table);
      Set(row, out, meta::kColumnName, std::string(s.ColumnText(1)));
      Set(row, out, meta::kPosition, std::to_string(s.ColumnInt64(0) + 1));
      TSqliteDeclaredType type = ParseSqliteDeclaredType(s.ColumnText(2));
      Set(row, out, meta::kDataType, type.Name);
      if (type.HasSize) {
        Set(row, out, meta::kDataLength, std::to_string(type.Size));
        if (type.Precision >= 0) {
          Set(row, out, meta::kDataPrecision, std::to_string(type.Precision));
          // numeric(p) means a scale of 0.
          Set(row, out, meta::kDataScale, std::to_string(type.Scale >= 0 ? type.Scale : 0));
        }
      }
      Set(row, out, meta::kNullable, s.ColumnInt64(3) != 0 ? "0" : "1");
      Set(row, out, meta::kDefaultValue, ColumnOrNull(s, 4));
      out.Rows.push_back(std::move(row));
    }
    return out;
  }

  const std::vector<TTableRef> tables = ListTables(db, schema, tableName, "");
  const bool wantColumns = SameText(kind, meta::kIndexColumns);
  if (!wantColumns && !SameText(kind, meta::kIndexes)) {
    throw EDatabaseError("Unknown metadata kind \"" + std::string(kind) + "\"");
  }
  TSqliteStatement list(db, "SELECT name, \"unique\" FROM pragma_index_list(?1, ?2) ORDER BY name");
  TSqliteStatement cols(db, "SELECT seqno, name, \"desc\" FROM pragma_index_xinfo(?1, ?2)"
                            " WHERE key = 1 ORDER BY seqno");
  for (const TTableRef& t : tables) {
    list.Reset();
    list.BindText(1, t.Name);
    list.BindText(2, schema);
    while (list.Step()) {
      std::string index(list.ColumnText(0));
      if (!indexName.empty() && !SameText(index, indexName)) continue;
      if (!wantColumns) {
        TRow row = NewRow(out, schema, t.Name);
        Set(row, out, meta::kIndexName, index);
        Set(row, out, meta::kUnique, list.ColumnInt64(1) != 0 ? "1" : "0");
        out.Rows.push_back(std::move(row));
        continue;
      }
      cols.Reset();
      cols.BindText(1, index);
      cols.BindText(2, schema);
      while (cols.Step()) {
        TRow row = NewRow(out, schema, t.Name);
        Set(row, out, meta::kIndexName, index);
        Set(row, out, meta::kColumnName, ColumnOrNull(cols, 1));  // NULL for an expression
        Set(row, out, meta::kColumnPosition, std::to_string(cols.ColumnInt64(0) + 1));
        Set(row, out, meta::kSortOrder, cols.ColumnInt64(2) != 0 ? "DESC" : "ASC");
        out.Rows.push_back(std::move(row));
      }
    }
  }
  return out;
}

}  // namespace corvane
