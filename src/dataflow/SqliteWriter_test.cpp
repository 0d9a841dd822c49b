// The SQLite writer on real database files: what each kind of value is stored
// as, how rows are grouped into transactions, and what happens to the rows
// when a statement, a commit or the whole transaction fails.
#include "dataflow/SqliteWriter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Errors.h"
#include "app/Log.h"
#include "app/Platform.h"
#include "app/RttiUtil.h"
#include "app/StrUtil.h"
#include "dataflow/ConvertClassInit.h"
#include "dataflow/TableStruct.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "schema/DBClassInit.h"
#include "schema/SqliteDBHelper.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// Every SQLite connection the process opens gets a commit hook that counts
// its commits and can refuse chosen ones (a refused commit turns into a
// rollback, as a failing commit does).
struct CommitWatch {
  // Counts commits on every hooked connection. NewWriter resets it, so the count starts from the
  // writer.
  int commits = 0;
  std::function<bool(int)> refuse;  // by 1-based commit number
};
// Global because the hook is installed with a null user pointer and so has no other way to reach
// the test's watch.
CommitWatch* g_watch = nullptr;

int OnCommit(void*) {
  if (!g_watch) return 0;
  // The commit is counted before it is judged, so a refused commit still uses up its number.
  int n = ++g_watch->commits;
  return g_watch->refuse && g_watch->refuse(n) ? 1 : 0;
}

// The auto-extension entry point: SQLite calls it for each connection opened after registration,
// and it hooks that connection.
int InstallCommitHook(sqlite3* db, const char**, const struct sqlite3_api_routines*) {
  sqlite3_commit_hook(db, OnCommit, nullptr);
  return SQLITE_OK;
}

class SqliteWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSqliteDBClasses();
    RegisterSqliteConvertClasses();
    // Registered before connection_ is opened, because an auto extension applies only to
    // connections opened after it.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(InstallCommitHook));
    // From here on, OnCommit counts into this test's watch.
    g_watch = &watch_;
    connection_ = std::make_unique<TConnection>("SQLite");
    connection_->SetDatabase(dir_.File("dest.db"));
    connection_->SetProviderOption("ForceCreateDatabase", "True");
    connection_->Connect();
    structure_.SetDBType("Sqlite");
  }
  void TearDown() override {
    // Cleared first, so a commit after this point does not reach the watch, which goes away with
    // the fixture.
    g_watch = nullptr;
    // Cancelled so that connections opened after this test get no hook from it.
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(InstallCommitHook));
  }

  // Creates table T with the given columns (name, declared type, field type)
  // and points the structure at it.
  void Table(const std::vector<std::tuple<std::string, std::string, TFieldType>>& columns,
             const std::string& loadType = "Append", const std::string& extra = "") {
    std::string ddl = "create table T (";
    // Each call starts from an empty structure, so nothing from an earlier table is left over.
    structure_.Clear();
    structure_.TableName = "T";
    structure_.LoadType = loadType;
    for (size_t i = 0; i < columns.size(); ++i) {
      const auto& [name, declared, type] = columns[i];
      // An empty declared type gives a column with no type of its own in SQLite.
      ddl += (i ? ", " : "") + name + " " + declared;
      structure_.SelectedFields.Add(name);
      structure_.FieldDataTypes.Set(name, type);
    }
    // Any text in extra goes after the last column and before the closing parenthesis.
    connection_->ExecSql(ddl + extra + ")");
  }

  std::unique_ptr<TSqliteWriter> NewWriter() {
    // Created through the class registry by its composed name, the way the program creates it.
    auto writer = CastTo<TSqliteWriter>(TRttiUtil::CreateObject("USqliteWriter.TSqliteWriter"), "TSqliteWriter");
    writer->SetConnection(connection_.get());
    writer->SetTableStruct(&structure_);
    // A commit at every interval of 1,000 rows, whatever the time, unless a
    // test says otherwise.
    writer->SetCommitSeconds(0);
    watch_.commits = 0;  // count from here: creating the table committed too
    return writer;
  }

  // Writes rows (nullopt: a NULL from the source); returns the error text of
  // each row ("" when it was written).
  std::vector<std::string> WriteRows(TUniDBWriter& writer,
                                     const std::vector<std::vector<std::optional<std::string>>>& rows) {
    std::vector<std::string> errors;
    for (const auto& row : rows) {
      std::string error;
      try {
        writer.BeginRow();
        for (size_t i = 0; i < row.size(); ++i) {
          // A missing value becomes SetNull, which is not the same as an empty text.
          if (row[i]) writer.SetValue(static_cast<int>(i), *row[i]);
          else writer.SetNull(static_cast<int>(i));
        }
        writer.Write();
      } catch (const ETransactionError&) {
        // A transaction error ends the whole item, so it is passed on. Any other ECorvaneError is
        // a row error: it is recorded, and the next row is written.
        throw;
      } catch (const ECorvaneError& e) {
        error = e.what();
      }
      // Exactly one entry per row, "" for a row that was written.
      errors.push_back(error);
    }
    return errors;
  }

  // "typeof:value" of every cell of column `column` of T, in rowid order.
  std::vector<std::string> Column(const std::string& column) {
    // A second connection reads the file, so it sees only what was committed.
    TConnection reader("SQLite");
    reader.SetDatabase(dir_.File("dest.db"));
    reader.Connect();
    TQuery q(reader);
    // typeof and quote give texts such as "integer:7", "text:'O''Brien'" or "null:NULL", with text
    // quotes doubled.
    q.SetSql("select typeof(" + column + "), quote(" + column + ") from T order by rowid");
    std::vector<std::string> out;
    for (q.Open(); !q.Eof(); q.Next()) out.push_back(q.AsString(0) + ":" + q.AsString(1));
    return out;
  }

  // quote(k)|quote(NAME)|quote(NOTE) of every row of T, in rowid order.
  std::vector<std::string> TableState() {
    TConnection reader("SQLite");
    reader.SetDatabase(dir_.File("dest.db"));
    reader.Connect();
    TQuery q(reader);
    // The key, NAME and NOTE are joined with "|"; NULL shows as NULL, texts in quotes.
    q.SetSql("select quote(k) || '|' || quote(NAME) || '|' || quote(NOTE) from T order by rowid");
    std::vector<std::string> out;
    for (q.Open(); !q.Eof(); q.Next()) out.push_back(q.AsString(0));
    return out;
  }

  int64_t Count(const std::string& table) {
    TConnection reader("SQLite");
    reader.SetDatabase(dir_.File("dest.db"));
    reader.Connect();
    TQuery q(reader);
    // The argument goes into the statement as it is, so a caller may add a where clause after the
    // table name.
    q.SetSql("select count(*) from " + table);
    q.Open();
    return q.AsInt64(0);
  }

  int64_t CountRows() {
    TConnection reader("SQLite");
    reader.SetDatabase(dir_.File("dest.db"));
    reader.Connect();
    TQuery q(reader);
    q.SetSql("select count(*) from T");
    q.Open();
    return q.AsInt64(0);
  }

  // Declared first, so the directory is destroyed after connection_ has closed.
  testing::TempDir dir_;
  CommitWatch watch_;
  std::unique_ptr<TConnection> connection_;
  TTableStruct structure_;
};

