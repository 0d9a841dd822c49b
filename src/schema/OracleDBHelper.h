// The Oracle dialect: double-quoted names, MERGE for upserts, ROWNUM limits,
// to_date/to_char conversions and a probe statement on dual.
#pragma once

#include "schema/DBHelper.h"

namespace corvane {

class TOracleDBHelper : public TDBHelper {
 public:
  std::string ClassName() const override { return "TOracleDBHelper"; }

  // The name enclosed in double quotes, its own double quotes doubled; a
  // name that looks quoted already is quoted again as a whole.
  std::string QuoteName(const std::string& name) const override;
  // MERGE INTO ... USING dual ON (key=value) ... The key is looked up among
  // the fields ignoring case; it must be one of them.
  std::string GetUpsertSql(const std::string& schema, const std::string& table,
                           const std::vector<std::string>& values,
                           const std::vector<std::string>& fieldNames,
                           const std::string& keyField) const override;
  std::string CurrentTimeFunction() const override { return "sysdate"; }
  bool NeedsStringToDateFunction() const override { return true; }
  std::string GetStringToDateFunction(TFieldType type) const override;
  std::string ProbeSql() const override { return "select sysdate from dual"; }
  // A plain statement gains " where ROWNUM <= n"; one that already has a
  // condition, an ordering or a grouping is wrapped as an inline view, since
  // the condition cannot simply be appended there.
  std::string LimitRows(const std::string& selectSql, int n) const override;
  std::string DateColumnExpression(const std::string& column, const std::string& format) const override;
  std::string NumberColumnExpression(const std::string& column,
                                     const std::string& format) const override;
  bool LoaderAvailable(TConnection& connection) const override;
  bool CanCountRecords(TConnection& connection, const std::string& selectSql) const override;
};

}  // namespace corvane
