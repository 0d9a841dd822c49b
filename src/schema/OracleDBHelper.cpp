// The Oracle dialect.
#include "schema/OracleDBHelper.h"

#include "app/Errors.h"
#include "app/StrUtil.h"
#include "schema/SelectRules.h"
#include "db/OracleEnv.h"
#include "db/access/Connection.h"

namespace corvane {

// Always quoted as a whole: a name that looks quoted already is still a name.
std::string TOracleDBHelper::QuoteName(const std::string& name) const {
  return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

std::string TOracleDBHelper::GetUpsertSql(const std::string& schema, const std::string& table,
                                          const std::vector<std::string>& values,
                                          const std::vector<std::string>& fieldNames,
                                          const std::string& keyField) const {
  // An exact match wins over one that differs in letter case.
  int keyIndex = -1;
  for (size_t i = 0; i < fieldNames.size() && keyIndex < 0; ++i) {
    if (fieldNames[i] == keyField) keyIndex = static_cast<int>(i);
  }
  for (size_t i = 0; i < fieldNames.size() && keyIndex < 0; ++i) {
    if (SameText(fieldNames[i], keyField)) keyIndex = static_cast<int>(i);
  }
  if (keyIndex < 0) {
    throw EConfigError("The update key " + keyField + " is not one of the fields written to " +
                       table + ".");
  }
  // The key column leaves the SET list even when its letter case differs from
  // the key text: a column used in the ON condition cannot be updated.
  TUpsertParts parts = BuildUpsertParts(values, fieldNames, keyIndex);
  std::string on = QuoteName(fieldNames[keyIndex]) + "=" + values[keyIndex];
  return "MERGE INTO " + QualifiedName(schema, table) + " USING dual ON (" + on + ")" + "\r\n" +
         "WHEN MATCHED THEN UPDATE SET " + parts.sets + "\r\n" +
         "WHEN NOT MATCHED THEN INSERT (" + parts.columns + ")" + "\r\n" + "VALUES (" +
         parts.values + ")";
}

std::string TOracleDBHelper::GetStringToDateFunction(TFieldType type) const {
  switch (type) {
    case ftDate:
    case ftTime:
    case ftDateTime:
      return "to_date";
    case ftTimeStamp:
      return "to_timestamp";
    case ftTimeStampOffset:
      return "to_timestamp_tz";
    default:
      return "";
  }
}

std::string TOracleDBHelper::LimitRows(const std::string& selectSql, int n) const {
  std::string lower = LowerCase(selectSql);
  std::string limit = " ROWNUM <= " + std::to_string(n);
  if (lower.find("where") == std::string::npos && lower.find("order") == std::string::npos &&
      lower.find("group") == std::string::npos) {
    return selectSql + " where" + limit;
  }
  // Inline view: the statement keeps its own condition and ordering, and the
  // first n rows of its result are taken. The line break ends a trailing
  // line comment before the closing parenthesis.
  return "select * from (" + selectSql + "\n) where" + limit;
}

std::string TOracleDBHelper::DateColumnExpression(const std::string& column,
                                                  const std::string& format) const {
  std::string q = QuoteName(column);
  if (format.empty() || LowerCase(format) == "default") return q;
  return "to_char(" + q + ",'" + EscapeString(format) + "') " + q;
}

std::string TOracleDBHelper::NumberColumnExpression(const std::string& column,
                                                    const std::string& format) const {
  std::string q = QuoteName(column);
  if (format.empty()) return q;
  return "ltrim(to_char(" + q + ",'" + EscapeString(format) + "')) " + q;
}

bool TOracleDBHelper::CanCountRecords(TConnection&, const std::string& selectSql) const {
  return CanCountSelect(selectSql);
}

bool TOracleDBHelper::LoaderAvailable(TConnection& connection) const {
  return SqlLoaderExists() && LowerCase(connection.ProviderOption("Direct")) == "false";
}

}  // namespace corvane
