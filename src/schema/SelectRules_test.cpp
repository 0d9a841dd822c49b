// How a statement is run in the SQL window and what a failed open means: the
// decisions the window and the data reader take from statement and error texts.
#include "schema/SelectRules.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using TFailure = TStatementRun::TFailure;

TEST(SelectRules, WhatIsOpenedForRowsAndWhatIsCounted) {
  struct Case {
    const char* statement;
    bool countable;
    bool opensRows;
    bool counts;
  };
  const Case cases[] = {
      {"select * from t", true, true, true},
      {"  SELECT * FROM t", true, true, true},
      {"select * from t", false, true, false},
      {"pragma table_info(t)", true, true, false},
      {"select * from t pivot (sum(a) for b in (1))", true, true, false},
      {"select * from t UNPIVOT (a for b in (c))", true, true, false},
      {"insert into t values (1)", true, false, true},
      {"with x as (select 1) select * from x", true, false, true},
  };
  for (const Case& c : cases) {
    TStatementRun run(c.statement, c.countable);
    EXPECT_EQ(run.OpensRows(), c.opensRows) << c.statement;
    EXPECT_EQ(run.CountsRecords(), c.counts) << c.statement;
  }
  EXPECT_TRUE(CanCountSelect("select total from t"));
  EXPECT_FALSE(CanCountSelect("select * from t Pivot (x)"));
}

TEST(SelectRules, FailedOpens) {
  TStatementRun counted("select * from t", true);
  EXPECT_EQ(counted.OpenFailed(" Invalid expression \r\n"), TFailure::ReopenOnce);
  EXPECT_TRUE(counted.CountsRecords());
  EXPECT_EQ(counted.OpenFailed("no such table: t"), TFailure::Error);
  EXPECT_TRUE(counted.CountsRecords());
  EXPECT_EQ(counted.OpenFailed("Cannot access field 'count(*)' as type Integer"),
            TFailure::CountFailed);
  EXPECT_FALSE(counted.CountsRecords());
  // Once the count is dropped the same message is the statement's own error.
  EXPECT_EQ(counted.OpenFailed("Cannot access field 'count(*)' as type Integer"), TFailure::Error);

  TStatementRun again("select * from t", true);
  EXPECT_EQ(again.OpenFailed("23000 something"), TFailure::CountFailed);

  TStatementRun uncounted("select * from t", false);
  EXPECT_EQ(uncounted.OpenFailed("23000 something"), TFailure::Error);
  EXPECT_EQ(uncounted.OpenFailed("Invalid expression"), TFailure::ReopenOnce);

  EXPECT_TRUE(IsPassingOpenError("Invalid expression"));
  EXPECT_FALSE(IsPassingOpenError("Invalid expression near x"));
}

}  // namespace
}  // namespace corvane