TEST_F(SqliteWriterTest, CreatedByComposedNameAndDescribed) {
  Table({{"ID", "integer", ftLargeint}});
  std::unique_ptr<TSqliteWriter> writer = NewWriter();
  EXPECT_EQ(writer->ClassName(), "TSqliteWriter");
  // The description names the table in brackets, with CR LF between the two parts.
  EXPECT_EQ(writer->Describe(), "DataWriter class TSqliteWriter\r\n Desc: To Table: [T]");
  EXPECT_TRUE(writer->NeedsSourceTableStruct());
  // A sample is needed only once a column's format is "Auto Detect".
  EXPECT_FALSE(writer->NeedsSourceSample());
  structure_.FieldFormats.SetValue("ID", "Auto Detect");
  // The writer reads the format through the structure pointer, so the change counts without
  // binding again.
  EXPECT_TRUE(writer->NeedsSourceSample());
}

TEST_F(SqliteWriterTest, CommitsEveryThousandRowsAndAtTheEnd) {
  Table({{"ID", "integer", ftLargeint}, {"NAME", "varchar(20)", ftString}});
  std::unique_ptr<TSqliteWriter> writer = NewWriter();
  writer->BeforeWork();
  std::vector<int> commitsAfterRow;
  for (int n = 1; n <= 2500; ++n) {
    int before = watch_.commits;
    writer->BeginRow();
    writer->SetValue(0, std::to_string(n));
    writer->SetValue(1, "row " + std::to_string(n));
    writer->Write();
    // A commit shows up as a change of the hook's counter while the row is written.
    if (watch_.commits != before) commitsAfterRow.push_back(n);
  }
  // Commit seconds are 0, so each full 1000 rows ends a transaction: after rows 1000 and 2000.
  EXPECT_EQ(commitsAfterRow, (std::vector<int>{1000, 2000}));
  EXPECT_EQ(writer->CommittedRowCount(), 2000);
  // Rows 2001 to 2500 wait for AfterWork.
  EXPECT_EQ(writer->Executor()->UncommittedRows(), 500);
  writer->AfterWork();
  EXPECT_EQ(watch_.commits, 3) << "three transactions in all";
  EXPECT_EQ(writer->CommittedRowCount(), 2500);
  EXPECT_EQ(CountRows(), 2500);
}

TEST_F(SqliteWriterTest, NullMarkersAndNullAgainstEmptyText) {
  Table({{"S", "varchar(20)", ftString}, {"N", "integer", ftInteger}});
  // The null-if applies to N only. "NONE" in S and "x" in N are not affected.
  structure_.FieldNullIfs.SetValue("N", "none");
  std::unique_ptr<TSqliteWriter> writer = NewWriter();
  writer->BeforeWork();
  struct Case {
    const char* name;
    std::optional<std::string> text, number;
    const char* storedText;
    const char* storedNumber;
  } cases[] = {
      {"source NULL", std::nullopt, std::nullopt, "null:NULL", "null:NULL"},
      {"empty text is not NULL", "", "", "text:''", "null:NULL"},
      {"marker (null)", "(null)", "(null)", "null:NULL", "null:NULL"},
      {"marker null", "null", "null", "null:NULL", "null:NULL"},
      {"upper-case NULL is a text", "NULL", "7", "text:'NULL'", "integer:7"},
      {"null-if text, any case", "x", "NONE", "text:'x'", "null:NULL"},
      {"blank number", " ", " - ", "text:' '", "null:NULL"},
  };
  for (const Case& c : cases) {
    // Each case is one row of two columns; no case may be refused.
    std::vector<std::string> errors = WriteRows(*writer, {{c.text, c.number}});
    // An empty text stays an empty text in S but is NULL in the integer column N. Only the
    // lower-case "null" and "(null)" are markers. A blank in S is kept, while " - " in N becomes
    // NULL.
    EXPECT_EQ(errors[0], "") << c.name;
  }
  writer->AfterWork();
  // Both columns are read after AfterWork, so all seven rows are committed.
  std::vector<std::string> s = Column("S"), n = Column("N");
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(s[i], cases[i].storedText) << cases[i].name;
    EXPECT_EQ(n[i], cases[i].storedNumber) << cases[i].name;
  }
}

TEST_F(SqliteWriterTest, NumbersArriveExactly) {
  // Columns without a declared type keep what is bound, so the table shows
  // the bound value itself (a typed SQLite column converts by its affinity).
  Table({{"I", "", ftInteger}, {"L", "", ftLargeint}, {"F", "", ftBCD}, {"R", "", ftFloat}});
  std::unique_ptr<TSqliteWriter> writer = NewWriter();
  writer->BeforeWork();
  struct Case {
    const char* name;
    const char *i, *l, *f, *r;
    const char *si, *sl, *sf, *sr;
  } cases[] = {
      {"beyond a double's 53 bits", "9007199254740993", "9007199254740993", "9007199254740993",
       "9007199254740993", "integer:9007199254740993", "integer:9007199254740993", "integer:9007199254740993",
       "integer:9007199254740993"},
      {"ten digits bind as integers", "1234567890", "-1234567890", "1234567890", "1234567890",
       "integer:1234567890", "integer:-1234567890", "integer:1234567890", "integer:1234567890"},
      {"in parentheses and grouped", "(42)", " 42 ", "(1,234)", "1,234.5", "integer:42", "integer:42",
       "integer:1234", "real:1234.5"},
      {"decimals a double holds", "1", "2", "0.1", "12345678901234.5", "integer:1", "integer:2", "real:0.1",
       "real:12345678901234.5"},
      {"the ends of 64 bits", "9223372036854775807", "-9223372036854775808", "9223372036854775808",
       "-9223372036854775809", "integer:9223372036854775807", "integer:-9223372036854775808",
       "text:'9223372036854775808'", "text:'-9223372036854775809'"},
      {"decimals of up to fifteen digits", "-0.5", "-0.0", "0.000000000000000000123", "-98765.4321098765",
       "real:-0.5", "real:0.0", "real:1.23e-19", "real:-98765.4321098765"},
      {"more digits than a double holds", "99999999999999999999", "-99999999999999999999",
       "3.14159265358979323846", "123456789012345.5", "text:'99999999999999999999'",
       "text:'-99999999999999999999'", "text:'3.14159265358979323846'", "text:'123456789012345.5'"},
      {"out of a double's range", "0", "0", "1.5e400", "-1e-400", "integer:0", "integer:0", "text:'1.5e400'",
       "text:'-1e-400'"},
  };
  for (const Case& c : cases) {
    // Each case is one row; [0] is that row's error, which must be "".
    EXPECT_EQ(WriteRows(*writer, {{c.i, c.l, c.f, c.r}})[0], "") << c.name;
  }
  writer->AfterWork();
  // The columns are read once, after every row is committed.
  std::vector<std::string> i = Column("I"), l = Column("L"), f = Column("F"), r = Column("R");
  for (size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_EQ(i[k], cases[k].si) << cases[k].name;
    EXPECT_EQ(l[k], cases[k].sl) << cases[k].name;
    EXPECT_EQ(f[k], cases[k].sf) << cases[k].name;
    EXPECT_EQ(r[k], cases[k].sr) << cases[k].name;
  }
}

