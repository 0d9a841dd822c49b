// Table creators: the exact CREATE TABLE and CREATE INDEX texts, run on real
// SQLite files and read back through the SQLite dictionary; name cleaning
// and the dialog's validation messages.
#include "schema/TableCreator.h"

#include <gtest/gtest.h>

#include <regex>

#include "app/Config.h"
#include "app/RttiUtil.h"
#include "db/UniSqlExecutor.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "schema/DBClassInit.h"
#include "schema/DBObjectFactory.h"
#include "schema/OracleDBHelper.h"
#include "schema/OracleTableCreator.h"
#include "schema/SqliteDBDictionary.h"
#include "schema/SqliteDBHelper.h"
#include "schema/SqliteTableCreator.h"
#include "schema/TableInfoMapper.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// Records statements instead of running them.
class TRecordingExecutor : public TSqlExecutor {
 public:
  // Reports success so that CreateTable goes on to the index statements, which are recorded too.
  bool Execute(const std::string& sql) override {
    statements.push_back(sql);
    return true;
  }
  std::vector<std::string> statements;
};

class TableCreatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both helper classes are registered under their composed names before any creator in the test
    // is built.
    TRttiUtil::RegisterClass<TOracleDBHelper>(QualifiedClassName("OracleDBHelper"));
    TRttiUtil::RegisterClass<TSqliteDBHelper>(QualifiedClassName("SqliteDBHelper"));
    // Emptied so creators keep their own default type; TearDown restores it because some tests set
    // it.
    savedDefault_ = AppConfig().DefaultFieldType;
    AppConfig().DefaultFieldType.clear();
  }
  void TearDown() override {
    AppConfig().DefaultFieldType = savedDefault_;
    // Only tests that called OpenSqlite hold a connection.
    if (connection_) connection_->Disconnect();
  }

  // A fresh SQLite database with an executor and a dictionary on it.
  void OpenSqlite() {
    connection_ = std::make_unique<TConnection>("SQLite");
    // Each test gets its own database file in its own temporary directory.
    connection_->SetDatabase(dir_.File("dest.db"));
    connection_->SetProviderOption("ForceCreateDatabase", "True");
    connection_->Connect();
    // Executor and dictionary share one connection, so the dictionary reads back exactly what the
    // creator ran.
    executor_.SetConnection(connection_.get());
    dictionary_.SetConnection(connection_.get());
  }

  std::string QueryText(const std::string& sql) {
    auto query = connection_->CreateQuery();
    query->SetSql(sql);
    query->Open();
    // The first column of the first row, or "" when the query returns no rows.
    std::string text = query->Eof() ? "" : query->AsString(0);
    query->Close();
    return text;
  }

  std::string savedDefault_;
  testing::TempDir dir_;
  std::unique_ptr<TConnection> connection_;
  TUniSqlExecutor executor_;
  TSqliteDBDictionary dictionary_;
};

// EMP as the Oracle dictionary describes it: ID NUMBER(10) primary key, NAME
// VARCHAR2(50) NOT NULL with a unique index of its own, SAL NUMBER(10,2)
// DEFAULT 0 and HIRED DATE DEFAULT sysdate.
TTableInfo OracleEmp() {
  TTableInfo info;
  info.SchemaName = "SCOTT";
  info.TableName = "EMP";
  for (const char* line : {"ID=number(10,0)", "NAME=varchar2(50)", "SAL=number(10,2)",
                           "HIRED=date"}) {
    info.FieldTypes.Add(line);
    info.FieldNames.Add(info.FieldTypes.Name(info.FieldTypes.Count() - 1));
    // Every column gets the kind "No" before the two real index kinds are set.
    info.IndexKinds.SetValue(info.FieldNames[info.FieldNames.Count() - 1], "No");
  }
  // ID and NAME are declared NOT NULL with -1; SAL and HIRED are not, with 0.
  info.NotNulls = TStringList{"ID=-1", "NAME=-1", "SAL=0", "HIRED=0"};
  info.PrimaryKeys.SetFlag("ID", true);
  // The trailing blank here and the line end below come as a dictionary may return them;
  // LoadFieldInfo trims both.
  info.DefaultValues.SetValue("SAL", "0 ");
  info.DefaultValues.SetValue("HIRED", "sysdate\n");
  // SYS_C0011 covers the key column ID and is skipped; EMP_NAME_UK, alone on NAME, keeps NAME NOT
  // NULL.
  info.IndexColumns = TStringList{"SYS_C0011=ID", "EMP_NAME_UK=NAME"};
  info.IndexKinds.SetValue("SYS_C0011", "UNIQUE");
  info.IndexKinds.SetValue("EMP_NAME_UK", "UNIQUE");
  return info;
}

