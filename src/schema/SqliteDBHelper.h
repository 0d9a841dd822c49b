// The SQLite dialect: bracketed names, INSERT OR REPLACE for upserts and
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
  // INSERT OR REPLACE: the table's own primary key or unique constraint
  // decides which row is replaced, so the key field plays no part.
  std::string GetUpsertSql(const std::string& schema, const std::string& table,
                           const std::vector<std::string>& values,
                           const std::vector<std::string>& fieldNames,
                           const std::string& keyField) const override;
  bool NeedsStringToDateFunction() const override { return false; }
  std::string LimitRows(const std::string& selectSql, int n) const override;
};

}  // namespace corvane
