// The SQLite provider through the access layer, on real database files:
// opening rules, typed binds and reads, field types, transactions.
#include "db/access/sqlite/SqliteProvider.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/Errors.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::TempDir;

// Returns the message Connect throws, or "(connected)" when it succeeds, so each case compares one
// string; a failed connect must also leave the connection closed.
std::string ConnectError(TConnection& c) {
  try {
    c.Connect();
  } catch (const EDatabaseError& e) {
    EXPECT_FALSE(c.Connected());
    return e.what();
  }
  return "(connected)";
}

TEST(SqliteConnect, OpeningRules) {
  TempDir dir;
  const std::string missing = dir.File("missing.db");
  const std::string text = dir.File("notes.txt");
  // A non-empty file that is not a database: opening the handle alone does not read it, so the
  // provider's schema probe at connect is what rejects it.
  testing::WriteFileBytes(text, "This is a plain text file, long enough to hold a database header.\n"
                                "It is not a database, and the provider must say so at connect.\n");
  // Each case gives a path, a password and at most one provider option; the password case also
  // sets ForceCreateDatabase, so the refusal must come from the password check and not from the
  // missing file.
  struct Case {
    const char* name;
    std::string database;
    std::string password;
    std::string option;  // name=value
    // Compared in full, so the provider's prefix ("Cannot open database ...") and SQLite's own
    // message after it must both match.
    std::string error;   // "" when the connect succeeds
  } cases[] = {
      {"missing file without the create option", missing, "", "",
       "Database file \"" + missing + "\" does not exist"},
      {"create option off", missing, "", "ForceCreateDatabase=False",
       "Database file \"" + missing + "\" does not exist"},
      {"not a database", text, "", "", "Cannot open database \"" + text + "\": file is not a database"},
      {"password asks for encryption", missing, "secret", "ForceCreateDatabase=True",
       "Encrypted SQLite databases are not supported: connect without a password"},
      {"encryption key option", missing, "", "EncryptionKey=k",
       "SQLite option \"EncryptionKey\" is not supported: this engine cannot encrypt databases"},
      {"no file given", "", "", "", "No SQLite database file is given"},
      {"a folder", dir.path().string(), "", "", "Cannot open database \"" + dir.path().string() +
                                                    "\": unable to open database file"},
  };
  for (const Case& c : cases) {
    TConnection connection("SQLite");
    connection.SetDatabase(c.database);
    connection.SetPassword(c.password);
    // Options are added as "name=value" texts, the same form the provider later reads by name.
    if (!c.option.empty()) connection.ProviderOptions().Add(c.option);
    EXPECT_EQ(ConnectError(connection), c.error) << c.name;
  }
  // None of the refused connects left a file behind.
  EXPECT_FALSE(std::filesystem::exists(missing));
  // The rejected text file is left as it was, not overwritten with a database.
  EXPECT_EQ(testing::ReadFileBytes(text).substr(0, 10), "This is a ");
}

