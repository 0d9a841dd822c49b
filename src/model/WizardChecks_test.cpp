// ctest-label: wizard
// The checks behind the wizard pages' Next: each case's message and the
// control that gets the focus, in the order the pages run them.
#include "model/WizardChecks.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "testing/TempDir.h"

namespace corvane {
namespace {

// Builds a field map row from its three fields; other members keep their defaults.
TFieldMapRow Row(bool selected, const std::string& source, const std::string& dest) {
  TFieldMapRow row;
  row.Selected = selected;
  row.SourceField = source;
  row.DestField = dest;
  return row;
}

// Each check runs while the case table is built and the loop then compares the stored results; an
// empty expected message means the check must pass. The numbers in the case names follow the order
// in which DestTable and FieldMap apply their rules.
TEST(WizardChecksTest, NextGates) {
  // Two ticked rows mapped onto fields of the same name, shared by the update-key cases.
  const TFieldMapRows mapped = {Row(true, "EMPNO", "EMPNO"), Row(true, "ENAME", "ENAME")};
  struct Case {
    const char* name;
    TCheckResult result;
    std::string message, control;
    int row;
  } cases[] = {
      {"schema list with entries, none chosen", TWizardChecks::SourceSchema(true, ""),
       "choice or input schema name", "cbbSourceSchema", -1},
      {"no schema list: nothing to choose", TWizardChecks::SourceSchema(false, ""), "", "", -1},
      {"no source table", TWizardChecks::SourceTable(""), "choice or input table name", "cbbSourceTable", -1},
      {"blank query", TWizardChecks::SourceQuery(" \r\n\t"), "Please input query.", "edtSql", -1},
      {"query", TWizardChecks::SourceQuery("select 1 from dual"), "", "", -1},
      {"set page with nothing ticked", TWizardChecks::SourceItems(0), "Please select items.", "grdTableList", -1},
      {"set page with a table ticked", TWizardChecks::SourceItems(1), "", "", -1},
      {"1 no destination table", TWizardChecks::DestTable("  ", "Append", ""), "select table name",
       "cbbDestTable", -1},
      {"2 no load type", TWizardChecks::DestTable("emp", " ", ""), "select load type", "cbbLoadType", -1},
      {"3 update without key", TWizardChecks::DestTable("emp", "Update", ""), "select update key",
       "cbbUpdateKey", -1},
      {"3 upsert without key", TWizardChecks::DestTable("emp", "Upsert", ""), "select update key",
       "cbbUpdateKey", -1},
      {"append needs no key", TWizardChecks::DestTable("emp", "Append", ""), "", "", -1},
      {"4 nothing ticked", TWizardChecks::FieldMap({Row(false, "A", "A"), Row(false, "B", "B")}, ""),
       "please select table fields.", "grdFields", -1},
      {"5 ticked row without field",
       TWizardChecks::FieldMap({Row(true, "A", "A"), Row(false, "B", ""), Row(true, "C", "")}, ""),
       "please config field #3", "grdFields", 2},
      {"5 runs over all rows before 6",
       TWizardChecks::FieldMap({Row(true, "A", "X"), Row(true, "B", "X"), Row(true, "C", "")}, ""),
       "please config field #3", "grdFields", 2},
      {"6 same field twice",
       TWizardChecks::FieldMap({Row(true, "A", "NAME"), Row(true, "B", "ID"), Row(true, "C", "NAME")}, ""),
       "field #3 should not same as field #1 please change it.", "grdFields", 2},
      {"6 compares exactly", TWizardChecks::FieldMap({Row(true, "A", "NAME"), Row(true, "B", "name")}, ""),
       "", "", -1},
      {"6 unticked rows do not count",
       TWizardChecks::FieldMap({Row(false, "A", "NAME"), Row(true, "B", "NAME")}, ""), "", "", -1},
      {"7 key not mapped", TWizardChecks::FieldMap(mapped, "SAL"), "Please check Update Key: SAL", "", -1},
      {"7 key of an unticked row",
       TWizardChecks::FieldMap({Row(false, "SAL", "SAL"), Row(true, "EMPNO", "EMPNO")}, "SAL"),
       "Please check Update Key: SAL", "", -1},
      {"7 key mapped", TWizardChecks::FieldMap(mapped, "EMPNO"), "", "", -1},
  };
  for (const auto& c : cases) {
    // Labels any failing expectation with the case name.
    SCOPED_TRACE(c.name);
    if (c.message.empty()) {
      // The streamed message is only evaluated when the expectation fails, that is when a result
      // is present, so the dereference never touches an empty optional.
      EXPECT_FALSE(c.result.has_value()) << c.result->Message;
      continue;
    }
    // ASSERT returns from the whole test, so a missing failure ends the remaining cases instead of
    // dereferencing an empty result.
    ASSERT_TRUE(c.result.has_value());
    EXPECT_EQ(c.result->Message, c.message);
    EXPECT_EQ(c.result->Control, c.control);
    EXPECT_EQ(c.result->Row, c.row);
  }
}

// Any other load type, Replace included, hides the key.
TEST(WizardChecksTest, UpdateKeyShowsForUpdateAndUpsertOnly) {
  EXPECT_TRUE(TWizardChecks::UsesUpdateKey("Update"));
  EXPECT_TRUE(TWizardChecks::UsesUpdateKey("Upsert"));
  EXPECT_FALSE(TWizardChecks::UsesUpdateKey("Append"));
  EXPECT_FALSE(TWizardChecks::UsesUpdateKey("Replace"));
}

TEST(WizardChecksTest, UpdateKeyChoicesPutUniqueFieldsFirst) {
  // ID is both unique and in the field list; it appears once, at the front.
  TStringList choices = TWizardChecks::UpdateKeyChoices({"ID"}, {"NAME", "ID", "CREATED"});
  EXPECT_EQ(choices.Text(","), "ID,NAME,CREATED");
}

TEST(WizardChecksTest, LogFileMustBeWritable) {
  // The temporary folder gives the test a fresh path, so the first call sees no existing file.
  testing::TempDir dir;
  std::string file = dir.File("run.log");
  // This call creates the file.
  EXPECT_FALSE(TWizardChecks::LogFile(file).has_value());
  // An existing log keeps what it holds.
  {
    // Known content is written so the next check can show that opening for append leaves it
    // intact.
    FILE* f = std::fopen(file.c_str(), "w");
    std::fputs("earlier run\n", f);
    std::fclose(f);
  }
  EXPECT_FALSE(TWizardChecks::LogFile(file).has_value());
  // Zero-filled so the string comparison works even if fgets reads less than a full line.
  char line[32] = {};
  FILE* f = std::fopen(file.c_str(), "r");
  ASSERT_NE(f, nullptr);
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  std::fclose(f);
  EXPECT_STREQ(line, "earlier run\n");
  // An empty name means no log file and passes.
  EXPECT_FALSE(TWizardChecks::LogFile("").has_value());
  // A file inside a folder that does not exist cannot be opened, so the message carries the
  // system's reason.
  std::string missing = dir.File("no-such-folder/run.log");
  auto failure = TWizardChecks::LogFile(missing);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->Message, "Can not create log file \"" + missing +
                                  "\": No such file or directory, please select another file.");
}

TEST(WizardChecksTest, ItemMapGate) {
  // Pairs are built positionally: ticked, source table, destination table.
  auto pair = [](bool selected, const std::string& source, const std::string& dest) {
    return TItemMapItem{selected, source, dest};
  };
  auto map = [](const TFieldMapRows& rows) { return FieldMapRowsToText(rows); };
  TStringList maps;
  // EMP's map has an unticked field without destination, which passes; DEPT's has a ticked one,
  // DNAME, which fails. SALGRADE and BONUS have no entry at all.
  maps.SetValue("EMP", map({Row(true, "EMPNO", "EMPNO"), Row(false, "ENAME", "")}));
  maps.SetValue("DEPT", map({Row(true, "DEPTNO", "ID"), Row(true, "DNAME", "")}));
  // The marker for a destination that will be created, as a string for the pair helper.
  const std::string created(kToBeCreated);
  struct Case {
    const char* name;
    TItemMapItems rows;
    std::string message;
    int row;
  } cases[] = {
      {"nothing ticked", {pair(false, "EMP", "EMP")}, "please select items", -1},
      {"no rows at all", {}, "please select items", -1},
      {"ticked pair without destination", {pair(true, "EMP", "EMP"), pair(true, "BONUS", " ")},
       "please config dest table #2", 1},
      {"unticked pair needs nothing", {pair(true, "EMP", "EMP"), pair(false, "BONUS", "")}, "", -1},
      {"a missing destination is named before a missing field map",
       {pair(true, "SALGRADE", "SALGRADE"), pair(true, "BONUS", "")}, "please config dest table #2", 1},
      {"existing table without field map", {pair(true, "EMP", "EMP"), pair(true, "SALGRADE", "SALGRADE")},
       "please config table #2 SALGRADE fields", 1},
      {"field map with a ticked field going nowhere", {pair(true, "EMP", "EMP"), pair(true, "DEPT", "dept")},
       "please config table #2 DEPT field #2 DNAME", 1},
      {"an unticked unmapped field is fine", {pair(true, "EMP", "emp")}, "", -1},
      {"a table to be created needs no field map", {pair(true, "SALGRADE", created)}, "", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every ItemMap failure focuses the table grid, so only the message and the row vary between
    // cases.
    TCheckResult result = TWizardChecks::ItemMap(c.rows, maps);
    if (c.message.empty()) {
      EXPECT_FALSE(result.has_value()) << result->Message;
      continue;
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Message, c.message);
    EXPECT_EQ(result->Control, "grdTables");
    EXPECT_EQ(result->Row, c.row);
  }
}

TEST(WizardChecksTest, BatchResultsFindTheItemsRow) {
  const std::vector<std::string> names = {"emp", "EMP", "Dept"};
  EXPECT_EQ(TBatchResults::FindRow(names, "EMP"), 1);   // exact before case-blind
  EXPECT_EQ(TBatchResults::FindRow(names, "DEPT"), 2);  // then ignoring case
  EXPECT_EQ(TBatchResults::FindRow(names, "BONUS"), -1);
  EXPECT_EQ(TBatchResults::OutcomeColor("Failed"), 0xFF0000u);
  EXPECT_EQ(TBatchResults::OutcomeColor("Partly"), 0x800080u);
  EXPECT_EQ(TBatchResults::OutcomeColor("Success"), 0x008000u);
  // kNotRun is none of the three named outcomes, so it takes the fallback colour.
  EXPECT_EQ(TBatchResults::OutcomeColor(TBatchResults::kNotRun), 0x808000u);
  // "big" matches BIG case-blind, so only BIG3 is left unreported.
  EXPECT_EQ(TBatchResults::NotRun({"BIG", "BIG2", "BIG3"}, {"big", "BIG2"}), std::vector<std::string>{"BIG3"});
}

}  // namespace
}  // namespace corvane
