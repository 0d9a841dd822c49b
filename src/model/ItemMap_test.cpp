// Item maps on real SQLite databases: the table and column matchers on the
// EMP/DEPT/BONUS sample, a many-to-many run that creates its "To Be Created"
// table, the second run of such a session, stored field maps, and the
// many-to-one item flags.
#include "model/ItemMapOptions.h"

#include <gtest/gtest.h>

#include "app/Errors.h"
#include "app/Log.h"
#include "dataflow/DBTableStruct.h"
#include "model/ColumnMatcher.h"
#include "model/DestSetOptions.h"
#include "model/FieldsMapper.h"
#include "model/SessionModels.h"
#include "model/SourceSetOptions.h"
#include "model/TableDestOptions.h"
#include "model/TableMatcher.h"
#include "model/TableSourceOptions.h"
#include "schema/DBDictionary.h"
#include "schema/TableCreator.h"
#include "testing/ErrorOf.h"
#include "testing/SessionTestSupport.h"

namespace corvane {
namespace {

using testing::SessionTestDatabases;
using testing::WriteFileBytes;

using testing::ErrorOf;

// Tests item mapping on sample SQLite databases. It covers table name matching, re-showing a
// stored table map, and column matching. Further tests load many-to-many sessions from session
// text: they select pairs, create a missing destination table, reuse a table made by an earlier
// run, and apply or ask for field maps. A fixture opens fresh source and destination databases for
// each test and captures logged errors, so a test can assert that nothing was logged. A last test
// checks the set-mode flags a many-to-one map sets for each item.
TEST(TableMatcherTest, CandidateNames) {
  // Each case pairs a source item, path or prefixed name with the table name the matcher derives
  // from it; an empty source gives an empty name.
  struct Case {
    const char* source;
    const char* candidate;
  } cases[] = {
      {"EMP", "EMP"},          {"C:\\data\\EMP.csv", "EMP"}, {"db:orders.txt", "orders"},
      {"a.b.c", "a.b"},        {"x.c.y.c", "x.y.c"},         {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TTableMatcher::CandidateName(c.source), c.candidate) << c.source;
}

TEST(TableMatcherTest, SampleSchemaAgainstEmpAndDept) {
  testing::RegisterSessionTestClasses();
  TStringList dest{"emp", "dept", "Order_Lines"};
  auto creator = TDBObjectFactory::CreateTableCreator("Sqlite");
  // The destination creator's name cleaning is the matching rule, which lets "Order Lines" match
  // "Order_Lines".
  auto rule = [&](const std::string& name) { return creator->CleanTableName(name); };
  // Every row comes back selected; BONUS, with no matching destination, gets the marker.
  TItemMapItems rows = TTableMatcher::Match({"EMP", "DEPT", "BONUS", "Order Lines"}, dest, rule);
  EXPECT_EQ(rows, (TItemMapItems{{true, "EMP", "emp"},
                                 {true, "DEPT", "dept"},
                                 {true, "BONUS", "To Be Created"},
                                 {true, "Order Lines", "Order_Lines"}}));
  // The destination choices are the given tables followed by the marker.
  EXPECT_EQ(TTableMatcher::DestinationList(dest).Text("|"), "emp|dept|Order_Lines|To Be Created");
}

TEST(TableMatcherTest, StoredMapShownAgain) {
  TStringList dest{"emp", "bonus"};
  // DEPT is stored unselected, with a destination "gone" that is not among the destination tables.
  TItemMapItems stored{{true, "EMP", "emp"}, {true, "BONUS", "To Be Created"}, {false, "DEPT", "gone"}};
  // EMP keeps its stored pair. DEPT stays unselected and falls back to the marker because "gone"
  // is absent. BONUS's stored marker now resolves to the existing "bonus". SALGRADE has no stored
  // row, so it comes back unselected with the marker.
  TItemMapItems rows = TTableMatcher::ShowStored({"EMP", "DEPT", "BONUS", "SALGRADE"}, stored, dest);
  EXPECT_EQ(rows, (TItemMapItems{{true, "EMP", "emp"},
                                 {false, "DEPT", "To Be Created"},
                                 {true, "BONUS", "bonus"},
                                 {false, "SALGRADE", "To Be Created"}}));
}

TEST(ColumnMatcherTest, ByNameBySeparatorAndByPosition) {
  // Only HIRED counts as a date field, and detect names a format by column number. A format
  // therefore appears only where HIRED is matched, as in the by-position case with fmt1.
  auto dateFields = [](const std::string& f) { return f == "HIRED"; };
  auto detect = [](int column) { return "fmt" + std::to_string(column); };
  struct Case {
    const char* name;
    std::vector<std::string> source;
    TStringList dest;
    std::vector<std::string> expected;  // destination per row, "" for none
    std::vector<std::string> formats;
  } cases[] = {
      {"names ignoring case", {"empno", " ENAME ", "x"}, {"ENAME", "EMPNO", "HIRED", "Y"}, {"EMPNO", "ENAME", ""}, {"", "", ""}},
      {"dots become underscores", {"T.ID", "a:b", "c\\d"}, {"t_id", "A_B", "C_D", "Q"}, {"t_id", "A_B", "C_D"}, {"", "", ""}},
      {"the unchanged name first", {"T.ID"}, {"t_id", "T.ID"}, {"T.ID"}, {""}},
      {"same count: by position", {"P", "Q", "R"}, {"A", "HIRED", "C"}, {"A", "HIRED", "C"}, {"", "fmt1", ""}},
      {"different count: no position", {"P", "Q"}, {"A", "B", "C"}, {"", ""}, {"", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFieldMapRows rows = TColumnMatcher::InitRows(c.source);
    EXPECT_TRUE(TColumnMatcher::Match(rows, c.dest, c.source.size(), dateFields, detect));
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_TRUE(rows[i].Selected);
      EXPECT_EQ(rows[i].DestField, c.expected[i]);
      EXPECT_EQ(rows[i].Format, c.formats[i]);
      EXPECT_EQ(rows[i].NullIf, "NULL");
    }
  }
  // Match fails both when the destination has fewer fields than the count asked for and when it
  // has none; the text form then shows no destination field in either row.
  TFieldMapRows rows = TColumnMatcher::InitRows({"A", "B"});
  EXPECT_FALSE(TColumnMatcher::Match(rows, TStringList{"A"}, 1, dateFields, detect));
  EXPECT_FALSE(TColumnMatcher::Match(rows, TStringList{}, 2, dateFields, detect));
  EXPECT_EQ(FieldMapRowsToText(rows), "-1;A;;;0|-1;B;;;0");
  // Text with two records parses back into two rows.
  EXPECT_EQ(FieldMapRowsFromText("-1;A;X;f;0|0;B;;;0").size(), 2u);
}

class ManyToManyTest : public ::testing::Test {
 protected:
  // Each test gets newly opened sample databases and an appender catching errors. TearDown removes
  // it again, so appenders do not pile up on the global log.
  void SetUp() override {
    db.Open(testing::SampleSourceSql(), testing::SampleDestSql());
    TLog::Global().AddAppender(&errors);
  }
  void TearDown() override { TLog::Global().RemoveAppender(&errors); }

  // Writes the session text to a file and loads its Load section; the conversion type is taken
  // from that file.
  std::unique_ptr<TSessionModels> Load(const std::string& text) {
    std::string file = db.File("run.ula");
    WriteFileBytes(file, text);
    auto m = std::make_unique<TSessionModels>(db.factory, db.factory.ConvertTypeOfFile(file));
    m->LoadFromFile(file, "Load");
    return m;
  }
  // These casts assume the factory builds many-to-many table classes for a run file; a wrong class
  // makes the reference cast throw.
  static TNToNItemMapOptions& Map(TSessionModels& m) { return dynamic_cast<TNToNItemMapOptions&>(m.ItemMap()); }
  static TTableItemMapDestColumnOptions& Column(TSessionModels& m) {
    return dynamic_cast<TTableItemMapDestColumnOptions&>(Map(m).DestColumn());
  }
  static TTableDestOptions& Dest(TSessionModels& m) {
    return dynamic_cast<TTableDestOptions&>(m.DestSet().DestOptions());
  }
  static TSourceOptions& Source(TSessionModels& m) { return m.SourceSet().SourceOptions(); }

  SessionTestDatabases db;
  TMemoryLogAppender errors{0, llError};
};

// DEPT's stored field map leaves LOC unselected, while EMP and BONUS have none. The three selected
// rows give ItemCount 3.
const char* kRun =
    "[Load]\r\nSelectedItems=EMP,DEPT,BONUS\r\nLoadType=Append\r\n"
    "TableMaps=-1;EMP;emp|-1;DEPT;dept|-1;BONUS;To Be Created\r\n"
    "FieldsMaps=DEPT=-1;DEPTNO;DEPTNO;;0|-1;DNAME;DNAME;;0|0;LOC;;;0\r\n";

// Pair 1 is DEPT to dept. The stored map selects DEPTNO and DNAME at source columns 0 and 1, drops
// LOC, and keeps the loaded Append load type.
TEST_F(ManyToManyTest, StoredFieldMapIsApplied) {
  auto m = Load(kRun);
  EXPECT_EQ(m->ItemMap().ItemCount(), 3);
  m->ItemMap().SelectItem(1);
  EXPECT_FALSE(Column(*m).IsNewTable);
  EXPECT_EQ(Source(*m).SelectedColumnNames, (std::vector<std::string>{"DEPTNO", "DNAME"}));
  EXPECT_EQ(Source(*m).SelectedColumnIndexes, (std::vector<int>{0, 1}));
  EXPECT_EQ(Dest(*m).FieldNames.Text("|"), "DEPTNO|DNAME");
  EXPECT_EQ(Dest(*m).DestTable(), "dept");
  EXPECT_EQ(Dest(*m).LoadType(), "Append");
}

// Pair 2 creates BONUS from the source's columns without logging an error. It writes BONUS back
// into the row and stores an all-selected field map for it.
TEST_F(ManyToManyTest, ToBeCreatedTableIsCreatedAndMapped) {
  auto m = Load(kRun);
  EXPECT_EQ(ErrorOf([&] { m->ItemMap().SelectItem(2); }), "(no error)");
  EXPECT_EQ(errors.GetText(), "");
  EXPECT_TRUE(Column(*m).IsNewTable);
  EXPECT_EQ(Map(*m).Rows()[2].DestItem, "BONUS");
  EXPECT_EQ(Dest(*m).DestTable(), "BONUS");
  EXPECT_EQ(Dest(*m).FieldNames.Text("|"), "ENAME|JOB|SAL|COMM");
  EXPECT_EQ(Column(*m).FieldsMaps.Value("BONUS"),
            "-1;ENAME;ENAME;;0|-1;JOB;JOB;;0|-1;SAL;SAL;;0|-1;COMM;COMM;;0");
  EXPECT_TRUE(db.dest.database->GetDictionary().GetTables("").Contains("BONUS"));
  m->ItemMap().AfterConvertOne(2);
}

// With BONUS already present with lowercase columns, no new table is made. The column matcher
// pairs the columns by name regardless of case and stores that map.
TEST_F(ManyToManyTest, SecondRunMapsTheTableMadeByTheFirstWithTheColumnMatcher) {
  testing::ExecOnFile(db.DestFile(), {"CREATE TABLE BONUS (ename TEXT, job TEXT, sal NUMERIC, comm NUMERIC)"});
  auto m = Load(kRun);
  m->ItemMap().SelectItem(2);
  EXPECT_FALSE(Column(*m).IsNewTable);
  EXPECT_EQ(Map(*m).Rows()[2].DestItem, "BONUS");
  EXPECT_EQ(Dest(*m).FieldNames.Text("|"), "ename|job|sal|comm");
  EXPECT_EQ(Source(*m).SelectedColumnIndexes, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Column(*m).FieldsMaps.Value("BONUS"),
            "-1;ENAME;ename;;0|-1;JOB;job;;0|-1;SAL;sal;;0|-1;COMM;comm;;0");
}

// EMP has no stored field map, so pair 0 fails with a message naming both tables. Index 3 fails
// because there are only three selected rows.
TEST_F(ManyToManyTest, MissingFieldMapNamesTheTable) {
  auto m = Load(kRun);
  EXPECT_EQ(ErrorOf([&] { m->ItemMap().SelectItem(0); }),
            "No field map is stored for source table \"EMP\" (destination table \"emp\"); map its "
            "fields in the session's wizard.");
  EXPECT_EQ(ErrorOf([&] { m->ItemMap().SelectItem(3); }), "TNToNItemMapOptions.GetOriginIndex(3)");
}

// The destination "a/b" is resolved to the existing table a_b, and that table's three columns make
// up the destination structure.
TEST_F(ManyToManyTest, SlashInTheDestinationNameBecomesUnderscore) {
  testing::ExecOnFile(db.DestFile(), {"CREATE TABLE a_b (DEPTNO INTEGER, DNAME TEXT, LOC TEXT)"});
  auto m = Load(
      "[Load]\r\nSelectedItems=DEPT\r\nTableMaps=-1;DEPT;a/b\r\n"
      "FieldsMaps=DEPT=-1;DEPTNO;DEPTNO;;0|-1;DNAME;DNAME;;0|-1;LOC;LOC;;0\r\n");
  m->ItemMap().SelectItem(0);
  EXPECT_FALSE(Column(*m).IsNewTable);
  EXPECT_EQ(Dest(*m).DestTable(), "a_b");
  EXPECT_EQ(Dest(*m).Structure().AllFieldNames.Text("|"), "DEPTNO|DNAME|LOC");
}

// Records what the mapper shows. When accepted it deselects the second row, so the stored result
// can be told apart from what was shown.
class FakeDialog : public IFieldsMapDialog {
 public:
  bool Execute(TFieldMapRows& rows, const TStringList& destFields) override {
    shown = rows;
    fields = destFields;
    if (ok) rows[1].Selected = false;
    return ok;
  }
  bool ok = true;
  TFieldMapRows shown;
  TStringList fields;
};

// A cancelled dialog stores nothing for EMP, and an accepted one stores the map with ENAME
// deselected. For DEPT, the stored map is shown instead of the matcher's, with its LOC row
// unselected.
TEST_F(ManyToManyTest, FieldsMapperShowsTheStoredMapOrTheMatchersAndKeepsTheResult) {
  auto m = Load(kRun);
  auto& source = dynamic_cast<TNItemSourceSetOptions&>(m->SourceSet());
  auto& dest = dynamic_cast<TNItemDestSetOptions&>(m->DestSet());
  TFieldsMapper mapper(source, dest, Column(*m).FieldsMaps);
  FakeDialog dialog;
  dialog.ok = false;
  EXPECT_FALSE(mapper.Execute({true, "EMP", "emp"}, dialog));
  EXPECT_EQ(dialog.fields.Text("|"), "EMPNO|ENAME|HIREDATE|SAL");
  ASSERT_EQ(dialog.shown.size(), 4u);
  EXPECT_EQ(dialog.shown[3].DestField, "SAL");
  EXPECT_EQ(Column(*m).FieldsMaps.Value("EMP"), "");

  dialog.ok = true;
  EXPECT_TRUE(mapper.Execute({true, "EMP", "emp"}, dialog));
  EXPECT_EQ(Column(*m).FieldsMaps.Value("EMP").substr(0, 34), "-1;EMPNO;EMPNO;;0|0;ENAME;ENAME;;0");

  EXPECT_TRUE(mapper.Execute({true, "DEPT", "dept"}, dialog));
  EXPECT_EQ(dialog.shown[2].Selected, false);  // the stored map, not the matcher's
}

// EMP is chosen twice, around EMP_OLD. Each of the three selections sets set mode; first is set
// only at 0 and last only at 2, and the source ends on EMP again.
TEST_F(ManyToManyTest, ManyToOneMarksFirstAndLastItems) {
  std::string file = db.File("three.uls");
  WriteFileBytes(file, "[Load]\r\nSelectedItems=EMP,EMP_OLD,EMP\r\nDestTable=emp\r\nLoadType=0\r\n");
  TSessionModels m(db.factory, db.factory.ConvertTypeOfFile(file));
  m.LoadFromFile(file, "Load");
  ASSERT_EQ(m.ItemMap().ItemCount(), 3);
  TDestOptions& dest = m.DestSet().DestOptions();
  std::string flags;
  for (int i = 0; i < 3; ++i) {
    m.ItemMap().SelectItem(i);
    flags += std::string(dest.InSetMode ? "S" : "-") + (dest.IsFirstItem ? "F" : "-") +
             (dest.IsLastItem ? "L" : "-") + " ";
  }
  EXPECT_EQ(flags, "SF- S-- S-L ");
  EXPECT_EQ(dynamic_cast<TTableSourceOptions&>(m.SourceSet().SourceOptions()).SourceTable(), "EMP");
}

}  // namespace
}  // namespace corvane
