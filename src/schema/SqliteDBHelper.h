// The SQLite dialect: bracketed names, INSERT ... ON CONFLICT for upserts and
// LIMIT for row limits. Dates are bound as texts, so no conversion function.
#pragma once

#include "schema/DBHelper.h"

namespace corvane {

class TSqliteDBHelper : public TDBHelper {
 public:
  std::string ClassName() const override { return "TSqliteDBHelper"; }

  // The name in brackets, or in double quotes (its own doubled) when it
  // contains "]", which brackets cannot hold. A name that looks quoted
  // already is quoted again as a whole.
  std::string QuoteName(const std::string& name) const override;
  // INSERT ... ON CONFLICT(key) DO UPDATE SET the other fields: for a key
  // that is the table's primary key or has a unique index of its own (SQLite
  // refuses the statement otherwise). EConfigError when the key (letter case
  // ignored) is not among the fields.
  std::string GetUpsertSql(const std::string& schema, const std::string& table,
                           const std::vector<std::string>& values,
                           const std::vector<std::string>& fieldNames,
                           const std::string& keyField) const override;
  bool UpsertNeedsUniqueKey() const override { return true; }
  // IS: a NULL value matches the rows whose key is NULL.
  std::string KeyCondition(const std::string& column, const std::string& value) const override {
    return column + " IS " + value;
  }
  bool NeedsStringToDateFunction() const override { return false; }
  std::string LimitRows(const std::string& selectSql, int n) const override;
};

}  // namespace corvane
