// The SQLite dialect: bracketed names, INSERT OR REPLACE for upserts and
// LIMIT for row limits. Dates are bound as texts, so no conversion function.
#pragma once

#include "schema/DBHelper.h"

namespace corvane {

class TSqliteDBHelper : public TDBHelper {
 public:
  std::string ClassName() const override { return "TSqliteDBHelper"; }

  // A name already enclosed ([...] without "]" inside, or "..." with inner
  // quotes doubled) stays as it is; others are put in brackets, or in double
  // quotes when they contain "]", which brackets cannot hold.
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
