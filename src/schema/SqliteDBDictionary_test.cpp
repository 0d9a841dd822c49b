// ctest-label: sqlite
// The SQLite dictionary on a real database file: table lists without
// sqlite_sequence, column and index reading, composite keys, AUTOINCREMENT,
// and statements for names holding quotes, blanks and brackets.
#include "schema/SqliteDBDictionary.h"

#include <gtest/gtest.h>

#include "app/Errors.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "schema/DBClassInit.h"
#include "schema/DBObjectFactory.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::TempDir;

// Each test gets a fresh database file in its own temporary directory, with tables built for the
// cases below.
class SqliteDictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSqliteDBClasses();
    conn.SetDatabase(dir.File("dict.db"));
    conn.SetProviderOption("ForceCreateDatabase", "True");
    conn.Connect();
    // The tables cover these cases. Order Lines has names with a blank, a doubled quote and a
    // bracket, plus a composite key. auto_t has a row, so sqlite_sequence has its entry, while
    // auto_empty has none. plain_pk has the word AUTOINCREMENT only in a default text. it's holds
    // a quote in its name, and v_auto is a view.
    for (const char* sql : {
             "CREATE TABLE [Order Lines] (\"Order Id\" INTEGER NOT NULL, \"Line\"\"No\" INTEGER "
             "NOT NULL, \"Item]Name\" varchar(20) DEFAULT 'x', amount numeric(10,2), note text, "
             "PRIMARY KEY (\"Order Id\", \"Line\"\"No\"))",
             "CREATE INDEX ix_multi ON [Order Lines](\"Item]Name\", amount)",
             "CREATE TABLE auto_t (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL)",
             "CREATE UNIQUE INDEX ux_name ON auto_t(name)",
             "INSERT INTO auto_t(name) VALUES ('first')",
             "CREATE TABLE auto_empty (id integer primary key autoincrement, v text)",
             "CREATE TABLE plain_pk (id INTEGER PRIMARY KEY, v TEXT DEFAULT 'AUTOINCREMENT')",
             "CREATE UNIQUE INDEX ux_two ON plain_pk(id, v)",
             "CREATE TABLE [it's] (a int)",
             "CREATE VIEW v_auto AS SELECT * FROM auto_t",
         }) {
      conn.ExecSql(sql);
    }
    // The factory chooses the dictionary from the connection's provider; the first test checks
    // that it is TSqliteDBDictionary.
    dictionary = TDBObjectFactory::CreateDictionary(conn);
  }

  TempDir dir;
  TConnection conn{"SQLite"};
  std::unique_ptr<TDBDictionary> dictionary;
};

TEST_F(SqliteDictionaryTest, CreatedByProviderNameAndDescribesTheFile) {
  EXPECT_EQ(dictionary->ClassName(), "TSqliteDBDictionary");
  EXPECT_FALSE(dictionary->SupportsSchemas());
  // Both the description and the database are the file path itself.
  EXPECT_EQ(dictionary->GetDatabaseDescription(), dir.File("dict.db"));
  EXPECT_EQ(dictionary->GetDatabase(), dir.File("dict.db"));
  EXPECT_TRUE(dictionary->GetSchemas().Empty());
  EXPECT_EQ(dictionary->GetCurrentSchema(), "");
}

TEST_F(SqliteDictionaryTest, TablesNeverListSqliteSequence) {
  TStringList tables = dictionary->GetTables("");
  EXPECT_FALSE(tables.Contains("sqlite_sequence"));
  // sqlite_sequence exists here because auto_t got a row, yet it is absent; the view appears only
  // among the views.
  EXPECT_EQ(tables.Text("|"), "Order Lines|auto_empty|auto_t|it's|plain_pk");
  EXPECT_EQ(dictionary->GetViews("").Text("|"), "v_auto");
}

TEST_F(SqliteDictionaryTest, HasTableAnswersAsTheTableListDoes) {
  // The table is created after the fixture built the dictionary, so lookups must see tables
  // created later.
  conn.ExecSql("CREATE TABLE \" padded\" (x int)");
  struct Case {
    const char* table;
    bool has;
  } cases[] = {
      {"auto_t", true},       {"AUTO_T", true},          {"Order Lines", true}, {"it's", true},
      {" padded", true},      {"padded", false},         {"auto_t ", false},    {"v_auto", false},
      {"sqlite_sequence", false}, {"sqlite_master", false}, {"missing", false}, {"", false},
  };
  // Each case is checked two ways, and HasTable must agree with the table list: "AUTO_T" is found
  // by both, while the view, the system tables and the empty name are found by neither.
  const TStringList tables = dictionary->GetTables("");
  for (const auto& c : cases) {
    EXPECT_EQ(dictionary->HasTable("", c.table), c.has) << "[" << c.table << "]";
    EXPECT_EQ(tables.Contains(c.table), c.has) << "[" << c.table << "]";
  }
}

