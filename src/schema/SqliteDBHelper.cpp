// The SQLite dialect.
#include "schema/SqliteDBHelper.h"

#include "app/Errors.h"
#include "app/StrUtil.h"

namespace corvane {

// A name is always quoted as a whole, whatever it looks like: a table
// literally named "[dept]" is that table, never the table dept.
std::string TSqliteDBHelper::QuoteName(const std::string& name) const {
  if (name.find(']') == std::string::npos) return "[" + name + "]";
  return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

std::string TSqliteDBHelper::GetUpsertSql(const std::string& schema, const std::string& table,
                                          const std::vector<std::string>& values,
                                          const std::vector<std::string>& fieldNames,
                                          const std::string& keyField) const {
  int key = -1;
  for (size_t i = 0; i < fieldNames.size(); ++i) {
    if (SameText(fieldNames[i], keyField)) key = static_cast<int>(i);
  }
  if (key < 0) throw EConfigError("The update key \"" + keyField + "\" is not a column of table " + table + ".");
  TUpsertParts parts = BuildUpsertParts(values, fieldNames, key);
  // The row that clashes keeps what the statement does not name: only the
  // written columns change, and no row is deleted.
  std::string sets;
  for (size_t i = 0; i < fieldNames.size(); ++i) {
    if (static_cast<int>(i) == key) continue;
    const std::string q = QuoteName(fieldNames[i]);
    sets += (sets.empty() ? "" : ",") + q + "=excluded." + q;
  }
  return "INSERT INTO " + QualifiedName(schema, table) + " (" + parts.columns + ")" + "\r\n" + "VALUES (" +
         parts.values + ")" + "\r\n" + "ON CONFLICT(" + QuoteName(fieldNames[key]) + ") DO " +
         (sets.empty() ? "NOTHING" : "UPDATE SET " + sets);
}

std::string TSqliteDBHelper::LimitRows(const std::string& selectSql, int n) const {
  return selectSql + " limit " + std::to_string(n);
}

}  // namespace corvane
