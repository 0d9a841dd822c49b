// Script splitting, DEFINE lines, substitution macros, and scripts run on a
// real SQLite file.
#include "db/access/ScriptRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Errors.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// Keeps only the texts so cases can compare whole splits; the dialect defaults to Oracle.
std::vector<std::string> Texts(std::string_view script, TScriptDialect dialect = TScriptDialect::Oracle) {
  std::vector<std::string> out;
  for (const TScriptStatement& s : SplitSqlScript(script, dialect)) out.push_back(s.Text);
  return out;
}

using Lines = std::vector<std::string>;

// Each case gives a script and the exact statement texts expected from the Oracle split.
TEST(SplitSqlScript, OrdinaryStatements) {
  struct Case {
    const char* name;
    const char* script;
    Lines statements;
  } cases[] = {
      {"semicolons, last one optional", "create table t(a int);\ninsert into t values(1);\nselect * from t",
       {"create table t(a int)", "insert into t values(1)", "select * from t"}},
      {"semicolon inside quotes and comments",
       "insert into t values('a;b'); -- c;d\nselect \"x;y\" /* ; */ from t;",
       {"insert into t values('a;b')", "select \"x;y\" /* ; */ from t"}},
      {"q-quote holds semicolon and quote", "insert into t values(q'[it's; fine]');select 1 from dual;",
       {"insert into t values(q'[it's; fine]')", "select 1 from dual"}},
      {"empty statements and comment-only text skipped", ";;\n-- nothing\n;select 1;;", {"select 1"}},
      {"slash line ends a statement", "select 1 from dual\n/\nselect 2 from dual\n  /  \n",
       {"select 1 from dual", "select 2 from dual"}},
      {"slash inside an expression is division", "select 4\n/ 2 from dual;", {"select 4\n/ 2 from dual"}},
  };
  // The case name goes with each failure, so the failing case can be identified.
  for (const Case& c : cases) EXPECT_EQ(Texts(c.script), c.statements) << c.name;
}

// Expects six statements. The procedure and the DECLARE block end at their slash lines, and the
// table is an ordinary statement. The editionable trigger stays whole despite the ";" inside
// q'[;]'. The view is not a unit, so its ";" ends it, and the last block without a slash runs to
// the end.
TEST(SplitSqlScript, PlSqlUnitsRunToSlashLine) {
  const char* script =
      "create or replace procedure p as\n"
      "begin\n"
      "  insert into t values ('x;y');\n"
      "  commit;\n"
      "end;\n"
      "/\n"
      "DECLARE n number; BEGIN n := 1; END;\n"
      "/\n"
      "create table t2 (a number);\n"
      "CREATE OR REPLACE EDITIONABLE TRIGGER trg BEFORE INSERT ON t FOR EACH ROW\n"
      "BEGIN :new.a := q'[;]'; END;\n"
      "/\n"
      "create or replace view v as select 1 a from dual;\n"
      "begin null; end;";  // no slash: runs to the end
  std::vector<TScriptStatement> s = SplitSqlScript(script);
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0].Text, "create or replace procedure p as\nbegin\n  insert into t values ('x;y');\n  commit;\nend;");
  EXPECT_EQ(s[0].Kind, TScriptStatementKind::Block);
  EXPECT_EQ(s[1].Text, "DECLARE n number; BEGIN n := 1; END;");
  // The DECLARE block starts on the seventh line of the script.
  EXPECT_EQ(s[1].Line, 7);
  EXPECT_EQ(s[2].Text, "create table t2 (a number)");
  EXPECT_EQ(s[2].Kind, TScriptStatementKind::Sql);
  EXPECT_EQ(s[3].Kind, TScriptStatementKind::Block);
  EXPECT_TRUE(s[3].Text.ends_with("BEGIN :new.a := q'[;]'; END;")) << s[3].Text;
  EXPECT_EQ(s[4].Text, "create or replace view v as select 1 a from dual");
  EXPECT_EQ(s[5].Text, "begin null; end;");
}

// In SQLite the END of a CASE inside the trigger does not end it. "BEGIN;" outside a trigger is an
// ordinary statement of its own.
TEST(SplitSqlScript, SqliteTriggersEndAfterTheirEnd) {
  const char* script =
      "CREATE TABLE a(x); CREATE TABLE log(x);\n"
      "CREATE TEMP TRIGGER tr AFTER INSERT ON a BEGIN\n"
      "  INSERT INTO log VALUES (CASE WHEN new.x > 1 THEN 'big' ELSE 'small' END);\n"
      "  INSERT INTO log VALUES (2);\n"
      "END;\n"
      "BEGIN; INSERT INTO a VALUES(1); COMMIT;";
  EXPECT_EQ(Texts(script, TScriptDialect::Sqlite),
            (Lines{"CREATE TABLE a(x)", "CREATE TABLE log(x)",
                   "CREATE TEMP TRIGGER tr AFTER INSERT ON a BEGIN\n"
                   "  INSERT INTO log VALUES (CASE WHEN new.x > 1 THEN 'big' ELSE 'small' END);\n"
                   "  INSERT INTO log VALUES (2);\nEND",
                   "BEGIN", "INSERT INTO a VALUES(1)", "COMMIT"}));
}