TEST_F(SqliteDictionaryTest, StatementTextsEscapeEveryName) {
  // The cast is needed because TableInfoSql and SequenceCountSql exist only on the SQLite class.
  auto& d = static_cast<TSqliteDBDictionary&>(*dictionary);
  struct Case {
    const char* table;
    std::string select, count, drop, pragma, sequence;
  } cases[] = {
      {"Order Lines", "select * from [Order Lines]", "select count(1) from [Order Lines]",
       "drop table [Order Lines]", " PRAGMA table_info('Order Lines')",
       "SELECT COUNT(1) c FROM sqlite_sequence WHERE name='Order Lines'"},
      {"it's", "select * from [it's]", "select count(1) from [it's]", "drop table [it's]",
       " PRAGMA table_info('it''s')", "SELECT COUNT(1) c FROM sqlite_sequence WHERE name='it''s'"},
      {"a\"b]c", "select * from \"a\"\"b]c\"", "select count(1) from \"a\"\"b]c\"",
       "drop table \"a\"\"b]c\"", " PRAGMA table_info('a\"b]c')",
       "SELECT COUNT(1) c FROM sqlite_sequence WHERE name='a\"b]c'"},
  };
  // This name holds "]", so the select, count and drop statements put it in double quotes with the
  // quote doubled, while the literals keep it as it is.
  conn.ExecSql("CREATE TABLE \"a\"\"b]c\" (x int)");
  for (const auto& c : cases) {
    EXPECT_EQ(d.GetSelectSql("", c.table), c.select) << c.table;
    // A blank schema still gives an unqualified name.
    EXPECT_EQ(d.GetCountSql(" ", c.table), c.count) << c.table;
    EXPECT_EQ(d.GetDropTableSql("", c.table), c.drop) << c.table;
    EXPECT_EQ(d.TableInfoSql(c.table), c.pragma) << c.table;
    EXPECT_EQ(d.SequenceCountSql(c.table), c.sequence) << c.table;
    // Each statement runs on the real file.
    auto q = conn.CreateQuery();
    q->SetSql(c.count);
    ASSERT_TRUE(q->Open()) << c.table;
    // Every table in the cases is empty, so each count is 0.
    EXPECT_EQ(q->AsInt64(0), 0) << c.table;
    q->SetSql(c.pragma);
    ASSERT_TRUE(q->Open()) << c.table;
    // table_info returns one row per column, so a row proves the literal named an existing table.
    EXPECT_FALSE(q->Eof()) << c.table;
    q->Close();
    // Each case's table is dropped, so only the three tables without odd names remain for the
    // final check.
    conn.ExecSql(c.drop);
  }
  EXPECT_EQ(dictionary->GetTables("").Text("|"), "auto_empty|auto_t|plain_pk");
}

TEST_F(SqliteDictionaryTest, TableInfoWithCompositeKeyAndIndexes) {
  TTableInfo info = dictionary->GetTableInfo("", "Order Lines");
  EXPECT_EQ(info.TableName, "Order Lines");
  EXPECT_EQ(info.FieldNames.Text("|"), "Order Id|Line\"No|Item]Name|amount|note");
  EXPECT_EQ(info.FieldTypes.Value("Order Id"), "integer");
  EXPECT_EQ(info.FieldTypes.Value("Item]Name"), "varchar(20)");
  EXPECT_EQ(info.FieldTypes.Value("amount"), "numeric(10,2)");
  EXPECT_EQ(info.FieldTypes.Value("note"), "text");
  // NotNulls holds "-1" for NOT NULL and "0" otherwise.
  EXPECT_EQ(info.NotNulls.Value("Order Id"), "-1");
  EXPECT_EQ(info.NotNulls.Value("note"), "0");
  EXPECT_EQ(info.DefaultValues.Value("Item]Name"), "'x'");
  // Both key columns are listed with their positions, in column order.
  EXPECT_EQ(info.PrimaryKeys.Text("|"), "Order Id=1|Line\"No=2");
  // Neither key column was declared AUTOINCREMENT, so nothing is flagged.
  EXPECT_TRUE(info.AutoIncrements.Empty());
  EXPECT_EQ(info.IndexKinds.Value("ix_multi"), "NON_UNIQUE");
  EXPECT_EQ(info.IndexColumns.Value("ix_multi"), "Item]Name,amount");
  EXPECT_EQ(info.IndexKinds.Value("note"), "No");

  // The composite key's two columns are returned in column order.
  EXPECT_EQ(dictionary->GetUniqueIndexFields("", "Order Lines").Text("|"), "Order Id|Line\"No");
  EXPECT_EQ(dictionary->GetDBFieldTypes("", "Order Lines").Text("|"),
            "Order Id=integer|Line\"No=integer|Item]Name=varchar(20)|amount=numeric(10,2)|note=text");
}

