// Mapping a source table to a new destination table: default values, NULL
// defaults, keys and indexes, and a table covering every Oracle type created
// on a real SQLite file; a SQLite table read through its dictionary and
// mapped to Oracle; tables of the Oracle test server read through the Oracle
// dictionary and created on SQLite.
#include "schema/TableInfoMapper.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/Config.h"
#include "app/RttiUtil.h"
#include "db/UniSqlExecutor.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "schema/CreateDestTableCommand.h"
#include "schema/DBClassInit.h"
#include "schema/DBObjectFactory.h"
#include "schema/OracleDBDictionary.h"
#include "schema/OracleTableCreator.h"
#include "schema/SqliteDBDictionary.h"
#include "schema/SqliteTableCreator.h"
#include "testing/OracleTestServer.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// Registers the Oracle and SQLite classes and clears the configured default field type for each
// test, so that mapped types come only from the type map. TearDown puts the saved value back.
class TableInfoMapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterOracleDBClasses();
    RegisterSqliteDBClasses();
    // AppConfig() is shared by the process, so its value is saved and restored around each test.
    savedDefault_ = AppConfig().DefaultFieldType;
    AppConfig().DefaultFieldType.clear();
  }
  void TearDown() override {
    AppConfig().DefaultFieldType = savedDefault_;
    // Only tests that called OpenSqlite() have a connection to close.
    if (connection_) connection_->Disconnect();
  }

  // Creates or opens db.sqlite in the test's temporary directory and points the executor and the
  // dictionary at it. Tests call this before any step that reads or writes the file.
  void OpenSqlite() {
    connection_ = std::make_unique<TConnection>("SQLite");
    connection_->SetDatabase(dir_.File("db.sqlite"));
    connection_->SetProviderOption("ForceCreateDatabase", "True");
    connection_->Connect();
    executor_.SetConnection(connection_.get());
    dictionary_.SetConnection(connection_.get());
  }

  std::string savedDefault_;
  // Holds the SQLite files the tests create.
  testing::TempDir dir_;
  std::unique_ptr<TConnection> connection_;
  TUniSqlExecutor executor_;
  TSqliteDBDictionary dictionary_;
};

