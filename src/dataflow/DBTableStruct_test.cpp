// ctest-label: sqlite
// A table structure filled from a real SQLite table and from a query: the
// dictionary's type texts, and the result columns with their field data types.
#include "dataflow/DBTableStruct.h"

#include <gtest/gtest.h>

#include "app/Errors.h"
#include "dataflow/DateFormatParser.h"
#include "db/DBLogon.h"
#include "db/access/Connection.h"
#include "schema/DBClassInit.h"
#include "schema/DBObjectFactory.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

class DBTableStructTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSqliteDBClasses();
    RegisterDateFormatParserClasses();
    std::string file = dir.File("dest.db");
    {
      TConnection c("SQLite");
      c.SetDatabase(file);
      c.SetProviderOption("ForceCreateDatabase", "True");
      c.Connect();
      c.ExecSql("CREATE TABLE emp (empno integer primary key, ename varchar(10), "
                "hiredate datetime, sal numeric(7,2), photo blob)");
    }
    factory = std::make_unique<TDBObjectFactory>("Sqlite");
    ASSERT_TRUE(factory->GetDBLogon().LogonByCmdLine(TStringList{"sqlite_database=" + file}));
  }

  testing::TempDir dir;
  std::unique_ptr<TDBObjectFactory> factory;
};

TEST_F(DBTableStructTest, FillStructReadsTypesAndColumnsWithoutRows) {
  TDBTableStruct s;
  s.SetObjectFactory(factory.get());
  EXPECT_EQ(s.DBType(), "Sqlite");
  s.TableName = "emp";
  s.FillStruct();
  EXPECT_EQ(s.AllFieldNames.Text(","), "empno,ename,hiredate,sal,photo");
  EXPECT_EQ(s.SelectedFields.Text(","), "empno,ename,hiredate,sal,photo");
  EXPECT_EQ(s.FieldDBTypes.Value("ename"), "varchar(10)");
  EXPECT_TRUE(s.IsDateTimeField("HIREDATE"));
  EXPECT_TRUE(IsBinaryLobType(s.FieldDataTypes.Get("photo")));
}

TEST_F(DBTableStructTest, FillStructBySqlTakesTheQueryColumnsAndMissingTableRaises) {
  TDBTableStruct s;
  s.SetObjectFactory(factory.get());
  s.FillStructBySql("select ename as name, sal * 2 as double_sal from emp");
  EXPECT_EQ(s.AllFieldNames.Text(","), "name,double_sal");

  s.Clear();
  s.TableName = "no_such_table";
  EXPECT_THROW(s.FillStruct(), EDatabaseError);
  EXPECT_TRUE(s.AllFieldNames.Empty());
}

}  // namespace
}  // namespace corvane