// A column's first number settles its format, and later plain-looking values
// are read in that format: "10" in a hexadecimal column is 16, "2.500" in a
// comma-decimal column is 2500.
TEST_F(SqliteWriterTest, TheFirstNumberOfAColumnSettlesHowTheOthersRead) {
  Table({{"P", "", ftBCD}, {"H", "", ftLargeint}, {"C", "", ftBCD}});
  std::unique_ptr<TSqliteWriter> writer = NewWriter();
  writer->BeforeWork();
  EXPECT_EQ(WriteRows(*writer, {{"2.5", "1F", "1,5"}, {"10", "10", "2.500"}, {"-0.75", "FF", "3,25"}}),
            (std::vector<std::string>{"", "", ""}));
  writer->AfterWork();
  // Values with no fraction after reading are stored as integers, so P and C mix integer and real.
  EXPECT_EQ(Column("P"), (std::vector<std::string>{"real:2.5", "integer:10", "real:-0.75"}));
  EXPECT_EQ(Column("H"), (std::vector<std::string>{"integer:31", "integer:16", "integer:255"}));
  EXPECT_EQ(Column("C"), (std::vector<std::string>{"real:1.5", "integer:2500", "real:3.25"}));
}

TEST_F(SqliteWriterTest, ValuesThatAreNotNumbersOrBooleansRejectTheRow) {
  Table({{"I", "integer", ftInteger}, {"B", "boolean", ftBoolean}});
  std::unique_ptr<TSqliteWriter> writer = NewWriter();
  writer->BeforeWork();
  struct Case {
    const char* name;
    const char *i, *b;
    const char* error;  // "" when stored
    const char* stored;
  } cases[] = {
      {"N/A is NULL", "1", "N/A", "", "null:NULL"},
      {"empty is NULL", "2", "", "", "null:NULL"},
      {"one is true", "3", "1", "", "integer:1"},
      {"yes is true", "4", "yes", "", "integer:1"},
      {"FALSE is false", "5", "FALSE", "", "integer:0"},
      {"a non-zero number is true", "6", "-2", "", "integer:1"},
      {"other text is refused", "7", "maybe", "TOneByOneExecutor.SetValue B\r\n'maybe' is not a valid boolean value",
       nullptr},
      {"a decimal in an integer column keeps its fraction", "8.5", "1", "", "integer:1"},
      {"text in an integer column is refused", "abc", "1",
       "TOneByOneExecutor.SetValue I\r\n'abc' is not a valid integer value", nullptr},
  };
  std::vector<std::string> stored;
  for (const Case& c : cases) {
    EXPECT_EQ(WriteRows(*writer, {{c.i, c.b}})[0], c.error) << c.name;
    // Refused rows are not stored, so only cases with a stored value are expected in the table.
    if (c.stored) stored.push_back(c.stored);
  }
  writer->AfterWork();
  EXPECT_EQ(Column("B"), stored);
  // Two of the nine rows were refused, leaving seven values. "8.5" in the integer column keeps its
  // fraction as real, because SQLite's integer affinity keeps a value that is not a whole number.
  EXPECT_EQ(Column("I"), (std::vector<std::string>{"integer:1", "integer:2", "integer:3", "integer:4", "integer:5",
                                                   "integer:6", "real:8.5"}));
}

// Binary floats and doubles give "inf" and "nan" texts: infinities stay
// infinite, and NaN (which SQLite would turn into NULL) keeps its text.
TEST_F(SqliteWriterTest, SpecialFloatingPointValues) {
  Table({{"R", "real", ftFloat}});
  std::unique_ptr<TSqliteWriter> writer = NewWriter();
  writer->BeforeWork();
  // Each value is its own row, and none may be refused.
  for (const char* v : {"inf", "-inf", "Infinity", "nan"}) EXPECT_EQ(WriteRows(*writer, {{v}})[0], "") << v;
  writer->AfterWork();
  EXPECT_EQ(Column("R"), (std::vector<std::string>{"real:Inf", "real:-Inf", "real:Inf", "text:'NaN'"}));
}

TEST_F(SqliteWriterTest, DatesAndTexts) {
  Table({{"D", "datetime", ftDateTime}, {"S", "text", ftMemo}, {"X", "blob", ftBlob}});
  std::unique_ptr<TSqliteWriter> writer = NewWriter();
  writer->BeforeWork();
  // The date has blanks around it, the text has a quote and a line break, and the blob is raw
  // bytes given as a two-byte string.
  WriteRows(*writer, {{" 2024-03-05 10:11:12 ", "O'Brien\r\nline", std::string("\x00\xFF", 2)},
                      {"1900-01-01", "", ""},
                      {"N/A", "(null)", "null"}});
  writer->AfterWork();
  // The blanks around the date are trimmed. The empty-date text and N/A both store NULL.
  EXPECT_EQ(Column("D"), (std::vector<std::string>{"text:'2024-03-05 10:11:12'", "null:NULL", "null:NULL"}));
  // The quote and CR LF are kept as they are, the empty text stays '', and "(null)" becomes NULL.
  EXPECT_EQ(Column("S"), (std::vector<std::string>{"text:'O''Brien\r\nline'", "text:''", "null:NULL"}));
  // The bytes are stored as a blob, an empty value as an empty blob, and "null" as NULL.
  EXPECT_EQ(Column("X"), (std::vector<std::string>{"blob:X'00FF'", "blob:X''", "null:NULL"}));
}

