// ctest-label: sqlite
// Which results the data grids edit and how a posted row reaches its table:
// the select forms that keep one table's rows, the statements of a post in
// both dialects, and posts against a real SQLite file (values bound, the row
// named by its rowid, failures leaving the row as it was).
#include "schema/GridEditRules.h"

#include <gtest/gtest.h>

#include "app/Errors.h"
#include "db/access/Connection.h"
#include "db/access/Param.h"
#include "db/access/Query.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::TempDir;

// Each case builds the rules from a select and its dialect. An editable select gets its identity
// column right after the last shown column, before FROM, so WHERE, ORDER BY and LIMIT stay where
// they were. A trailing ";" is dropped but a trailing comment is kept. The identity is qualified
// by the alias when there is one, otherwise by the table as written ("main.t.rowid", "[my
// t].rowid"). On Oracle a bare "*" becomes "e.*" before the identity is added.
TEST(GridEditRules, WhichSelectsCanBeEdited) {
  struct Case {
    const char* select;
    TRowIdDialect dialect;
    const char* keyed;  // nullptr: not editable
  };
  // A subquery inside WHERE, even one with GROUP BY, leaves the outer select editable. Selecting
  // rowid itself or writing two stars does not: in both cases the shown columns no longer map one
  // to one onto the table's columns.
  const Case cases[] = {
      {"select * from t", TRowIdDialect::Sqlite, "select *, t.rowid from t"},
      {"select * from t -- every row", TRowIdDialect::Sqlite, "select *, t.rowid from t -- every row"},
      {"  SELECT a, b AS bee FROM main.t WHERE a > 1 ORDER BY a;", TRowIdDialect::Sqlite,
       "  SELECT a, b AS bee, main.t.rowid FROM main.t WHERE a > 1 ORDER BY a"},
      {"select x.*, x.a from t x where x.a in (select a from u group by a)", TRowIdDialect::Sqlite,
       "select x.*, x.a, x.rowid from t x where x.a in (select a from u group by a)"},
      {"select [a b] from [my t] limit 5", TRowIdDialect::Sqlite,
       "select [a b], [my t].rowid from [my t] limit 5"},
      {"select * from scott.emp e order by empno", TRowIdDialect::Oracle,
       "select e.*, e.ROWID from scott.emp e order by empno"},
      {"select \"Ename\" from emp", TRowIdDialect::Oracle, "select \"Ename\", emp.ROWID from emp"},
      // Rows that are not one table's stored rows.
      {"select a + 1 from t", TRowIdDialect::Sqlite, nullptr},
      {"select count(*) from t", TRowIdDialect::Sqlite, nullptr},
      {"select 'x' as a from t", TRowIdDialect::Sqlite, nullptr},
      {"select rowid, a from t", TRowIdDialect::Sqlite, nullptr},
      {"select distinct a from t", TRowIdDialect::Sqlite, nullptr},
      {"select a from t group by a", TRowIdDialect::Sqlite, nullptr},
      {"select a from t union select a from u", TRowIdDialect::Sqlite, nullptr},
      {"select t.a from t, u", TRowIdDialect::Sqlite, nullptr},
      {"select t.a from t join u on u.a = t.a", TRowIdDialect::Sqlite, nullptr},
      {"select a from (select a from t)", TRowIdDialect::Sqlite, nullptr},
      {"select *, * from t", TRowIdDialect::Sqlite, nullptr},
      {"with w as (select a from t) select a from w", TRowIdDialect::Sqlite, nullptr},
      {"pragma table_info(t)", TRowIdDialect::Sqlite, nullptr},
      {"select ename from emp connect by prior empno = mgr", TRowIdDialect::Oracle, nullptr},
      {"select sysdate from dual", TRowIdDialect::Oracle, nullptr},
  };
  for (const Case& c : cases) {
    TGridEditRules rules(c.select, c.dialect);
    if (c.keyed == nullptr) {
      EXPECT_FALSE(rules.Editable()) << c.select;
      EXPECT_FALSE(rules.Reason().empty()) << c.select;
      EXPECT_EQ(rules.KeyedSelect(), "") << c.select;
    } else {
      EXPECT_TRUE(rules.Editable()) << c.select << ": " << rules.Reason();
      EXPECT_EQ(rules.KeyedSelect(), c.keyed) << c.select;
    }
  }
  // The reason quotes the offending item exactly as the select wrote it.
  EXPECT_EQ(TGridEditRules("select a + 1 from t", TRowIdDialect::Sqlite).Reason(),
            "Column a + 1 is computed, not read from the table: the rows cannot be edited");
}

