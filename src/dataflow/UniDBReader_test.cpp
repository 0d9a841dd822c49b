// The database reader on a real SQLite file: opening, counting, moving,
// value texts by field data type, NULL apart from "", samples and the
// rejected-row file name.
#include "dataflow/UniDBReader.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>

#include "app/Errors.h"
#include "app/GlobalStores.h"
#include "app/RttiUtil.h"
#include "db/access/Connection.h"
#include "schema/SqliteDBHelper.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

class UniDBReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TRttiUtil::RegisterClass<TSqliteDBHelper>(QualifiedClassName("SqliteDBHelper"));
    connection_.SetDatabase(dir_.File("source.db"));
    connection_.SetProviderOption("ForceCreateDatabase", "True");
    connection_.Connect();
    connection_.ExecSql("create table T (ID integer, NAME varchar(20), RAW raw(4), D date, DT datetime)");
    connection_.ExecSql("begin");
    for (int i = 1; i <= 100; ++i) {
      connection_.ExecSql("insert into T values (" + std::to_string(i) + ", 'n" + std::to_string(i) +
                          "', x'0AFF', '2024-03-05 10:11:12', '2024-03-05 10:11:12.5')");
    }
    connection_.ExecSql("update T set NAME = '' where ID = 2");
    connection_.ExecSql("update T set NAME = null, RAW = null, D = null where ID = 3");
    connection_.ExecSql("commit");
    reader_.SetConnection(&connection_);
    reader_.SourceType = "Table";
    reader_.TableName = "T";
    reader_.Sql = "select * from [T]";
    saved_fixed_ = FixedDateTimeText;
    FixedDateTimeText = true;
  }
  void TearDown() override { FixedDateTimeText = saved_fixed_; }

  testing::TempDir dir_;
  TConnection connection_{"SQLite"};
  TUniDBReader reader_;
  bool saved_fixed_ = false;
};

TEST_F(UniDBReaderTest, ReadsRowsAsTexts) {
  reader_.Open();
  EXPECT_EQ(reader_.RowCount(), 100);
  EXPECT_EQ(reader_.ColumnCount(), 5);
  EXPECT_EQ(reader_.FieldNames.Text(","), "ID,NAME,RAW,D,DT");
  EXPECT_EQ(reader_.RowIndex(), 1);
  reader_.GotoIndex(1);
  EXPECT_EQ(reader_.RowIndex(), 1) << "GotoIndex(1) right after Open stays";
  const std::string& name = reader_.Value(1);
  EXPECT_EQ(reader_.Value(0), "1");
  EXPECT_EQ(name, "n1") << "a column's text stays while the other columns are read";
  EXPECT_EQ(reader_.Value(2), "0AFF");
  EXPECT_EQ(reader_.Value(3), "2024-03-05");
  EXPECT_EQ(reader_.FilteredValue(4), "2024-03-05 10:11:12");
  reader_.Next();
  EXPECT_EQ(reader_.Value(1), "");
  EXPECT_FALSE(reader_.IsNull(1)) << "an empty text is not NULL";
  reader_.Next();
  for (int c : {1, 2, 3}) {
    EXPECT_EQ(reader_.Value(c), "");
    EXPECT_TRUE(reader_.IsNull(c));
  }
  reader_.GotoIndex(5);
  EXPECT_EQ(reader_.RowIndex(), 5);
  EXPECT_EQ(reader_.Value(0), "5");
  reader_.GotoIndex(2);
  EXPECT_EQ(reader_.Value(0), "5") << "the reader only moves forward";
  int rows = 1;
  while (reader_.HasNext()) {
    reader_.Next();
    ++rows;
  }
  EXPECT_EQ(rows, 97);
  EXPECT_THROW(reader_.Value(7), ECorvaneError);
  reader_.Close();
  EXPECT_EQ(reader_.RowCount(), 0);
  EXPECT_EQ(reader_.ColumnCount(), 0);
}

TEST_F(UniDBReaderTest, WithoutFixedFormsDateTextsStayAsStored) {
  FixedDateTimeText = false;
  reader_.Open();
  EXPECT_EQ(reader_.Value(1), "n1");
  EXPECT_EQ(reader_.Value(2), "0AFF") << "bytes are hexadecimal either way";
  EXPECT_EQ(reader_.Value(3), "2024-03-05 10:11:12");
  EXPECT_EQ(reader_.Value(4), "2024-03-05 10:11:12.5");
}

TEST_F(UniDBReaderTest, GotoIndexChecksTheCursor) {
  reader_.Sql = "select * from T where ID > 1000";
  reader_.Open();
  reader_.Next();  // row index 2 at the end of no rows
  try {
    reader_.GotoIndex(1);
    FAIL();
  } catch (const ECorvaneError& e) {
    EXPECT_STREQ(e.what(), "Query is end");
  }
}