TEST_F(SqliteWriterTest, LoadTypesAndTheirStatements) {
  Table({{"ID", "integer primary key", ftLargeint}, {"NAME", "varchar(20)", ftString}});
  // Two rows whose keys 1 and 2 the writes below run into.
  connection_->ExecSql("insert into T values (1, 'one'), (2, 'two')");
  struct Case {
    const char* loadType;
    const char* key;
    std::vector<std::string> names;  // after writing (2, 'TWO') and (3, 'three')
  } cases[] = {
      {"Append", "", {}},  // the key clash of row 2 is a row error
      {"REPLACE", "", {"'TWO'", "'three'"}},
      {"update", "id", {"'one'", "'TWO'"}},
      {"Upsert", "ID", {"'one'", "'TWO'", "'three'"}},
  };
  for (const Case& c : cases) {
    connection_->ExecSql("delete from T");
    // Every case starts from the same two rows.
    connection_->ExecSql("insert into T values (1, 'one'), (2, 'two')");
    structure_.LoadType = c.loadType;
    structure_.UpdateKey = c.key;
    std::unique_ptr<TSqliteWriter> writer = NewWriter();
    writer->BeforeWork();
    // Row (2,'TWO') hits the existing key 2, and row (3,'three') is new.
    std::vector<std::string> errors = WriteRows(*writer, {{"2", "TWO"}, {"3", "three"}});
    writer->AfterWork();
    std::vector<std::string> names;
    for (const std::string& v : Column("NAME")) names.push_back(v.substr(v.find(':') + 1));
    if (std::string(c.loadType) == "Append") {
      EXPECT_NE(errors[0], "") << "append keeps the existing row 2";
      // Append refuses the second write with a primary key error, so the old 'two' stays and
      // 'three' is added after it.
      EXPECT_EQ(names, (std::vector<std::string>{"'one'", "'two'", "'three'"}));
    } else {
      // REPLACE empties the table first, so only the two writes are left. update changes row 2 and
      // drops 3, which has no match. Upsert changes 2 and adds 3.
      EXPECT_EQ(names, c.names) << c.loadType;
    }
  }
}

// Update and Upsert by the key k over table T (k, NAME, NOTE), where the
// session writes k and NAME only. NOTE is not written, so it keeps what it
// had; a delete trigger records any row taken out on the way.
TEST_F(SqliteWriterTest, UpdateAndUpsertKeepWhatTheyDoNotWrite) {
  using Rows = std::vector<std::vector<std::optional<std::string>>>;
  using State = std::vector<std::string>;  // quote(k)|quote(NAME)|quote(NOTE), in rowid order
  // The third row has a NULL key, which the writes below must match through IS.
  const std::string textRows = "('a','old a','keep a'), ('b','old b','keep b'), (NULL,'old n','keep n')";
  const Rows textWrites = {{"a", "new a"}, {"c", "new c"}, {std::nullopt, "new n"}};
  const State textUpdated = {"'a'|'new a'|'keep a'", "'b'|'old b'|'keep b'", "NULL|'new n'|'keep n'"};
  State textUpserted = textUpdated;
  // The upsert adds the unmatched key 'c'. NOTE is not written, so it is NULL.
  textUpserted.push_back("'c'|'new c'|NULL");
  struct Case {
    const char* name;
    std::string table;  // the columns of T and what follows the create statement
    std::string rows;   // the rows T starts with
    Rows writes;
    State updated;  // after Update
    // Rows that Update finds no match for: for example 'c' in the text cases.
    int64_t unmatched;
    State upserted;   // after Upsert
    bool onConflict;  // the upsert is one INSERT ... ON CONFLICT, not UPDATE then INSERT
  } cases[] = {
      {"text primary key", "k text primary key, NAME text, NOTE text)", textRows, textWrites, textUpdated, 1,
       textUpserted, true},
      {"unique index", "k text, NAME text, NOTE text); create unique index T_k on T (k)", textRows, textWrites,
       textUpdated, 1, textUpserted, true},
      {"unique constraint", "k text unique, NAME text, NOTE text)", textRows, textWrites, textUpdated, 1,
       textUpserted, true},
      {"unique index that covers only some rows",
       "k text, NAME text, NOTE text); create unique index T_k on T (k) where k is not null", textRows, textWrites,
       textUpdated, 1, textUpserted, false},
      {"integer primary key: a NULL key matches no row and gets the next number",
       "k integer primary key, NAME text, NOTE text)", "(1,'old 1','keep 1'), (2,'old 2','keep 2')",
       Rows{{"1", "new 1"}, {"3", "new 3"}, {std::nullopt, "new n"}},
       State{"1|'new 1'|'keep 1'", "2|'old 2'|'keep 2'"}, 2,
       State{"1|'new 1'|'keep 1'", "2|'old 2'|'keep 2'", "3|'new 3'|NULL", "4|'new n'|NULL"}, true},
      {"not unique: every matching row changes, none is added twice",
       "k text, NAME text, NOTE text); create index T_k on T (k)",
       "('a','old a','keep a'), ('b','old b','keep b'), ('b','old b2','keep b2'), (NULL,'old n','keep n'), "
       "(NULL,'old n2','keep n2')",
       Rows{{"b", "new b"}, {"c", "new c"}, {std::nullopt, "new n"}, {"a", "new a"}},
       State{"'a'|'new a'|'keep a'", "'b'|'new b'|'keep b'", "'b'|'new b'|'keep b2'", "NULL|'new n'|'keep n'",
             "NULL|'new n'|'keep n2'"},
       1,
       State{"'a'|'new a'|'keep a'", "'b'|'new b'|'keep b'", "'b'|'new b'|'keep b2'", "NULL|'new n'|'keep n'",
             "NULL|'new n'|'keep n2'", "'c'|'new c'|NULL"},
       false},
      {"part of a primary key of two columns is not unique on its own",
       "k text, NAME text, NOTE text, primary key (k, NOTE))", "('a','old a','keep a'), ('a','old a2','keep a2')",
       Rows{{"a", "new a"}, {"c", "new c"}}, State{"'a'|'new a'|'keep a'", "'a'|'new a'|'keep a2'"}, 1,
       State{"'a'|'new a'|'keep a'", "'a'|'new a'|'keep a2'", "'c'|'new c'|NULL"}, false},
  };
  for (const Case& c : cases) {
    for (const char* loadType : {"Update", "Upsert"}) {
      const bool update = std::string(loadType) == "Update";
      SCOPED_TRACE(std::string(c.name) + ", " + loadType);
      // The tables are rebuilt for each load type, so Update and Upsert both start from the same
      // rows.
      connection_->ExecSql("drop table if exists T");
      connection_->ExecSql("drop table if exists DELETED");
      connection_->ExecSql("create table DELETED (k)");
      // The text is split at ";" so that the create index statement runs on its own.
      for (const std::string& sql : Split("create table T (" + c.table, ';')) connection_->ExecSql(sql);
      // The trigger records each row taken out. With the check of DELETED at the end, this shows
      // that no load type deletes and re-inserts.
      connection_->ExecSql(
          "create trigger T_deleted after delete on T begin insert into DELETED values (old.k); end");
      connection_->ExecSql("insert into T values " + c.rows);
      structure_.Clear();
      structure_.TableName = "T";
      structure_.LoadType = loadType;
      structure_.UpdateKey = "K";
      structure_.SelectedFields = TStringList{"k", "NAME"};
      // The key's field type follows the table: Largeint when its definition says integer, String
      // otherwise.
      structure_.FieldDataTypes.Set("k", c.table.find("integer") != std::string::npos ? ftLargeint : ftString);
      structure_.FieldDataTypes.Set("NAME", ftString);
      std::unique_ptr<TSqliteWriter> writer = NewWriter();
      writer->BeforeWork();
      // Only for Upsert: whether the prepared statement is the single ON CONFLICT form.
      if (!update) EXPECT_EQ(writer->Query().Sql().find("ON CONFLICT") != std::string::npos, c.onConflict);
      std::vector<std::string> errors = WriteRows(*writer, c.writes);
      writer->AfterWork();
      EXPECT_EQ(errors, std::vector<std::string>(c.writes.size()));
      // An upsert inserts what the update missed, so it leaves no row unmatched.
      const int64_t unmatched = update ? c.unmatched : 0;
      EXPECT_EQ(writer->UnmatchedRowCount(), unmatched);
      // Unmatched rows are not counted as committed: for example 3 writes - 1 unmatched = 2.
      EXPECT_EQ(writer->CommittedRowCount(), static_cast<int64_t>(c.writes.size()) - unmatched);
      EXPECT_EQ(TableState(), update ? c.updated : c.upserted);
      EXPECT_EQ(Count("DELETED"), 0) << "no row was deleted";
    }
  }
}

