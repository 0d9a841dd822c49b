// Source options on a real SQLite source: the select statement of a table
// source, the preview, the reader the engine converts from (full statement,
// selected columns, column-subset views of queries) and the descriptions.
#include "model/SourceOptions.h"

#include <gtest/gtest.h>

#include "dataflow/DBReader.h"
#include "dataflow/PartColumnDataReader.h"
#include "dataflow/TableStruct.h"
#include "model/QuerySourceOptions.h"
#include "model/TableSourceOptions.h"
#include "testing/SessionTestSupport.h"

namespace corvane {
namespace {

using testing::SessionTestDatabases;

// Every value of column 0..n-1 of every row, rows joined by "|", values by ",".
std::string ReadAll(TDataReader& reader) {
  std::string out;
  reader.Open();
  while (reader.HasNext()) {
    if (!out.empty()) out += "|";
    for (int i = 0; i < reader.ColumnCount(); ++i) out += (i ? "," : "") + reader.Value(i);
    reader.Next();
  }
  reader.Close();
  return out;
}

class SourceOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto sql = testing::SampleSourceSql();
    sql.push_back("CREATE TABLE BIG (N INTEGER)");
    sql.push_back(
        "INSERT INTO BIG WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 1000) "
        "SELECT n FROM c");
    db.Open(sql, testing::SampleDestSql());
  }

  SessionTestDatabases db;
};

TEST_F(SourceOptionsTest, TableWithoutSelectionConvertsEveryColumnByName) {
  TTableSourceOptions source;
  source.SetItemName("EMP");
  source.PrepareConvert();
  EXPECT_EQ(source.ColumnNames, (std::vector<std::string>{"EMPNO", "ENAME", "HIREDATE", "SAL"}));
  EXPECT_EQ(source.SelectedColumnIndexes, (std::vector<int>{0, 1, 2, 3}));
  auto& reader = dynamic_cast<TDBReader&>(source.DataReader());
  EXPECT_EQ(&reader, &source.Reader());
  EXPECT_EQ(reader.Sql, "select [EMPNO],[ENAME],[HIREDATE],[SAL] from [EMP]");
  EXPECT_EQ(reader.SourceType, "Table");
  EXPECT_EQ(source.TableStructure().SelectedFields.Text("|"), "EMPNO|ENAME|HIREDATE|SAL");
}

TEST_F(SourceOptionsTest, SelectionOrderIsTheStatementsColumnOrder) {
  TTableSourceOptions source;
  source.SetItemName("EMP");
  source.AddSelectedColumn(2, "HIREDATE");
  source.AddSelectedColumn(0, "EMPNO");
  source.PrepareConvert();
  EXPECT_EQ(source.BuildSelectSql(), "select [HIREDATE],[EMPNO] from [EMP]");
  EXPECT_EQ(ReadAll(source.DataReader()), "1980-12-17,7369|1981-02-20,7499|1981-02-22,7521");
  EXPECT_EQ(source.TableStructure().SelectedFields.Text("|"), "HIREDATE|EMPNO");
}

TEST_F(SourceOptionsTest, ASelectionPastTheColumnsBecomesEveryColumn) {
  TTableSourceOptions source;
  source.SetItemName("DEPT");
  source.AddSelectedColumn(0, "DEPTNO");
  source.AddSelectedColumn(7, "GONE");
  source.PrepareConvert();
  EXPECT_EQ(source.SelectedColumnNames, (std::vector<std::string>{"DEPTNO", "DNAME", "LOC"}));
}

TEST_F(SourceOptionsTest, PreviewHoldsAtMostTenRowsAndTheConversionReadsAll) {
  TTableSourceOptions small;
  small.SetItemName("EMP");
  small.Refresh();
  EXPECT_EQ(small.PreviewRows.size(), 3u);
  EXPECT_EQ(small.PreviewRows[1], (std::vector<std::string>{"7499", "ALLEN", "1981-02-20", "1600"}));

  TTableSourceOptions big;
  big.SetItemName("BIG");
  big.Refresh();
  EXPECT_EQ(big.PreviewRows.size(), 10u);
  // The preview's first-rows statement is not left in the reader.
  EXPECT_EQ(dynamic_cast<TDBReader&>(big.Reader()).Sql, "select * from [BIG]");
  big.PrepareConvert();
  TDataReader& reader = big.DataReader();
  reader.Open();
  int rows = 0;
  while (reader.HasNext()) {
    ++rows;
    reader.Next();
  }
  reader.Close();
  EXPECT_EQ(rows, 1000);
}

TEST_F(SourceOptionsTest, ShowViewsListsViewsAfterTables) {
  TTableSourceOptions source;
  EXPECT_FALSE(source.TableList().Contains("EMP_VIEW"));
  source.SetShowViews(true);
  EXPECT_EQ(source.TableList()[source.TableList().Count() - 1], "EMP_VIEW");
  EXPECT_TRUE(source.TableList().Contains("NUMS"));
}

TEST_F(SourceOptionsTest, QueryReadsThroughTheReaderOrAColumnView) {
  TQuerySourceOptions query;
  query.SetSql("  select ENAME, EMPNO from EMP order by EMPNO;  ");
  query.PrepareConvert();
  auto& reader = dynamic_cast<TDBReader&>(query.Reader());
  EXPECT_EQ(reader.Sql, "select ENAME, EMPNO from EMP order by EMPNO");
  EXPECT_EQ(reader.SourceType, "Query");
  EXPECT_EQ(&query.DataReader(), &query.Reader());

  query.ClearSelection();
  query.AddSelectedColumn(0, "EMPNO");  // the name decides, not the stale position
  query.AddSelectedColumn(1, "MISSING");
  TDataReader& view = query.DataReader();
  EXPECT_NE(&view, &query.Reader());
  EXPECT_EQ(view.ClassName(), "TPartColumnDataReader");
  EXPECT_EQ(query.SelectedColumnIndexes, (std::vector<int>{1, -1}));
  EXPECT_EQ(ReadAll(view), "7369,|7499,|7521,");
}

TEST_F(SourceOptionsTest, Descriptions) {
  TQuerySourceOptions query;
  std::string sql = "select " + std::string(83, 'x') + " from dual";
  ASSERT_EQ(sql.size(), 100u);
  query.SetSql(sql);
  EXPECT_EQ(query.GetDescription(), sql.substr(0, 80) + " ...");
  query.SetSql("select 1");
  EXPECT_EQ(query.GetDescription(), "select 1");

  TTableSourceOptions table;
  table.SetItemName(" EMP ");
  EXPECT_EQ(table.GetDescription(), "DB: " + db.SourceFile() + ", Table: EMP");
  table.SetSourceSchema("main");
  EXPECT_EQ(table.GetDescription(), "DB: " + db.SourceFile() + ", Table: main.EMP");
  table.SetSourceSchema("");
  table.SetItemName("DEPT");
  table.PrepareConvert();
  EXPECT_EQ(table.Describe(),
            "DataConvertModel class TTableSourceOptions\r\nSource:DB: " + db.SourceFile() +
                ", Table: DEPT\r\nSource Field Data Type:\r\nDEPTNO=ftInteger\r\nDNAME=ftString\r\n"
                "LOC=ftString\r\nSource Field DB Type:\r\nDEPTNO=integer\r\nDNAME=varchar(14)\r\n"
                "LOC=varchar(13)");
}

}  // namespace
}  // namespace corvane