TEST_F(UniDBReaderTest, CountsAndCursorKinds) {
  struct Case {
    const char* name;
    const char* sql;
    int64_t count;
    bool bidirectional;
    bool recCount;
  } cases[] = {
      {"plain", "select ID from T where ID <= 10", 10, false, true},
      {"pivot is counted by the count statement", "select ID as pivot from T where ID <= 7", 7, false, false},
      {"a statement that cannot be counted", "pragma table_info(T)", -1, false, true},
      {"a PL/SQL block", "select 'declare x' as v from T where ID <= 3", 3, true, true},
  };
  for (const Case& c : cases) {
    reader_.SourceType = "Query";
    reader_.Sql = c.sql;
    reader_.Open();
    EXPECT_EQ(reader_.RecordCount, c.count) << c.name;
    EXPECT_EQ(reader_.Bidirectional(), c.bidirectional) << c.name;
    EXPECT_EQ(reader_.QueryRecCount(), c.recCount) << c.name;
    EXPECT_TRUE(reader_.HasNext()) << c.name << ": the read goes on";
    reader_.Close();
  }
}

TEST_F(UniDBReaderTest, SampleReadLimitsTablesOnly) {
  reader_.OpenFirst(10);
  EXPECT_EQ(reader_.Sql, "select * from [T] limit 10");
  // The sample's rows are not counted (a round trip of its own).
  EXPECT_EQ(reader_.RowCount(), -1);
  reader_.Close();

  reader_.SourceType = "Query";
  reader_.Sql = "select * from T";
  reader_.OpenFirst(10);
  EXPECT_EQ(reader_.Sql, "select * from T");
  EXPECT_EQ(reader_.RowCount(), 100);
  reader_.Close();

  reader_.SourceType = "Table";
  reader_.Sql = "select * from [Missing]";
  EXPECT_NO_THROW(reader_.OpenFirst(10)) << "a failing sample read is logged, not raised";
  EXPECT_EQ(reader_.ColumnCount(), 0);
  EXPECT_FALSE(reader_.HasNext());
}

// flaky(): fails with g_flaky_message the first g_flaky_failures times it
// runs, then returns 1.
int g_flaky_failures = 0;
std::string g_flaky_message;

void Flaky(sqlite3_context* context, int, sqlite3_value**) {
  if (g_flaky_failures > 0) {
    --g_flaky_failures;
    sqlite3_result_error(context, g_flaky_message.c_str(), -1);
    return;
  }
  sqlite3_result_int(context, 1);
}

int AddFlaky(sqlite3* db, const char**, const struct sqlite3_api_routines*) {
  return sqlite3_create_function(db, "flaky", 0, SQLITE_UTF8, nullptr, Flaky, nullptr, nullptr);
}

TEST_F(UniDBReaderTest, SampleReadTriesAnInvalidExpressionOnceMore) {
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(AddFlaky));
  TConnection flaky("SQLite");
  flaky.SetDatabase(dir_.File("source.db"));
  flaky.Connect();
  sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(AddFlaky));
  reader_.SetConnection(&flaky);
  struct Case {
    const char* message;
    int failures;
    const char* outcome;  // "rows", "no rows" (error logged) or the error raised
  } cases[] = {
      {"Invalid expression", 1, "rows"},
      {"  Invalid expression\r\n", 1, "rows"},
      {"Invalid expression", 2, "Invalid expression"},
      {"Invalid expression in line 1", 1, "no rows"},
      {"boom", 1, "no rows"},
  };
  for (const Case& c : cases) {
    g_flaky_message = c.message;
    g_flaky_failures = c.failures;
    reader_.Sql = "select * from [T] where flaky() = 1";
    std::string outcome;
    try {
      reader_.OpenFirst(10);
      outcome = reader_.HasNext() ? "rows" : "no rows";
    } catch (const EDatabaseError& e) {
      outcome = e.what();
    }
    EXPECT_EQ(outcome, c.outcome) << c.message << " x" << c.failures;
    if (outcome == "rows") {
      EXPECT_EQ(reader_.ColumnCount(), 5);
      EXPECT_EQ(reader_.RowCount(), -1);
      EXPECT_EQ(reader_.Value(0), "1");
    }
    reader_.Close();
  }
  g_flaky_failures = 0;
}

TEST_F(UniDBReaderTest, ScriptErrorsReachTheCaller) {
  reader_.Sql = "select * from Missing";
  EXPECT_THROW(reader_.Open(), EDatabaseError);
}