// Builds the field list that BindResult takes from name/type pairs, keeping their order; every
// other TFieldDef member keeps its default.
std::vector<TFieldDef> Fields(std::initializer_list<std::pair<const char*, TFieldType>> list) {
  std::vector<TFieldDef> fields;
  for (const auto& [name, type] : list) {
    TFieldDef f;
    f.Name = name;
    f.DataType = type;
    fields.push_back(f);
  }
  return fields;
}

// The select list is "b as bee, *", and the result brings the aliased column first, then the
// star's columns, then the identity.
TEST(GridEditRules, StatementsOfAPost) {
  // "*" stands for the columns the result brought; named columns keep the
  // table column's name, not the alias.
  TGridEditRules sqlite("select b as bee, * from t x", TRowIdDialect::Sqlite);
  sqlite.BindResult(Fields({{"bee", ftString}, {"a", ftInteger}, {"b", ftString}, {"pic", ftBlob},
                            {"rowid", ftLargeint}}));
  ASSERT_TRUE(sqlite.Editable()) << sqlite.Reason();
  // The five fields minus the trailing identity leave four shown columns: b, a, b and pic.
  ASSERT_EQ(sqlite.ColumnCount(), 4);
  EXPECT_TRUE(sqlite.ColumnEditable(0));
  EXPECT_FALSE(sqlite.ColumnEditable(3));  // binary
  // Column 0 keeps its name as the select wrote it ("b", unquoted); star columns take the result's
  // field names, quoted. Parameters follow the listed columns, so with two changed columns the
  // identity becomes :3.
  EXPECT_EQ(sqlite.UpdateSql({0, 1}), "UPDATE t SET b = :1, \"a\" = :2 WHERE rowid = :3");
  EXPECT_EQ(sqlite.InsertSql({2}), "INSERT INTO t (\"b\") VALUES (:1)");
  // With no columns given, SQLite gets a row made entirely of defaults.
  EXPECT_EQ(sqlite.InsertSql({}), "INSERT INTO t DEFAULT VALUES");
  EXPECT_EQ(sqlite.DeleteSql(), "DELETE FROM t WHERE rowid = :1");
  // RowSql reuses the select list and FROM clause, so the alias stays and the identity is
  // qualified by x. UPDATE and DELETE name the bare table instead.
  EXPECT_EQ(sqlite.RowSql(), "SELECT b as bee, *, x.rowid from t x WHERE x.rowid = :1");
  EXPECT_EQ(sqlite.NewRowKeySql(), "select last_insert_rowid()");

  TGridEditRules oracle("select * from scott.emp", TRowIdDialect::Oracle);
  oracle.BindResult(Fields({{"EMPNO", ftFloat}, {"HIREDATE", ftDateTime}, {"ROWID", ftString}}));
  ASSERT_TRUE(oracle.Editable()) << oracle.Reason();
  EXPECT_EQ(oracle.UpdateSql({1}), "UPDATE scott.emp SET \"HIREDATE\" = :1 WHERE ROWID = :2");
  // On Oracle an insert with no columns names the first result column and puts NULL into it.
  EXPECT_EQ(oracle.InsertSql({}), "INSERT INTO scott.emp (\"EMPNO\") VALUES (NULL)");
  // Without an alias, the qualifier is the table as written, so the star becomes "scott.emp.*".
  EXPECT_EQ(oracle.RowSql(), "SELECT scott.emp.*, scott.emp.ROWID from scott.emp WHERE scott.emp.ROWID = :1");
  // Oracle has no statement for the new row's identity here, so the inserted row is found only by
  // a refresh.
  EXPECT_EQ(oracle.NewRowKeySql(), "");

  // Oracle dates travel as dates; a text that is no date fails the post.
  TParam p("1");
  // Column 1 is HIREDATE, a ftDateTime column, so the text is bound as a date value.
  oracle.BindValue(p, 1, std::string("1981-02-20 10:30:00"));
  EXPECT_EQ(p.Value().Kind(), TValueKind::DateTime);
  EXPECT_EQ(p.Value().DateTime().Day, 20);
  // "20.02.1981x" does not match the yyyy-mm-dd form and is refused.
  EXPECT_THROW(oracle.BindValue(p, 1, std::string("20.02.1981x")), EConvertError);
  // Column 0 (EMPNO) with empty text is bound as NULL, following the rule that empty text counts
  // as NULL.
  oracle.BindValue(p, 0, std::string(""));
  EXPECT_TRUE(p.IsNull());

  // A result without the identity column cannot be written back.
  TGridEditRules missing("select a, b from t", TRowIdDialect::Sqlite);
  // The bound result lacks the trailing rowid field, so no row could be named and editing is
  // turned off.
  missing.BindResult(Fields({{"a", ftInteger}, {"b", ftString}}));
  EXPECT_FALSE(missing.Editable());
}

