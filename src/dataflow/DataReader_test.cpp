// The reader decorators over an in-memory reader: the row window, the column
// subset and what they forward.
#include "dataflow/DataReader.h"

#include <gtest/gtest.h>

#include "app/Errors.h"
#include "dataflow/MemoryDataReader.h"
#include "dataflow/PartColumnDataReader.h"
#include "dataflow/PartRowDataReader.h"

namespace corvane {
namespace {

// rows x 3 columns; cell (r, c) reads "r<r>c<c>" (r 1-based); column 1 of
// row 2 is NULL.
TMemoryDataReader Source(int rows) {
  // Column names A, B and C; Source gives each row exactly three cells, so every row fills all
  // three columns.
  TMemoryDataReader reader(TStringList{"A", "B", "C"});
  for (int r = 1; r <= rows; ++r) {
    TMemoryDataReader::TRow row;
    for (int c = 0; c < 3; ++c) row.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
    // reset() empties the optional, which is how TMemoryDataReader marks a NULL, as against an
    // empty string.
    if (r == 2) row[1].reset();
    reader.AddRow(row);
  }
  return reader;
}

TEST(PartRowDataReader, WindowOfRows) {
  TMemoryDataReader source = Source(100);
  // Window rows are startRow through startRow+limit-1, cut off at the source's 100 rows: 11/500
  // keeps rows 11..100, which is 90 rows, and a start past row 100 keeps none.
  struct Case {
    int64_t startRow, limit, rowCount;
  } cases[] = {{11, 50, 50}, {11, 500, 90}, {101, 50, 0}, {1, 100, 100}, {150, 10, 0}};
  for (const Case& c : cases) {
    TPartRowDataReader part(&source, c.limit, c.startRow);
    EXPECT_EQ(part.RowCount(), c.rowCount) << c.startRow << "/" << c.limit;
  }
  TPartRowDataReader part(&source, 50, 11);
  part.Open();
  // Window index 1 lands on source row startRow + 1 - 1 = 11, so the window's first row is source
  // row 11.
  part.GotoIndex(1);
  EXPECT_EQ(source.RowIndex(), 11);
  EXPECT_EQ(part.RowIndex(), 1);
  EXPECT_EQ(part.Value(0), "r11c0");
  // The window reports its own 1-based RowIndex, but PositionText names the source row.
  EXPECT_EQ(part.PositionText(), " Row 11") << "the source row";
  // The decorator adds its own class line in front of the wrapped reader's Describe text.
  EXPECT_EQ(part.Describe(), "FilterDataReader class TPartRowDataReader\r\n DataReader class TMemoryDataReader\r\n"
                             " Desc: From Memory");
}

TEST(PartColumnDataReader, SubsetOfColumns) {
  TMemoryDataReader source = Source(3);
  TPartColumnDataReaderAdapter adapter;
  // Each list item is a source column number. Column 0 maps to source column 2 (C), and column 2
  // maps to -1, which has no source column and so gives an empty name and an empty value.
  TPartColumnDataReader* part = adapter.Wrap(&source, TStringList{"2", "0", "-1", "1"});
  part->Open();
  EXPECT_EQ(part->ColumnCount(), 4);
  EXPECT_EQ(part->ColumnName(0), "C");
  EXPECT_EQ(part->ColumnName(2), "");
  EXPECT_EQ(part->Value(0), "r1c2");
  EXPECT_EQ(part->FilteredValue(1), "r1c0");
  EXPECT_EQ(part->Value(2), "");
  part->Next();
  // Row 2 has source column 1 as NULL; subset column 3 maps to it, and IsNull reports it.
  EXPECT_TRUE(part->IsNull(3)) << "NULL passes through";
  EXPECT_EQ(part->Value(3), "");
  EXPECT_FALSE(part->IsNull(2));

  // "x" is not a number, so the failure shows only when a value is read. Index 1 lies past the
  // one-column subset and throws ECorvaneError or a type derived from it.
  TPartColumnDataReader* again = adapter.Wrap(&source, TStringList{"x"});
  EXPECT_EQ(again->ColumnCount(), 1);
  EXPECT_THROW(again->Value(0), EConvertError);
  EXPECT_THROW(again->Value(1), ECorvaneError);
}

TEST(MemoryDataReader, NullApartFromEmptyText) {
  TMemoryDataReader reader(TStringList{"A"});
  reader.AddRow({std::string()});
  // An empty string and nullopt both read as "", and only IsNull tells them apart.
  reader.AddRow({std::nullopt});
  reader.Open();
  EXPECT_EQ(reader.Value(0), "");
  EXPECT_FALSE(reader.IsNull(0));
  reader.Next();
  EXPECT_EQ(reader.Value(0), "");
  EXPECT_TRUE(reader.IsNull(0));
  // The second Next moves past the last of the two rows.
  reader.Next();
  EXPECT_FALSE(reader.HasNext());
}

}  // namespace
}  // namespace corvane