TEST_F(SqliteWriterTest, UnmatchedRowsMessage) {
  Table({{"ID", "integer", ftLargeint}, {"NAME", "text", ftString}}, "Update");
  structure_.UpdateKey = "ID";
  std::unique_ptr<TSqliteWriter> writer = NewWriter();
  // One row takes the singular wording, more rows the plural.
  EXPECT_EQ(writer->UnmatchedRowsMessage(1), "1 row matched no row for the update key ID and was not written.");
  EXPECT_EQ(writer->UnmatchedRowsMessage(3), "3 rows matched no row for the update key ID and were not written.");
}

TEST_F(SqliteWriterTest, UpdateOrUpsertWithoutAKeyWritesNothing) {
  Table({{"ID", "integer", ftLargeint}, {"NAME", "varchar(20)", ftString}});
  connection_->ExecSql("insert into T values (1, 'one')");
  for (const char* loadType : {"Update", "Upsert"}) {
    // Both an empty key and a key that names no column of T.
    for (const char* key : {"", "NAME2"}) {
      structure_.LoadType = loadType;
      structure_.UpdateKey = key;
      std::unique_ptr<TSqliteWriter> writer = NewWriter();
      std::string error;
      try {
        // The error comes from BeforeWork, before any row.
        writer->BeforeWork();
      } catch (const EConfigError& e) {
        error = e.what();
      }
      EXPECT_EQ(error, *key ? "The update key \"NAME2\" is not a column of table [T]."
                            : "No update key is set for table [T].")
          << loadType;
      // The failure leaves no transaction open.
      EXPECT_FALSE(connection_->InTransaction());
    }
  }
  // The row that was there before is unchanged.
  EXPECT_EQ(Column("NAME"), (std::vector<std::string>{"text:'one'"}));
}

TEST_F(SqliteWriterTest, ReplaceKeepsTheRowsWhenTheStatementCannotBePrepared) {
  Table({{"ID", "integer", ftLargeint}}, "Replace");
  connection_->ExecSql("insert into T values (1), (2)");
  // MISSING is selected but T has no such column, so the statement cannot be prepared.
  structure_.SelectedFields.Add("MISSING");
  std::unique_ptr<TSqliteWriter> writer = NewWriter();
  std::string error;
  try {
    writer->BeforeWork();
  } catch (const EDatabaseError& e) {
    error = e.what();
  }
  // The error is the statement, an empty line, then SQLite's message.
  EXPECT_EQ(error,
            "insert into [T] ([ID],[MISSING]) \r\n  values (:p_ID_0,:p_MISSING_0) \r\n\r\n"
            "table T has no column named MISSING");
  EXPECT_FALSE(connection_->InTransaction());
  // Preparation fails before the Replace delete runs, so both rows are still there.
  EXPECT_EQ(CountRows(), 2);

  // The same writer is used again once the bad column is removed.
  structure_.SelectedFields.Delete(1);
  writer->BeforeWork();  // truncate fails on SQLite; the delete empties the table
  WriteRows(*writer, {{"7"}});
  writer->AfterWork();
  // The old rows are gone and only the new one is left.
  EXPECT_EQ(Column("ID"), (std::vector<std::string>{"integer:7"}));
}

TEST_F(SqliteWriterTest, NoColumnsIsAnError) {
  Table({{"ID", "integer", ftLargeint}});
  // No selected columns: BeforeWork refuses before building any statement.
  structure_.SelectedFields.Clear();
  std::unique_ptr<TSqliteWriter> writer = NewWriter();
  try {
    writer->BeforeWork();
    FAIL() << "no error";
  } catch (const ECorvaneError& e) {
    EXPECT_STREQ(e.what(), "FieldNames is not init.");
  }
}