TEST(SqliteConnect, CreatesOnlyWhenAskedAndReportsVersion) {
  TempDir dir;
  TConnection connection("sqlite");  // provider names compare without regard to case
  connection.SetDatabase(dir.File("new.db"));
  connection.SetProviderOption("ForceCreateDatabase", "True");
  // The version needs an open session, so asking before Connect throws.
  EXPECT_THROW(connection.ServerVersion(), EDatabaseError);
  connection.Connect();
  EXPECT_TRUE(connection.Connected());
  // The file exists only because of ForceCreateDatabase; without it the connect fails, as in the
  // cases above.
  EXPECT_TRUE(std::filesystem::exists(dir.File("new.db")));
  // A new database is its owner's alone.
  EXPECT_EQ(std::filesystem::status(dir.File("new.db")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The version is the linked library's own, which starts with "3.".
  EXPECT_EQ(connection.ServerVersion().substr(0, 2), "3.");
  connection.Disconnect();
  EXPECT_FALSE(connection.Connected());

  TConnection unknown("Nope");
  // An unknown provider name fails at Connect, with a message naming it.
  EXPECT_EQ(ConnectError(unknown), "Provider \"Nope\" is not available");
}

// A double-quoted name is a name, never a string: a name that matches no
// column fails instead of comparing as text. Files whose schema was written
// with double-quoted strings still open and work.
TEST(SqliteConnect, DoubleQuotedNamesAreNeverStrings) {
  TempDir dir;
  const std::string file = dir.File("old.db");
  {
    // The plain sqlite3 API writes the schema, outside the provider; the test requires this
    // connection to accept the double-quoted "x" and "no" as strings.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "create table old (a text default \"x\" check (a <> \"no\"))", nullptr,
                           nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  TConnection connection("SQLite");
  connection.SetDatabase(file);
  // Opening through the provider must still read that older schema.
  connection.Connect();
  // The default "x" from the old schema applies as the string 'x', which the count below confirms.
  connection.ExecSql("insert into old default values");
  TQuery count(connection);
  count.SetSql("select count(*) from old where a = 'x'");
  count.Open();
  EXPECT_EQ(count.AsString(0), "1");
  count.Close();
  try {
    // Through the provider an unknown double-quoted name is an error, never compared as the text
    // 'nosuch'.
    connection.ExecSql("delete from old where a = \"nosuch\"");
    ADD_FAILURE() << "a double-quoted unknown name was taken as a string";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("no such column: nosuch"), std::string::npos) << e.what();
  }
  // New schema text with double-quoted strings is refused in the same way.
  EXPECT_THROW(connection.ExecSql("create table t2 (b text default \"y\" check (b <> \"z\"))"), EDatabaseError);
}

// A transaction takes the write lock when it starts: a second writer waits
// out its busy timeout there, once, and fails with SQLite's message.
TEST(SqliteConnect, TransactionsTakeTheWriteLockWhenTheyStart) {
  TempDir dir;
  // Both connections open the same file, with a 300 ms busy timeout to keep the wait short.
  auto open = [&](TConnection& c) {
    c.SetProviderName("SQLite");
    c.SetDatabase(dir.File("w.db"));
    c.SetProviderOption("ForceCreateDatabase", "True");
    c.SetProviderOption("BusyTimeout", "300");
    c.Connect();
  };
  TConnection first, second;
  open(first);
  open(second);
  first.ExecSql("create table t (a)");
  // The first connection holds the write lock from here until its rollback.
  first.StartTransaction();
  const auto start = std::chrono::steady_clock::now();
  try {
    // BEGIN IMMEDIATE waits for the lock up to the busy timeout and then fails with SQLite's
    // "database is locked".
    second.StartTransaction();
    ADD_FAILURE() << "the second transaction started";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("database is locked"), std::string::npos) << e.what();
  }
  // The call blocked for about the timeout before failing; the bound is set a little below 300 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  // The failed BEGIN leaves the second connection with no transaction open.
  EXPECT_FALSE(second.InTransaction());
  first.Rollback();
  // Once the first rolls back the lock is free, and the second writer starts, inserts and commits.
  second.StartTransaction();
  second.ExecSql("insert into t values (1)");
  second.Commit();
}

// Each test gets a new, empty database file in its own temporary directory.
class SqliteQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    connection.SetProviderName("SQLite");
    connection.SetDatabase(dir.File("q.db"));
    connection.SetProviderOption("ForceCreateDatabase", "True");
    connection.Connect();
  }
  TempDir dir;
  TConnection connection;
};