TEST_F(TableCreatorTest, EmpExampleExactTextRunsOnSqliteAndReadsBack) {
  OpenSqlite();
  TTableInfo info = OracleEmp();
  TTableInfoMapper mapper;
  // The mapper turns the Oracle types into the SQLite types the expected text shows, such as
  // number(10,0) into integer.
  mapper.MapTableInfo(info, "Oracle", "Sqlite", "", "EMP");

  TSqliteTableCreator creator;
  creator.SetSqlExecutor(&executor_);
  creator.SetTableInfo(&info);
  ASSERT_TRUE(creator.CreateTable());

  // ID is NOT NULL as the key, and NAME as declared with a unique index of its own. SAL's "0"
  // stays quoted text, and sysdate on the datetime column becomes CURRENT_TIMESTAMP. The key goes
  // into pk_EMP because no auto-increment clause carries it.
  EXPECT_EQ(creator.CreateSql(),
            "create table [EMP] (\r\n"
            "[ID] integer not null ,\r\n"
            "[NAME] varchar(50) not null ,\r\n"
            "[SAL] numeric(10,2) DEFAULT '0' ,\r\n"
            "[HIRED] datetime DEFAULT CURRENT_TIMESTAMP ,\r\n"
            "CONSTRAINT pk_EMP PRIMARY KEY([ID])\r\n"
            ")");
  // The key's own index is skipped; EMP_NAME_UK gets the table name appended because SQLite does
  // not keep index names.
  ASSERT_EQ(creator.IndexSqls(),
            std::vector<std::string>{"create unique index EMP_NAME_UK_EMP on [EMP] ([NAME])"});
  EXPECT_EQ(creator.GetFullSql(), creator.CreateSql() + "\r\n" + creator.IndexSqls()[0] + "\r\n");

  TTableInfo back = dictionary_.GetTableInfo("", "EMP");
  EXPECT_EQ(back.FieldNames, (TStringList{"ID", "NAME", "SAL", "HIRED"}));
  EXPECT_EQ(back.FieldTypes.Value("ID"), "integer");
  EXPECT_EQ(back.FieldTypes.Value("NAME"), "varchar(50)");
  EXPECT_EQ(back.FieldTypes.Value("SAL"), "numeric(10,2)");
  EXPECT_EQ(back.FieldTypes.Value("HIRED"), "datetime");
  EXPECT_TRUE(back.PrimaryKeys.Flag("ID"));
  EXPECT_FALSE(back.PrimaryKeys.Flag("NAME"));
  EXPECT_TRUE(back.NotNulls.Flag("ID"));
  EXPECT_TRUE(back.NotNulls.Flag("NAME"));
  // SAL was declared with 0, so it stays nullable.
  EXPECT_FALSE(back.NotNulls.Flag("SAL"));
  EXPECT_EQ(back.IndexColumns.Value("EMP_NAME_UK_EMP"), "NAME");
  EXPECT_EQ(back.IndexKinds.Value("EMP_NAME_UK_EMP"), "UNIQUE");

  // The defaults work as defaults: HIRED gets the moment of the insert, not
  // the word "sysdate".
  connection_->ExecSql("insert into EMP (ID, NAME) values (1, 'KING')");
  EXPECT_EQ(QueryText("select SAL from EMP"), "0");
  EXPECT_TRUE(std::regex_match(QueryText("select HIRED from EMP"),
                               std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
      << QueryText("select HIRED from EMP");
}

TTableInfo SimpleTable(const std::string& name, std::initializer_list<std::string> types) {
  TTableInfo info;
  info.TableName = name;
  for (const std::string& line : types) {
    info.FieldTypes.Add(line);
    info.FieldNames.Add(info.FieldTypes.Name(info.FieldTypes.Count() - 1));
  }
  return info;
}

TEST_F(TableCreatorTest, TableWithoutPrimaryKeyEndsWithoutComma) {
  OpenSqlite();
  // With no key, the last column's comma is removed instead of being followed by a constraint.
  TTableInfo info = SimpleTable("LOG", {"AT=datetime", "TEXT=varchar(200)"});
  TSqliteTableCreator creator;
  creator.SetSqlExecutor(&executor_);
  creator.SetTableInfo(&info);
  ASSERT_TRUE(creator.CreateTable());
  EXPECT_EQ(creator.CreateSql(), "create table [LOG] (\r\n[AT] datetime,\r\n[TEXT] varchar(200)\r\n)");
  EXPECT_TRUE(creator.IndexSqls().empty());
  EXPECT_EQ(dictionary_.GetTableInfo("", "LOG").FieldNames, (TStringList{"AT", "TEXT"}));

  // A declared NOT NULL last column keeps its blank before the line end.
  TTableInfo unique = SimpleTable("CODES", {"ID=integer", "CODE=varchar(10)"});
  // CODE is declared NOT NULL and sits alone in a unique index, so it keeps NOT NULL.
  unique.NotNulls.SetFlag("CODE", true);
  unique.IndexColumns.SetValue("UK_CODES", "CODE");
  unique.IndexKinds.SetValue("UK_CODES", "UNIQUE");
  creator.SetTableInfo(&unique);
  // The same creator builds again for a new table, and its statements replace the earlier ones.
  ASSERT_TRUE(creator.CreateTable());
  EXPECT_EQ(creator.CreateSql(),
            "create table [CODES] (\r\n[ID] integer,\r\n[CODE] varchar(10) not null \r\n)");
  EXPECT_EQ(creator.IndexSqls(),
            std::vector<std::string>{"create unique index UK_CODES on [CODES] ([CODE])"});
}

TEST_F(TableCreatorTest, NotNullOnlyOnKeysAndDeclaredUniqueColumns) {
  TTableInfo info = SimpleTable("T", {"K1=integer", "K2=integer", "MAIL=varchar(80)",
                                      "TAG=varchar(10)", "NOTE=varchar(10)"});
  // Both count as keys, giving a two-column constraint; neither is declared NOT NULL, yet both get
  // it.
  info.PrimaryKeys = TStringList{"K1=1", "K2=2"};  // SQLite key positions
  // MAIL: unique, nullable (many rows may lack a mail address).
  info.IndexColumns = TStringList{"T_MAIL=MAIL", "T_TAG=TAG"};
  info.IndexKinds = TStringList{"T_MAIL=UNIQUE", "T_TAG=UNIQUE"};
  // NOTE is declared NOT NULL but has no unique index, so it comes out nullable.
  info.NotNulls = TStringList{"TAG=-1", "NOTE=-1"};
  TSqliteTableCreator creator;
  creator.SetTableInfo(&info);
  creator.BuildStatements();
  // K1 and K2 are NOT NULL as keys, MAIL is nullable though unique, and TAG keeps its declared
  // flag through T_TAG.
  EXPECT_EQ(creator.CreateSql(),
            "create table [T] (\r\n"
            "[K1] integer not null ,\r\n"
            "[K2] integer not null ,\r\n"
            "[MAIL] varchar(80),\r\n"
            "[TAG] varchar(10) not null ,\r\n"
            "[NOTE] varchar(10),\r\n"
            "CONSTRAINT pk_T PRIMARY KEY([K1],[K2])\r\n"
            ")");
}

TEST_F(TableCreatorTest, AutoIncrementColumnCarriesTheKey) {
  OpenSqlite();
  TTableInfo info = SimpleTable("ITEMS", {"ID=integer", "NAME=varchar(20)"});
  info.PrimaryKeys.SetFlag("ID", true);
  // The SQLite auto-increment clause contains PRIMARY KEY, so the column carries the key and no
  // constraint is added.
  info.AutoIncrements.SetFlag("ID", true);
  TSqliteTableCreator creator;
  creator.SetSqlExecutor(&executor_);
  creator.SetTableInfo(&info);
  ASSERT_TRUE(creator.CreateTable());
  // " not null " followed by " PRIMARY KEY AUTOINCREMENT" leaves two blanks between them.
  EXPECT_EQ(creator.CreateSql(),
            "create table [ITEMS] (\r\n"
            "[ID] integer not null  PRIMARY KEY AUTOINCREMENT,\r\n"
            "[NAME] varchar(20)\r\n"
            ")");

  connection_->ExecSql("insert into ITEMS (NAME) values ('a')");
  connection_->ExecSql("insert into ITEMS (NAME) values ('b')");
  // Two rows inserted without ID get 1 and 2, so the column counts up by itself.
  EXPECT_EQ(QueryText("select max(ID) from ITEMS"), "2");
  TTableInfo back = dictionary_.GetTableInfo("", "ITEMS");
  EXPECT_TRUE(back.PrimaryKeys.Flag("ID"));
  EXPECT_TRUE(back.AutoIncrements.Flag("ID"));

  // A default mentioning "primary key" does not stand in for the key.
  TTableInfo tricky = SimpleTable("NOTES", {"ID=integer", "KIND=varchar(20)"});
  tricky.PrimaryKeys.SetFlag("ID", true);
  tricky.DefaultValues.SetValue("KIND", "primary key");
  creator.SetTableInfo(&tricky);
  ASSERT_TRUE(creator.CreateTable());
  // Only the auto-increment clause is searched for PRIMARY KEY, so the constraint is still added
  // here.
  EXPECT_EQ(creator.CreateSql(),
            "create table [NOTES] (\r\n"
            "[ID] integer not null ,\r\n"
            "[KIND] varchar(20) DEFAULT 'primary key' ,\r\n"
            "CONSTRAINT pk_NOTES PRIMARY KEY([ID])\r\n"
            ")");
  EXPECT_TRUE(dictionary_.GetTableInfo("", "NOTES").PrimaryKeys.Flag("ID"));
}

TEST_F(TableCreatorTest, RepeatedColumnNamesAreNumbered) {
  OpenSqlite();
  TTableInfo info = SimpleTable("DUPS", {"ID=integer", "NAME=varchar(10)"});
  info.FieldNames.Add("id");    // same name, other case
  info.FieldNames.Add("NAME");  // same name again
  info.FieldNames.Add("NAME");
  TSqliteTableCreator creator;
  creator.SetSqlExecutor(&executor_);
  creator.SetTableInfo(&info);
  ASSERT_TRUE(creator.CreateTable());
  // "id" collides with "ID" regardless of case and takes "_2"; the second and third NAME take "_2"
  // and "_3".
  EXPECT_EQ(creator.UniqueColumnNames(), (TStringList{"ID", "NAME", "id_2", "NAME_2", "NAME_3"}));
  // The repeated names have no entries of their own: the creator's default type.
  EXPECT_EQ(creator.CreateSql(),
            "create table [DUPS] (\r\n"
            "[ID] integer,\r\n"
            "[NAME] varchar(10),\r\n"
            "[id_2] NVARCHAR(255),\r\n"
            "[NAME_2] NVARCHAR(255),\r\n"
            "[NAME_3] NVARCHAR(255)\r\n"
            ")");
  // The database accepts all five names, so SQLite also treats the numbered names as distinct.
  EXPECT_EQ(dictionary_.GetTableInfo("", "DUPS").FieldNames.Count(), 5u);

  // With a configured default field type, columns without a type get it.
  AppConfig().DefaultFieldType = "TEXT";
  // The configured type is read while the creator is constructed, so the setting must come first.
  TSqliteTableCreator configured;
  TTableInfo untyped = SimpleTable("U", {"A=integer"});
  untyped.FieldNames.Add("B");
  configured.SetTableInfo(&untyped);
  configured.BuildStatements();
  // B has no FieldTypes entry, so it takes the configured TEXT.
  EXPECT_EQ(configured.CreateSql(), "create table [U] (\r\n[A] integer,\r\n[B] TEXT\r\n)");

  // Oracle names are at most 30 characters: a repeated name of that length
  // gives up characters for its number, and a long name cut to the limit
  // keeps its own type.
  TOracleTableCreator oracle;
  std::string thirty(30, 'X');
  TTableInfo longNames = SimpleTable("L", {thirty + "=number", thirty + "YZ=date"});
  oracle.SetTableInfo(&longNames);
  oracle.BuildStatements();
  // The second name is cut to thirty X's, collides with the first, and gives up two characters for
  // "_2".
  EXPECT_EQ(oracle.UniqueColumnNames(), (TStringList{thirty, std::string(28, 'X') + "_2"}));
  // The cut name still finds its own date type under its source name; the Oracle helper puts names
  // in double quotes.
  EXPECT_EQ(oracle.CreateSql(), "create table \"L\" (\r\n\"" + thirty + "\" number,\r\n\"" +
                                    std::string(28, 'X') + "_2\" date\r\n)");
}

TEST_F(TableCreatorTest, IndexStatements) {
  OpenSqlite();
  TTableInfo info = SimpleTable("ORDERS", {"ID=integer", "CUST=integer", "DAY=date", "REF=varchar(9)",
                                           "SHIP=varchar(9)"});
  info.PrimaryKeys.SetFlag("ID", true);
  info.IndexColumns = TStringList{
      "PK_ORDERS=ID",                  // the key's own index: skipped
      "IX_ID_DAY=ID,DAY",              // touches the key: skipped
      "IX CUST=CUST, DAY",             // blanks removed, table name appended
      "IX_REF_ORDERS=REF",             // already ends with the table name
      "main.ix=SHIP",                  // "." replaced
      "ix(ref)=REF",                   // not a plain identifier: quoted
  };
  // PK_ORDERS and IX_ID_DAY have no kind, but they are skipped anyway as key indexes.
  info.IndexKinds = TStringList{"IX CUST=NON_UNIQUE", "IX_REF_ORDERS=UNIQUE", "main.ix=NON_UNIQUE",
                                "ix(ref)=NON_UNIQUE"};
  TSqliteTableCreator creator;
  creator.SetSqlExecutor(&executor_);
  creator.SetTableInfo(&info);
  // CreateTableOnly builds every index statement but runs none of them.
  ASSERT_TRUE(creator.CreateTableOnly());
  EXPECT_EQ(creator.IndexSqls(),
            (std::vector<std::string>{
                "create index IXCUST_ORDERS on [ORDERS] ([CUST],[DAY])",
                "create unique index IX_REF_ORDERS on [ORDERS] ([REF])",
                "create index main_ix_ORDERS on [ORDERS] ([SHIP])",
                "create index [ix(ref)_ORDERS] on [ORDERS] ([REF])",
            }));
  // CreateTableOnly leaves the indexes for later.
  EXPECT_FALSE(dictionary_.GetTableInfo("", "ORDERS").IndexColumns.HasName("IXCUST_ORDERS"));
  // Runs the statements kept from the build above.
  creator.CreateIndexes();
  TTableInfo back = dictionary_.GetTableInfo("", "ORDERS");
  // The dictionary reports the two columns as "CUST,DAY", without the blank.
  EXPECT_EQ(back.IndexColumns.Value("IXCUST_ORDERS"), "CUST,DAY");
  EXPECT_EQ(back.IndexColumns.Value("ix(ref)_ORDERS"), "REF");
  EXPECT_EQ(back.IndexKinds.Value("IX_REF_ORDERS"), "UNIQUE");

  // Two indexes that come out with the same name: the second is renamed.
  TTableInfo twice = SimpleTable("T", {"A=integer", "B=integer"});
  // "IX A" loses its blank, so both names become IXA_T and the second is renamed.
  twice.IndexColumns = TStringList{"IX A=A", "IXA=B"};
  creator.SetTableInfo(&twice);
  creator.BuildStatements();
  ASSERT_EQ(creator.IndexSqls().size(), 2u);
  EXPECT_EQ(creator.IndexSqls()[0], "create index IXA_T on [T] ([A])");
  // The stem is IXA_T without its last three characters, "IX", followed by "_" and a random number
  // below 100.
  EXPECT_TRUE(std::regex_match(creator.IndexSqls()[1],
                               std::regex(R"(create index IX_\d{1,2} on \[T\] \(\[B\]\))")))
      << creator.IndexSqls()[1];
}

TEST_F(TableCreatorTest, NamesAndDefaultsFromOutsideStayInsideTheirQuotes) {
  OpenSqlite();
  // The first column name holds "]", a comma and a blank; the table name holds "-", "." and a
  // blank.
  TTableInfo info = SimpleTable("we-ird.tab le", {"x] integer, y=varchar(10)", "note=varchar(20)",
                                                  "id=integer"});
  info.PrimaryKeys.SetFlag("id", true);
  info.DefaultValues.SetValue("note", "it's'); drop table t; --");
  info.IndexColumns.SetValue("ix\"1", "note");
  TSqliteTableCreator creator;
  creator.SetSqlExecutor(&executor_);
  creator.SetTableInfo(&info);
  ASSERT_TRUE(creator.CreateTable());
  // The first column comes out in double quotes, the default's apostrophes are doubled inside one
  // literal, and the constraint name keeps its "." and is bracketed.
  EXPECT_EQ(creator.CreateSql(),
            "create table [we-ird.tab le] (\r\n"
            "\"x] integer, y\" varchar(10),\r\n"
            "[note] varchar(20) DEFAULT 'it''s''); drop table t; --' ,\r\n"
            "[id] integer not null ,\r\n"
            "CONSTRAINT [pk_we_ird.table] PRIMARY KEY([id])\r\n"
            ")");
  TTableInfo back = dictionary_.GetTableInfo("", "we-ird.tab le");
  EXPECT_EQ(back.FieldNames, (TStringList{"x] integer, y", "note", "id"}));
  connection_->ExecSql("insert into [we-ird.tab le] (id) values (1)");
  // The default reads back as the original text, so it stayed a single literal.
  EXPECT_EQ(QueryText("select note from [we-ird.tab le]"), "it's'); drop table t; --");
  // "ix\"1" gets "_we-ird.tab le" appended, loses the blank, and its dot becomes "_"; the "-"
  // stays.
  EXPECT_EQ(back.IndexColumns.Value("ix\"1_we-ird_table"), "note");
  EXPECT_EQ(creator.IndexSqls()[0], "create index [ix\"1_we-ird_table] on [we-ird.tab le] ([note])");
}

TEST_F(TableCreatorTest, SqliteDefaultClauses) {
  struct Case {
    const char* row;
    std::string type;
    std::string value;
    std::string clause;
  };
  // Sysdate gives CURRENT_DATE on a date column and CURRENT_TIMESTAMP on datetime; current_date
  // keeps CURRENT_DATE except on datetime. Anything else, numbers and expressions included,
  // becomes quoted text.
  const Case cases[] = {
      {"text", "varchar(10)", "abc", " DEFAULT 'abc' "},
      {"number stays a quoted text", "integer", "0", " DEFAULT '0' "},
      {"quote doubled", "varchar(10)", "O'Neil", " DEFAULT 'O''Neil' "},
      {"sysdate on datetime", "datetime", "sysdate", " DEFAULT CURRENT_TIMESTAMP "},
      {"SYSTIMESTAMP", "datetime", "SYSTIMESTAMP", " DEFAULT CURRENT_TIMESTAMP "},
      {"current_timestamp", "datetime", "current_timestamp", " DEFAULT CURRENT_TIMESTAMP "},
      {"sysdate on a date column", "date", "SYSDATE", " DEFAULT CURRENT_DATE "},
      {"current_date on datetime", "datetime", "CURRENT_DATE", " DEFAULT CURRENT_TIMESTAMP "},
      {"current_date on date", "DATE", "CURRENT_DATE", " DEFAULT CURRENT_DATE "},
      {"current_date on text", "varchar(10)", "current_date", " DEFAULT CURRENT_DATE "},
      {"current_time", "varchar(8)", "CURRENT_TIME", " DEFAULT CURRENT_TIME "},
      {"an expression is a text", "datetime", "sysdate+1", " DEFAULT 'sysdate+1' "},
  };
  for (const Case& c : cases) {
    TTableInfo info = SimpleTable("T", {"C=" + c.type});
    info.DefaultValues.SetValue("C", c.value);
    TSqliteTableCreator creator;
    creator.SetTableInfo(&info);
    creator.BuildStatements();
    // Each case is a single column with no key, so the default clause, trailing blank included,
    // ends the line.
    EXPECT_EQ(creator.CreateSql(), "create table [T] (\r\n[C] " + c.type + c.clause + "\r\n)")
        << c.row;
  }
}

TEST_F(TableCreatorTest, OracleStatements) {
  struct Case {
    const char* row;
    std::string type;
    std::string value;
    std::string clause;
  };
  // A date column gets sysdate whatever the value. A number(1) column reads false, true and 1 as 0
  // or 1 and quotes any other text.
  const Case cases[] = {
      {"date", "date", "anything", " DEFAULT sysdate "},
      {"timestamp", "timestamp(6)", "systimestamp", " DEFAULT CURRENT_TIMESTAMP "},
      {"flag false", "number(1)", "False", " DEFAULT 0 "},
      {"flag true", "number(1)", "true", " DEFAULT 1 "},
      {"flag number", "number(1)", "1", " DEFAULT 1 "},
      {"flag other text", "number(1)", "1) check (1=1", " DEFAULT '1) check (1=1' "},
      {"text", "varchar2(10)", "it's", " DEFAULT 'it''s' "},
  };
  for (const Case& c : cases) {
    TTableInfo info = SimpleTable("t", {"C=" + c.type});
    info.SchemaName = "scott";
    info.DefaultValues.SetValue("C", c.value);
    TOracleTableCreator creator;
    TRecordingExecutor executor;
    // The recording executor lets Oracle statements be checked without an Oracle database.
    creator.SetSqlExecutor(&executor);
    creator.SetTableInfo(&info);
    ASSERT_TRUE(creator.CreateTable());
    // Schema "scott" and table "t" are quoted as given, in lower case.
    EXPECT_EQ(executor.statements.front(),
              "create table \"scott\".\"t\" (\r\n\"C\" " + c.type + c.clause + "\r\n)")
        << c.row;
  }

  TTableInfo emp = OracleEmp();
  emp.TableName = "EMP";
  TOracleTableCreator creator;
  TRecordingExecutor executor;
  creator.SetSqlExecutor(&executor);
  creator.SetTableInfo(&emp);
  ASSERT_TRUE(creator.CreateTable());
  // The types pass through unchanged; SAL's "0" stays quoted text and HIRED's date column gets
  // sysdate.
  EXPECT_EQ(executor.statements,
            (std::vector<std::string>{
                "create table \"SCOTT\".\"EMP\" (\r\n"
                "\"ID\" number(10,0) not null ,\r\n"
                "\"NAME\" varchar2(50) not null ,\r\n"
                "\"SAL\" number(10,2) DEFAULT '0' ,\r\n"
                "\"HIRED\" date DEFAULT sysdate ,\r\n"
                "CONSTRAINT pk_EMP PRIMARY KEY(\"ID\")\r\n"
                ")",
                "create unique index EMP_NAME_UK_EMP on \"SCOTT\".\"EMP\" (\"NAME\")",
            }));
}

TEST_F(TableCreatorTest, CapabilitiesAndTypeChoices) {
  TSqliteTableCreator lite;
  TOracleTableCreator ora;
  EXPECT_TRUE(lite.SupportsAutoIncrement());
  EXPECT_FALSE(ora.SupportsAutoIncrement());
  for (TTableCreator* c : {static_cast<TTableCreator*>(&lite), static_cast<TTableCreator*>(&ora)}) {
    EXPECT_TRUE(c->SupportsDefaultValue());
    EXPECT_TRUE(c->SupportsNotNull());
    EXPECT_TRUE(c->SupportsIndexes());
  }
  EXPECT_EQ(lite.DefaultType(), "NVARCHAR(255)");
  EXPECT_EQ(ora.DefaultType(), "nvarchar2(255)");
  EXPECT_EQ(lite.DataTypes().Count(), 14u);
  EXPECT_EQ(lite.DataTypes()[0], "NVARCHAR(255)");
  EXPECT_EQ(ora.DataTypes().Count(), 16u);
  EXPECT_EQ(ora.DataTypes()[15], "varchar2(255)");
  EXPECT_EQ(lite.LobTypes(), (TStringList{"BLOB", "CLOB", "TEXT", "NTEXT"}));
  EXPECT_EQ(ora.LobTypes(), (TStringList{"blob", "clob", "long", "long raw", "nclob"}));
  EXPECT_EQ(ora.MaxTableNameLength(), 30);
  EXPECT_EQ(lite.MaxFieldNameLength(), 255);

  // The setting is read at construction, so a creator built after it gets TEXT.
  AppConfig().DefaultFieldType = "TEXT";
  EXPECT_EQ(TSqliteTableCreator().DefaultType(), "TEXT");

  // Registered here so that the factory can build creators by kind name.
  RegisterOracleDBClasses();
  RegisterSqliteDBClasses();
  EXPECT_EQ(TDBObjectFactory::CreateTableCreator("SQLite")->ClassName(), "TSqliteTableCreator");
  EXPECT_EQ(TDBObjectFactory::CreateTableCreator("Oracle")->ClassName(), "TOracleTableCreator");
}

TEST_F(TableCreatorTest, NameCleaning) {
  struct Case {
    const char* row;
    std::string name;
    std::string sqlite;
    std::string oracle;
  };
  const Case cases[] = {
      {"blank and slash", "A B/C", "A_B_C", "A_B_C"},
      {"parentheses and dollar deleted", "Price ($)", "Price_", "PRICE_"},
      {"quotes and brackets deleted", "\"[Emp]\"", "Emp", "EMP"},
      {"trimmed first", "  name  ", "name", "NAME"},
      {"separators", "a|b.c,d;e:f-g+h\ti", "a_b_c_d_e_f_g_h_i", "A_B_C_D_E_F_G_H_I"},
      {"line break tag", "a<br>b", "a_b", "A_B"},
      {"slash goes before <br/>", "a<br/>b", "a<br_>b", "A<BR_>B"},
      {"full-width parentheses", "x\xEF\xBC\x88" "1\xEF\xBC\x89", "x_1_", "X_1_"},
      {"apostrophe and hash", "it's #1", "its_1", "ITS_1"},
      {"cut to 30 for Oracle", std::string(40, 'a'), std::string(40, 'a'), std::string(30, 'A')},
      {"cut between characters", std::string(29, 'a') + "\xC3\xA9\xC3\xA9",
       std::string(29, 'a') + "\xC3\xA9\xC3\xA9", std::string(29, 'A') + "\xC3\xA9"},
  };
  // SQLite keeps the case and its 255 limit leaves 40 characters whole; Oracle upper-cases and
  // cuts to 30.
  TSqliteTableCreator lite;
  TOracleTableCreator ora;
  for (const Case& c : cases) {
    EXPECT_EQ(lite.CleanFieldName(c.name), c.sqlite) << c.row;
    EXPECT_EQ(lite.CleanTableName(c.name), c.sqlite) << c.row;
    EXPECT_EQ(ora.CleanFieldName(c.name), c.oracle) << c.row;
  }
}

TEST_F(TableCreatorTest, ValidationMessages) {
  struct Case {
    const char* row;
    std::string name;
    std::string table;
    std::string field;
    std::string index;
  };
  TOracleTableCreator ora;
  // "A(B" reports "( ", so the message has two blanks before its closing quote. "a b$(x)" lists
  // "(", ")" and "$" from the removed list, then the blank from the underscore list.
  const Case oracle[] = {
      {"valid", "EMP_1", "", "", ""},
      {"too long", std::string(31, 'A'), "Table Name length can not > 30.",
       "Field Name length can not > 30.", "Index Name length can not > 30."},
      {"exactly the limit", std::string(30, 'A'), "", "", ""},
      {"one removed character", "A(B", "Table Name can not contain char \" (  \".",
       "Field Name can not contain char \" (  \".", "Index Name can not contain char \" (  \"."},
      {"removed then underscore characters in list order", "a b$(x)",
       "Table Name can not contain char \" ( ) $    \".",
       "Field Name can not contain char \" ( ) $    \".",
       "Index Name can not contain char \" ( ) $    \"."},
      {"quotes and wide characters are not reported", "\"a[b]\xEF\xBC\x88", "", "", ""},
  };
  for (const Case& c : oracle) {
    EXPECT_EQ(ora.ValidateTableName(c.name), c.table) << c.row;
    EXPECT_EQ(ora.ValidateFieldName(c.name), c.field) << c.row;
    EXPECT_EQ(ora.ValidateIndexName(c.name), c.index) << c.row;
  }
  TSqliteTableCreator lite;
  // SQLite's limit is 255: a name of 255 characters passes, one of 256 fails.
  EXPECT_EQ(lite.ValidateTableName(std::string(255, 'a')), "");
  EXPECT_EQ(lite.ValidateTableName(std::string(256, 'a')), "Table Name length can not > 255.");
  EXPECT_EQ(lite.ValidateFieldName("a/b.c"), "Field Name can not contain char \" / .  \".");
  // Each entry found is followed by a blank; "#" comes from the removed list, before "<br>" from
  // the underscore list.
  EXPECT_EQ(lite.FindInvalidChars("x#y<br>"), "# <br> ");
}

}  // namespace
}  // namespace corvane