// A flagged column shows as "-1"; a table without a key flags nothing.
TEST_F(SqliteDictionaryTest, AutoIncrementIsReportedForTheKeyColumn) {
  struct Case {
    const char* table;
    const char* primaryKeys;
    const char* autoIncrements;
  } cases[] = {
      {"auto_t", "id=1", "id=-1"},
      // No row yet, so no sqlite_sequence entry: found by its definition.
      {"auto_empty", "id=1", "id=-1"},
      // The word inside a default text does not count.
      {"plain_pk", "id=1", ""},
      {"it's", "", ""},
  };
  for (const auto& c : cases) {
    TTableInfo info = dictionary->GetTableInfo("", c.table);
    EXPECT_EQ(info.PrimaryKeys.Text("|"), c.primaryKeys) << c.table;
    EXPECT_EQ(info.AutoIncrements.Text("|"), c.autoIncrements) << c.table;
  }
}

// A new file with no AUTOINCREMENT table has no sqlite_sequence, so the count query throws. The
// error is logged and the definition check answers instead.
TEST_F(SqliteDictionaryTest, DatabaseWithoutSequenceTableStillAnswers) {
  TConnection fresh("SQLite");
  fresh.SetDatabase(dir.File("fresh.db"));
  fresh.SetProviderOption("ForceCreateDatabase", "True");
  fresh.Connect();
  fresh.ExecSql("CREATE TABLE k (id INTEGER PRIMARY KEY, v text)");
  auto d = TDBObjectFactory::CreateDictionary(fresh);
  TTableInfo info = d->GetTableInfo("", "k");
  EXPECT_EQ(info.PrimaryKeys.Text("|"), "id=1");
  EXPECT_TRUE(info.AutoIncrements.Empty());
}

TEST_F(SqliteDictionaryTest, BaseUniqueIndexFieldsTakeSingleColumnUniqueIndexes) {
  // The framework's own answer, through a dictionary that does not override it.
  struct TPlainDictionary : TUniDBDictionary {
    TStringList GetSchemas() override { return {}; }
    std::string GetCurrentSchema() override { return ""; }
  } plain;
  plain.SetConnection(&conn);
  // auto_t's ux_name is a single-column unique index, while plain_pk's ux_two spans two columns
  // and yields nothing.
  EXPECT_EQ(plain.GetUniqueIndexFields("", "auto_t").Text("|"), "name");
  EXPECT_TRUE(plain.GetUniqueIndexFields("", "plain_pk").Empty());
  // The SQLite dictionary answers with the key columns instead.
  EXPECT_EQ(dictionary->GetUniqueIndexFields("", "auto_t").Text("|"), "id");
}

TEST_F(SqliteDictionaryTest, FieldNamesWithoutReadingRows) {
  // A missing table gives an empty list rather than an error.
  EXPECT_EQ(dictionary->GetFieldNames("", "auto_t").Text("|"), "id|name");
  EXPECT_EQ(dictionary->GetFieldNames("", "Order Lines").Count(), 5u);
  EXPECT_TRUE(dictionary->GetFieldNames("", "no such table").Empty());
  EXPECT_TRUE(dictionary->CanCountRecords("select * from auto_t"));
}

TEST_F(SqliteDictionaryTest, ClosedConnectionErrorsPropagate) {
  conn.Disconnect();
  // With the connection closed, GetTables and GetTableInfo throw EDatabaseError, while
  // GetFieldNames only returns an empty list.
  EXPECT_THROW(dictionary->GetTables(""), EDatabaseError);
  EXPECT_THROW(dictionary->GetTableInfo("", "auto_t"), EDatabaseError);
  EXPECT_TRUE(dictionary->GetFieldNames("", "auto_t").Empty());
}

}  // namespace
}  // namespace corvane