TEST_F(UniDBReaderTest, DescriptionsAndBadFileNames) {
  testing::TempDir home;
  const char* savedHome = std::getenv("HOME");
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  std::string oldHome = savedHome ? savedHome : "";
  std::string oldConfig = savedConfig ? savedConfig : "";
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
  const std::string folder = home.path().string() + "/Documents/Corvane/";
  struct Case {
    const char* type;
    const char* schema;
    const char* table;
    const char* description;
    std::string file;
  } cases[] = {
      {"Table", "", "T", "From Table: T", folder + "t_bad.csv"},
      {"Table", "S", "Orders", "From Table: S.Orders", folder + "orders_bad.csv"},
      {"Query", "", "", "From Query: select * from [T]", folder + "_bad.csv"},
      {"Table", "", "../../x/Y", "From Table: ../../x/Y", folder + "______x_y_bad.csv"},
  };
  for (const Case& c : cases) {
    reader_.SourceType = c.type;
    reader_.SchemaName = c.schema;
    reader_.TableName = c.table;
    EXPECT_EQ(reader_.SourceDescription(), c.description);
    EXPECT_EQ(reader_.BadFileName(), c.file) << c.table;
  }
  EXPECT_EQ(reader_.Describe(), "DataReader class TUniDBReader\r\n Desc: From Table: ../../x/Y");
  if (savedHome) setenv("HOME", oldHome.c_str(), 1);
  else unsetenv("HOME");
  if (savedConfig) setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

TEST(ReaderFetchRows, ReadBufferSetting) {
  struct Case {
    int setting, rows;
  } cases[] = {{50, 50},
               {100, 100},
               {65535, 65535},
               {0, kDefaultFetchRows},
               {-3, kDefaultFetchRows},
               {65536, kDefaultFetchRows},
               {100000, kDefaultFetchRows}};
  for (const Case& c : cases) EXPECT_EQ(ReaderFetchRows(c.setting), c.rows) << c.setting;
}

TEST(FieldValueText, FixedFormsOfDatesAndTimes) {
  TDateTimeValue v{2024, 3, 5, 7, 8, 9, 50000000};
  TDateTimeValue micro = v;
  micro.Nanosecond = 123456000;
  TDateTimeValue west = v;
  west.HasOffset = true;
  west.OffsetHour = -5;
  west.OffsetMinute = -30;
  TDateTimeValue westHalf = v;
  westHalf.HasOffset = true;
  westHalf.OffsetHour = 0;
  westHalf.OffsetMinute = -30;
  TDateTimeValue east = v;
  east.HasOffset = true;
  east.OffsetHour = 5;
  east.OffsetMinute = 30;
  auto cell = [](const TDateTimeValue& d) {
    TCell c;
    c.SetDateTime(d);
    return c;
  };
  auto text = [](const std::string& s) {
    TCell c;
    c.SetText(s);
    return c;
  };
  auto bytes = [](const std::string& s) {
    TCell c;
    c.SetBlob(s);
    return c;
  };
  struct Case {
    const char* name;
    TCell cell;
    TFieldType type;
    bool fixed;
    const char* expected;
  } cases[] = {
      {"date", cell(v), ftDate, true, "2024-03-05"},
      {"time", cell(v), ftTime, true, "07:08:09"},
      {"date and time", cell(v), ftDateTime, true, "2024-03-05 07:08:09"},
      {"50 ms", cell(v), ftTimeStamp, true, "2024-03-05 07:08:09.050"},
      {"microseconds kept", cell(micro), ftTimeStamp, true, "2024-03-05 07:08:09.123456"},
      {"no fraction", cell(TDateTimeValue{2024, 1, 2, 3, 4, 5}), ftTimeStamp, true, "2024-01-02 03:04:05.000"},
      {"every digit of the day's end", cell(TDateTimeValue{1999, 12, 31, 23, 59, 58, 987654321}), ftTimeStamp, true,
       "1999-12-31 23:59:58.987654321"},
      {"one nanosecond", cell(TDateTimeValue{2024, 10, 20, 11, 40, 50, 1}), ftTimeStamp, true,
       "2024-10-20 11:40:50.000000001"},
      {"year of three digits", cell(TDateTimeValue{987, 6, 7, 0, 0, 0}), ftDateTime, true, "0987-06-07 00:00:00"},
      {"year of five digits", cell(TDateTimeValue{12345, 6, 7, 0, 0, 0}), ftDate, true, "12345-06-07"},
      {"negative offset, one sign", cell(west), ftTimeStampOffset, true, "2024-03-05 07:08:09.050 -05:30"},
      {"negative half hour", cell(westHalf), ftTimeStampOffset, true, "2024-03-05 07:08:09.050 -00:30"},
      {"positive offset is signed too", cell(east), ftTimeStampOffset, true, "2024-03-05 07:08:09.050 +05:30"},
      {"date text", text("2024-03-05 10:11:12"), ftDate, true, "2024-03-05"},
      {"not a date", text("soon"), ftDateTime, true, "soon"},
      {"not fixed", cell(v), ftDate, false, "2024-03-05 07:08:09.05"},
      {"raw bytes", bytes(std::string("\x0A\xFF", 2)), ftVarBytes, false, "0AFF"},
      {"NULL", TCell(), ftString, true, ""},
  };
  std::string out = "junk";
  for (const Case& c : cases) {
    FieldValueText(c.cell, c.type, c.fixed, out);
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace corvane