// Each test gets a new SQLite file in its own temp directory. Because id is an INTEGER PRIMARY
// KEY, SQLite makes it the rowid, so the row keys "1", "2" and "3" equal the ids.
class GridRowWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db.SetProviderName("SQLite");
    db.SetDatabase(dir.File("grid.db"));
    db.SetProviderOption("ForceCreateDatabase", "True");
    db.Connect();
    db.ExecSql("create table t (id integer primary key, name text not null, qty integer default 7, "
               "check (qty >= 0))");
    db.ExecSql("insert into t (id, name, qty) values (1, 'one', 1), (2, 'two', 2)");
  }

  // Opens the keyed select the way a grid does and binds the rules to it.
  void Open(TGridEditRules& rules) {
    // An ASSERT inside this void helper returns from the helper only; the calling test goes on
    // after a failure.
    TQuery q(db);
    q.SetSql(rules.KeyedSelect());
    ASSERT_TRUE(q.Open());
    rules.BindResult(q.Fields());
    ASSERT_TRUE(rules.Editable()) << rules.Reason();
  }

  // Renders the whole table as "id|name|qty;" per row, ordered by id, with a NULL qty shown as
  // "null". A test can then compare the entire table before and after a post.
  std::string Rows() {
    TQuery q(db);
    q.SetSql("select id, name, qty from t order by id");
    q.Open();
    std::string out;
    for (; !q.Eof(); q.Next()) out += q.AsString(0) + "|" + q.AsString(1) + "|" + (q.IsNull(2) ? "null" : q.AsString(2)) + ";";
    return out;
  }

  TempDir dir;
  TConnection db;
};

TEST_F(GridRowWriterTest, PostsUpdatesInsertsAndDeletesByRowIdentity) {
  // The shown columns are name (0) and qty (1); the rowid follows as a third field.
  TGridEditRules rules("select name, qty from t where id > 0 order by id", TRowIdDialect::Sqlite);
  Open(rules);
  TGridRowWriter writer(rules, db);

  // A value that looks like SQL stays a value.
  TGridEditRow row{"2", {std::string("x'); drop table t; --"), std::string("2")}, {true, false}};
  EXPECT_EQ(writer.Post(row), "2");
  EXPECT_EQ(Rows(), "1|one|1;2|x'); drop table t; --|2;");

  // A new row: the columns left empty take their defaults; its identity comes back.
  TGridEditRow fresh{"", {std::string("three"), std::nullopt}, {true, false}};
  std::string key = writer.Post(fresh);
  EXPECT_EQ(key, "3");
  // ReadRow puts the shown columns first and the identity last: 0 is name, 1 is qty, 2 is the
  // rowid.
  auto stored = writer.ReadRow(key);
  ASSERT_FALSE(stored->Eof());
  EXPECT_EQ(stored->AsString(0), "three");
  EXPECT_EQ(stored->AsString(1), "7");
  EXPECT_EQ(stored->AsString(2), "3");

  writer.Delete("1");
  EXPECT_EQ(Rows(), "2|x'); drop table t; --|2;3|three|7;");
  // The row is gone, so reading it by its old key yields an empty result.
  EXPECT_TRUE(writer.ReadRow("1")->Eof());
}

TEST_F(GridRowWriterTest, AFailedPostWritesNothing) {
  // With "select *" the shown columns are id, name and qty, and Changed picks which of them the
  // UPDATE sets.
  TGridEditRules rules("select * from t", TRowIdDialect::Sqlite);
  Open(rules);
  TGridRowWriter writer(rules, db);
  const std::string before = Rows();
  struct Case {
    const char* what;
    TGridEditRow row;
    const char* message;  // part of the error
  };
  // In the first case name would pass but qty = -5 breaks the CHECK; since the post is one UPDATE,
  // name keeps its value as well. The empty name binds as NULL and hits NOT NULL. Key 99 matches
  // no row. "1 or 1=1" is refused as a key.
  const Case cases[] = {
      {"check fails on the second column", {"1", {std::string("1"), std::string("uno"), std::string("-5")}, {false, true, true}}, "CHECK"},
      {"not null", {"2", {std::string("2"), std::string(""), std::string("2")}, {false, true, false}}, "NOT NULL"},
      {"row gone", {"99", {std::string("99"), std::string("z"), std::string("1")}, {false, true, false}}, "The row no longer exists"},
      {"not an identity", {"1 or 1=1", {std::string("1"), std::string("z"), std::string("1")}, {false, true, false}}, "is not a row identity"},
  };
  // Any std::exception counts; a case is matched by a substring of its message, and the table must
  // be unchanged after every case.
  for (const Case& c : cases) {
    try {
      writer.Post(c.row);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
    EXPECT_EQ(Rows(), before) << c.what;
  }
  // Deleting a key that matches no row raises instead of passing silently.
  EXPECT_THROW(writer.Delete("99"), EDatabaseError);
}

}  // namespace
}  // namespace corvane
