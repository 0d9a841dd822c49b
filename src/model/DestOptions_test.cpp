// Destination options on a real SQLite destination: the field list from the
// field-map page, the writer chosen for an item (database or SQL script),
// the destination schema container and the descriptions.
#include "model/TableDestOptions.h"

#include <functional>

#include <gtest/gtest.h>

#include "dataflow/DBTableStruct.h"
#include "dataflow/SqlWriter.h"
#include "dataflow/UniDBWriter.h"
#include "db/access/Query.h"
#include "model/DestSetContainOptions.h"
#include "testing/SessionTestSupport.h"

namespace corvane {
namespace {

using testing::SessionTestDatabases;

class DestOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto sql = testing::SampleDestSql();
    // The extra t_stamp table provides the one TIMESTAMP column that the date-field checks rely
    // on.
    sql.push_back("CREATE TABLE t_stamp (ID INTEGER, STAMP TIMESTAMP)");
    db.Open(testing::SampleSourceSql(), sql);
  }
  SessionTestDatabases db;
};

TEST_F(DestOptionsTest, PageFieldsKeepFormatsOnlyForDateFields) {
  TTableDestOptions dest;
  dest.SetDestTable("t_stamp");
  // IsDateField is asserted only after this read of t_stamp's structure.
  dest.Refresh();
  ASSERT_TRUE(dest.IsDateField("STAMP"));
  ASSERT_FALSE(dest.IsDateField("ID"));
  // ID is not a date field, so its "#,##0" format is dropped; its flag is stored in FieldFlags,
  // yet FieldFlag(0) still reports false.
  dest.AddDestField("ID", "#,##0", "", true);
  dest.AddDestField("STAMP", "yyyy-mm-dd", "-", false);
  EXPECT_EQ(dest.FieldNames.Text("|"), "ID|STAMP");
  EXPECT_EQ(dest.FieldFormats.Text("|"), "STAMP=yyyy-mm-dd");
  // STAMP keeps "-", and ID's empty NULLIF text adds no entry.
  EXPECT_EQ(dest.FieldNullIfs.Text("|"), "STAMP=-");
  EXPECT_FALSE(dest.FieldFlag(0));

  // Selecting all fields lists every column in table order and resets the date field's format to
  // "auto detect", replacing "yyyy-mm-dd".
  dest.SelectAllDestFields();
  EXPECT_EQ(dest.FieldNames.Text("|"), "ID|STAMP");
  EXPECT_EQ(dest.FieldFormats.Text("|"), "STAMP=auto detect");
  // Refresh hands the mapping to the structure the writer works from.
  dest.Refresh();
  EXPECT_EQ(dest.Structure().FieldFormats.Text("|"), "STAMP=auto detect");
  EXPECT_EQ(dest.Structure().SelectedFields.Text("|"), "ID|STAMP");
}

TEST_F(DestOptionsTest, WriterIsTheDatabaseOrTheSqlScript) {
  TTableDestOptions dest;
  dest.SetDestTable("dept");
  dest.SetLoadType("Append");
  dest.AddDestField("DEPTNO", "", "", false);
  dest.AddDestField("DNAME", "", "", false);
  dest.PrepareConvert();
  // With no script file set, the writer goes straight into the SQLite destination.
  EXPECT_EQ(dest.DataWriter()->ClassName(), "TSqliteWriter");
  EXPECT_TRUE(dest.CopiesData());

  std::string script = db.File("out.sql");
  // Setting a script file makes PrepareConvert choose a TSqlWriter, so the row is written as SQL
  // text and the dept table stays empty, as the count of 0 below confirms.
  dest.TableOptions().SaveToSqlFile = script;
  dest.TableOptions().SqlToSqlEncoding = "UTF-8";
  dest.PrepareConvert();
  auto* writer = dynamic_cast<TSqlWriter*>(dest.DataWriter());
  ASSERT_NE(writer, nullptr);
  // The writer is driven by hand in this order: BeforeWork, BeginRow, SetValue by column position,
  // Write, AfterWork.
  writer->BeforeWork();
  writer->BeginRow();
  writer->SetValue(0, "30");
  writer->SetValue(1, "SALES");
  writer->Write();
  writer->AfterWork();
  EXPECT_NE(testing::ReadFileBytes(script).find("SALES"), std::string::npos);
  auto q = db.DestConnection().CreateQuery();
  q->SetSql("select count(*) from dept");
  q->Open();
  EXPECT_EQ(q->AsInt64(0), 0);

  dest.SetLoadType("Struct Only");
  // "Struct Only" alone makes CopiesData false, where "Append" above gave true.
  EXPECT_FALSE(dest.CopiesData());
}

