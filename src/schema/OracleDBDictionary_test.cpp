// ctest-label: oracle-thin
// The Oracle dictionary: its statement texts, and the sample schema SCOTT of
// the Oracle test server read through it (schemas, tables and views, column
// types, table info with indexes and primary key, unique index columns), also
// behind a command-line logon. Names holding single quotes stay inside their
// literals.
#include "schema/OracleDBDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/Errors.h"
#include "db/DBLogon.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "schema/DBClassInit.h"
#include "schema/DBObjectFactory.h"
#include "testing/OracleTestServer.h"

namespace corvane {
namespace {

using testing::OracleTestServer;

// Copies a TStringList into a vector, keeping its order, so EXPECT_EQ can compare it with a vector
// literal and print both sides when they differ.
std::vector<std::string> Lines(const TStringList& list) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

// The statement texts are compared character for character, double spaces included, so any change
// in spacing or clause order in the statement builders fails here even if Oracle would accept the
// new text.
TEST(OracleDictionarySql, StatementTextsWithDequotedAndEscapedNames) {
  EXPECT_EQ(TOracleDBDictionary::SchemasSql(),
            "select username from sys.all_users  union all  select 'PUBLIC' username from dual  order by 1");
  EXPECT_EQ(TOracleDBDictionary::CurrentSchemaSql(),
            "select SYS_CONTEXT('USERENV','CURRENT_SCHEMA') CURRENT_SCHEMA from dual");

  EXPECT_EQ(TOracleDBDictionary::FieldTypesSql("SCOTT", "EMP"),
            "SELECT COLUMN_NAME,DATA_TYPE FROM ALL_TAB_COLUMNS WHERE TABLE_NAME='EMP'  and OWNER='SCOTT'  "
            "order by COLUMN_ID");
  // With no schema, the OWNER condition is dropped entirely rather than compared with an empty
  // literal.
  EXPECT_EQ(TOracleDBDictionary::FieldTypesSql("", "EMP"),
            "SELECT COLUMN_NAME,DATA_TYPE FROM ALL_TAB_COLUMNS WHERE TABLE_NAME='EMP'  order by COLUMN_ID");
  EXPECT_EQ(TOracleDBDictionary::ColumnsSql("SCOTT", "EMP"),
            "SELECT COLUMN_NAME,DATA_TYPE,CHAR_LENGTH,DATA_PRECISION,DATA_SCALE, NULLABLE, DATA_DEFAULT FROM "
            "ALL_TAB_COLUMNS WHERE TABLE_NAME='EMP'  and OWNER='SCOTT'  order by COLUMN_ID");
  // The index statements read the user_ views, so only indexes of the connected user are found;
  // the schema only adds a TABLE_OWNER condition.
  EXPECT_EQ(TOracleDBDictionary::IndexesSql("SCOTT", "EMP"),
            "SELECT c.column_name, i.index_name, i.uniqueness FROM user_ind_columns c, user_indexes i where "
            "c.index_name=i.index_name and c.table_name=i.table_name and i.TABLE_NAME='EMP'  and "
            "i.TABLE_OWNER='SCOTT' ");
  EXPECT_EQ(TOracleDBDictionary::IndexesSql("", "EMP"),
            "SELECT c.column_name, i.index_name, i.uniqueness FROM user_ind_columns c, user_indexes i where "
            "c.index_name=i.index_name and c.table_name=i.table_name and i.TABLE_NAME='EMP' ");
  EXPECT_EQ(TOracleDBDictionary::PrimaryKeySql("SCOTT", "EMP"),
            "SELECT cols.column_name FROM all_constraints cons, all_cons_columns cols WHERE cons.constraint_type "
            "= 'P' AND cons.constraint_name = cols.constraint_name AND cons.table_name = cols.table_name AND "
            "cons.owner = cols.owner AND cons.table_name='EMP' AND cons.owner='SCOTT' ");
  // A schema of one blank trims to "", so it leaves out the owner condition just as an empty
  // schema does.
  EXPECT_EQ(TOracleDBDictionary::PrimaryKeySql(" ", "EMP"),
            "SELECT cols.column_name FROM all_constraints cons, all_cons_columns cols WHERE cons.constraint_type "
            "= 'P' AND cons.constraint_name = cols.constraint_name AND cons.table_name = cols.table_name AND "
            "cons.owner = cols.owner AND cons.table_name='EMP' ");

  // Quoted names lose their quotes; single quotes are doubled in every
  // statement, for the table and for the schema.
  EXPECT_EQ(TOracleDBDictionary::FieldTypesSql(" \"Scott\" ", "\"EMP\""),
            "SELECT COLUMN_NAME,DATA_TYPE FROM ALL_TAB_COLUMNS WHERE TABLE_NAME='EMP'  and OWNER='Scott'  "
            "order by COLUMN_ID");
  // If pasted unescaped this text would close the literal and widen the condition; each statement
  // must not contain it raw and must hold it with every quote doubled, 'X'' OR ''1''=''1'.
  const std::string evil = "X' OR '1'='1";
  for (const std::string& sql :
       {TOracleDBDictionary::FieldTypesSql(evil, evil), TOracleDBDictionary::ColumnsSql(evil, evil),
        TOracleDBDictionary::IndexesSql(evil, evil), TOracleDBDictionary::PrimaryKeySql(evil, evil)}) {
    EXPECT_EQ(sql.find(evil), std::string::npos) << sql;
    EXPECT_NE(sql.find("'X'' OR ''1''=''1'"), std::string::npos) << sql;
  }
}

TEST(OracleDictionarySql, TrimAndDequote) {
  // Edge cases: a lone double quote and an empty pair both give "", a quote inside an unenclosed
  // name stays as it is, and a doubled inner quote in a quoted name becomes one.
  const std::pair<const char*, const char*> cases[] = {
      {"EMP", "EMP"},           {"  EMP ", "EMP"},     {"\"EMP\"", "EMP"}, {" \"Mixed Case\" ", "Mixed Case"},
      {"\"A\"\"B\"", "A\"B"},   {"\"IT'S\"", "IT'S"},  {"\"", ""},         {"\"\"", ""},
      {"A\"B", "A\"B"},         {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(TOracleDBDictionary::TrimAndDequote(in), out) << in;
}

// One test server for the suite; the tables made here live in SCOTT.
class OracleDictionaryTest : public ::testing::Test {
 protected:
  // Catching here keeps a failed start from aborting the run; SetUp asserts on the stored message,
  // so each test fails and reports why.
  static void SetUpTestSuite() {
    // A server that does not start fails every test of the suite, saying why.
    try {
      Prepare();
    } catch (const std::exception& e) {
      startError_ = e.what();
    }
  }
  // Classes are registered before the factory is used, and the server comes first because the
  // connection takes its address from it.
  static void Prepare() {
    RegisterOracleDBClasses();
    server_ = new OracleTestServer();
    connection_ = new TConnection("Oracle");
    connection_->SetServer(server_->EzConnect());
    connection_->SetUserName("scott");
    connection_->SetPassword("tiger");
    connection_->Connect();
    // DICT_X gives a named primary key, a unique single-column index, a unique two-column index
    // and a plain index, plus a default and not-null columns for the table-info tests.
    connection_->ExecSql(
        "create table DICT_X (ID number(10) constraint DICT_X_PK primary key, PLAIN number, WHOLE integer, "
        "NAME varchar2(20 char) not null, CODE char(4), NC nvarchar2(5), STAMP timestamp(6), DOC clob, "
        "PRICE number(12,2) default 0)");
    connection_->ExecSql("create unique index DICT_X_NAME on DICT_X (NAME)");
    connection_->ExecSql("create unique index DICT_X_CODE_NC on DICT_X (CODE, NC)");
    connection_->ExecSql("create index DICT_X_STAMP on DICT_X (STAMP)");
    // "IT'S" has a single quote in its table name and in its column B', to check that literals
    // built from such names stay closed.
    connection_->ExecSql("create table \"IT'S\" (A number(3) primary key, \"B'\" varchar2(7))");
  }
  // The connection is deleted before the server it was opened on; the tables made in Prepare are
  // left in SCOTT.
  static void TearDownTestSuite() {
    delete connection_;
    connection_ = nullptr;
    delete server_;
    server_ = nullptr;
  }
  // Each test gets a fresh dictionary, so tables one test read ahead are not held by the next.
  void SetUp() override {
    ASSERT_TRUE(startError_.empty()) << startError_;
    dictionary_ = TDBObjectFactory::CreateDictionary(*connection_);
  }

  // Shared across the suite and owned by it, set in SetUpTestSuite and freed in TearDownTestSuite.
  static OracleTestServer* server_;
  static TConnection* connection_;
  static std::string startError_;
  std::unique_ptr<TDBDictionary> dictionary_;
};

OracleTestServer* OracleDictionaryTest::server_ = nullptr;
TConnection* OracleDictionaryTest::connection_ = nullptr;
std::string OracleDictionaryTest::startError_;

// EMP_DEPT is a view: GetTables must not list it and GetViews must list it alone.
TEST_F(OracleDictionaryTest, SchemasCurrentSchemaTablesAndViews) {
  EXPECT_EQ(dictionary_->ClassName(), "TOracleDBDictionary");
  EXPECT_TRUE(dictionary_->SupportsSchemas());

  std::vector<std::string> schemas = Lines(dictionary_->GetSchemas());
  EXPECT_TRUE(std::is_sorted(schemas.begin(), schemas.end()));
  for (const char* name : {"PUBLIC", "SCOTT", "SYS"}) {
    EXPECT_NE(std::find(schemas.begin(), schemas.end(), name), schemas.end()) << name;
  }
  EXPECT_EQ(dictionary_->GetCurrentSchema(), "SCOTT");

  std::vector<std::string> tables = Lines(dictionary_->GetTables("SCOTT"));
  for (const char* name : {"DEPT", "EMP", "BONUS", "SALGRADE", "DICT_X", "IT'S"}) {
    EXPECT_NE(std::find(tables.begin(), tables.end(), name), tables.end()) << name;
  }
  EXPECT_EQ(std::find(tables.begin(), tables.end(), "EMP_DEPT"), tables.end());
  EXPECT_EQ(Lines(dictionary_->GetViews("SCOTT")), std::vector<std::string>{"EMP_DEPT"});
}

// These are DATA_TYPE as stored, upper case and without length; an integer column shows as NUMBER,
// and a timestamp keeps its fractional precision.
TEST_F(OracleDictionaryTest, FieldTypesAsOracleNamesThem) {
  const std::vector<std::string> emp{"EMPNO=NUMBER", "ENAME=VARCHAR2", "JOB=VARCHAR2", "MGR=NUMBER",
                                     "HIREDATE=DATE", "SAL=NUMBER",    "COMM=NUMBER",  "DEPTNO=NUMBER"};
  EXPECT_EQ(Lines(dictionary_->GetDBFieldTypes("SCOTT", "EMP")), emp);
  // An empty schema and a padded, quoted table name must give the same list as SCOTT and EMP.
  EXPECT_EQ(Lines(dictionary_->GetDBFieldTypes("", " \"EMP\" ")), emp);
  EXPECT_EQ(Lines(dictionary_->GetDBFieldTypes("SCOTT", "DICT_X")),
            (std::vector<std::string>{"ID=NUMBER", "PLAIN=NUMBER", "WHOLE=NUMBER", "NAME=VARCHAR2", "CODE=CHAR",
                                      "NC=NVARCHAR2", "STAMP=TIMESTAMP(6)", "DOC=CLOB", "PRICE=NUMBER"}));
  // A table that does not exist gives an empty list, not an exception.
  EXPECT_TRUE(dictionary_->GetDBFieldTypes("SCOTT", "NO_SUCH_TABLE").Empty());
}

// GetTableInfo gives lower-case types with (precision,scale) or a length, a NotNulls entry per
// column, and the key as column=-1.
TEST_F(OracleDictionaryTest, TableInfoOfEmp) {
  TTableInfo info = dictionary_->GetTableInfo("SCOTT", "EMP");
  EXPECT_EQ(info.SchemaName, "SCOTT");
  EXPECT_EQ(info.TableName, "EMP");
  EXPECT_EQ(Lines(info.FieldNames),
            (std::vector<std::string>{"EMPNO", "ENAME", "JOB", "MGR", "HIREDATE", "SAL", "COMM", "DEPTNO"}));
  EXPECT_EQ(Lines(info.FieldTypes),
            (std::vector<std::string>{"EMPNO=number(4,0)", "ENAME=varchar2(10)", "JOB=varchar2(9)",
                                      "MGR=number(4,0)", "HIREDATE=date", "SAL=number(7,2)", "COMM=number(7,2)",
                                      "DEPTNO=number(2,0)"}));
  EXPECT_TRUE(info.NotNulls.Flag("EMPNO"));
  for (const char* name : {"ENAME", "JOB", "MGR", "HIREDATE", "SAL", "COMM", "DEPTNO"}) {
    EXPECT_EQ(info.NotNulls.Value(name), "0") << name;
  }
  EXPECT_EQ(Lines(info.PrimaryKeys), std::vector<std::string>{"EMPNO=-1"});
  EXPECT_TRUE(info.AutoIncrements.Empty());
  EXPECT_TRUE(info.DefaultValues.Empty());
  // IndexColumns maps each index name to its columns joined by commas in index order, as JOB,ENAME
  // shows.
  EXPECT_EQ(info.IndexColumns.Value("PK_EMP"), "EMPNO");
  EXPECT_EQ(info.IndexColumns.Value("EMP_DEPTNO_IX"), "DEPTNO");
  EXPECT_EQ(info.IndexColumns.Value("EMP_JOB_ENAME_IX"), "JOB,ENAME");
  EXPECT_EQ(info.IndexColumns.Count(), 3u);
  EXPECT_EQ(info.IndexKinds.Value("PK_EMP"), "UNIQUE");
  EXPECT_EQ(info.IndexKinds.Value("EMP_DEPTNO_IX"), "NON_UNIQUE");
  EXPECT_EQ(info.IndexKinds.Value("EMP_JOB_ENAME_IX"), "NON_UNIQUE");
  EXPECT_EQ(info.IndexKinds.Value("SAL"), "No");
  // The eleven IndexKinds entries are the eight columns, an unindexed one such as SAL giving No,
  // plus the three indexes with their uniqueness.
  EXPECT_EQ(info.IndexKinds.Count(), 8u + 3u);

  // The same table without a schema and with its name in double quotes.
  TTableInfo quoted = dictionary_->GetTableInfo("", "\"EMP\"");
  // TableName keeps the caller's text, quotes included, while the lookups use the dequoted name.
  EXPECT_EQ(quoted.TableName, "\"EMP\"");
  EXPECT_EQ(Lines(quoted.FieldTypes), Lines(info.FieldTypes));
  EXPECT_EQ(Lines(quoted.PrimaryKeys), Lines(info.PrimaryKeys));
  EXPECT_EQ(Lines(quoted.IndexColumns).size(), 3u);

  // BONUS: numbers without precision, no key, no index.
  TTableInfo bonus = dictionary_->GetTableInfo("SCOTT", "BONUS");
  // BONUS's NUMBER columns have null precision and scale, so both places stay empty: number(,).
  EXPECT_EQ(Lines(bonus.FieldTypes), (std::vector<std::string>{"ENAME=varchar2(10)", "JOB=varchar2(9)",
                                                              "SAL=number(,)", "COMM=number(,)"}));
  EXPECT_TRUE(bonus.PrimaryKeys.Empty());
  EXPECT_TRUE(bonus.IndexColumns.Empty());
}

TEST_F(OracleDictionaryTest, TableInfoTypeTextsDefaultsAndUniqueIndexFields) {
  TTableInfo info = dictionary_->GetTableInfo("SCOTT", "DICT_X");
  // WHOLE, declared integer, has null precision and scale 0, hence number(,0); NAME, declared 20
  // char, shows its CHAR_LENGTH as varchar2(20).
  EXPECT_EQ(Lines(info.FieldTypes),
            (std::vector<std::string>{"ID=number(10,0)", "PLAIN=number(,)", "WHOLE=number(,0)", "NAME=varchar2(20)",
                                      "CODE=char(4)", "NC=nvarchar2(5)", "STAMP=timestamp(6)", "DOC=clob",
                                      "PRICE=number(12,2)"}));
  EXPECT_TRUE(info.NotNulls.Flag("ID"));
  EXPECT_TRUE(info.NotNulls.Flag("NAME"));
  EXPECT_FALSE(info.NotNulls.Flag("CODE"));
  // DATA_DEFAULT comes through as the default text, here 0 for PRICE.
  EXPECT_EQ(info.DefaultValues.Value("PRICE"), "0");
  EXPECT_EQ(Lines(info.PrimaryKeys), std::vector<std::string>{"ID=-1"});
  EXPECT_EQ(info.IndexColumns.Value("DICT_X_CODE_NC"), "CODE,NC");
  EXPECT_EQ(info.IndexKinds.Value("DICT_X_CODE_NC"), "UNIQUE");
  EXPECT_EQ(info.IndexKinds.Value("DICT_X_STAMP"), "NON_UNIQUE");

  // Single-column unique indexes only: the key's and NAME's, not CODE+NC.
  std::vector<std::string> unique = Lines(dictionary_->GetUniqueIndexFields("SCOTT", "DICT_X"));
  std::sort(unique.begin(), unique.end());
  EXPECT_EQ(unique, (std::vector<std::string>{"ID", "NAME"}));
  EXPECT_EQ(Lines(dictionary_->GetUniqueIndexFields("SCOTT", "EMP")), std::vector<std::string>{"EMPNO"});
}

TEST_F(OracleDictionaryTest, NamesWithSingleQuotesStayInsideTheirLiterals) {
  // The quoted and the bare spelling of IT'S both reach the table; the one index is the one Oracle
  // made for the unnamed primary key.
  TTableInfo info = dictionary_->GetTableInfo("SCOTT", "\"IT'S\"");
  EXPECT_EQ(Lines(info.FieldTypes), (std::vector<std::string>{"A=number(3,0)", "B'=varchar2(7)"}));
  EXPECT_EQ(Lines(info.PrimaryKeys), std::vector<std::string>{"A=-1"});
  EXPECT_EQ(info.IndexColumns.Count(), 1u);
  EXPECT_EQ(Lines(dictionary_->GetDBFieldTypes("SCOTT", "IT'S")),
            (std::vector<std::string>{"A=NUMBER", "B'=VARCHAR2"}));
  EXPECT_EQ(Lines(dictionary_->GetUniqueIndexFields("SCOTT", "IT'S")), std::vector<std::string>{"A"});

  // A name that would widen the condition when pasted matches nothing.
  const std::string evil = "EMP' OR 'X'='X";
  EXPECT_TRUE(dictionary_->GetDBFieldTypes("SCOTT", evil).Empty());
  EXPECT_TRUE(dictionary_->GetDBFieldTypes(evil, "EMP").Empty());
  TTableInfo none = dictionary_->GetTableInfo(evil, evil);
  EXPECT_TRUE(none.FieldNames.Empty());
  EXPECT_TRUE(none.IndexColumns.Empty());
  EXPECT_TRUE(none.PrimaryKeys.Empty());
}

// Without a schema the owner condition is gone, so both owners' DICT_X columns come back in one
// info: SCOTT's nine plus EXTRA make ten, and ID appears once.
TEST_F(OracleDictionaryTest, WithoutSchemaEquallyNamedTablesOfOwnersMerge) {
  connection_->ExecSql("create user DICT_OTHER identified by pw");
  connection_->ExecSql("create table DICT_OTHER.DICT_X (ID varchar2(3), EXTRA date)");
  TTableInfo merged = dictionary_->GetTableInfo("", "DICT_X");
  std::vector<std::string> names = Lines(merged.FieldNames);
  // Each column once, the other owner's EXTRA among them.
  EXPECT_EQ(names.size(), 10u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "ID"), 1);
  EXPECT_EQ(merged.FieldTypes.Value("EXTRA"), "date");
  EXPECT_EQ(merged.FieldTypes.Count(), 10u);
  // The owner keeps them apart.
  EXPECT_EQ(Lines(dictionary_->GetTableInfo("DICT_OTHER", "DICT_X").FieldTypes),
            (std::vector<std::string>{"ID=varchar2(3)", "EXTRA=date"}));
  EXPECT_EQ(dictionary_->GetTableInfo("SCOTT", "DICT_X").FieldTypes.Value("ID"), "number(10,0)");
}

// What a many-table run reads ahead answers exactly what each table's own
// statements answer: keys, indexes, odd names, no key, no such table.
TEST_F(OracleDictionaryTest, TablesReadAheadAnswerAsEachTableAlone) {
  // A lower-case table with a doubled quote in a column name, Na"me, checks dequoting of both in
  // the batched statements.
  connection_->ExecSql("create table \"lower q\" (\"id\" number(5) primary key, \"Na\"\"me\" varchar2(9))");
  connection_->ExecSql("create index \"lower q ix\" on \"lower q\" (\"Na\"\"me\", \"id\")");
  // The cases cover a missing table, padded and quoted names, a quoted schema, no schema and a
  // table named twice.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"SCOTT", {"EMP", "DICT_X", "\"IT'S\"", "BONUS", "\"lower q\"", "NO_SUCH_TABLE"}},
      {"", {"EMP", " \"DEPT\" ", "SALGRADE"}},
      {"\"SCOTT\"", {"DEPT", "EMP", "DEPT"}},
  };
  for (const auto& [schema, tables] : cases) {
    std::vector<TTableInfo> alone;
    std::vector<std::vector<std::string>> aloneTypes;
    // Each table is first asked for on its own, before any read ahead, so these answers come from
    // the per-table statements.
    for (const std::string& table : tables) {
      alone.push_back(dictionary_->GetTableInfo(schema, table));
      aloneTypes.push_back(Lines(dictionary_->GetDBFieldTypes(schema, table)));
    }
    // After this, the same calls are answered from what the batched statements read, and every
    // list must equal the per-table one.
    dictionary_->ReadTablesAhead(schema, tables);
    for (size_t i = 0; i < tables.size(); ++i) {
      SCOPED_TRACE(schema + "." + tables[i]);
      TTableInfo read = dictionary_->GetTableInfo(schema, tables[i]);
      // Schema and table names in the answer echo the caller's text, not the dequoted key.
      EXPECT_EQ(read.SchemaName, schema);
      EXPECT_EQ(read.TableName, tables[i]);
      // Pointers to members walk all eight lists of TTableInfo, so a list added there is not
      // checked unless it is named here.
      for (auto list : {&TTableInfo::FieldNames, &TTableInfo::FieldTypes, &TTableInfo::NotNulls,
                        &TTableInfo::PrimaryKeys, &TTableInfo::AutoIncrements, &TTableInfo::DefaultValues,
                        &TTableInfo::IndexColumns, &TTableInfo::IndexKinds}) {
        EXPECT_EQ(Lines(read.*list), Lines(alone[i].*list));
      }
      EXPECT_EQ(Lines(dictionary_->GetDBFieldTypes(schema, tables[i])), aloneTypes[i]);
    }
    // Forgetting before the next case makes its per-table answers come from the database again.
    dictionary_->ForgetTablesRead();
  }
  TTableInfo lower = dictionary_->GetTableInfo("SCOTT", "\"lower q\"");
  EXPECT_EQ(lower.IndexColumns.Value("lower q ix"), "Na\"me,id");
  EXPECT_EQ(Lines(lower.PrimaryKeys), std::vector<std::string>{"id=-1"});

  // The answers come from what was read, until it is forgotten; a name that
  // would widen the condition when pasted reads nothing more.
  connection_->ExecSql("create table DICT_GONE (A number(1))");
  // DICT_GONE is dropped after being read ahead, so a result that still shows its column proves
  // the answer comes from what was read.
  dictionary_->ReadTablesAhead("SCOTT", {"DICT_GONE", "EMP' OR 'X'='X"});
  connection_->ExecSql("drop table DICT_GONE");
  EXPECT_EQ(Lines(dictionary_->GetTableInfo("SCOTT", "DICT_GONE").FieldTypes),
            std::vector<std::string>{"A=number(1,0)"});
  // The injected name was read as one literal and matched nothing, so no rows of EMP were taken in
  // for it.
  EXPECT_TRUE(dictionary_->GetTableInfo("SCOTT", "EMP' OR 'X'='X").FieldNames.Empty());
  // A table not among those read is asked for on its own.
  EXPECT_EQ(dictionary_->GetTableInfo("SCOTT", "DEPT").FieldNames.Count(), 3u);
  dictionary_->ForgetTablesRead();
  // Once forgotten, the dropped table is read from the database again and shows no columns.
  EXPECT_TRUE(dictionary_->GetTableInfo("SCOTT", "DICT_GONE").FieldNames.Empty());
}

// A run takes a table's columns from what was read ahead instead of a sample
// query: names and field data types must be what the query describes, and a
// type only the query can tell leaves it to the query.
TEST_F(OracleDictionaryTest, TablesReadAheadDescribeColumnsAsTheQueryDoes) {
  // Many Oracle column types in one table; for each, the description built from the read-ahead
  // rows must give the same name and field data type as a SELECT * of that table reports.
  connection_->ExecSql(
      "create table DICT_TYPES (N4 number(4), N9 number(9), N10 number(10), N18 number(18), N19 number(19), "
      "N38 number(38), F82 number(8,2), F152 number(15,2), F162 number(16,2), PLAIN number, FL float, "
      "BF binary_float, BD binary_double, V varchar2(10), NV nvarchar2(10), C char(3), NC nchar(3), D date, "
      "TS timestamp(3), TZ timestamp with time zone, LTZ timestamp with local time zone, "
      "YM interval year to month, DS interval day to second, R raw(8), CL clob, NCL nclob, BL blob)");
  connection_->ExecSql("create table DICT_LONG (ID number(4), L long)");
  connection_->ExecSql("create table DICT_LONGRAW (ID number(4), LR long raw)");
  const std::vector<std::string> tables = {"DICT_TYPES", "DICT_LONG", "DICT_LONGRAW", "EMP", "DEPT", "BONUS"};
  dictionary_->ReadTablesAhead("SCOTT", tables);
  for (const std::string& table : tables) {
    SCOPED_TRACE(table);
    TQuery query(*connection_);
    query.SetSql("select * from SCOTT." + table);
    ASSERT_TRUE(query.Open());
    std::vector<TFieldDef> read;
    // DescribeTableRead must succeed for every table read ahead here, since none has a type only
    // the query can tell.
    ASSERT_TRUE(dictionary_->DescribeTableRead("SCOTT", table, read));
    ASSERT_EQ(read.size(), query.Fields().size());
    for (size_t i = 0; i < read.size(); ++i) {
      EXPECT_EQ(read[i].Name, query.Field(int(i)).Name);
      EXPECT_EQ(read[i].DataType, query.Field(int(i)).DataType) << read[i].Name;
    }
  }
  // DICT_X has an integer column (NUMBER(*,0)), whose described precision
  // the dictionary does not hold; a table not read ahead, or not there.
  dictionary_->ReadTablesAhead("SCOTT", {"DICT_X", "NO_SUCH_TABLE"});
  std::vector<TFieldDef> read;
  // DICT_X's integer column has no precision in the dictionary, so its description is left to the
  // query and the call returns false.
  EXPECT_FALSE(dictionary_->DescribeTableRead("SCOTT", "DICT_X", read));
  // A table that does not exist has no columns and is not described.
  EXPECT_FALSE(dictionary_->DescribeTableRead("SCOTT", "NO_SUCH_TABLE", read));
  EXPECT_FALSE(dictionary_->DescribeTableRead("SCOTT", "EMP", read));
  dictionary_->ForgetTablesRead();
  connection_->ExecSql("drop table DICT_TYPES");
  connection_->ExecSql("drop table DICT_LONG");
  connection_->ExecSql("drop table DICT_LONGRAW");
}

// The batched statements hold every name dequoted and escaped in one IN list, with the schema as
// the OWNER literal.
TEST(OracleDictionarySql, TablesReadAheadInBatchesOfLiterals) {
  EXPECT_EQ(TOracleDBDictionary::ColumnsOfTablesSql("SCOTT", {"EMP", "\"IT'S\""}),
            "SELECT TABLE_NAME,COLUMN_NAME,DATA_TYPE,CHAR_LENGTH,DATA_PRECISION,DATA_SCALE, NULLABLE, DATA_DEFAULT "
            "FROM ALL_TAB_COLUMNS WHERE TABLE_NAME IN ('EMP','IT''S') and OWNER='SCOTT' order by COLUMN_ID");
  const std::string evil = "X' OR '1'='1";
  for (const std::string& sql : {TOracleDBDictionary::ColumnsOfTablesSql(evil, {evil, "EMP"}),
                                 TOracleDBDictionary::IndexesOfTablesSql(evil, {evil, "EMP"}),
                                 TOracleDBDictionary::PrimaryKeysOfTablesSql(evil, {evil, "EMP"})}) {
    EXPECT_EQ(sql.find(evil), std::string::npos) << sql;
    // The injected name appears doubled both inside the IN list and in the owner literal, never
    // raw.
    EXPECT_NE(sql.find("IN ('X'' OR ''1''=''1','EMP')"), std::string::npos) << sql;
    EXPECT_NE(sql.find("='X'' OR ''1''=''1'"), std::string::npos) << sql;
  }
}

// On a connection never opened, GetCurrentSchema answers "" while the other reads throw.
TEST_F(OracleDictionaryTest, ClosedConnectionRaisesExceptForTheCurrentSchema) {
  TConnection closed("Oracle");
  auto dictionary = TDBObjectFactory::CreateDictionary(closed);
  EXPECT_EQ(dictionary->GetCurrentSchema(), "");
  EXPECT_THROW(dictionary->GetSchemas(), std::exception);
  EXPECT_THROW(dictionary->GetDBFieldTypes("SCOTT", "EMP"), std::exception);
  EXPECT_THROW(dictionary->GetTableInfo("SCOTT", "EMP"), std::exception);
}

TEST_F(OracleDictionaryTest, CommandLineLogonThroughTheObjectFactory) {
  TDBObjectFactory factory("Oracle");
  // The database option is host:port:service, with the port the test server listens on.
  ASSERT_TRUE(factory.GetDBLogon().LogonByCmdLine(
      TStringList{"oracle_username=scott", "oracle_password=tiger",
                  "oracle_database=127.0.0.1:" + std::to_string(server_->Port()) + ":FREEPDB1"}));
  // The factory's dictionary works on the connection the logon opened, so it sees SCOTT as current
  // schema.
  TDBDictionary& dictionary = factory.GetDictionary();
  EXPECT_EQ(dictionary.ClassName(), "TOracleDBDictionary");
  EXPECT_EQ(dictionary.GetCurrentSchema(), "SCOTT");
  std::vector<std::string> tables = Lines(dictionary.GetTables("SCOTT"));
  for (const char* name : {"DEPT", "EMP", "BONUS", "SALGRADE"}) {
    EXPECT_NE(std::find(tables.begin(), tables.end(), name), tables.end()) << name;
  }
  TTableInfo dept = dictionary.GetTableInfo("SCOTT", "DEPT");
  EXPECT_EQ(Lines(dept.FieldTypes),
            (std::vector<std::string>{"DEPTNO=number(2,0)", "DNAME=varchar2(14)", "LOC=varchar2(13)"}));
  EXPECT_EQ(Lines(dept.PrimaryKeys), std::vector<std::string>{"DEPTNO=-1"});
  // DEPT_DNAME_UK is a unique index on DEPT in the test server's SCOTT schema.
  EXPECT_EQ(dept.IndexKinds.Value("DEPT_DNAME_UK"), "UNIQUE");
  // Logging off ends the factory's session before the factory is destroyed.
  factory.GetDBLogon().Logoff();
}

}  // namespace
}  // namespace corvane
