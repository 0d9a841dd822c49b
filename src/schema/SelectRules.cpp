/*
 * Classifies a statement from its text: whether it is opened for rows and whether its records may
 * be counted. It also reads what a failed open's message means. TStatementRun fixes both flags at
 * construction. OpenFailed may clear the count flag, after which the same count message is
 * reported as Error.
 */
#include "schema/SelectRules.h"

#include <string>

#include "app/StrUtil.h"
#include "app/TextRules.h"

namespace corvane {

bool CanCountSelect(std::string_view selectSql) {
  std::string lower = LowerCase(selectSql);
  return lower.find(" pivot") == std::string::npos && lower.find(" unpivot") == std::string::npos;
}

bool IsPassingOpenError(std::string_view message) { return TrimView(message) == "Invalid expression"; }

TStatementRun::TStatementRun(std::string_view statement, bool countable) {
  std::string text = LowerCase(TrimView(statement));
  bool pragma = StartsText("pragma", text);
  opensRows_ = pragma || StartsText("select", text);
  countsRecords_ = countable && !pragma && CanCountSelect(text);
}

TStatementRun::TFailure TStatementRun::OpenFailed(std::string_view message) {
  if (IsPassingOpenError(message)) return TFailure::ReopenOnce;
  std::string_view m = TrimView(message);
  if (countsRecords_ &&
      (StartsText("23", m) || StartsText("Cannot access field 'count(*)' as type Integer", m))) {
    countsRecords_ = false;
    return TFailure::CountFailed;
  }
  return TFailure::Error;
}

}  // namespace corvane