// A transaction ends at a whole number of 1,000 rows once the commit seconds
// have passed since the last commit (or since the first transaction began);
// 0 seconds ends one at every 1,000 rows. The last rows are committed at the
// end, and the committed count is always what the file holds.
TEST_F(SqliteWriterTest, CommitsAtWholeIntervalsOnceTheCommitSecondsHavePassed) {
  using Millis = std::function<int(int)>;
  // The clock stands still for every row.
  const Millis still = [](int) { return 0; };
  struct Case {
    const char* name;
    double commitSeconds;
    int rows;
    Millis at;  // milliseconds on the clock while row n (1-based) is written
    std::vector<int> commitsAfterRow;
  } cases[] = {
      {"0 s: at every interval", 0, 2500, still, {1000, 2000}},
      {"1 s, no time passes: only at the end", 1, 3500, still, {}},
      {"1 s, 1 ms a row: at every interval", 1, 3500, [](int n) { return n; }, {1000, 2000, 3000}},
      {"1 s, 0.4 ms a row: at every third interval", 1, 7000, [](int n) { return n * 2 / 5; }, {3000, 6000}},
      {"2.5 s, a pause of 5 s at row 1500: at the next interval", 2.5, 4500,
       [](int n) { return n < 1500 ? 0 : 5000; }, {2000}},
      {"1 s, the clock set back an hour at row 1500: the seconds count from there", 1, 5500,
       [](int n) { return n < 1500 ? 0 : n < 2500 ? -3600000 : -3599000; }, {3000}},
  };
  Table({{"ID", "integer", ftLargeint}});
  TFixedClock clock({2026, 3, 1, 12, 0, 0, 0});
  TScopedClock scoped(&clock);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connection_->ExecSql("delete from T");
    std::unique_ptr<TSqliteWriter> writer = NewWriter();
    writer->SetCommitSeconds(c.commitSeconds);
    // The clock is reset before BeforeWork, because the seconds count from when the first
    // transaction begins.
    clock.Set({2026, 3, 1, 12, 0, 0, 0});
    writer->BeforeWork();
    std::vector<int> commitsAfterRow;
    for (int n = 1; n <= c.rows; ++n) {
      // Only the milliseconds field changes; c.at(n) can be negative or past 999.
      clock.Set({2026, 3, 1, 12, 0, 0, c.at(n)});
      const int before = watch_.commits;
      WriteRows(*writer, {{std::to_string(n)}});
      if (watch_.commits != before) {
        commitsAfterRow.push_back(n);
        // Right after a commit, the committed count equals the rows written.
        EXPECT_EQ(writer->CommittedRowCount(), n);
      }
    }
    EXPECT_EQ(commitsAfterRow, c.commitsAfterRow);
    // Before AfterWork, only the rows up to the last interval commit are counted.
    EXPECT_EQ(writer->CommittedRowCount(), c.commitsAfterRow.empty() ? 0 : c.commitsAfterRow.back());
    writer->AfterWork();
    // AfterWork adds the one final commit.
    EXPECT_EQ(watch_.commits, static_cast<int>(c.commitsAfterRow.size()) + 1);
    EXPECT_EQ(writer->CommittedRowCount(), c.rows);
    EXPECT_EQ(CountRows(), c.rows);
  }
}

TEST_F(SqliteWriterTest, RowErrorsStayInTheTransactionAndCountTheRowCounter) {
  Table({{"ID", "integer not null", ftLargeint}});
  std::unique_ptr<TSqliteWriter> writer = NewWriter();
  writer->BeforeWork();
  // The second row gives NULL to a not-null column and fails; the other four are written.
  std::vector<std::string> errors = WriteRows(*writer, {{"1"}, {std::nullopt}, {"3"}, {"4"}, {"5"}});
  EXPECT_EQ(errors[1],
            "insert into [T] ([ID]) \r\n  values (:p_ID_0) \r\n\r\nNOT NULL constraint failed: T.ID");
  EXPECT_EQ(writer->RowCounter(), 4) << "the failed row does not advance the counter";
  // Index 1 is past the only column of T.
  EXPECT_THROW(writer->SetValue(1, "x"), ECorvaneError) << "a column the statement does not have";
  writer->AfterWork();
  // The failed row stays out, and the other rows of the transaction commit with it.
  EXPECT_EQ(CountRows(), 4);
  EXPECT_EQ(writer->CommittedRowCount(), 4);
}

TEST_F(SqliteWriterTest, RefusedCommitFailsTheItemAndCountsNoRowOfIt) {
  Table({{"ID", "integer", ftLargeint}});
  // NewWriter resets the count, so commit 1 is at row 1000 and the refused commit 2 is at row
  // 2000.
  watch_.refuse = [](int n) { return n == 2; };
  std::unique_ptr<TSqliteWriter> writer = NewWriter();
  writer->BeforeWork();
  std::string error;
  int written = 0;
  try {
    for (int n = 1; n <= 2500; ++n) {
      WriteRows(*writer, {{std::to_string(n)}});
      written = n;
    }
  } catch (const ETransactionError& e) {
    error = e.what();
  }
  // The refusal is thrown while row 2000 is written, so the last row finished is 1999.
  EXPECT_EQ(written, 1999);
  EXPECT_EQ(error.substr(0, error.find(':')), "Commit failed, the last 1000 rows written are not stored");
  // Only the first interval reached the file.
  EXPECT_EQ(writer->CommittedRowCount(), 1000);
  // After the failure, both a further row and AfterWork raise the transaction error.
  EXPECT_THROW(writer->Write(), ETransactionError) << "the item cannot go on";
  EXPECT_THROW(writer->AfterWork(), ETransactionError);
  EXPECT_FALSE(connection_->InTransaction());
  EXPECT_EQ(CountRows(), 1000);
}

TEST_F(SqliteWriterTest, RefusedFinalCommit) {
  Table({{"ID", "integer", ftLargeint}});
  // Every commit is refused, so the one at AfterWork fails.
  watch_.refuse = [](int) { return true; };
  std::unique_ptr<TSqliteWriter> writer = NewWriter();
  writer->BeforeWork();
  WriteRows(*writer, {{"1"}, {"2"}});
  EXPECT_THROW(writer->AfterWork(), ETransactionError);
  EXPECT_EQ(writer->CommittedRowCount(), 0);
  EXPECT_FALSE(connection_->InTransaction());
  // The refusal is cleared before the count is read.
  watch_.refuse = nullptr;
  EXPECT_EQ(CountRows(), 0);
}