TEST_F(DestOptionsTest, ContainerPointsTheDestinationAtASafeName) {
  // The table is created on the file before the container exists, so the container's first table
  // list already holds a_b.
  testing::ExecOnFile(db.DestFile(), {"CREATE TABLE a_b (X INTEGER)"});
  TSchemaContainOptions container;
  container.SetLoadType("Replace");
  EXPECT_TRUE(container.TableList().Contains("a_b"));
  // IsNewTable is true for a name missing from the destination ("BONUS") and false for an existing
  // one ("EMP").
  EXPECT_TRUE(container.IsNewTable("BONUS"));
  EXPECT_FALSE(container.IsNewTable("EMP"));
  TTableDestOptions dest;
  dest.AddDestField("OLD", "", "", false);
  // "a/b" is mapped through SafeTableName to "a_b"; the checks below show that selecting also
  // clears the old fields, copies the container's load type and reads the table's structure.
  container.SelectItem(dest, "a/b");
  EXPECT_EQ(dest.DestTable(), "a_b");
  EXPECT_EQ(dest.LoadType(), "Replace");
  EXPECT_TRUE(dest.FieldNames.Empty());
  EXPECT_EQ(dest.Structure().AllFieldNames.Text("|"), "X");
  EXPECT_EQ(container.GetDescription(), db.DestFile());
  // Both kinds of slash become underscores: "a\b/c" gives "a_b_c".
  EXPECT_EQ(container.SafeTableName("a\\b/c"), "a_b_c");
}

TEST_F(DestOptionsTest, ContainerRefreshesOneTableAtATime) {
  TSchemaContainOptions container;
  ASSERT_TRUE(container.IsNewTable("fresh"));
  testing::ExecOnFile(db.DestFile(), {"CREATE TABLE Fresh (X INTEGER)"});
  // The table list is kept from the container's first read, so a table created afterwards still
  // reads as new.
  EXPECT_TRUE(container.IsNewTable("fresh"));  // the list is as it was read
  // RefreshTable re-reads a single name without regard to case: "FRESH" finds "Fresh", and "EMP"
  // stays known.
  container.RefreshTable("FRESH");
  EXPECT_FALSE(container.IsNewTable("fresh"));
  EXPECT_FALSE(container.IsNewTable("EMP"));
  testing::ExecOnFile(db.DestFile(), {"DROP TABLE Fresh"});
  // After the drop, refreshing that name removes it, so "Fresh" reads as new again.
  container.RefreshTable("fresh");
  EXPECT_TRUE(container.IsNewTable("Fresh"));
  EXPECT_FALSE(container.IsNewTable("EMP"));
}