TEST_F(SqliteQuery, BindsRoundTrip) {
  connection.ExecSql(
      "create table t (k integer primary key, i integer, r real, s varchar(10), b blob, c text, "
      "f boolean)");
  TQuery insert(connection);
  insert.SetSql("insert into t values (:k, :i, :r, :s, :b, :c, :f)");
  // Seven distinct placeholders give seven parameters, each matched by name.
  ASSERT_EQ(insert.Params().Count(), 7);
  const std::string blob("\0\x01\xff\0z", 5);
  // "Grüße €𝄞": the last character needs a surrogate pair in UTF-16.
  const std::string utf16 = std::string("G\0r\0\xfc\0\xdf\0e\0 \0\xac\x20\x34\xd8\x1e\xdd", 18);
  // Row 1: values of every kind.
  insert.ParamByName("k").SetInt64(1);
  insert.ParamByName("i").SetInt64(9007199254740993);  // 2^53 + 1: not representable as a double
  // Read back below as the text "0.1".
  insert.ParamByName("r").SetDouble(0.1);
  // An empty string is stored as text, not NULL, and reads back non-null.
  insert.ParamByName("s").SetString("");
  insert.ParamByName("b").SetBlob(blob);
  // The UTF-16 value is stored as UTF-8 and reads back as the same characters.
  insert.ParamByName("c").LoadFromUtf16(utf16, ftWideMemo);
  insert.ParamByName("f").SetBoolean(true);
  insert.Execute();
  EXPECT_EQ(insert.RowsAffected(), 1);
  // Row 2: NULLs of several types; the statement stays prepared.
  insert.ParamByName("k").SetInt64(2);
  // NULLs of every field type; all six columns then read back NULL with an empty text.
  insert.ParamByName("i").SetNull(ftInteger);
  insert.ParamByName("r").SetNull(ftFloat);
  insert.ParamByName("s").SetNull(ftString);
  insert.ParamByName("b").SetNull(ftBlob);
  insert.ParamByName("c").SetNull(ftMemo);
  insert.ParamByName("f").SetNull(ftBoolean);
  insert.Execute();
  // Row 3: a long integer given as text keeps every digit (column affinity).
  insert.ParamByName("k").SetInt64(3);
  // Column i has integer affinity, so SQLite turns the text into an exact integer, which reads
  // back as Int64 and not as text.
  insert.ParamByName("i").SetString("9007199254740993");
  insert.Execute();

  TQuery q(connection);
  q.SetSql("select i, r, s, b, c, f from t order by k");
  ASSERT_TRUE(q.Open());
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.AsInt64(0), 9007199254740993);
  // The text form of a 64-bit integer keeps every digit.
  EXPECT_EQ(q.Text(0), "9007199254740993");
  EXPECT_EQ(q.Text(1), "0.1");
  EXPECT_FALSE(q.IsNull(2));
  EXPECT_EQ(q.Text(2), "");
  EXPECT_EQ(q.Bytes(3), blob);
  EXPECT_EQ(q.Kind(3), TValueKind::Blob);
  EXPECT_EQ(q.Text(4), "Grüße €\U0001D11E");
  EXPECT_TRUE(q.AsBoolean(5));
  q.Next();
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(q.IsNull(i)) << i;
    EXPECT_EQ(q.Text(i), "") << i;
  }
  q.Next();
  EXPECT_EQ(q.Kind(0), TValueKind::Int64);
  EXPECT_EQ(q.AsInt64(0), 9007199254740993);
  q.Next();
  EXPECT_TRUE(q.Eof());
  // After three Next calls from the first row, the cursor stands past the end with RecNo 3.
  EXPECT_EQ(q.RecNo(), 3);
}

TEST_F(SqliteQuery, NumberedAndRepeatedParametersAndRowsAffected) {
  connection.ExecSql("create table t (a, b)");
  TQuery q(connection);
  // ":1" appears three times and ":2" twice, yet there are two parameters, since SQLite numbers
  // each distinct placeholder once; the UNION ALL inserts two rows, ('x','xy') and ('y','x').
  q.SetSql("insert into t select :1, :1 || :2 union all select :2, :1");
  ASSERT_EQ(q.Params().Count(), 2);
  q.Param(0).SetString("x");
  q.Param(1).SetString("y");
  q.Execute();
  EXPECT_EQ(q.RowsAffected(), 2);
  // ":B" and ":a" match ParamByName("b") and ("a") because parameter names compare without regard
  // to case.
  q.SetSql("update t set b = :B where a = :a");
  q.ParamByName("a").SetString("x");
  q.ParamByName("b").SetString("changed");
  q.Execute();
  // Only the row ('x','xy') has a = 'x', so one row changes.
  EXPECT_EQ(q.RowsAffected(), 1);
  q.SetSql("select b from t where a = 'x'");
  q.Open();
  EXPECT_EQ(q.AsString(0), "changed");
}

