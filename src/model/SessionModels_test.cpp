// Session files of the four kinds: sessions built in code are saved and
// compared byte for byte with hand-written files in testdata/, loaded back
// and compared with SameAs; the load rules of older and hand-made files; and
// saving over a file that holds other keys and sections.
#include "model/SessionModels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/Errors.h"
#include "model/DestSetOptions.h"
#include "model/ItemMapOptions.h"
#include "model/QuerySourceOptions.h"
#include "model/SourceSetOptions.h"
#include "model/TableDestOptions.h"
#include "model/TableSourceOptions.h"
#include "testing/SessionTestSupport.h"
#include "testing/TestPaths.h"

namespace corvane {
namespace {

using testing::ReadFileBytes;
using testing::SessionTestDatabases;
using testing::WriteFileBytes;

// Reads a reference file from src/model/testdata under the source tree. CheckGolden picks it by
// extension alone, so "s.uld" is compared with "golden.uld".
std::string Golden(const std::string& name) {
  return ReadFileBytes(testing::SourceDir() + "/src/model/testdata/" + name);
}

// Builds empty models for a conversion type named in code, such as "TableToTable", with no file
// behind them. The tests then fill the options by hand before saving.
std::unique_ptr<TSessionModels> NewModels(TConvertSessionObjectFactory& factory,
                                          const std::string& convertType) {
  return std::make_unique<TSessionModels>(factory, TConvertTypeOptions::CreateFromConvertType(convertType));
}

// The models of a file as LoadSession builds them.
std::unique_ptr<TSessionModels> LoadModels(TConvertSessionObjectFactory& factory,
                                           const std::string& file) {
  // The conversion type is taken from the file through the factory, so the option classes built
  // match what the file holds. LoadFromFile then reads the "Load" section into them.
  auto models = std::make_unique<TSessionModels>(factory, factory.ConvertTypeOfFile(file));
  models->LoadFromFile(file, "Load");
  return models;
}

// These two casts throw std::bad_cast when the session's source or destination options are of
// another class, so they suit single-table sessions only.
TTableSourceOptions& TableSource(TSessionModels& m) {
  return dynamic_cast<TTableSourceOptions&>(m.SourceSet().SourceOptions());
}
TTableDestOptions& TableDest(TSessionModels& m) {
  return dynamic_cast<TTableDestOptions&>(m.DestSet().DestOptions());
}

// Each row is {name, format, null-if}. An empty format or null-if sets no entry, so only fields
// that have one appear in FieldFormats or FieldNullIfs.
void AddFields(TTableDestOptions& dest, const std::vector<std::vector<std::string>>& fields) {
  for (const auto& f : fields) {
    dest.FieldNames.Add(f[0]);
    if (!f[1].empty()) dest.FieldFormats.SetValue(f[0], f[1]);
    if (!f[2].empty()) dest.FieldNullIfs.SetValue(f[0], f[2]);
  }
}

class SessionFileTest : public ::testing::Test {
 protected:
  // Each test opens databases from the sample SQL, so the Refresh calls in these tests read real
  // columns.
  void SetUp() override { db.Open(testing::SampleSourceSql(), testing::SampleDestSql()); }

  // Saves, compares with the golden file, loads back and compares models.
  void CheckGolden(TSessionModels& built, const std::string& fileName) {
    std::string file = db.File(fileName);
    // Saves into section "Load" of a file under the test directory, which db.File names.
    built.SaveToFile(file, "Load");
    // The reference is chosen by extension only, so the stem of fileName has no effect on which
    // golden file is used.
    EXPECT_EQ(ReadFileBytes(file), Golden("golden" + std::filesystem::path(fileName).extension().string()));
    auto loaded = LoadModels(db.factory, file);
    // SameAs is asked from both sides, so a difference is caught whichever model receives the
    // call.
    EXPECT_TRUE(built.SameAs(*loaded));
    EXPECT_TRUE(loaded->SameAs(built));
    // Saving what was loaded writes the same file again.
    loaded->SaveModels(file, "Load");
    EXPECT_EQ(ReadFileBytes(file), Golden("golden" + std::filesystem::path(fileName).extension().string()));
  }