// What the writer gets from PrepareConvert after the item was refreshed while
// being selected: the same structure as from a refresh of its own, and a new
// read whenever the item moved on or was refreshed again.
TEST_F(DestOptionsTest, KeptRefreshServesOnlyTheSameTable) {
  // Flattens the structure the writer works from into one comparable text: table, load type, all
  // fields, selected fields, formats, NULLIF texts and database types.
  auto state = [](TTableDestOptions& dest) {
    const TDBTableStruct& s = dest.Structure();
    return s.TableName + ";" + s.LoadType + ";" + s.AllFieldNames.Text("|") + ";" + s.SelectedFields.Text("|") +
           ";" + s.FieldFormats.Text("|") + ";" + s.FieldNullIfs.Text("|") + ";" + s.FieldDBTypes.Text("|");
  };
  // This refreshes while the load type is "Replace" and only afterwards sets "Append" and the
  // STAMP mapping, so a kept refresh must still carry those later settings into the structure.
  auto select = [](TTableDestOptions& dest, const char* table) {
    dest.ClearDestFields();
    dest.SetDestTable(table);
    dest.SetLoadType("Replace");
    dest.Refresh();
    dest.SetLoadType("Append");
    dest.AddDestField("STAMP", "yyyy-mm-dd", "-", false);
  };
  TTableDestOptions plain;
  select(plain, "t_stamp");
  plain.PrepareConvert();
  const std::string expected = state(plain);
  // The plain run refreshes in full, and its expected text shows the later "Append" and the STAMP
  // mapping.
  ASSERT_EQ(expected, "t_stamp;Append;ID|STAMP;STAMP;STAMP=yyyy-mm-dd;STAMP=-;ID=integer|STAMP=timestamp");

  struct Case {
    const char* name;
    std::function<void(TTableDestOptions&)> between;
    std::string expected;
  } cases[] = {
      {"nothing between", [](TTableDestOptions&) {}, expected},
      {"another table", [](TTableDestOptions& d) { d.SetDestTable("dept"); },
       "dept;Append;DEPTNO|DNAME|LOC;STAMP;STAMP=yyyy-mm-dd;STAMP=-;DEPTNO=integer|DNAME=varchar(14)|LOC=varchar(13)"},
      {"refreshed again after a change",
       [this](TTableDestOptions& d) {
         // The column is added to the file between the selection and the second refresh, so only a
         // new read can show NOTE.
         testing::ExecOnFile(db.DestFile(), {"ALTER TABLE t_stamp ADD COLUMN NOTE TEXT"});
         d.Refresh();
       },
       "t_stamp;Append;ID|STAMP|NOTE;STAMP;STAMP=yyyy-mm-dd;STAMP=-;ID=integer|STAMP=timestamp|NOTE=text"},
  };
  for (auto& c : cases) {
    TTableDestOptions dest;
    select(dest, "t_stamp");
    // Each case keeps the refresh made by select, then runs its own step before PrepareConvert.
    dest.KeepRefreshForConvert();
    c.between(dest);
    dest.PrepareConvert();
    EXPECT_EQ(state(dest), c.expected) << c.name;
    // The writer is the SQLite one in every case, since no script file is set.
    EXPECT_EQ(dest.DataWriter()->ClassName(), "TSqliteWriter") << c.name;
  }
}

TEST_F(DestOptionsTest, MissingTableAndDescriptions) {
  TTableDestOptions dest;
  dest.SetDestTable("nowhere");
  // A table absent from the destination makes Refresh throw.
  EXPECT_THROW(dest.Refresh(), std::exception);
  dest.SetDestTable(" dept ");
  // Surrounding spaces are trimmed from the item name, and the description shows the trimmed name
  // after the database file.
  EXPECT_EQ(dest.GetItemName(), "dept");
  EXPECT_EQ(dest.GetDescription(), "DB: " + db.DestFile() + ", Table: dept");
  dest.AddDestField("DNAME", "", "", false);
  dest.Refresh();
  // Describe joins its lines with "\r\n": first the base line, then the mapped fields' data types,
  // then every column's database type.
  EXPECT_EQ(dest.Describe(),
            "DataConvertModel class TTableDestOptions\r\nDest Field Data Type:\r\nDNAME=ftString\r\n"
            "Dest All Field DB Type:\r\nDEPTNO=integer\r\nDNAME=varchar(14)\r\nLOC=varchar(13)");
}

}  // namespace
}  // namespace corvane
