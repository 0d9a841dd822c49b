// The SQLite dialect.
#include "schema/SqliteDBHelper.h"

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
                                          const std::string&) const {
  TUpsertParts parts = BuildUpsertParts(values, fieldNames, -1);
  return "INSERT OR REPLACE INTO " + QualifiedName(schema, table) + " (" + parts.columns + ")" +
         "\r\n" + "VALUES (" + parts.values + ")";
}

std::string TSqliteDBHelper::LimitRows(const std::string& selectSql, int n) const {
  return selectSql + " limit " + std::to_string(n);
}

}  // namespace corvane