  // db supplies the factory used to build and load models, and the paths of the files written.
  SessionTestDatabases db;
};

// Builds a single-table session with part-mode rows, an upsert key and one null-if, and checks it
// against golden.uld.
TEST_F(SessionFileTest, TableToTableGolden) {
  auto m = NewModels(db.factory, "TableToTable");
  TTableSourceOptions& source = TableSource(*m);
  source.SetItemName("EMP");
  source.AddSelectedColumn(0, "EMPNO");
  source.AddSelectedColumn(1, "ENAME");
  // Position 3 skips column 2. The indexes are 0, 1 and 3, so the Columns key is written one-based
  // as 1|2|4.
  source.AddSelectedColumn(3, "SAL");
  source.MapColumns = true;
  TTableDestOptions& dest = TableDest(*m);
  dest.SetDestTable("emp");
  dest.SetLoadType("Upsert");
  dest.SetUpdateKey("EMPNO");
  AddFields(dest, {{"EMPNO", "", ""}, {"ENAME", "", "NULL"}, {"SAL", "", ""}});
  dest.Refresh();
  // Part mode: load 5 rows after skipping the first 2.
  m->RowsSelect().LoadRowsType = "Part";
  m->RowsSelect().LoadRows = 5;
  m->RowsSelect().SkipRows = 2;
  m->Misc().ErrorsToAllow = 10;
  m->Misc().LogFile = "run.log";
  CheckGolden(*m, "s.uld");
}

// A query source whose SQL spans three lines, with an SQL file and encoding set on the destination
// table options.
TEST_F(SessionFileTest, QueryToTableGolden) {
  auto m = NewModels(db.factory, "QueryToTable");
  auto& source = dynamic_cast<TQuerySourceOptions&>(m->SourceSet().SourceOptions());
  // The CR LF breaks are stored as "{<br>}" so the whole statement fits on the one line of its
  // key.
  source.SetSql("select EMPNO, ENAME, HIREDATE\r\nfrom EMP\r\nwhere SAL > 1000;");
  TTableDestOptions& dest = TableDest(*m);
  dest.SetDestTable("emp");
  dest.SetLoadType("Append");
  dest.TableOptions().SaveToSqlFile = "out.sql";
  dest.TableOptions().SqlToSqlEncoding = "UTF-8";
  AddFields(dest, {{"EMPNO", "", ""}, {"ENAME", "", ""}, {"HIREDATE", "yyyy-mm-dd", ""}});
  dest.Refresh();
  m->RowsSelect().LoadRowsType = "All";
  m->Misc().ErrorsToAllow = 0;
  CheckGolden(*m, "s.ulq");
  // The file is loaded again here because CheckGolden keeps its loaded models to itself. The SQL
  // comes back as the same CR LF text since DecodeLineBreaks gives CR LF for each break.
  auto loaded = LoadModels(db.factory, db.File("s.ulq"));
  EXPECT_EQ(dynamic_cast<TQuerySourceOptions&>(loaded->SourceSet().SourceOptions()).Sql(),
            "select EMPNO, ENAME, HIREDATE\r\nfrom EMP\r\nwhere SAL > 1000;");
}

// Two similar tables, EMP and EMP_OLD, go into one destination table that is replaced.
TEST_F(SessionFileTest, SimilarTablesToOneTableGolden) {
  auto m = NewModels(db.factory, "TableSetToTable");
  auto& set = dynamic_cast<TNItemSourceSetOptions&>(m->SourceSet());
  set.Choice().SetItems({"EMP", "EMP_OLD"});
  // Item 0 is chosen before SourceOptions() is asked for, so the inner source options used next
  // follow EMP, the first chosen item.
  set.SelectItem(0);
  TSourceOptions& source = set.SourceOptions();
  source.SelectAllColumns();
  TTableDestOptions& dest = TableDest(*m);
  dest.SetDestTable("emp");
  dest.SetLoadType("Replace");
  AddFields(dest, {{"EMPNO", "", ""}, {"ENAME", "", ""}, {"HIREDATE", "auto detect", ""}, {"SAL", "", ""}});
  dest.Refresh();
  m->RowsSelect().LoadRowsType = "All";
  CheckGolden(*m, "s.uls");
}

// Three tables go to a schema. BONUS has no destination table yet and is marked "To Be Created".
TEST_F(SessionFileTest, AllTablesToTablesGolden) {
  auto m = NewModels(db.factory, "TableSetToTableSet");
  auto& set = dynamic_cast<TNItemSourceSetOptions&>(m->SourceSet());
  auto& choice = dynamic_cast<TSchemaChoiceOptions&>(set.Choice());
  // ShowViews is turned on before the items are set. The last check relies on it, because it
  // expects the view EMP_VIEW in the schema's table list.
  choice.SchemaOptions().SetShowViews(true);
  choice.SetItems({"EMP", "DEPT", "BONUS"});
  set.SelectItem(0);
  auto& container = dynamic_cast<TSchemaContainOptions&>(
      dynamic_cast<TNItemDestSetOptions&>(m->DestSet()).Container());
  container.SetLoadType("Append");
  auto& map = dynamic_cast<TNToNItemMapOptions&>(m->ItemMap());
  // Each row is {selected, source, destination}. The flag is written through MapBoolText, so true
  // goes into TableMaps as "-1".
  map.Rows() = {{true, "EMP", "emp"}, {true, "DEPT", "dept"}, {true, "BONUS", "To Be Created"}};
  auto& dest = dynamic_cast<TTableItemMapDestColumnOptions&>(map.DestColumn());
  // A FieldsMaps value is a bar list of records whose first field is a map flag. Here LOC carries
  // flag 0 and has no destination field.
  dest.FieldsMaps.SetValue("DEPT", "-1;DEPTNO;DEPTNO;;0|-1;DNAME;DNAME;;0|0;LOC;;;0");
  m->RowsSelect().LoadRowsType = "All";
  CheckGolden(*m, "s.ula");
  EXPECT_TRUE(choice.SchemaOptions().TableList().Contains("EMP_VIEW"));
}

// The first save finds no file and leaves no .bak. The second copies the first file to .bak. The
// third copies the second file there, so .bak no longer equals the first.
TEST_F(SessionFileTest, SecondSaveKeepsTheFirstAsBackup) {
  auto m = NewModels(db.factory, "TableToTable");
  TableSource(*m).SetItemName("EMP");
  TableDest(*m).SetDestTable("emp");
  std::string file = db.File("twice.uld");
  m->SaveToFile(file, "Load");
  EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
  std::string first = ReadFileBytes(file);
  TableSource(*m).SetItemName("DEPT");
  TableDest(*m).SetDestTable("dept");
  m->SaveToFile(file, "Load");
  EXPECT_EQ(ReadFileBytes(file + ".bak"), first);
  EXPECT_NE(ReadFileBytes(file), first);
  m->SaveToFile(file, "Load");
  EXPECT_NE(ReadFileBytes(file + ".bak"), first);
}

// A hand-written file with a comment line, a [SourceDB] section before [Load], an unknown key in
// [Load] and a [TargetDB] section after it.
TEST_F(SessionFileTest, UnknownSectionsAndKeysSurviveASave) {
  std::string file = db.File("kept.uld");
  WriteFileBytes(file,
                 "; written by hand\r\n"
                 "[SourceDB]\r\n"
                 "sqlite_database=/data/source.db\r\n"
                 "[Load]\r\n"
                 "DestTable=old\r\n"
                 "UpdateKey=ID\r\n"
                 "Comment=keep me\r\n"
                 "[TargetDB]\r\n"
                 "sqlite_database=/data/target.db\r\n");
  auto m = NewModels(db.factory, "TableToTable");
  TableSource(*m).SetItemName("EMP");
  TableDest(*m).SetDestTable("emp");
  TableDest(*m).SetLoadType("Append");
  m->SaveToFile(file, "Load");
  std::string text = ReadFileBytes(file);
  // Everything up to ConvertType= must be the hand-written text with only DestTable changed in
  // place. Keys already in the file keep their positions, and new keys come after them.
  EXPECT_EQ(text.substr(0, text.find("ConvertType=")),
            "; written by hand\r\n[SourceDB]\r\nsqlite_database=/data/source.db\r\n[Load]\r\n"
            "DestTable=emp\r\nUpdateKey=ID\r\nComment=keep me\r\n");
  // The written keys of [Load] end with LogFile. The [TargetDB] section follows straight after it,
  // unchanged.
  EXPECT_NE(text.find("LogFile=\r\n[TargetDB]\r\nsqlite_database=/data/target.db\r\n"), std::string::npos);
  // Append writes no key, so the old one stays and reads back.
  auto loaded = LoadModels(db.factory, file);
  EXPECT_EQ(TableDest(*loaded).UpdateKey(), "ID");
  EXPECT_EQ(TableDest(*loaded).LoadType(), "Append");
}

// An empty load type is written as the digit 0. For a single table, 0 reads back as Append,
// whereas the schema container reads 0 as Replace, as the load cases below show.
TEST_F(SessionFileTest, AnEmptyLoadTypeIsSavedAsAppendNeverAsReplace) {
  auto m = NewModels(db.factory, "TableToTable");
  TableSource(*m).SetItemName("EMP");
  TableDest(*m).SetDestTable("emp");
  ASSERT_EQ(TableDest(*m).LoadType(), "");
  std::string file = db.File("append.uld");
  m->SaveToFile(file, "Load");
  EXPECT_NE(ReadFileBytes(file).find("\r\nLoadType=0\r\n"), std::string::npos);
  // Saving changes the model too: after SaveToFile the empty LoadType has become "Append".
  EXPECT_EQ(TableDest(*m).LoadType(), "Append");
  EXPECT_EQ(TableDest(*LoadModels(db.factory, file)).LoadType(), "Append");
}

// Loading hand-made and older files, without databases: each row writes a
// file and checks the models it loads into.
struct LoadCase {
  // Label shown by SCOPED_TRACE when a check of this case fails.
  const char* name;
  // File name under the test directory. Its extension decides the conversion type when the text
  // has no type keys.
  const char* file;
  // Exact bytes written to the file before loading.
  const char* text;
  // Checks run on the loaded models.
  std::function<void(TSessionModels&)> check;
};

TSourceOptions& Inner(TSessionModels& m) { return m.SourceSet().SourceOptions(); }
TNToNItemMapOptions& Map(TSessionModels& m) { return dynamic_cast<TNToNItemMapOptions&>(m.ItemMap()); }
// The cast throws std::bad_cast unless the session has a many-item source set, so only many-item
// cases use Choice.
TSourceSetChoiceOptions& Choice(TSessionModels& m) {
  return dynamic_cast<TNItemSourceSetOptions&>(m.SourceSet()).Choice();
}

TEST(SessionFileLoadTest, LoadRules) {
  SessionTestDatabases db;  // the factory only: nothing to refresh from
  const LoadCase cases[] = {
      {"no type keys: the extension decides", "a.uld", "[Load]\r\nSourceTable=EMP\r\n",
       [](TSessionModels& m) {
         // With no ConvertType, SourceType or DestType keys, the extension .uld gives
         // TableToTable.
         EXPECT_EQ(m.ConvertType().ConvertType, "TableToTable");
         EXPECT_EQ(m.ConvertType().SourceType, "Table");
         EXPECT_EQ(TableSource(m).SourceTable(), "EMP");
       }},
      {"types beat the extension", "b.ulq",
       "[Load]\r\nConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\nSourceTable=EMP\r\n",
       [](TSessionModels& m) {
         // The .ulq extension would give a query session, but the type keys in the file take
         // precedence.
         EXPECT_EQ(m.ConvertType().ConvertType, "TableToTable");
         EXPECT_EQ(Inner(m).ClassName(), "TTableSourceOptions");
       }},
      {"types without a conversion type", "c.uld", "[load]\r\nSourceType=Query\r\nDestType=Table\r\n",
       [](TSessionModels& m) { EXPECT_EQ(Inner(m).ClassName(), "TQuerySourceOptions"); }},
      {"Columns 1|3", "d.uld", "[Load]\r\nColumns=1|3\r\nSelectedColumnNames=A|C\r\nMapColumns=1\r\n",
       [](TSessionModels& m) {
         // Columns holds one-based positions, so 1|3 loads as indexes 0 and 2.
         EXPECT_EQ(Inner(m).SelectedColumnIndexes, (std::vector<int>{0, 2}));
         EXPECT_EQ(Inner(m).SelectedColumnNames, (std::vector<std::string>{"A", "C"}));
         EXPECT_TRUE(Inner(m).MapColumns);
       }},
      {"line breaks", "e.ulq", "[Load]\r\nSql=select 1{<br>}from dual{<br>}{<br>}\r\n",
       [](TSessionModels& m) {
         // Every "{<br>}" becomes CR LF, including the two at the end, so trailing empty lines
         // survive.
         EXPECT_EQ(dynamic_cast<TQuerySourceOptions&>(Inner(m)).Sql(), "select 1\r\nfrom dual\r\n\r\n");
       }},
      {"DestFields with commas", "f.uld", "[Load]\r\nDestFields=EMPNO,integer,NULL|ENAME,text,\r\n",
       [](TSessionModels& m) {
         // There is no ";" but there is a ",", so records split at commas. ENAME's empty null-if
         // adds no entry.
         EXPECT_EQ(TableDest(m).FieldNames.Text("|"), "EMPNO|ENAME");
         EXPECT_EQ(TableDest(m).FieldNullIfs.Text("|"), "EMPNO=NULL");
         // With three fields a record is name, type and null-if. The type is no format, so
         // FieldFormats stays empty.
         EXPECT_TRUE(TableDest(m).FieldFormats.Empty());
       }},
      {"DestFields with # and *", "g.uld", "[Load]\r\nFields=A#int#N/A|B*x#y#\r\n",
       [](TSessionModels& m) {
         // There is neither ";" nor ",", so "#" is the separator. The "*" in "B*x" stays part of
         // the name, because "#" comes first in the sniff order.
         EXPECT_EQ(TableDest(m).FieldNames.Text("|"), "A|B*x");
         EXPECT_EQ(TableDest(m).FieldNullIfs.Text("|"), "A=N/A");
       }},
      {"DestFields with four fields keep any format", "h.uld",
       "[Load]\r\nDestFields=D;date;dd.mm.yyyy;-|N;integer;#,##0;\r\n",
       [](TSessionModels& m) {
         // Four fields give name, type, format and null-if. ";" is present, so it separates the
         // fields, and the "#" and "," inside "#,##0" are kept as format text.
         EXPECT_EQ(TableDest(m).FieldFormats.Text("|"), "D=dd.mm.yyyy|N=#,##0");
         EXPECT_EQ(TableDest(m).FieldNullIfs.Text("|"), "D=-");
       }},
      {"one-table LoadType", "i.uld", "[Load]\r\nLoadType=2\r\nUpdateKey=EMPNO\r\n",
       [](TSessionModels& m) {
         // For a single-table destination, digit 2 reads as "Update".
         EXPECT_EQ(TableDest(m).LoadType(), "Update");
         EXPECT_EQ(TableDest(m).UpdateKey(), "EMPNO");
       }},
      {"missing LoadType and ErrorsToAllow", "j.uld", "[Load]\r\nDestTable=emp\r\n",
       [](TSessionModels& m) {
         // A missing LoadType reads as Append, and a missing ErrorsToAllow reads as 50.
         EXPECT_EQ(TableDest(m).LoadType(), "Append");
         EXPECT_EQ(m.Misc().ErrorsToAllow, 50);
       }},
      {"older keys", "k.uld", "[Load]\r\nSchema=S\r\nTable=T\r\nDestFields=\r\nFields=X;int;\r\n",
       [](TSessionModels& m) {
         // The older keys Schema and Table fill both the source and the destination schema and
         // table. The empty DestFields falls through to Fields.
         EXPECT_EQ(TableSource(m).SourceSchema(), "S");
         EXPECT_EQ(TableSource(m).SourceTable(), "T");
         EXPECT_EQ(TableDest(m).DestSchema(), "S");
         EXPECT_EQ(TableDest(m).DestTable(), "T");
         EXPECT_EQ(TableDest(m).FieldNames.Text("|"), "X");
       }},
      {"rows selection", "l.uld", "[Load]\r\nLoadRowsType=PART\r\nLoadRows=7\r\nSkipRows=x\r\n",
       [](TSessionModels& m) {
         // "PART" is taken regardless of case. SkipRows=x is no number and reads as 0.
         EXPECT_TRUE(m.RowsSelect().IsPartMode());
         EXPECT_EQ(m.RowsSelect().LoadRows, 7);
         EXPECT_EQ(m.RowsSelect().SkipRows, 0);
       }},
      {"many-to-many without MapColumns= skips the inner source", "m.ula",
       "[Load]\r\nShowViews=1\r\nSelectedItems=EMP,DEPT\r\nColumns=1|2\r\nSelectedColumnNames=A|B\r\n"
       "TableMaps=-1;EMP;emp|-1;DEPT;dept\r\n",
       [](TSessionModels& m) {
         // With no MapColumns key, ShowViews, Columns and SelectedColumnNames of a many-to-many
         // file are not read. The item choice still sets the inner table to EMP, the first item.
         EXPECT_FALSE(dynamic_cast<TTableSourceOptions&>(Inner(m)).ShowViews());
         EXPECT_TRUE(Inner(m).SelectedColumnIndexes.empty());
         EXPECT_EQ(dynamic_cast<TTableSourceOptions&>(Inner(m)).SourceTable(), "EMP");
       }},
      {"many-to-many with MapColumns= reads it", "n.ula",
       "[Load]\r\nShowViews=1\r\nSelectedItems=EMP\r\nColumns=1|2\r\nSelectedColumnNames=A|B\r\n"
       "MapColumns=1\r\nTableMaps=-1;EMP;emp\r\n",
       [](TSessionModels& m) {
         // Once MapColumns= is present, the same keys are read: ShowViews is on, and Columns 1|2
         // becomes indexes 0 and 1.
         EXPECT_TRUE(dynamic_cast<TTableSourceOptions&>(Inner(m)).ShowViews());
         EXPECT_EQ(Inner(m).SelectedColumnIndexes, (std::vector<int>{0, 1}));
       }},
      {"many-to-one always reads the inner source", "o.uls",
       "[Load]\r\nSelectedItems=EMP,EMP_OLD\r\nColumns=1|2\r\nSelectedColumnNames=A|B\r\n",
       [](TSessionModels& m) {
         // Many-to-one reads the column keys without MapColumns. Two chosen items give ItemCount
         // 2.
         EXPECT_EQ(Inner(m).SelectedColumnIndexes, (std::vector<int>{0, 1}));
         EXPECT_EQ(dynamic_cast<TTableSourceOptions&>(Inner(m)).SourceTable(), "EMP");
         EXPECT_EQ(m.ItemMap().ItemCount(), 2);
       }},
      {"schema LoadType digit 1", "p.ula", "[Load]\r\nLoadType=1\r\n",
       [](TSessionModels& m) {
         auto& c = dynamic_cast<TSchemaContainOptions&>(dynamic_cast<TNItemDestSetOptions&>(m.DestSet()).Container());
         // In the schema container, digit 1 reads as Append.
         EXPECT_EQ(c.LoadType(), "Append");
       }},
      {"schema LoadType digit 0", "q.ula", "[Load]\r\nLoadType=0\r\n",
       [](TSessionModels& m) {
         auto& c = dynamic_cast<TSchemaContainOptions&>(dynamic_cast<TNItemDestSetOptions&>(m.DestSet()).Container());
         // In the schema container, digit 0 reads as Replace, unlike the single-table case.
         EXPECT_EQ(c.LoadType(), "Replace");
       }},
      {"# TableMaps", "r.ula", "[Load]\r\nSelectedItems=EMP,DEPT\r\nTableMaps=-1#EMP#emp|0#DEPT#dept\r\n",
       [](TSessionModels& m) {
         // The value holds no ";", so each "#" becomes ";". The DEPT row has flag 0 and is
         // dropped, which leaves one row.
         EXPECT_EQ(Map(m).Rows(), (TItemMapItems{{true, "EMP", "emp"}}));
         EXPECT_EQ(m.ItemMap().ItemCount(), 1);
       }},
      {"TableMaps stands in for SelectedItems", "s.ula",
       "[Load]\r\nSelectedItems=\r\nTableMaps=-1;EMP;emp|0;DEPT;dept|True;BONUS;To Be Created\r\n",
       [](TSessionModels& m) {
         // SelectedItems is empty, so the items come from TableMaps. "True" counts as selected and
         // the "0" row is left out, which gives EMP and BONUS.
         EXPECT_EQ(Choice(m).Items(), (std::vector<std::string>{"EMP", "BONUS"}));
         EXPECT_EQ(Map(m).Rows().size(), 2u);
       }},
      {"Tables and Collections stand in for SelectedItems", "t.uls",
       "[Load]\r\nTables=\r\nCollections=\"A B\",C\r\n",
       [](TSessionModels& m) { EXPECT_EQ(Choice(m).Items(), (std::vector<std::string>{"A B", "C"})); }},
      {"FieldsMaps", "u.ula",
       "[Load]\r\nSelectedItems=EMP\r\nTableMaps=-1;EMP;emp\r\n"
       "FieldsMaps=\"EMP=-1#EMPNO#EMPNO##0|-1#FIRST NAME#ENAME##0\",DEPT=0#X#Y##0\r\n",
       [](TSessionModels& m) {
         // FieldsMaps is a comma list of name=value. The EMP entry is quoted because it holds a
         // blank.
         auto& d = dynamic_cast<TTableItemMapDestColumnOptions&>(Map(m).DestColumn());
         // The "#" separators of both entries come back as ";".
         EXPECT_EQ(d.FieldsMaps.Value("EMP"), "-1;EMPNO;EMPNO;;0|-1;FIRST NAME;ENAME;;0");
         EXPECT_EQ(d.FieldsMaps.Value("DEPT"), "0;X;Y;;0");
       }},
      {"an empty TableMaps has no rows", "v.ula", "[Load]\r\nSelectedItems=EMP\r\nTableMaps=\r\n",
       [](TSessionModels& m) {
         // An empty TableMaps gives no rows. ItemCount follows the rows, not SelectedItems, so it
         // is 0 although EMP is selected.
         EXPECT_TRUE(Map(m).Rows().empty());
         EXPECT_EQ(m.ItemMap().ItemCount(), 0);
       }},
      {"no chosen items at all", "w.uls", "[Load]\r\nDestTable=emp\r\n",
       [](TSessionModels& m) {
         // No item keys at all give zero items. SelectItem(0) then throws, and the message states
         // the chosen count.
         EXPECT_EQ(m.SourceSet().ItemCount(), 0);
         try {
           m.SourceSet().SelectItem(0);
           ADD_FAILURE() << "no error";
         } catch (const ECorvaneError& e) {
           EXPECT_STREQ(e.what(),
                        "TNItemSourceSetOptions.SelectItem(0): no such source item; 0 source item(s) are chosen.");
         }
       }},
  };
  // Each case writes its file and loads it. Exceptions are turned into failures, so one broken
  // case does not stop the rest.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = db.File(c.file);
    WriteFileBytes(file, c.text);
    try {
      auto m = LoadModels(db.factory, file);
      c.check(*m);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "load failed: " << e.what();
    }
  }
}

TEST(SessionFileLoadTest, LoadErrors) {
  SessionTestDatabases db;
  // The cases are: a record with two fields only, a flag that is neither a number nor True/False,
  // a TableMaps entry with two fields, and a type triple for which the factory builds no source
  // set.
  struct Case {
    const char* file;
    const char* text;
    const char* message;
  } cases[] = {
      {"a.uld", "[Load]\r\nDestFields=EMPNO;integer|ENAME;text;\r\n",
       "TTableDestOptions.LoadFromFile, Parse Fields Error."},
      {"b.ula", "[Load]\r\nTableMaps=yes;EMP;emp\r\n", "'yes' is not a valid boolean value"},
      {"c.ula", "[Load]\r\nTableMaps=-1;EMP\r\n", "TableMaps entry \"-1;EMP\" has fewer than three fields."},
      {"d.ula", "[Load]\r\nConvertType=TableToTableSet\r\nSourceType=Table\r\nDestType=TableSet\r\n",
       "TConvertSessionObjectFactory.NewSourceSetOptions Error ConvertTypeOptions: ConvertType: "
       "TableToTableSet, SourceType: Table, DestType: TableSet, SourceStoreType: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string file = db.File(c.file);
    WriteFileBytes(file, c.text);
    // A load that returns is a failure. Only ECorvaneError is caught, and its message must match
    // exactly.
    try {
      LoadModels(db.factory, file);
      ADD_FAILURE() << "no error";
    } catch (const ECorvaneError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace corvane