TEST_F(SqliteQuery, FieldTypesFollowTheDeclaredType) {
  // The declared types cover integer, numeric, text, date, blob, boolean and unknown names; sizes
  // come from the parentheses.
  connection.ExecSql(
      "create table t (a integer, b bigint, c varchar(20) not null, d numeric(12,2), e datetime, "
      "f clob, g blob, h bit varying, i boolean, j nvarchar(5), k vargraphic(255), l real, "
      "m date, n odd_type, o char(3))");
  // The one row matters later: the wide connection and the count(*) query below read it.
  connection.ExecSql("insert into t (c) values ('x')");
  struct Case {
    const char* column;
    TFieldType type;
    int size;
    int precision;
    int scale;
  } cases[] = {
      {"a", ftInteger, 0, 0, 0},   {"b", ftLargeint, 0, 0, 0}, {"c", ftString, 20, 0, 0},
      {"d", ftFloat, 0, 12, 2},    {"e", ftDateTime, 0, 0, 0}, {"f", ftMemo, 0, 0, 0},
      {"g", ftBlob, 0, 0, 0},      {"h", ftVarBytes, 0, 0, 0}, {"i", ftBoolean, 0, 0, 0},
      {"j", ftString, 5, 0, 0},    {"k", ftString, 255, 0, 0}, {"l", ftFloat, 0, 0, 0},
      {"m", ftDate, 0, 0, 0},      {"n", ftString, 0, 0, 0},   {"o", ftFixedChar, 3, 0, 0},
  };
  TQuery q(connection);
  // "where 1=0" returns no rows, so types come from the declared types alone and the cursor is at
  // its end at once.
  q.SetSql("select * from t where 1=0");
  q.Open();
  EXPECT_TRUE(q.Active());
  EXPECT_TRUE(q.Eof());
  ASSERT_EQ(q.FieldCount(), 15);
  for (const Case& c : cases) {
    const TFieldDef& f = q.Field(q.FieldByName(c.column));
    // numeric(12,2) maps to ftFloat with precision 12 and scale 2 but size 0, as numeric types
    // take precision and scale instead of a size.
    EXPECT_EQ(FieldTypeName(f.DataType), FieldTypeName(c.type)) << c.column;
    EXPECT_EQ(f.Size, c.size) << c.column;
    EXPECT_EQ(f.Precision, c.precision) << c.column;
    EXPECT_EQ(f.Scale, c.scale) << c.column;
  }
  EXPECT_EQ(q.Field(2).DeclaredType, "varchar(20)");
  // c was declared NOT NULL; nullability is looked up only for columns that come straight from a
  // table column.
  EXPECT_FALSE(q.Field(2).Nullable);
  EXPECT_TRUE(q.Field(0).Nullable);

  // Expressions have no declared type: the first value decides.
  q.SetSql("select count(*), 1.5, 'x', x'00', null from t");
  q.Open();
  EXPECT_EQ(q.Field(0).DataType, ftLargeint);
  EXPECT_EQ(q.Field(1).DataType, ftFloat);
  EXPECT_EQ(q.Field(2).DataType, ftString);
  EXPECT_EQ(q.Field(3).DataType, ftBlob);
  EXPECT_EQ(q.Field(4).DataType, ftString);

  // With UseUnicode the text types are the wide ones.
  TConnection wide("SQLite");
  wide.SetDatabase(dir.File("q.db"));
  wide.SetProviderOption("UseUnicode", "True");
  wide.Connect();
  TQuery w(wide);
  w.SetSql("select c, f, o from t");
  w.Open();
  EXPECT_EQ(w.Field(0).DataType, ftWideString);
  EXPECT_EQ(w.Field(1).DataType, ftWideMemo);
  // With UseUnicode, char(3) maps to ftFixedWideChar instead of ftFixedChar.
  EXPECT_EQ(w.Field(2).DataType, ftFixedWideChar);
}

TEST_F(SqliteQuery, TransactionsCommitOrRollBack) {
  connection.ExecSql("create table t (a)");
  auto count = [&] {
    TQuery q(connection);
    q.SetSql("select count(*) from t");
    q.Open();
    return q.AsInt64(0);
  };
  TQuery insert(connection);
  insert.SetSql("insert into t values (:a)");
  // Prepared once and executed 2500 times inside one transaction.
  insert.Prepare();
  {
    TTransaction tx(connection);
    EXPECT_TRUE(connection.InTransaction());
    // A transaction is already open, so starting another throws.
    EXPECT_THROW(connection.StartTransaction(), EDatabaseError);
    for (int i = 0; i < 2500; ++i) {
      insert.Param(0).SetInt64(i);
      insert.Execute();
    }
    tx.Commit();
  }
  EXPECT_FALSE(connection.InTransaction());
  EXPECT_EQ(count(), 2500);
  {
    // Leaving the scope without Commit rolls the insert back, so the count stays 2500.
    TTransaction tx(connection);
    insert.Execute();
    // Leaves scope without Commit.
  }
  EXPECT_FALSE(connection.InTransaction());
  EXPECT_EQ(count(), 2500);
  connection.StartTransaction();
  insert.Execute();
  connection.Rollback();
  EXPECT_EQ(count(), 2500);
  // No transaction is open after the rollback, so Commit throws.
  EXPECT_THROW(connection.Commit(), EDatabaseError);
}