TEST(SplitSqlScript, DefineLinesAreCommands) {
  // The third line's value holds a ";" but stays one Define statement.
  std::vector<TScriptStatement> s = SplitSqlScript("DEFINE d = 10\nselect &&d from dual;\ndefine e='a;b'\n");
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].Kind, TScriptStatementKind::Define);
  EXPECT_EQ(s[0].Text, "DEFINE d = 10");
  EXPECT_EQ(s[1].Text, "select &&d from dual");
  EXPECT_EQ(s[2].Text, "define e='a;b'");
}

TEST(ParseDefineLine, NamesValuesAndQuotes) {
  // "lone" has no "=", so only a, b, c and d are defined, with the quotes removed and the doubled
  // quote folded.
  std::vector<TDefinition> d = ParseDefineLine("DEFINE a = 1 b=2 c= \"x y\" d ='it''s' lone");
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0].Name + "=" + d[0].Value, "a=1");
  EXPECT_EQ(d[1].Name + "=" + d[1].Value, "b=2");
  EXPECT_EQ(d[2].Name + "=" + d[2].Value, "c=x y");
  EXPECT_EQ(d[3].Name + "=" + d[3].Value, "d=it's");
  std::vector<TDefinition> u = ParseDefineLine("undefine a b");
  ASSERT_EQ(u.size(), 2u);
  EXPECT_TRUE(u[1].Undefine);
  EXPECT_TRUE(ParseDefineLine("select 1").empty());
}

TEST(Macros, ReferencesAreWholeNamesOutsideComments) {
  // Expects dd, d, tab from inside quotes, owner, and b from "a&&b". The references in both
  // comments and the nameless "&& c" are not found.
  std::vector<TMacroRef> refs = FindMacroRefs("select &&dd, &d., '&tab' -- &nope\n from &owner..t /* &no */ a&&b && c");
  std::vector<std::string> names;
  for (const TMacroRef& r : refs) names.push_back(r.Name);
  EXPECT_EQ(names, (Lines{"dd", "d", "tab", "owner", "b"}));

  // "&D" matches d regardless of case. tab has an empty value but HasValue is true, so it is
  // replaced by nothing.
  std::vector<TMacro> values = {{"d", "7", true}, {"owner", "SCOTT", true}, {"tab", "", true}};
  // "&&dd" names dd, which has no value: it stays as written and is never
  // d's value followed by "d". One "." closing a macro is consumed.
  EXPECT_EQ(SubstituteMacros("select &&dd, &d., &D, '&tab' from &owner..t", values),
            "select &&dd, 7, 7, '' from SCOTT.t");
}

TEST(ScriptRunner, MacrosListsUndefinedNamesInOrder) {
  TScriptRunner runner;
  // d is defined by the DEFINE line, "&X" repeats x, and "&&d" is defined, so only x and y are
  // listed.
  runner.SetSql("DEFINE d = 10\nselect &d, &x, &&y, &X from t where a = &&d;");
  std::vector<std::string> names;
  for (const TMacro& m : runner.Macros()) names.push_back(m.Name);
  EXPECT_EQ(names, (Lines{"x", "y"}));
}

class ScriptOnSqlite : public ::testing::Test {
 protected:
  void SetUp() override {
    // The SQLite provider makes each runner in these tests use the Sqlite dialect.
    // ForceCreateDatabase lets the file in the temporary directory be created.
    connection.SetProviderName("SQLite");
    connection.SetDatabase(dir.File("script.db"));
    connection.SetProviderOption("ForceCreateDatabase", "True");
    connection.Connect();
  }
  // Reads the first column of the first row, so it expects a row to exist.
  int64_t Count(const std::string& sql) {
    TQuery q(connection);
    q.SetSql(sql);
    q.Open();
    return q.AsInt64(0);
  }
  testing::TempDir dir;
  TConnection connection;
};

// The third statement fails with no OnError, so Fail applies. OnStatement saw only the first two
// statements, StatementsRun counts the failed third, and the fourth never ran, leaving one row.
TEST_F(ScriptOnSqlite, ThirdStatementFailsFirstTwoRanErrorCarriesDatabaseMessage) {
  TScriptRunner runner(connection);
  std::vector<std::string> ran;
  runner.OnStatement = [&](const TScriptStatementResult& r) { ran.push_back(r.Statement.Text); };
  runner.SetSql(
      "create table t (a integer);\n"
      "insert into t values (1);\n"
      "insert into missing_table values (2);\n"
      "insert into t values (3);\n");
  try {
    runner.Execute();
    FAIL() << "the failing statement did not raise";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "no such table: missing_table");
  }
  EXPECT_EQ(ran, (Lines{"create table t (a integer)", "insert into t values (1)"}));
  EXPECT_EQ(runner.StatementsRun(), 3);
  EXPECT_EQ(Count("select count(*) from t"), 1);
}

