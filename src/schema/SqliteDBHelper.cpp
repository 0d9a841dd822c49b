// The SQLite dialect.
#include "schema/SqliteDBHelper.h"

#include "app/StrUtil.h"

namespace corvane {

namespace {

bool IsBracketed(const std::string& name) {
  return name.size() >= 2 && name.front() == '[' && name.back() == ']' &&
         name.find(']') == name.size() - 1;
}

}  // namespace

std::string TSqliteDBHelper::QuoteName(const std::string& name) const {
  if (IsBracketed(name) || IsDoubleQuotedName(name)) return name;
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
