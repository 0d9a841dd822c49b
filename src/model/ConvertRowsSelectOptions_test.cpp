// The rows an item converts under each rows selection, read the way the row
// loop reads them: open, go to row 1, then RowCount rows.
#include "model/ConvertRowsSelectOptions.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/Errors.h"
#include "app/Platform.h"
#include "dataflow/MemoryDataReader.h"
#include "model/ConvertMiscOptions.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// Builds a one-column reader "N" whose row k holds the text of k, so the converted values show
// directly which source rows a window let through.
TMemoryDataReader Numbers(int n) {
  TMemoryDataReader reader(TStringList{"N"});
  for (int i = 1; i <= n; ++i) reader.AddRow({std::to_string(i)});
  return reader;
}

// The values converted, joined by ",", or the error text.
std::string Convert(TConvertRowsSelectOptions& rows, TDataReader& source) {
  // Returning the error text lets the error cases sit in the same table as the row lists.
  std::unique_ptr<TDataReader> window;
  try {
    window = rows.ApplyTo(source);
  } catch (const ECorvaneError& e) {
    return e.what();
  }
  // A null window means All mode, and the source is read directly.
  TDataReader& reader = window ? *window : source;
  reader.Open();
  int64_t total = reader.RowCount();
  // Rows are one-based, and an empty reader skips GotoIndex. The loop stops at RowCount or when
  // the reader runs out, whichever comes first.
  if (total > 0) reader.GotoIndex(1);
  std::string out;
  for (int64_t n = 0; n < total && reader.HasNext(); ++n) {
    out += (out.empty() ? "" : ",") + reader.Value(0);
    reader.Next();
  }
  reader.Close();
  return out;
}

// Traced examples: skip 2 and load 5 of 10 starts at row 3 and takes five rows, giving
// "3,4,5,6,7". Skip 5 and load 10 of 8 gives only rows 6 to 8. The smallest skip clamps to 0, so
// load 2 gives "1,2". The largest skips show their full value in the message because CheckTotal
// tests the raw SkipRows.
TEST(ConvertRowsSelectOptionsTest, RowWindows) {
  struct Case {
    const char* name;
    const char* type;
    int64_t skip, load;
    int sourceRows;
    std::string expected;
  } cases[] = {
      {"skip 2, load 5 of 10", "Part", 2, 5, 10, "3,4,5,6,7"},
      {"skip 10 of 10", "Part", 10, 5, 10, "Error: Skip rows (10) >= Total rows (10)"},
      {"skip 9, load 1 of 10", "Part", 9, 1, 10, "10"},
      {"skip 5, load 10 of 8", "Part", 5, 10, 8, "6,7,8"},
      {"All ignores the skip", "All", 5, 0, 4, "1,2,3,4"},
      {"empty type is All", "", 5, 1, 3, "1,2,3"},
      {"PART in capitals", "PART", 1, 2, 5, "2,3"},
      {"an empty source is not tested", "Part", 3, 2, 0, ""},
      // Values a session file can hold without any check.
      {"largest skip", "Part", std::numeric_limits<int64_t>::max(), 5, 10,
       "Error: Skip rows (9223372036854775807) >= Total rows (10)"},
      {"one below the largest skip", "Part", std::numeric_limits<int64_t>::max() - 1, 5, 10,
       "Error: Skip rows (9223372036854775806) >= Total rows (10)"},
      {"smallest skip counts as none", "Part", std::numeric_limits<int64_t>::min(), 2, 5, "1,2"},
      {"largest load", "Part", 8, std::numeric_limits<int64_t>::max(), 10, "9,10"},
  };
  // SCOPED_TRACE labels any failing expectation with the case's name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TConvertRowsSelectOptions rows;
    rows.LoadRowsType = c.type;
    rows.SkipRows = c.skip;
    rows.LoadRows = c.load;
    TMemoryDataReader source = Numbers(c.sourceRows);
    EXPECT_EQ(Convert(rows, source), c.expected);
  }
}

// 8 total minus 5 skipped is 3, below the load of 10. A total of 3 gives a negative difference
// that clamps to 0. The unknown total -1 returns the load itself.
TEST(ConvertRowsSelectOptionsTest, WindowCountAndComparison) {
  TConvertRowsSelectOptions rows;
  rows.SkipRows = 5;
  rows.LoadRows = 10;
  EXPECT_EQ(rows.WindowRowCount(8), 3);
  EXPECT_EQ(rows.WindowRowCount(3), 0);
  EXPECT_EQ(rows.WindowRowCount(-1), 10);
  // The largest skip clamps to maximum - 1, so 8 minus it is negative and the result is 0. The
  // smallest skip clamps to 0, so all 8 rows count.
  rows.SkipRows = std::numeric_limits<int64_t>::max();
  EXPECT_EQ(rows.WindowRowCount(8), 0);
  rows.SkipRows = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(rows.WindowRowCount(8), 8);
  rows.SkipRows = 5;
  TConvertRowsSelectOptions other;
  // SameAs fails while other keeps the default counts and passes once SkipRows and LoadRows match;
  // LoadRowsType is empty on both sides.
  EXPECT_FALSE(rows.SameAs(other));
  other.SkipRows = 5;
  other.LoadRows = 10;
  EXPECT_TRUE(rows.SameAs(other));
}

TEST(ConvertMiscOptionsTest, DefaultLogFileIsTodayInTheDataFolder) {
  testing::TempDir dir;
  // The data folder follows XDG_DATA_HOME, which points at a temporary directory here. The
  // previous value is restored, or the variable removed, afterwards so later tests see the
  // environment unchanged.
  const char* old = std::getenv("XDG_DATA_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  // The fixed clock pins the date to 7 March 2024, which gives "20240307.log".
  TFixedClock clock({2024, 3, 7, 10, 0, 0, 0});
  {
    // The clock override lasts only for this block, so the environment is restored under the real
    // clock.
    TScopedClock scoped(&clock);
    EXPECT_EQ(TConvertMiscOptions::DefaultLogFileName(), dir.File("Corvane/20240307.log"));
  }
  if (old) {
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace corvane