TEST_F(TableInfoMapperTest, SimplifyDefaultValue) {
  struct Case {
    const char* row;
    std::string value;
    std::string expected;
  };
  // The last four cases fix edge cases. A leading quote keeps "a (b) c" whole, and a trailing N
  // inside quotes is kept. "|| 'b'" after the closing quote is lost. A trailing blank survives the
  // general branch.
  const Case cases[] = {
      {"quoted text", "'abc'", "abc"},
      {"doubled quote", "'it''s'", "it's"},
      {"number in parentheses", "(0)", "0"},
      {"double parentheses", "((0))", "0"},
      {"function of the moment", "sysdate", "sysdate"},
      {"moment with precision", "SYSTIMESTAMP(6)", "SYSTIMESTAMP"},
      {"moment with precision and blanks", " current_timestamp ( 3 ) ", "current_timestamp"},
      {"to_date call", "to_date('2001-01-01','yyyy-mm-dd')", "2001-01-01"},
      {"national text", "N'abc'", "abc"},
      {"national text in parentheses", "(N'abc')", "abc"},
      {"quoted text with parentheses", "'a (b) c'", "a (b) c"},
      {"quoted text ending in N", "'ABN'", "ABN"},
      {"quoted text with a cast", "'x'::text", "x"},
      {"sequence", "nextval('s_seq'::regclass)", ""},
      {"text after the closing quote", "'a' || 'b'", "a"},
      {"blanks kept for the creator to trim", "0 ", "0 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TTableInfoMapper::SimplifyDefaultValue(c.value), c.expected) << c.row;
  }
}

TEST_F(TableInfoMapperTest, NullDefaultsAreDropped) {
  TTableInfo info;
  info.FieldNames = TStringList{"QTY", "NAME", "PRICE", "NOTE"};
  info.FieldTypes = TStringList{"QTY=number(10,0)", "NAME=varchar2(10)", "PRICE=number(8,2)",
                                "NOTE=varchar2(10)"};
  // Covers upper-case NULL, lower-case null with a trailing blank, a real default and a quoted
  // 'NULL'.
  info.DefaultValues = TStringList{"QTY=NULL", "NAME=null ", "PRICE=0", "NOTE='NULL'"};
  TTableInfoMapper mapper;
  // An empty destination schema replaces the source schema name.
  mapper.MapTableInfo(info, "Oracle", "Sqlite", "", "T");
  // A NULL default means "no default": rows that leave the column out must
  // get NULL, not 0. (The text 'NULL' reads the same once unquoted.)
  EXPECT_EQ(info.DefaultValues, (TStringList{"PRICE=0"}));
  // These types come from the type map: number(10,0) becomes integer, and number(8,2) becomes
  // numeric(8,2).
  EXPECT_EQ(info.FieldTypes, (TStringList{"QTY=integer", "NAME=varchar(10)", "PRICE=numeric(8,2)",
                                          "NOTE=varchar(10)"}));
  EXPECT_EQ(info.SchemaName, "");
  EXPECT_EQ(info.TableName, "T");
}

// Every Oracle type the Oracle dictionary reports, as one table, mapped to
// SQLite, created there and read back.
TEST_F(TableInfoMapperTest, OracleTableWithEveryTypeOnSqlite) {
  OpenSqlite();
  struct Column {
    const char* name;
    const char* oracle;
    const char* sqlite;
  };
  const Column columns[] = {
      {"C_VARCHAR2", "varchar2(20)", "varchar(20)"},
      {"C_NVARCHAR2", "nvarchar2(30)", "nvarchar(30)"},
      {"C_CHAR", "char(10)", "char(10)"},
      {"C_NCHAR", "nchar(5)", "nchar(5)"},
      {"C_NUMBER_SCALE", "number(12,2)", "numeric(12,2)"},
      {"C_NUMBER_INT", "number(10,0)", "integer"},
      {"C_NUMBER_NOSCALE", "number(,0)", "integer"},
      {"C_NUMBER", "number(,)", "integer"},
      {"C_DATE", "date", "datetime"},
      {"C_TS", "timestamp(6)", "datetime"},
      {"C_TSTZ", "timestamp(6) with time zone", "datetime"},
      {"C_TSLTZ", "timestamp(6) with local time zone", "datetime"},
      {"C_CLOB", "clob", "clob"},
      {"C_NCLOB", "nclob", "ntext"},
      {"C_BLOB", "blob", "blob"},
      {"C_RAW", "raw", "bit varying"},
      {"C_LONG", "long", "clob"},
      {"C_LONG_RAW", "long raw", "blob"},
      {"C_BFLOAT", "binary_float", "real"},
      {"C_BDOUBLE", "binary_double", "real"},
      {"C_FLOAT", "float", "varchar(255)"},
      {"C_INTERVAL_DS", "interval day(2) to second(6)", "varchar(255)"},
      {"C_INTERVAL_YM", "interval year(2) to month", "varchar(255)"},
      {"C_UROWID", "urowid(4000)", "varchar(4000)"},
  };
  TTableInfo info;
  info.SchemaName = "SCOTT";
  info.TableName = "ALLTYPES";
  // Each column is entered in IndexKinds with "No", as the dictionary's column reading does.
  for (const Column& c : columns) {
    info.FieldNames.Add(c.name);
    info.FieldTypes.SetValue(c.name, c.oracle);
    info.IndexKinds.SetValue(c.name, "No");
  }
  info.PrimaryKeys.SetFlag("C_NUMBER_INT", true);
  // The trailing blank checks that the moment-function branch trims.
  info.DefaultValues.SetValue("C_TS", "SYSTIMESTAMP ");
  info.DefaultValues.SetValue("C_VARCHAR2", "'it''s'");
  // A single-column index on a clob, kept because the destination is not Oracle.
  info.IndexColumns.SetValue("ALLTYPES_CLOB_IX", "C_CLOB");

  TTableInfoMapper mapper;
  mapper.MapTableInfo(info, "Oracle", "SQLite", "", "ALLTYPES");
  for (const Column& c : columns) EXPECT_EQ(info.FieldTypes.Value(c.name), c.sqlite) << c.name;
  // SQLite indexes large-object columns; the index stays.
  EXPECT_EQ(info.IndexColumns.Value("ALLTYPES_CLOB_IX"), "C_CLOB");

  TSqliteTableCreator creator;
  creator.SetSqlExecutor(&executor_);
  creator.SetTableInfo(&info);
  // CreateTable() executes through the fixture's executor on db.sqlite and returns whether it
  // succeeded.
  ASSERT_TRUE(creator.CreateTable());

  TTableInfo back = dictionary_.GetTableInfo("", "ALLTYPES");
  ASSERT_EQ(back.FieldNames.Count(), std::size(columns));
  for (const Column& c : columns) EXPECT_EQ(back.FieldTypes.Value(c.name), c.sqlite) << c.name;
  EXPECT_TRUE(back.PrimaryKeys.Flag("C_NUMBER_INT"));
  // SYSTIMESTAMP was reduced to its name, and the test expects the SQLite table to report
  // CURRENT_TIMESTAMP as the default.
  EXPECT_EQ(back.DefaultValues.Value("C_TS"), "CURRENT_TIMESTAMP");
  // The default was stored unquoted as it's and comes back as written in the DDL, with the quote
  // doubled again.
  EXPECT_EQ(back.DefaultValues.Value("C_VARCHAR2"), "'it''s'");
  // The created index carries the table name as a suffix: ALLTYPES_CLOB_IX becomes
  // ALLTYPES_CLOB_IX_ALLTYPES.
  EXPECT_EQ(back.IndexColumns.Value("ALLTYPES_CLOB_IX_ALLTYPES"), "C_CLOB");
}

TEST_F(TableInfoMapperTest, SqliteTableToOracle) {
  OpenSqlite();
  // Covers an auto-increment key, text columns on both sides of the mapping's length limit,
  // boolean defaults and a text column.
  connection_->ExecSql(
      "create table SRC (ID integer primary key autoincrement, BIG varchar(300), "
      "SMALL varchar(100), FLAG boolean default 'true', OFF boolean default 'no', DOC text)");
  connection_->ExecSql("create unique index SRC_BIG on SRC (BIG)");
  connection_->ExecSql("create index SRC_SMALL_DOC on SRC (SMALL, DOC)");
  connection_->ExecSql("create index SRC_SMALL on SRC (SMALL)");

  TTableInfoMapper mapper;
  mapper.SetSourceDictionary(&dictionary_);
  // Reads SRC through the fixture's dictionary, then maps it into schema SCOTT as DEST.
  std::unique_ptr<TTableInfo> info = mapper.Map("Sqlite", "", "SRC", "Oracle", "SCOTT", "DEST");
  EXPECT_EQ(info->SchemaName, "SCOTT");
  EXPECT_EQ(info->TableName, "DEST");
  // The expected types come from the type map: varchar(300) and text become clob, and boolean
  // becomes number(1).
  EXPECT_EQ(info->FieldTypes, (TStringList{"ID=number", "BIG=clob", "SMALL=varchar2(100)",
                                           "FLAG=number(1)", "OFF=number(1)", "DOC=clob"}));
  // 'true' holds a t, so it gives 1; 'no' has none, so it gives 0.
  EXPECT_EQ(info->DefaultValues.Value("FLAG"), "1");
  EXPECT_EQ(info->DefaultValues.Value("OFF"), "0");
  // Oracle cannot index a clob: the single-column index on BIG goes; the
  // two-column one and the plain one stay.
  EXPECT_FALSE(info->IndexColumns.HasName("SRC_BIG"));
  EXPECT_FALSE(info->IndexKinds.HasName("SRC_BIG"));
  // Kept because the comma skips the large-object check, even though DOC is a clob.
  EXPECT_EQ(info->IndexColumns.Value("SRC_SMALL_DOC"), "SMALL,DOC");
  EXPECT_EQ(info->IndexColumns.Value("SRC_SMALL"), "SMALL");
  // The Oracle index rule writes "false" for BIG after dropping SRC_BIG.
  EXPECT_EQ(info->PrimaryKeys.Value("BIG"), "false");
  // ID is a key from the source and again through the auto-increment rule.
  EXPECT_TRUE(info->PrimaryKeys.Flag("ID"));
  EXPECT_TRUE(info->AutoIncrements.Flag("ID"));

  TOracleTableCreator creator;
  creator.SetTableInfo(info.get());
  // No executor is set; only the statement texts are built and compared.
  creator.BuildStatements();
  EXPECT_EQ(creator.CreateSql(),
            "create table \"SCOTT\".\"DEST\" (\r\n"
            "\"ID\" number not null ,\r\n"
            "\"BIG\" clob,\r\n"
            "\"SMALL\" varchar2(100),\r\n"
            "\"FLAG\" number(1) DEFAULT 1 ,\r\n"
            "\"OFF\" number(1) DEFAULT 0 ,\r\n"
            "\"DOC\" clob,\r\n"
            "CONSTRAINT pk_DEST PRIMARY KEY(\"ID\")\r\n"
            ")");
  // Sorted so the comparison does not depend on the order the creator lists the index statements.
  std::vector<std::string> indexes = creator.IndexSqls();
  std::sort(indexes.begin(), indexes.end());
  EXPECT_EQ(indexes, (std::vector<std::string>{
                         "create index SRC_SMALL_DEST on \"SCOTT\".\"DEST\" (\"SMALL\")",
                         "create index SRC_SMALL_DOC_DEST on \"SCOTT\".\"DEST\" "
                         "(\"SMALL\",\"DOC\")",
                     }));
}

// "Sqlite" and "SQLite" give the same kind key, so no kind-change rules run. The NULL default of N
// is still dropped, and 'x' is unquoted.
TEST_F(TableInfoMapperTest, SameKindIsACopy) {
  OpenSqlite();
  connection_->ExecSql(
      "create table A (ID integer primary key, NAME varchar(300) default 'x', N integer default null)");
  TTableInfoMapper mapper;
  mapper.SetSourceDictionary(&dictionary_);
  std::unique_ptr<TTableInfo> info = mapper.Map("Sqlite", "", "A", "SQLite", "", "B");
  EXPECT_EQ(info->FieldTypes, (TStringList{"ID=integer", "NAME=varchar(300)", "N=integer"}));
  EXPECT_EQ(info->DefaultValues, TStringList{"NAME=x"});
  TSqliteTableCreator creator;
  creator.SetSqlExecutor(&executor_);
  creator.SetTableInfo(info.get());
  ASSERT_TRUE(creator.CreateTable());
  // The created table B must report the same types that the mapping produced.
  EXPECT_EQ(dictionary_.GetTableInfo("", "B").FieldTypes, info->FieldTypes);
}

// The whole road of an unattended creation: Oracle tables read through the
// Oracle dictionary from the test server, created on a SQLite file, rows
// loaded, then the indexes built.
TEST_F(TableInfoMapperTest, OracleTablesFromTheTestServerOnSqlite) {
  testing::OracleTestServer server;
  TConnection ora("Oracle");
  ora.SetServer(server.EzConnect());
  ora.SetUserName("scott");
  ora.SetPassword("tiger");
  ora.Connect();
  // Covers a numeric default, a moment function default, a NULL default, a nullable unique column
  // and a quoted default holding parentheses.
  ora.ExecSql(
      "CREATE TABLE STAFF (ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(50) NOT NULL, "
      "SAL NUMBER(10,2) DEFAULT 0, HIRED DATE DEFAULT sysdate, NOTE VARCHAR2(20) DEFAULT NULL, "
      "CODE VARCHAR2(10), MEMO VARCHAR2(30) DEFAULT 'n/a (none)')");
  ora.ExecSql("CREATE UNIQUE INDEX STAFF_NAME_UK ON STAFF (NAME)");
  ora.ExecSql("CREATE UNIQUE INDEX STAFF_CODE_UK ON STAFF (CODE)");
  TOracleDBDictionary source;
  source.SetConnection(&ora);

  // The destination is a SQLite file reached through its own object factory; the command takes the
  // Oracle dictionary as its source.
  TDBObjectFactory dest("Sqlite");
  dest.GetConnection().SetDatabase(dir_.File("dest.db"));
  dest.GetConnection().SetProviderOption("ForceCreateDatabase", "True");
  dest.GetConnection().Connect();
  TCreateDestTableCommand command(dest, &source);

  // The call returns the name of the created table. The expected DDL shows that sysdate became
  // CURRENT_TIMESTAMP, the NULL default of NOTE was dropped, and MEMO kept its parentheses.
  ASSERT_EQ(command.CreateFromSourceTable("Oracle", "SCOTT", "STAFF", "", "Sqlite", "STAFF"), "STAFF");
  // CODE forms a unique index alone but may be NULL: it stays nullable.
  EXPECT_EQ(command.TableCreator().CreateSql(),
            "create table [STAFF] (\r\n"
            "[ID] integer not null ,\r\n"
            "[NAME] varchar(50) not null ,\r\n"
            "[SAL] numeric(10,2) DEFAULT '0' ,\r\n"
            "[HIRED] datetime DEFAULT CURRENT_TIMESTAMP ,\r\n"
            "[NOTE] varchar(20),\r\n"
            "[CODE] varchar(10),\r\n"
            "[MEMO] varchar(30) DEFAULT 'n/a (none)' ,\r\n"
            "CONSTRAINT pk_STAFF PRIMARY KEY([ID])\r\n"
            ")");
  TConnection& lite = dest.GetConnection();
  // Both rows leave SAL, HIRED, NOTE and MEMO out, so the defaults fill them.
  lite.ExecSql("insert into STAFF (ID, NAME) values (1, 'KING')");
  lite.ExecSql("insert into STAFF (ID, NAME) values (2, 'FORD')");
  // Indexes are built after the rows are loaded; the unique ones must accept two NULL CODE values.
  command.CreateIndexes();
  TTableInfo back = dest.GetDictionary().GetTableInfo("", "STAFF");
  EXPECT_EQ(back.IndexColumns.Value("STAFF_NAME_UK_STAFF"), "NAME");
  EXPECT_EQ(back.IndexColumns.Value("STAFF_CODE_UK_STAFF"), "CODE");
  auto query = lite.CreateQuery();
  query->SetSql("select count(*), min(SAL), min(MEMO), count(NOTE), count(HIRED) from STAFF");
  query->Open();
  // Two rows, SAL defaulted to 0, MEMO defaulted with its parentheses intact, NOTE NULL in both
  // rows, and HIRED set in both.
  EXPECT_EQ(query->AsString(0) + "|" + query->AsString(1) + "|" + query->AsString(2) + "|" +
                query->AsString(3) + "|" + query->AsString(4),
            "2|0|n/a (none)|0|2");
  query->Close();

  // Every type of the server's ALL_TYPES tables.
  struct Column {
    const char* name;
    const char* sqlite;
  };
  const Column columns[] = {
      {"ID", "integer"},           {"C_VARCHAR2", "varchar(4000)"}, {"C_CHAR", "char(10)"},
      {"C_NVARCHAR2", "nvarchar(100)"}, {"C_NCHAR", "nchar(10)"},   {"C_NUMBER", "integer"},
      {"C_NUMBER_12_2", "numeric(12,2)"}, {"C_FLOAT", "varchar(255)"}, {"C_BINARY_FLOAT", "real"},
      {"C_BINARY_DOUBLE", "real"}, {"C_DATE", "datetime"},         {"C_TIMESTAMP", "datetime"},
      {"C_TSTZ", "datetime"},      {"C_TSLTZ", "datetime"},         {"C_IYM", "varchar(255)"},
      {"C_IDS", "varchar(255)"},   {"C_RAW", "bit varying"},        {"C_LONG", "clob"},
      {"C_CLOB", "clob"},          {"C_NCLOB", "ntext"},            {"C_BLOB", "blob"},
      {"C_ROWID", "varchar(255)"},
  };
  command.CreateFromSourceTable("Oracle", "SCOTT", "ALL_TYPES", "", "Sqlite", "ALL_TYPES");
  TTableInfo types = dest.GetDictionary().GetTableInfo("", "ALL_TYPES");
  ASSERT_EQ(types.FieldNames.Count(), std::size(columns));
  for (const Column& c : columns) EXPECT_EQ(types.FieldTypes.Value(c.name), c.sqlite) << c.name;
  EXPECT_TRUE(types.PrimaryKeys.Flag("ID"));
  // The long raw column is read from a separate server table and must arrive as blob.
  command.CreateFromSourceTable("Oracle", "SCOTT", "ALL_TYPES_LR", "", "Sqlite", "ALL_TYPES_LR");
  EXPECT_EQ(dest.GetDictionary().GetTableInfo("", "ALL_TYPES_LR").FieldTypes.Value("C_LONG_RAW"),
            "blob");
  ora.Disconnect();
}

TEST_F(TableInfoMapperTest, MapWithoutSourceDatabaseFails) {
  TTableInfoMapper mapper;
  // Neither a dictionary was set nor a global source factory used here, so Map throws before
  // reading.
  EXPECT_THROW(mapper.Map("Oracle", "S", "T", "Sqlite", "", "T"), ECorvaneError);
}

}  // namespace
}  // namespace corvane
