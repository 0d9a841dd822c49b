// ctest-label: core
// Dialect helpers: the exact SQL texts each dialect writes, and names that
// would break a statement (quotes, blanks, brackets) staying safe.
#include "schema/DBHelper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/Errors.h"
#include "db/access/Connection.h"
#include "testing/TempDir.h"
#include "schema/OracleDBHelper.h"
#include "schema/SqliteDBHelper.h"

namespace corvane {
namespace {

// One name with its expected Oracle and SQLite quoted forms.
struct QuoteCase {
  const char* name;
  std::string input;
  std::string oracle;
  std::string sqlite;
};

// A name is quoted as a whole whatever it looks like: a source table named
// "[dept]" must never be written as the table dept.
TEST(DBHelper, QuoteNameQuotesEveryNameAsAWhole) {
  TOracleDBHelper ora;
  TSqliteDBHelper lite;
  // Oracle always wraps the name in double quotes and doubles any inside it. SQLite uses brackets
  // unless the name holds "]", and then falls back to double quotes with doubling ("x]\"[y"
  // becomes "\"x]\"\"[y\""). A name that already looks quoted is quoted again rather than taken as
  // ready.
  QuoteCase cases[] = {
      {"plain", "EMP", "\"EMP\"", "[EMP]"},
      {"blank inside", "Order Lines", "\"Order Lines\"", "[Order Lines]"},
      {"double quote inside", "a\"b", "\"a\"\"b\"", "[a\"b]"},
      {"closing bracket inside", "a]b", "\"a]b\"", "\"a]b\""},
      {"opening bracket inside", "a[b", "\"a[b\"", "[a[b]"},
      {"both brackets and a quote", "x]\"[y", "\"x]\"\"[y\"", "\"x]\"\"[y\""},
      {"looks double-quoted", "\"Emp\"", "\"\"\"Emp\"\"\"", "[\"Emp\"]"},
      {"looks bracketed", "[dept]", "\"[dept]\"", "\"[dept]\""},
      {"looks bracketed with a blank", "[Emp Name]", "\"[Emp Name]\"", "\"[Emp Name]\""},
      {"quote at the start only", "\"abc", "\"\"\"abc\"", "[\"abc]"},
      {"two quoted parts are not one name", "\"a\".\"b\"", "\"\"\"a\"\".\"\"b\"\"\"",
       "[\"a\".\"b\"]"},
      {"injection attempt", "x\"; drop table t; --", "\"x\"\"; drop table t; --\"",
       "[x\"; drop table t; --]"},
      {"bracket injection attempt", "x]; drop table t; --", "\"x]; drop table t; --\"",
       "\"x]; drop table t; --\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ora.QuoteName(c.input), c.oracle) << c.name;
    EXPECT_EQ(lite.QuoteName(c.input), c.sqlite) << c.name;
  }
}

TEST(DBHelper, QualifiedNameTrimsAndQuotesEachPart) {
  TOracleDBHelper ora;
  TSqliteDBHelper lite;
  EXPECT_EQ(ora.QualifiedName("", "EMP"), "\"EMP\"");
  EXPECT_EQ(ora.QualifiedName("  SCOTT ", " EMP"), "\"SCOTT\".\"EMP\"");
  EXPECT_EQ(ora.QualifiedName("   ", "EMP"), "\"EMP\"");
  EXPECT_EQ(lite.QualifiedName("main", "Order Lines"), "[main].[Order Lines]");
  // Each list entry is quoted on its own, so "d]" alone falls back to double quotes.
  EXPECT_EQ(lite.QuoteNameList(std::vector<std::string>{"a", "b c", "d]"}), "[a],[b c],\"d]\"");
  EXPECT_EQ(ora.QuoteNameList(TStringList{"A", "B"}), "\"A\",\"B\"");
}

// Each field takes a turn as the key. Oracle's MERGE puts the key and its value in ON and the
// other fields in SET. SQLite's ON CONFLICT names the key and sets the rest from excluded. Lines
// end with "\r\n", and a key given in another case is written with the field's own spelling.
TEST(DBHelper, UpsertSetListNeverHasAnEmptyEntry) {
  TOracleDBHelper ora;
  TSqliteDBHelper lite;
  std::vector<std::string> fields{"ID", "NAME", "CITY"};
  std::vector<std::string> values{":p0", ":p1", ":p2"};
  struct Case {
    const char* key;
    std::string on;
    std::string sets;
    std::string liteOn;
    std::string liteSets;
  } cases[] = {
      {"ID", "\"ID\"=:p0", "\"NAME\"=:p1,\"CITY\"=:p2", "[ID]", "[NAME]=excluded.[NAME],[CITY]=excluded.[CITY]"},
      {"NAME", "\"NAME\"=:p1", "\"ID\"=:p0,\"CITY\"=:p2", "[NAME]", "[ID]=excluded.[ID],[CITY]=excluded.[CITY]"},
      {"CITY", "\"CITY\"=:p2", "\"ID\"=:p0,\"NAME\"=:p1", "[CITY]", "[ID]=excluded.[ID],[NAME]=excluded.[NAME]"},
      // The key found ignoring case still leaves the SET list.
      {"city", "\"CITY\"=:p2", "\"ID\"=:p0,\"NAME\"=:p1", "[CITY]", "[ID]=excluded.[ID],[NAME]=excluded.[NAME]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ora.GetUpsertSql(" SCOTT", "EMP", values, fields, c.key),
              "MERGE INTO \"SCOTT\".\"EMP\" USING dual ON (" + c.on + ")\r\n" +
                  "WHEN MATCHED THEN UPDATE SET " + c.sets + "\r\n" +
                  "WHEN NOT MATCHED THEN INSERT (\"ID\",\"NAME\",\"CITY\")\r\n" +
                  "VALUES (:p0,:p1,:p2)")
        << c.key;
    EXPECT_EQ(lite.GetUpsertSql("", "EMP", values, fields, c.key),
              "INSERT INTO [EMP] ([ID],[NAME],[CITY])\r\nVALUES (:p0,:p1,:p2)\r\nON CONFLICT(" + c.liteOn +
                  ") DO UPDATE SET " + c.liteSets)
        << c.key;
  }
  // Only the key is written: a clashing row stays as it is.
  EXPECT_EQ(lite.GetUpsertSql("", "EMP", {":p0"}, {"ID"}, "id"),
            "INSERT INTO [EMP] ([ID])\r\nVALUES (:p0)\r\nON CONFLICT([ID]) DO NOTHING");
  // A key that is not among the fields, and a value count different from the field count, both
  // raise EConfigError.
  EXPECT_THROW(lite.GetUpsertSql("", "EMP", values, fields, "MISSING"), EConfigError);
  EXPECT_THROW(ora.GetUpsertSql("", "EMP", values, fields, "MISSING"), EConfigError);
  EXPECT_THROW(lite.GetUpsertSql("", "EMP", {":p0"}, fields, "ID"), EConfigError);
}

// Oracle appends the ROWNUM condition directly only to the plain statement and wraps the others in
// a subquery. The newline before ")" keeps a trailing "--" comment from hiding the closing
// parenthesis. SQLite appends limit even after an existing one.
TEST(DBHelper, LimitRowsKeepsStatementsValid) {
  TOracleDBHelper ora;
  TSqliteDBHelper lite;
  struct Case {
    const char* name;
    std::string sql;
    std::string oracle;
  } cases[] = {
      {"plain", "select * from EMP", "select * from EMP where ROWNUM <= 10"},
      {"with a condition", "select * from EMP WHERE DEPTNO = 10",
       "select * from (select * from EMP WHERE DEPTNO = 10\n) where ROWNUM <= 10"},
      {"with an ordering", "select * from EMP order by ENAME",
       "select * from (select * from EMP order by ENAME\n) where ROWNUM <= 10"},
      {"with a trailing line comment", "select * from EMP where 1=1 -- all",
       "select * from (select * from EMP where 1=1 -- all\n) where ROWNUM <= 10"},
  };
  for (const auto& c : cases) EXPECT_EQ(ora.LimitRows(c.sql, 10), c.oracle) << c.name;
  EXPECT_EQ(lite.LimitRows("select * from t", 10), "select * from t limit 10");
  EXPECT_EQ(lite.LimitRows("select * from t limit 5", 10), "select * from t limit 5 limit 10");
}

TEST(DBHelper, DateAndNumberColumnsAndDateFunctions) {
  TOracleDBHelper ora;
  TSqliteDBHelper lite;
  // to_char is used only for a real format, and "Default" or "" leave the plain quoted column.
  // Quotes inside the format are doubled. SQLite ignores the format entirely.
  EXPECT_EQ(ora.DateColumnExpression("HIREDATE", "yyyy-mm-dd"),
            "to_char(\"HIREDATE\",'yyyy-mm-dd') \"HIREDATE\"");
  EXPECT_EQ(ora.DateColumnExpression("HIREDATE", "Default"), "\"HIREDATE\"");
  EXPECT_EQ(ora.DateColumnExpression("HIREDATE", ""), "\"HIREDATE\"");
  EXPECT_EQ(ora.DateColumnExpression("D", "dd 'of' mm"), "to_char(\"D\",'dd ''of'' mm') \"D\"");
  EXPECT_EQ(ora.NumberColumnExpression("SAL", "999.99"), "ltrim(to_char(\"SAL\",'999.99')) \"SAL\"");
  EXPECT_EQ(ora.NumberColumnExpression("SAL", ""), "\"SAL\"");
  EXPECT_EQ(lite.DateColumnExpression("d", "yyyy"), "[d]");

  // Oracle picks the conversion by field type. A non-date type gives "", and SQLite needs none.
  EXPECT_EQ(ora.GetStringToDateFunction(ftDate), "to_date");
  EXPECT_EQ(ora.GetStringToDateFunction(ftTime), "to_date");
  EXPECT_EQ(ora.GetStringToDateFunction(ftDateTime), "to_date");
  EXPECT_EQ(ora.GetStringToDateFunction(ftTimeStamp), "to_timestamp");
  EXPECT_EQ(ora.GetStringToDateFunction(ftTimeStampOffset), "to_timestamp_tz");
  EXPECT_EQ(ora.GetStringToDateFunction(ftString), "");
  EXPECT_EQ(lite.GetStringToDateFunction(ftDate), "");

  // A dialect that needs a conversion but does not name one.
  struct TBare : TSqliteDBHelper {
    std::string ClassName() const override { return "TBareDBHelper"; }
    bool NeedsStringToDateFunction() const override { return true; }
  } bare;
  try {
    bare.GetStringToDateFunction(ftDate);
    FAIL() << "no error";
  } catch (const ECorvaneError& e) {
    EXPECT_STREQ(e.what(), "Class: TBareDBHelper Should implement GetStringToDateFunction");
  }
}

// Oracle is expected to refuse a row count for statements containing PIVOT or UNPIVOT, in any
// letter case and after a line break. SQLite allows counting for all of them.
TEST(DBHelper, PivotStatementsCannotBeCounted) {
  TOracleDBHelper ora;
  TSqliteDBHelper lite;
  TConnection conn("Oracle");
  struct Case {
    const char* sql;
    bool countable;
  } cases[] = {
      {"select * from sales", true},
      {"select * from sales PIVOT (sum(amt) for q in (1,2))", false},
      {"select * from t\n Unpivot (v for c in (a,b))", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ora.CanCountRecords(conn, c.sql), c.countable) << c.sql;
    EXPECT_TRUE(lite.CanCountRecords(conn, c.sql)) << c.sql;
  }
}

TEST(DBHelper, LoaderNeedsTheClientToolAndClientMode) {
  // An empty bin/sqlldr under a temporary ORACLE_HOME is enough for the file check. Oracle is
  // expected to report the loader only with Direct set to False; True or "" give false.
  testing::TempDir dir;
  std::filesystem::create_directories(dir.File("bin"));
  testing::WriteFileBytes(dir.File("bin/sqlldr"), "");
  const char* old = std::getenv("ORACLE_HOME");
  std::string saved = old ? old : "";
  setenv("ORACLE_HOME", dir.path().c_str(), 1);
  TOracleDBHelper ora;
  TConnection conn("Oracle");
  conn.SetProviderOption("Direct", "False");
  EXPECT_TRUE(ora.LoaderAvailable(conn));
  conn.SetProviderOption("Direct", "True");
  EXPECT_FALSE(ora.LoaderAvailable(conn));
  conn.SetProviderOption("Direct", "");
  EXPECT_FALSE(ora.LoaderAvailable(conn));
  EXPECT_FALSE(TSqliteDBHelper().LoaderAvailable(conn));
  // Restores ORACLE_HOME, or unsets it when it was absent, so later tests see the environment
  // unchanged. The EXPECT checks above do not abort, so this line still runs after a failure.
  if (old) setenv("ORACLE_HOME", saved.c_str(), 1); else unsetenv("ORACLE_HOME");
}

// Defaults inherited from the base next to the few small answers each dialect overrides.
TEST(DBHelper, SmallAnswers) {
  TOracleDBHelper ora;
  TSqliteDBHelper lite;
  EXPECT_EQ(ora.EscapeString("it's 'x'"), "it''s ''x''");
  EXPECT_EQ(ora.ProbeSql(), "select sysdate from dual");
  EXPECT_EQ(lite.ProbeSql(), "");
  EXPECT_EQ(ora.CurrentTimeFunction(), "sysdate");
  EXPECT_EQ(lite.CurrentTimeFunction(), "");
  EXPECT_EQ(lite.ValueParam("p1", "varchar"), ":p1");
  EXPECT_EQ(ora.LobValueParam("p2", "clob"), ":p2");
  EXPECT_EQ(lite.CommitCount(), 1000);
  EXPECT_TRUE(ora.UseTransactions());
  EXPECT_EQ(lite.BlobTypeName(), "BLOB");
  EXPECT_EQ(ora.ClobTypeName(), "CLOB");
}

}  // namespace
}  // namespace corvane
