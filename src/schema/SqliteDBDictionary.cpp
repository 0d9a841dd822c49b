// The SQLite dictionary.
#include "schema/SqliteDBDictionary.h"

#include "app/Log.h"
#include "app/StrUtil.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "db/access/SqlLexer.h"

namespace corvane {

TStringList TSqliteDBDictionary::GetTables(const std::string& schema) {
  TStringList tables = TUniDBDictionary::GetTables(schema);
  // The loop counts down, so deleting an entry never shifts an entry that has not been visited
  // yet. SameText drops the name in any letter case.
  for (size_t i = tables.Count(); i-- > 0;) {
    if (SameText(tables[i], "sqlite_sequence")) tables.Delete(i);
  }
  return tables;
}

bool TSqliteDBDictionary::HasTable(const std::string& schema, const std::string& table) {
  // The catalogue's name filter trims the name and, left empty, filters nothing.
  if (Trim(table).empty() || Trim(table) != table) return TDBDictionary::HasTable(schema, table);
  return !GetTablesByType(schema, "TABLE", table).Empty();
}

std::string TSqliteDBDictionary::TableInfoSql(const std::string& table) const {
  // The table is an escaped literal, so it's becomes 'it''s'. The leading blank is part of the
  // expected text.
  return " PRAGMA table_info('" + DBHelper().EscapeString(table) + "')";
}

std::string TSqliteDBDictionary::SequenceCountSql(const std::string& table) const {
  return "SELECT COUNT(1) c FROM sqlite_sequence WHERE name='" + DBHelper().EscapeString(table) + "'";
}

std::vector<std::pair<std::string, std::string>> TSqliteDBDictionary::ReadKeyColumns(
    const std::string& table) {
  std::vector<std::pair<std::string, std::string>> keys;
  auto query = CreateQuery();
  query->SetSql(TableInfoSql(table));
  // A failed open yields no keys, which GetConstraints treats as a table without a primary key.
  if (!query->Open()) return keys;
  int nameIndex = query->FieldByName("name");
  int pkIndex = query->FieldByName("pk");
  for (; !query->Eof(); query->Next()) {
    std::string pk = query->AsString(pkIndex);
    // pk is the column's position in the key ("1", "2" for a composite key); "0" means the column
    // is not in it.
    if (pk != "0") keys.emplace_back(query->AsString(nameIndex), pk);
  }
  return keys;
}

// Whether the table was declared with AUTOINCREMENT. sqlite_sequence only
// gets the table's row with its first insert, so an empty table is found by
// its definition.
bool TSqliteDBDictionary::DeclaredAutoIncrement(const std::string& table) {
  auto query = CreateQuery();
  query->SetSql("SELECT sql FROM sqlite_master WHERE type='table' AND name=:name");
  query->ParamByName("name").SetString(table);
  // A view or missing table has no row with type 'table' and answers false.
  if (!query->Open() || query->Eof()) return false;
  std::string sql = query->AsString(0);
  TSqlLexerOptions options;
  options.AlternativeQuoting = false;
  TSqlLexer lexer(sql, options);
  // Only identifier tokens count, so the word inside a string default, as in plain_pk's DEFAULT
  // 'AUTOINCREMENT', does not match.
  for (TSqlToken token; lexer.Next(token);) {
    if (token.Kind == TSqlTokenKind::Identifier && SameText(token.Text, "AUTOINCREMENT")) return true;
  }
  return false;
}

void TSqliteDBDictionary::GetConstraints(const std::string& schema, const std::string& table,
                                         TTableInfo& info) {
  TLog::Global().Info("TSqliteDBDictionary.GetConstraints: " + schema + "." + table);
  auto keys = ReadKeyColumns(table);
  // Keys are stored before the early return, so a keyless table leaves PrimaryKeys empty and runs
  // neither AUTOINCREMENT query.
  for (const auto& [name, position] : keys) info.PrimaryKeys.SetValue(name, position);
  if (keys.empty()) return;
  bool autoIncrement = false;
  try {
    auto query = CreateQuery();
    query->SetSql(SequenceCountSql(table));
    // A count above zero means sqlite_sequence already holds the table's row, which only an
    // AUTOINCREMENT table gets.
    if (query->Open() && !query->Eof()) autoIncrement = query->AsInt64(query->FieldByName("c")) > 0;
  } catch (const std::exception& e) {
    // A database that never had an AUTOINCREMENT table has no sqlite_sequence.
    TLog::Global().Info(std::string("TSqliteDBDictionary.GetConstraints: ") + e.what());
  }
  // The definition is read when the sequence has no row, for an empty table, or when the count
  // query threw.
  if (!autoIncrement) {
    try {
      autoIncrement = DeclaredAutoIncrement(table);
    } catch (const std::exception& e) {
      TLog::Global().Info(std::string("TSqliteDBDictionary.GetConstraints: ") + e.what());
    }
  }
  // SQLite allows AUTOINCREMENT only on an INTEGER PRIMARY KEY, so keys then holds one entry. For
  // auto_t this yields AutoIncrements "id=-1".
  if (autoIncrement) info.AutoIncrements.SetFlag(keys.back().first, true);
}

TStringList TSqliteDBDictionary::GetUniqueIndexFields(const std::string& schema,
                                                      const std::string& table) {
  TLog::Global().Info("TSqliteDBDictionary.GetUniqueIndexFields: " + schema + "." + table);
  TStringList fields;
  // The answer is the key columns, not unique indexes: auto_t gives "id" even though ux_name is
  // unique on name.
  for (const auto& key : ReadKeyColumns(table)) fields.Add(key.first);
  return fields;
}

}  // namespace corvane