// Continue lets the last insert run, giving 1 row. Abort stops quietly before it, giving 0 rows,
// and both report the failing statement with the database's message.
TEST_F(ScriptOnSqlite, ErrorHandlerDecidesWhetherTheRunGoesOn) {
  const char* script = "create table t (a);\ninsert into nope values (1);\ninsert into t values (2);";
  struct Case {
    const char* name;
    TScriptErrorAction action;
    int64_t rows;
  } cases[] = {{"continue", TScriptErrorAction::Continue, 1}, {"abort quietly", TScriptErrorAction::Abort, 0}};
  for (const Case& c : cases) {
    // The table is dropped so each case starts from a fresh table t.
    connection.ExecSql("drop table if exists t");
    TScriptRunner runner(connection);
    std::string seen;
    runner.OnError = [&](const TScriptError& e) {
      seen = e.Statement.Text + " | " + e.Message;
      return c.action;
    };
    runner.SetSql(script);
    EXPECT_NO_THROW(runner.Execute()) << c.name;
    EXPECT_EQ(seen, "insert into nope values (1) | no such table: nope") << c.name;
    EXPECT_EQ(Count("select count(*) from t"), c.rows) << c.name;
  }
}

// Traces the run as create (0), insert (3), then the update of a > 1, which changes 2 rows. The
// sum is then 1 + 12 + 13 = 26. Stop at index 3 keeps the delete from running, so 3 rows remain.
TEST_F(ScriptOnSqlite, CallbackReportsRowsAndAffectedCountsAndCanStop) {
  TScriptRunner runner(connection);
  std::vector<std::string> log;
  runner.OnStatement = [&](const TScriptStatementResult& r) {
    log.push_back(r.HasRows ? "rows:" + r.Query.AsString(0) : "affected:" + std::to_string(r.RowsAffected));
    if (r.Index == 3) runner.Stop();
  };
  runner.SetSql(
      "create table t (a);\n"
      "insert into t values (1), (2), (3);\n"
      "update t set a = a + 10 where a > 1;\n"
      "select sum(a) from t;\n"
      "delete from t;");
  runner.Execute();
  EXPECT_EQ(log, (Lines{"affected:0", "affected:3", "affected:2", "rows:26"}));
  EXPECT_TRUE(runner.Stopped());
  EXPECT_EQ(Count("select count(*) from t"), 3);
  // The last row set stays open in the runner's query.
  EXPECT_TRUE(runner.DataSet().Active());
  EXPECT_EQ(runner.DataSet().AsInt64(0), 26);
}

TEST_F(ScriptOnSqlite, DefinesAndMacroValuesAreSubstituted) {
  TScriptRunner runner(connection);
  runner.SetSql(
      "create table t (a, b);\n"
      "DEFINE v = 5\n"
      "insert into t values (&&v, '&name');\n"
      "DEFINE v = 6\n"
      "insert into t values (&v, '&&name.x');");
  // Only name is undefined, since v is defined by the script.
  ASSERT_EQ(runner.Macros().size(), 1u);
  // "NAME" finds the listed name regardless of case. The first insert gets v = 5 and "abc"; the
  // second gets v = 6 and "abcx", because the "." after "&&name" is consumed.
  runner.SetMacroValue("NAME", "abc");
  runner.Execute();
  TQuery q(connection);
  q.SetSql("select a || '/' || b from t order by a");
  q.Open();
  EXPECT_EQ(q.AsString(0), "5/abc");
  q.Next();
  EXPECT_EQ(q.AsString(0), "6/abcx");
}

TEST_F(ScriptOnSqlite, SqliteTriggerScriptRuns) {
  TScriptRunner runner(connection);
  // The dialect follows the connection's SQLite provider.
  EXPECT_EQ(runner.Dialect(), TScriptDialect::Sqlite);
  runner.SetSql(
      "CREATE TABLE a(x); CREATE TABLE log(y);\n"
      "CREATE TRIGGER tr AFTER INSERT ON a BEGIN INSERT INTO log VALUES (new.x * 2); END;\n"
      "INSERT INTO a VALUES (21);");
  runner.Execute();
  // The trigger ran as one statement despite its inner ";", logging 21 * 2 = 42.
  EXPECT_EQ(Count("select y from log"), 42);
}

}  // namespace
}  // namespace corvane
