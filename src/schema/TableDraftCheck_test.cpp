// The checks of a typed table before it is built: the first problem wins and
// says where it is, so the dialog can put the focus on it.
#include "schema/TableDraftCheck.h"

#include <gtest/gtest.h>

#include "schema/SqliteTableCreator.h"

namespace corvane {
namespace {

using TPlace = TTableDraftProblem::TPlace;
using TCell = TTableDraftProblem::TCell;

// Aggregate initialization follows the field order: table name, columns, indexes.
TTableDraft Draft(std::string table, std::vector<TTableDraft::TColumn> columns,
                  std::vector<TTableDraft::TIndex> indexes = {}) {
  return TTableDraft{std::move(table), std::move(columns), std::move(indexes)};
}

TEST(TableDraftCheck, FirstProblemAndWhereItIs) {
  // Two valid columns used as background for the index cases, so the column loop passes before the
  // index checks run.
  const std::vector<TTableDraft::TColumn> good = {{"ID", "INTEGER", false}, {"NAME", "TEXT", false}};
  struct Case {
    const char* what;
    TTableDraft draft;
    std::string message;  // "" for none
    TPlace place;
    int row;
    TCell cell;
  };
  // Each case breaks one rule that is reached first, so the expected problem is unambiguous. The
  // last case expects no problem, because names are trimmed but case is kept: ID and id differ.
  const Case cases[] = {
      {"no table name", Draft(" \t", good), "Please input Table Name", TPlace::TableName, -1, TCell::Name},
      {"no columns", Draft("T1", {}), "No Field, Please add", TPlace::Columns, -1, TCell::Name},
      {"blank field name", Draft("T1", {{"ID", "INTEGER"}, {" ", "TEXT"}}), "Please input Field Name, Row: 2",
       TPlace::Columns, 1, TCell::Name},
      {"no data type", Draft("T1", {{"ID", ""}}), "Please select Data Type, Row: 1", TPlace::Columns, 0,
       TCell::Type},
      {"key on a large object", Draft("T1", {{"ID", "INTEGER"}, {"DATA", "blob", true}}),
       "can not set primary key to data type blob", TPlace::Columns, 1, TCell::PrimaryKey},
      {"duplicate column, trimmed", Draft("T1", {{"ID", "INTEGER"}, {"N", "TEXT"}, {" ID ", "TEXT"}}),
       "Duplicate column name \"ID\" at row 1 and row 3", TPlace::Columns, 2, TCell::Name},
      {"index without name", Draft("T1", good, {{" ", "ID"}}), "Please input Index Name, Row: 1",
       TPlace::Indexes, 0, TCell::Name},
      {"index without columns", Draft("T1", good, {{"IX1", ""}}), "Please input Columns, Row: 1",
       TPlace::Indexes, 0, TCell::Name},
      {"duplicate index", Draft("T1", good, {{"IX1", "ID"}, {"IX2", "NAME"}, {"IX1", "NAME"}}),
       "Duplicate index name \"IX1\" at row 1 and row 3", TPlace::Indexes, 2, TCell::Name},
      {"names differing in case", Draft("T1", {{"ID", "INTEGER"}, {"id", "TEXT"}}), "", TPlace::None, -1,
       TCell::Name},
  };
  // A real creator supplies the name rules and the large object types, so these cases also require
  // that it accepts names such as T1, ID, NAME and IX1, and lists blob.
  TSqliteTableCreator creator;
  for (const Case& c : cases) {
    // Labels any failure below with the case's description.
    SCOPED_TRACE(c.what);
    TTableDraftProblem p = CheckTableDraft(c.draft, &creator);
    EXPECT_EQ(p.Message, c.message);
    EXPECT_EQ(p.Place, c.place);
    EXPECT_EQ(p.Row, c.row);
    EXPECT_EQ(p.Cell, c.cell);
    // A problem must exist exactly when a message is expected, so the bool conversion is checked
    // against the message.
    EXPECT_EQ(static_cast<bool>(p), !c.message.empty());
  }
}

TEST(TableDraftCheck, TheCreatorJudgesNamesAndRowsAreNamed) {
  TSqliteTableCreator creator;
  // A name with a quote and a parenthesis; the assertion below requires the creator to reject it.
  std::string bad = "a'b(c";
  std::string tableRule = creator.ValidateTableName(bad);
  // Without this, an empty rule would let the comparisons below pass trivially.
  ASSERT_FALSE(tableRule.empty());
  EXPECT_EQ(CheckTableDraft(Draft(bad, {{"ID", "INTEGER"}}), &creator).Message, tableRule);
  // Field and index rule messages get a space and the 1-based row appended: the second column
  // reads " Row: 2".
  EXPECT_EQ(CheckTableDraft(Draft("T1", {{"ID", "INTEGER"}, {bad, "TEXT"}}), &creator).Message,
            creator.ValidateFieldName(bad) + " Row: 2");
  EXPECT_EQ(CheckTableDraft(Draft("T1", {{"ID", "INTEGER"}}, {{bad, "ID"}}), &creator).Message,
            creator.ValidateIndexName(bad) + " Row: 1");
  // Without a creator only the rules of the rows themselves apply.
  EXPECT_FALSE(CheckTableDraft(Draft(bad, {{"DATA", "blob", true}}), nullptr));
}

}  // namespace
}  // namespace corvane