TEST_F(SqliteWriterTest, TransactionRolledBackByTheDatabaseFailsTheItem) {
  Table({{"ID", "integer", ftLargeint}});
  // RAISE(ROLLBACK) rolls back the whole transaction in SQLite, not only the statement.
  connection_->ExecSql(
      "create trigger boom before insert on T when new.ID = 1500 begin select raise(rollback, 'boom'); end");
  std::unique_ptr<TSqliteWriter> writer = NewWriter();
  writer->BeforeWork();
  std::string error;
  try {
    for (int n = 1; n <= 2000; ++n) WriteRows(*writer, {{std::to_string(n)}});
  } catch (const ETransactionError& e) {
    error = e.what();
  }
  // The transaction holds rows 1001 to 1499 when row 1500 fails, which is the 499 rows named.
  EXPECT_EQ(error,
            "The database rolled back the transaction, the last 499 rows written are not stored:\r\n"
            "insert into [T] ([ID]) \r\n  values (:p_ID_0) \r\n\r\nboom");
  // The interval committed at row 1000 stays.
  EXPECT_EQ(writer->CommittedRowCount(), 1000);
  EXPECT_THROW(writer->AfterWork(), ETransactionError);
  EXPECT_EQ(CountRows(), 1000);
}

TEST_F(SqliteWriterTest, WriterReleasedWithoutAfterWorkRollsBack) {
  Table({{"ID", "integer", ftLargeint}});
  {
    std::unique_ptr<TSqliteWriter> writer = NewWriter();
    writer->BeforeWork();
    // Two rows, far short of an interval, so nothing has been committed.
    WriteRows(*writer, {{"1"}, {"2"}});
  }
  // Releasing the writer without AfterWork rolls back its open transaction.
  EXPECT_FALSE(connection_->InTransaction());
  EXPECT_EQ(CountRows(), 0);
  EXPECT_EQ(watch_.commits, 0);
}

// ---- the tables of a set run in one shared transaction

// Table Tn (one integer column K) with its index, created on the connection,
// and a writer for it.
std::unique_ptr<TSqliteWriter> SharedTableWriter(TConnection& connection, TTableStruct& structure, int n,
                                                 double commitSeconds) {
  const std::string name = "T" + std::to_string(n);
  // The table is created on the given connection, inside the shared transaction when one is open.
  connection.ExecSql("create table " + name + " (K integer)");
  structure.Clear();
  structure.TableName = name;
  structure.LoadType = "Append";
  structure.SelectedFields.Add("K");
  structure.FieldDataTypes.Set("K", ftLargeint);
  auto writer = CastTo<TSqliteWriter>(TRttiUtil::CreateObject("USqliteWriter.TSqliteWriter"), "TSqliteWriter");
  writer->SetConnection(&connection);
  writer->SetTableStruct(&structure);
  // The commit seconds decide when this writer may end a transaction.
  writer->SetCommitSeconds(commitSeconds);
  return writer;
}

TEST_F(SqliteWriterTest, TablesInASharedTransactionReachStorageAsTheCommitSecondsAllow) {
  struct Case {
    const char* name;
    double commitSeconds;
    int tables;
    int rows;       // of each table
    int msPerRow;   // the clock moves on this much for every row written
    std::vector<std::string> commits;  // "T2:1000": after row 1000 of T2; "T2 end": at its end
  } cases[] = {
      {"0 s: at every interval and every table's end", 0, 2, 1500, 0,
       {"T1:1000", "T1 end", "T2:1000", "T2 end", "run end"}},
      {"1 s, no time passes: once, at the end of the run", 1, 300, 20, 0, {"run end"}},
      {"1 s, 0.4 s a table: at the end of the table where a second has passed", 1, 5, 100, 4,
       {"T3 end", "run end"}},
      {"1 s, 1 ms a row: at the intervals where a second has passed", 1, 2, 2500, 1,
       {"T1:1000", "T1:2000", "T2:1000", "T2:2000", "run end"}},
  };
  TFixedClock clock({2026, 3, 1, 12, 0, 0, 0});
  TScopedClock scoped(&clock);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connection_->Disconnect();
    // Every case starts from a new, empty database file.
    std::remove(dir_.File("dest.db").c_str());
    connection_->Connect();
    clock.Set({2026, 3, 1, 12, 0, 0, 0});
    watch_.commits = 0;
    // The shared transaction starts before any table is created, so the tables and their indexes
    // are created inside it.
    connection_->BeginSharedTransaction();
    std::vector<std::string> commits;
    auto noteCommit = [&](int before, const std::string& at) {
      if (watch_.commits != before) commits.push_back(at);
    };
    int written = 0;
    for (int t = 1; t <= c.tables; ++t) {
      const std::string name = "T" + std::to_string(t);
      int before = watch_.commits;
      std::unique_ptr<TSqliteWriter> writer = SharedTableWriter(*connection_, structure_, t, c.commitSeconds);
      writer->BeforeWork();
      // Would record a commit made by creating the table; no case expects one.
      noteCommit(before, name + " created");
      for (int n = 1; n <= c.rows; ++n) {
        // written counts across all tables, so the clock does not start over at each table.
        clock.Set({2026, 3, 1, 12, 0, 0, c.msPerRow * ++written});
        before = watch_.commits;
        WriteRows(*writer, {{std::to_string(n)}});
        noteCommit(before, name + ":" + std::to_string(n));
      }
      before = watch_.commits;
      writer->AfterWork();
      EXPECT_EQ(writer->CommittedRowCount(), c.rows);
      // The index is created after the writer ends, still inside the shared transaction.
      connection_->ExecSql("create index " + name + "_K on " + name + " (K)");
      noteCommit(before, name + " end");
    }
    const int before = watch_.commits;
    // Ending the shared transaction commits whatever is still open.
    connection_->EndSharedTransaction();
    noteCommit(before, "run end");
    EXPECT_EQ(commits, c.commits);
    // TakeSharedLoss is false: nothing was lost.
    EXPECT_FALSE(connection_->TakeSharedLoss());
    // Every table, its rows and its index are in the file.
    EXPECT_EQ(Count("sqlite_master where type = 'index'"), c.tables);
    for (int t = 1; t <= c.tables; ++t) EXPECT_EQ(Count("T" + std::to_string(t)), c.rows);
  }
}

