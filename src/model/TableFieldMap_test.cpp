// ctest-label: wizard
// The field map of the destination table page over real SQLite tables:
// matching, the models it writes, reading them back, and what a change of
// the destination table leaves behind (nothing of the old map).
#include "model/TableFieldMap.h"

#include <gtest/gtest.h>

#include "testing/SessionTestSupport.h"
#include "model/TableDestOptions.h"
#include "model/TableSourceOptions.h"
#include "dataflow/DBTableStruct.h"

namespace corvane {
namespace {

using testing::SessionTestDatabases;

// The source options read EMP from the sample source. The destination holds the sample tables plus
// people and is not pointed at a table until a test calls ChangeDestTable.
class TableFieldMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto dest = testing::SampleDestSql();
    dest.push_back("CREATE TABLE people (ENAME TEXT, EMPNO INTEGER, BORN DATE)");
    db_.Open(testing::SampleSourceSql(), dest);
    source_.SetItemName("EMP");
    source_.Refresh();
    map_.SetSourceOptions(&source_);
    map_.SetDestOptions(&dest_);
  }

  // Renders the rows as "source>dest" separated by commas, with "-" before an excluded row, for
  // example "-ENAME>".
  std::string Mapped() const {
    std::string text;
    for (const auto& row : map_.Rows) {
      text += (text.empty() ? "" : ",") + std::string(row.Selected ? "" : "-") + row.SourceField + ">" +
              row.DestField;
    }
    return text;
  }

  SessionTestDatabases db_;
  TTableSourceOptions source_;
  TTableDestOptions dest_;
  TTableFieldMap map_;
};

TEST_F(TableFieldMapTest, MatchesByNameAndSuggestsDateFormats) {
  TTableFieldMap::ChangeDestTable(dest_, "emp", "Append", "");
  map_.DestChanged();
  // Each source column finds the same-named field, in source column order.
  EXPECT_EQ(Mapped(), "EMPNO>EMPNO,ENAME>ENAME,HIREDATE>HIREDATE,SAL>SAL");
  // HIREDATE is a date field, so it gets a layout detected from the preview rows; ENAME, a text
  // field, gets none.
  EXPECT_FALSE(map_.Rows[2].Format.empty());
  EXPECT_EQ(map_.Rows[1].Format, "");
  EXPECT_EQ(map_.SuggestRowFormat("HIREDATE", 2), map_.Rows[2].Format);
  EXPECT_EQ(map_.SuggestRowFormat("ENAME", 1), "");
  EXPECT_FALSE(map_.FormatChoices().Empty());
}

TEST_F(TableFieldMapTest, AppliedRowsRoundTripThroughTheModels) {
  TTableFieldMap::ChangeDestTable(dest_, "emp", "Append", "");
  map_.DestChanged();
  // Row 1 is excluded, row 3 is mapped to EMPNO and row 0 to SAL, so the fields follow grid order
  // over the included rows while the source selection stays in column order.
  map_.Rows[1].Selected = false;
  map_.ChooseField(3, "EMPNO");
  map_.ChooseField(0, "SAL");
  map_.ApplyToOptions();
  EXPECT_TRUE(source_.MapColumns);
  EXPECT_EQ(dest_.FieldNames.Text(","), "SAL,HIREDATE,EMPNO");
  EXPECT_EQ(source_.SelectedColumnNames, (std::vector<std::string>{"EMPNO", "HIREDATE", "SAL"}));

  TTableFieldMap loaded;
  loaded.SetSourceOptions(&source_);
  loaded.SetDestOptions(&dest_);
  // A fresh map reads the models back. Three entries for four rows means assignment in turn, and
  // each entry lands on its original row.
  loaded.LoadFromOptions();
  EXPECT_EQ(loaded.Rows.size(), 4u);
  EXPECT_EQ(loaded.Rows[0].DestField, "SAL");
  EXPECT_FALSE(loaded.Rows[1].Selected);
  EXPECT_EQ(loaded.Rows[1].DestField, "");
  EXPECT_EQ(loaded.Rows[2].DestField, "HIREDATE");
  EXPECT_EQ(loaded.Rows[3].DestField, "EMPNO");
}

TEST_F(TableFieldMapTest, AnotherDestinationDropsTheOldMap) {
  TTableFieldMap::ChangeDestTable(dest_, "emp", "Append", "");
  map_.DestChanged();
  map_.ApplyToOptions();
  ASSERT_EQ(dest_.FieldNames.Count(), 4u);

  TTableFieldMap::ChangeDestTable(dest_, "people", "Append", "");
  // A different table empties the field list before Refresh reads the new structure.
  EXPECT_TRUE(dest_.FieldNames.Empty()) << dest_.FieldNames.Text(",");
  EXPECT_EQ(dest_.Structure().AllFieldNames.Text(","), "ENAME,EMPNO,BORN");
  map_.DestChanged();
  // Matched by name only: people has fewer fields than EMP has columns.
  EXPECT_EQ(Mapped(), "EMPNO>EMPNO,ENAME>ENAME,HIREDATE>,SAL>");
  // DestFields follows people's column order, not EMP's.
  EXPECT_EQ(map_.DestFields.Text(","), "ENAME,EMPNO,BORN");

  // The same table again keeps what was mapped for it.
  map_.Rows[2].Selected = map_.Rows[3].Selected = false;
  map_.ApplyToOptions();
  TTableFieldMap::ChangeDestTable(dest_, "people", "Update", "EMPNO");
  // Only rows 0 and 1 stayed included, so the kept list is EMPNO then ENAME in grid order.
  EXPECT_EQ(dest_.FieldNames.Text(","), "EMPNO,ENAME");
  EXPECT_EQ(dest_.UpdateKey(), "EMPNO");
}

}  // namespace
}  // namespace corvane