TEST_F(SqliteQuery, RecordCountUsesTheSameParametersAndLeavesTheCursor) {
  connection.ExecSql("create table t (a)");
  connection.ExecSql("insert into t values (1), (2), (3), (4), (5)");
  TQuery q(connection);
  // A trailing ";" is allowed: after the statement only terminators, blanks and comments are
  // accepted.
  q.SetSql("select a from t where a > :min order by a;");
  q.ParamByName("min").SetInt64(2);
  q.Open();
  q.Next();
  // With min = 2 three rows match; counting runs with the same parameter and leaves the cursor on
  // the second row, value 4.
  EXPECT_EQ(q.RecordCount(), 3);
  EXPECT_EQ(q.AsInt64(0), 4);
  q.Next();
  EXPECT_EQ(q.AsInt64(0), 5);
}

TEST_F(SqliteQuery, ErrorsCarryTheDatabaseMessage) {
  TQuery q(connection);
  struct Case {
    const char* name;
    const char* sql;
    const char* error;
  } cases[] = {
      {"unknown table", "select * from nope", "no such table: nope"},
      {"syntax", "selec 1", "near \"selec\": syntax error"},
      {"two statements", "select 1; select 2", "The SQL text holds more than one statement; run it as a script"},
      {"blank text", "  ", "SQL statement is empty"},
  };
  // All messages are compared in full: two come from the access layer, the others from SQLite
  // unchanged.
  for (const Case& c : cases) {
    q.SetSql(c.sql);
    try {
      q.Open();
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), c.error) << c.name;
    }
  }
  connection.ExecSql("create table u (a integer not null unique)");
  connection.ExecSql("insert into u values (1)");
  q.SetSql("insert into u values (:a)");
  q.Param(0).SetInt64(1);
  // The unique constraint rejects a second 1.
  EXPECT_THROW(q.Execute(), EDatabaseError);
  q.Param(0).SetInt64(2);  // the same prepared statement goes on after a failure
  // The same prepared statement goes on, since each Execute resets it before binding.
  q.Execute();
  EXPECT_EQ(q.RowsAffected(), 1);
}

TEST_F(SqliteQuery, QueriesSurviveDisconnectAndReconnect) {
  connection.ExecSql("create table t (a)");
  connection.ExecSql("insert into t values (1), (2)");
  TQuery q(connection);
  q.SetSql("select a from t");
  q.Open();
  // Disconnect closes and unprepares the query; opening it again before reconnecting throws.
  connection.Disconnect();
  EXPECT_FALSE(q.Active());
  EXPECT_FALSE(q.Prepared());
  EXPECT_THROW(q.Open(), EDatabaseError);
  connection.Connect();
  // After reconnecting, the same query prepares and opens again.
  q.Open();
  EXPECT_EQ(q.AsInt64(0), 1);

  // The query outlives its connection: destroying the connection detaches it, so Open then reports
  // that it has none.
  auto orphan = std::make_unique<TQuery>();
  {
    TConnection shortLived("SQLite");
    shortLived.SetDatabase(dir.File("q.db"));
    shortLived.Connect();
    orphan->SetConnection(&shortLived);
    orphan->SetSql("select 1");
    orphan->Open();
  }
  EXPECT_FALSE(orphan->Active());
  EXPECT_EQ(orphan->Connection(), nullptr);
  try {
    orphan->Open();
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Query has no connection");
  }
}

TEST_F(SqliteQuery, TypedReadsOfTextValues) {
  TQuery q(connection);
  // Text values read through the typed getters, which parse them.
  q.SetSql("select '2024-02-29 13:05:09.25', ' 42 ', '1e3', 'abc', 'true'");
  q.Open();
  TDateTimeValue d = q.AsDateTime(0);
  EXPECT_EQ(FormatDateTime(d), "2024-02-29 13:05:09.25");
  // The fraction ".25" gives 250000000 nanoseconds.
  EXPECT_EQ(d.Nanosecond, 250000000);
  // Blanks around the digits are allowed when reading an integer from text.
  EXPECT_EQ(q.AsInt64(1), 42);
  EXPECT_EQ(q.AsDouble(2), 1000.0);
  // "abc" is neither a number nor a date, so both reads throw.
  EXPECT_THROW(q.AsInt64(3), EConvertError);
  EXPECT_THROW(q.AsDateTime(3), EConvertError);
  EXPECT_TRUE(q.AsBoolean(4));
  TDateTimeValue bad;
  // 2023 is not a leap year, so February 29 fails to parse.
  EXPECT_FALSE(TryParseDateTime("2023-02-29", &bad));
  EXPECT_TRUE(TryParseDateTime("2023-02-28T23:59:59+05:30", &bad));
  // A "T" between date and time is accepted on input; the output puts a blank there and before the
  // offset.
  EXPECT_EQ(FormatDateTime(bad), "2023-02-28 23:59:59 +05:30");
}

}  // namespace
}  // namespace corvane