// A table that fails keeps what its writer committed, the tables before it
// stay whole, and the shared transaction goes on for the next table.
TEST_F(SqliteWriterTest, ATableThatFailsInASharedTransactionKeepsItsCommittedRowsAndTheTablesBefore) {
  connection_->BeginSharedTransaction();
  {
    std::unique_ptr<TSqliteWriter> first = SharedTableWriter(*connection_, structure_, 1, 0);
    first->BeforeWork();
    // 300 rows with 0 s commit seconds: no interval is reached, and AfterWork ends the table.
    for (int n = 1; n <= 300; ++n) WriteRows(*first, {{std::to_string(n)}});
    first->AfterWork();
  }
  {
    std::unique_ptr<TSqliteWriter> second = SharedTableWriter(*connection_, structure_, 2, 0);
    second->BeforeWork();
    for (int n = 1; n <= 2500; ++n) WriteRows(*second, {{std::to_string(n)}});
    // The writer goes out of scope with rows 2001 to 2500 not committed.
    EXPECT_EQ(second->CommittedRowCount(), 2000);
    // The item fails here: the writer is released without AfterWork.
  }
  EXPECT_FALSE(connection_->InTransaction());
  // Only the table's own open part was rolled back; the shared transaction is still active.
  EXPECT_TRUE(connection_->InSharedTransaction());
  {
    std::unique_ptr<TSqliteWriter> third = SharedTableWriter(*connection_, structure_, 3, 0);
    third->BeforeWork();
    WriteRows(*third, {{"1"}});
    third->AfterWork();
  }
  connection_->EndSharedTransaction();
  EXPECT_FALSE(connection_->TakeSharedLoss());
  EXPECT_EQ(Count("T1"), 300);
  EXPECT_EQ(Count("T2"), 2000);
  // T2 keeps its two committed intervals, and the tables before and after it are whole.
  EXPECT_EQ(Count("T3"), 1);
}

// When the database loses the shared transaction, the writer at hand says how
// many of its own rows went, and the connection notes the loss, so that the
// run can name the earlier tables that went with it.
TEST_F(SqliteWriterTest, ALostSharedTransactionFailsTheTableAndIsNoted) {
  struct Case {
    const char* name;
    bool refuseCommit;  // else the database rolls back by itself on row 1500 of T2
    std::string error;
    int64_t committed;  // T2's rows still counted as committed
  } cases[] = {
      {"a refused commit", true, "Commit failed, the last 1000 rows written are not stored", 0},
      {"a rollback by the database", false,
       "The database rolled back the transaction, the last 1499 rows written are not stored", 0},
  };
  // No time passes: only the commit interval of a writer with 0 s commits.
  TFixedClock clock({2026, 3, 1, 12, 0, 0, 0});
  // The fixed clock stays installed for every case.
  TScopedClock scoped(&clock);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connection_->Disconnect();
    std::remove(dir_.File("dest.db").c_str());
    connection_->Connect();
    watch_.commits = 0;
    watch_.refuse = nullptr;
    connection_->BeginSharedTransaction();
    // Taken before any table exists, and compared with what the loss reports.
    const int64_t commitsBefore = connection_->SharedCommits();
    // 1 s and a still clock: the first table's rows stay in the shared transaction, not committed.
    std::unique_ptr<TSqliteWriter> first = SharedTableWriter(*connection_, structure_, 1, 1);
    first->BeforeWork();
    WriteRows(*first, {{"1"}, {"2"}});
    first->AfterWork();
    // With 0 s the refused case tries a commit at row 1000. With 1 s the rollback case tries none,
    // so all 1499 rows before the trigger are lost.
    std::unique_ptr<TSqliteWriter> second = SharedTableWriter(*connection_, structure_, 2, c.refuseCommit ? 0 : 1);
    if (c.refuseCommit) {
      watch_.refuse = [](int) { return true; };
    } else {
      connection_->ExecSql(
          "create trigger boom before insert on T2 when new.K = 1500 begin select raise(rollback, 'boom'); end");
    }
    second->BeforeWork();
    std::string error;
    try {
      for (int n = 1; n <= 2000; ++n) WriteRows(*second, {{std::to_string(n)}});
    } catch (const ETransactionError& e) {
      error = e.what();
    }
    EXPECT_EQ(error.substr(0, error.find(':')), c.error);
    // None of T2's rows reached storage.
    EXPECT_EQ(second->CommittedRowCount(), c.committed);
    EXPECT_THROW(second->AfterWork(), ETransactionError);
    int64_t commits = -1;
    // The loss is reported once, together with the commit count at the time of the loss.
    EXPECT_TRUE(connection_->TakeSharedLoss(&commits));
    EXPECT_EQ(commits, commitsBefore) << "no commit had reached storage before the loss";
    watch_.refuse = nullptr;
    // The run goes on in a new shared transaction.
    std::unique_ptr<TSqliteWriter> third = SharedTableWriter(*connection_, structure_, 3, 1);
    third->BeforeWork();
    WriteRows(*third, {{"1"}});
    third->AfterWork();
    connection_->EndSharedTransaction();
    EXPECT_FALSE(connection_->TakeSharedLoss());
    // T1 and T2 were created in the lost transaction, so neither table exists anymore.
    EXPECT_EQ(Count("sqlite_master where name in ('T1', 'T2')"), 0);
    // After the loss, the next table runs in a new shared transaction.
    EXPECT_EQ(Count("T3"), 1);
  }
}

TEST_F(SqliteWriterTest, DateTraceIsLoggedForTheFirstRowsOnly) {
  Table({{"ID", "integer not null", ftLargeint}, {"D", "date", ftDate}});
  TMemoryLogAppender log(0, llError);
  TLog::Global().AddAppender(&log);
  std::unique_ptr<TSqliteWriter> writer = NewWriter();
  writer->BeforeWork();
  for (int n = 0; n < 30; ++n) {
    char day[32];
    // The leading blank shows that the logged date is trimmed.
    std::snprintf(day, sizeof day, " 2024-01-%02d", n + 1);
    std::optional<std::string> id;
    if (n != 5 && n != 26) id = std::to_string(n);  // rows 5 and 25 fail (the counter skips failures)
    WriteRows(*writer, {{id, std::string(day)}});
  }
  writer->AfterWork();
  TLog::Global().RemoveAppender(&log);
  const std::string text = log.GetText();
  // The sixth row's date is traced although that row fails, because it is traced while the counter
  // is still among the first rows.
  EXPECT_NE(text.find("In TUniDBWriter.Write, All Date: D=>\"2024-01-06\"    \r\n"), std::string::npos) << text;
  // The row written with the 27th day comes when the counter is past the rows that are traced.
  EXPECT_EQ(text.find("2024-01-27"), std::string::npos) << "row 25 is not traced";
}

}  // namespace
}  // namespace corvane
