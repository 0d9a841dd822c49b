// The Oracle provider through the access layer against the test server:
// connect targets (host:port:name with the SID fallback, tnsnames.ora
// aliases), field types, typed values and binds, DML with transactions,
// catalogue requests, and the command-line logon.
#include "db/access/oracle/OracleProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/Errors.h"
#include "db/access/Connection.h"
#include "db/access/Metadata.h"
#include "db/access/Query.h"
#include "testing/OracleTestServer.h"
#include "testing/Scoped.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::OracleTestServer;
using testing::TScopedEnv;

// Connects through the provider name "Oracle", setting only the server and the credentials.
// Connection errors propagate as EDatabaseError, which several tests catch.
std::unique_ptr<TConnection> Open(const std::string& server, const std::string& user = "scott",
                                  const std::string& password = "tiger") {
  auto c = std::make_unique<TConnection>("Oracle");
  c->SetServer(server);
  c->SetUserName(user);
  c->SetPassword(password);
  c->Connect();
  return c;
}

TEST(OracleProvider, TargetFromSettings) {
  EXPECT_EQ(OracleTargetFromSettings("db1:1521:ORCL", 0, ""), "db1:1521:ORCL");
  // A bare host with a port and a database is composed into host:port:name. The other cases return
  // the server as given, or fall back to the database when the server is empty.
  EXPECT_EQ(OracleTargetFromSettings("db1", 1522, "ORCL"), "db1:1522:ORCL");
  EXPECT_EQ(OracleTargetFromSettings("SALES.EAST", 0, ""), "SALES.EAST");
  EXPECT_EQ(OracleTargetFromSettings("", 0, "PROD"), "PROD");
  EXPECT_EQ(OracleTargetFromSettings("db1/svc", 1600, "ignored"), "db1/svc");
}

TEST(OracleProvider, HostPortNameTriesServiceThenSid) {
  // The server runs with SID FREE, while FREEPDB1 is one of its service names, so the two Opens
  // below reach it by each route.
  OracleTestServer server({"--sid", "FREE"});
  // A service name and a SID both connect through host:port:name.
  EXPECT_TRUE(Open(server.HostPortName("FREEPDB1"))->Connected());
  // The lowercase "free" is expected to connect as well.
  EXPECT_TRUE(Open(server.HostPortName("free"))->Connected());
  // A name that is neither reports both refusals.
  try {
    Open(server.HostPortName("NOSUCH"));
    FAIL() << "connected to an unknown database";
  } catch (const EDatabaseError& e) {
    const std::string msg = e.what();
    // The code reported is the first refusal, for the service name, while the message carries both
    // refusals.
    EXPECT_EQ(e.code(), 12514) << msg;
    EXPECT_NE(msg.find("ORA-12514"), std::string::npos) << msg;
    EXPECT_NE(msg.find("ORA-12505"), std::string::npos) << msg;
  }
}

TEST(OracleProvider, TnsAliasWithAddressListAndIfile) {
  OracleTestServer server;
  testing::TempDir dir;
  // The alias lives in an included file; its first address has no listener,
  // so the second one must be tried.
  testing::WriteFileBytes(dir.File("tnsnames.ora"),
                          "# aliases of the test\n"
                          "IFILE = " + dir.File("more.ora") + "\n"
                          "OTHER.WORLD = (DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=127.0.0.1)(PORT=9))"
                          "(CONNECT_DATA=(SERVICE_NAME=X)))\n");
  // The entry names two aliases. Its first address points at port 1, where nothing listens, so the
  // connect has to reach the test server through the second address.
  testing::WriteFileBytes(dir.File("more.ora"),
                          "TESTDB, TESTDB2 =\n"
                          "  (DESCRIPTION =\n"
                          "    (ADDRESS_LIST =\n"
                          "      (ADDRESS = (PROTOCOL = TCP)(HOST = 127.0.0.1)(PORT = 1))\n"
                          "      (ADDRESS = (PROTOCOL = TCP)(HOST = 127.0.0.1)(PORT = " +
                              std::to_string(server.Port()) +
                              "))\n"
                              "    )\n"
                              "    (CONNECT_DATA = (SERVICE_NAME = FREEPDB1))\n"
                              "  )\n");
  // TNS_ADMIN points at the temporary folder only while this scope lasts.
  TScopedEnv tnsAdmin("TNS_ADMIN", dir.path().string());
  // The lowercase second alias of a multi-alias entry found through IFILE must resolve.
  auto c = Open("testdb2");
  TQuery q(*c);
  q.SetSql("SELECT COUNT(*) FROM DEPT");
  ASSERT_TRUE(q.Open());
  EXPECT_EQ(q.AsString(0), "4");
  // An alias that is not there names the file searched.
  try {
    Open("NOSUCH");
    FAIL();
  } catch (const EDatabaseError& e) {
    // The error has to name the full path of the tnsnames.ora that was searched.
    EXPECT_NE(std::string(e.what()).find("\"NOSUCH\" is not in " + dir.File("tnsnames.ora")), std::string::npos)
        << e.what();
  }
}

TEST(OracleProvider, FieldTypesAndValues) {
  OracleTestServer server;
  // UseUnicode is not set, so VARCHAR2 reports ftString, while NVARCHAR2 still reports
  // ftWideString because of its national character set.
  auto c = Open(server.HostPortName());
  c->ExecSql(
      "CREATE TABLE T_TYPES (I NUMBER(4), L NUMBER(12), P NUMBER(7,2), N NUMBER, F BINARY_DOUBLE, "
      "S VARCHAR2(10), NS NVARCHAR2(5), C CHAR(3), D DATE, TS TIMESTAMP(6), TZ TIMESTAMP WITH TIME ZONE, "
      "R RAW(4), CL CLOB, BL BLOB, YM INTERVAL YEAR TO MONTH)");
  c->ExecSql(
      "INSERT INTO T_TYPES VALUES (12, 123456789012, 12345.67, 0.000001, 1.5, 'abc', N'äö', 'x', "
      "TO_DATE('2024-02-29 13:45:10','YYYY-MM-DD HH24:MI:SS'), TIMESTAMP '2024-02-29 13:45:10.5', "
      "TIMESTAMP '2024-01-15 10:30:00 +05:30', HEXTORAW('0AFF'), 'clob text', HEXTORAW('CAFE'), "
      "INTERVAL '1-2' YEAR TO MONTH)");
  TQuery q(*c);
  q.SetSql("SELECT * FROM T_TYPES");
  ASSERT_TRUE(q.Open());
  // NUMBER columns arrive as Text cells, even ftFloat ones such as P, so their text is exact; only
  // BINARY_DOUBLE arrives as a Double. CHAR(3) keeps its blank padding, and the zone offset of TZ
  // survives.
  const struct {
    const char* Name;
    TFieldType Type;
    TValueKind Kind;
    const char* Text;
  } expect[] = {
      {"I", ftInteger, TValueKind::Text, "12"},
      {"L", ftLargeint, TValueKind::Text, "123456789012"},
      {"P", ftFloat, TValueKind::Text, "12345.67"},
      {"N", ftFloat, TValueKind::Text, "0.000001"},
      {"F", ftFloat, TValueKind::Double, "1.5"},
      {"S", ftString, TValueKind::Text, "abc"},
      {"NS", ftWideString, TValueKind::Text, "äö"},
      {"C", ftFixedChar, TValueKind::Text, "x  "},
      {"D", ftDateTime, TValueKind::DateTime, "2024-02-29 13:45:10"},
      {"TS", ftTimeStamp, TValueKind::DateTime, "2024-02-29 13:45:10.5"},
      {"TZ", ftTimeStampOffset, TValueKind::DateTime, "2024-01-15 10:30:00 +05:30"},
      {"R", ftVarBytes, TValueKind::Blob, "\x0A\xFF"},
      {"CL", ftOraClob, TValueKind::Text, "clob text"},
      {"BL", ftOraBlob, TValueKind::Blob, "\xCA\xFE"},
      {"YM", ftOraInterval, TValueKind::Text, "+01-02"},
  };
  ASSERT_EQ(q.FieldCount(), int(std::size(expect)));
  for (int i = 0; i < q.FieldCount(); ++i) {
    SCOPED_TRACE(expect[i].Name);
    EXPECT_EQ(q.Field(i).Name, expect[i].Name);
    EXPECT_EQ(FieldTypeName(q.Field(i).DataType), FieldTypeName(expect[i].Type));
    EXPECT_EQ(int(q.Kind(i)), int(expect[i].Kind));
    EXPECT_EQ(q.AsString(i), expect[i].Text);
  }
  // Field 2 is P NUMBER(7,2), and field 5 is S VARCHAR2(10), whose Size comes from MaxSize.
  EXPECT_EQ(q.Field(2).Precision, 7);
  EXPECT_EQ(q.Field(2).Scale, 2);
  EXPECT_EQ(q.Field(5).Size, 10);
  // Only one row was inserted, so a single Next reaches Eof.
  q.Next();
  EXPECT_TRUE(q.Eof());
}

TEST(OracleProvider, BindsDmlAndTransactions) {
  OracleTestServer server;
  auto c = Open(server.EzConnect());
  c->ExecSql("CREATE TABLE T_DML (ID NUMBER(6), NAME VARCHAR2(20), AMOUNT NUMBER(10,2), RAWV RAW(4))");
  TTransaction inserts(*c);
  TQuery ins(*c);
  ins.SetSql("INSERT INTO T_DML VALUES (:id, :name, :amount, :raw)");
  for (int i = 1; i <= 3; ++i) {
    ins.ParamByName("id").SetInt64(i);
    ins.ParamByName("name").SetString("row " + std::to_string(i));
    // For i = 3 the double is 0.30000000000000004, whose shortest text keeps every digit. The
    // column's scale of 2 stores 0.30, which reads back as "0.3" below.
    ins.ParamByName("amount").SetDouble(i * 0.1);
    if (i == 2) {
      ins.ParamByName("raw").SetNull(ftVarBytes);
    } else {
      ins.ParamByName("raw").SetBlob(std::string("\x01\x02", 2), ftVarBytes);
    }
    ins.Execute();
    EXPECT_EQ(ins.RowsAffected(), 1);
  }
  // Committing here keeps the three inserts when the next transaction rolls back.
  inserts.Commit();
  {
    TTransaction t(*c);
    TQuery upd(*c);
    upd.SetSql("UPDATE T_DML SET NAME = 'changed' WHERE ID >= :min");
    upd.ParamByName("min").SetInt64(2);
    upd.Execute();
    // IDs 2 and 3 match ID >= 2.
    EXPECT_EQ(upd.RowsAffected(), 2);
    // Leaving the scope without Commit rolls back.
  }
  TQuery q(*c);
  // A name used twice is one parameter bound at both places.
  q.SetSql("SELECT NAME, AMOUNT, RAWV FROM T_DML WHERE ID = :id OR NAME = :name OR ID = :id + 10 ORDER BY ID");
  q.ParamByName("id").SetInt64(3);
  q.ParamByName("name").SetString("row 1");
  ASSERT_TRUE(q.Open());
  EXPECT_EQ(q.AsString(0), "row 1");
  EXPECT_EQ(q.AsString(1), "0.1");
  EXPECT_EQ(q.Bytes(2), std::string("\x01\x02", 2));
  q.Next();
  EXPECT_EQ(q.AsString(0), "row 3");
  EXPECT_EQ(q.AsString(1), "0.3");
  q.Next();
  EXPECT_TRUE(q.Eof());
}

// A result that came whole with the statement is counted without asking the
// server; one still arriving is counted by a count statement. The table is
// dropped before counting, so a count statement would fail.
TEST(OracleProvider, RecordCountAsksOnlyWhileRowsAreStillToCome) {
  OracleTestServer server;
  auto c = Open(server.EzConnect());
  // Fetch sizes of 50 and 4 exceed the three rows, so the whole result comes with the execute.
  // Sizes 2 and 1 leave rows still to come, so RecordCount has to run a count statement against
  // the dropped table.
  struct Case {
    int fetchSize;
    int64_t expected;  // -1: the count statement runs (and fails)
  } cases[] = {{50, 3}, {4, 3}, {2, -1}, {1, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fetchSize);
    // The table is recreated in each pass because every pass drops it.
    c->ExecSql("CREATE TABLE T_COUNT (ID NUMBER(4))");
    c->ExecSql("INSERT INTO T_COUNT VALUES (1)");
    c->ExecSql("INSERT INTO T_COUNT VALUES (2)");
    c->ExecSql("INSERT INTO T_COUNT VALUES (3)");
    TQuery q(*c);
    q.SetFetchSize(k.fetchSize);
    q.SetSql("SELECT ID FROM T_COUNT");
    ASSERT_TRUE(q.Open());
    c->ExecSql("DROP TABLE T_COUNT");
    if (k.expected >= 0) {
      EXPECT_EQ(q.RecordCount(), k.expected);
    } else {
      EXPECT_THROW(q.RecordCount(), EDatabaseError);
    }
  }
}

TEST(OracleProvider, ErrorsCarryOracleMessagesAndLeaveTheSessionUsable) {
  OracleTestServer server;
  try {
    Open(server.EzConnect(), "scott", "wrong");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.code(), 1017);
    // rfind with position 0 checks that the message starts with the ORA prefix.
    EXPECT_EQ(std::string(e.what()).rfind("ORA-01017", 0), 0u) << e.what();
  }
  auto c = Open(server.EzConnect());
  TQuery q(*c);
  q.SetSql("SELECT * FROM NO_SUCH_TABLE");
  try {
    q.Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.code(), 942);
    EXPECT_EQ(std::string(e.what()).rfind("ORA-00942", 0), 0u) << e.what();
  }
  // The same query object and session run a new statement right after the failure.
  q.SetSql("SELECT 1 FROM DUAL");
  ASSERT_TRUE(q.Open());
  EXPECT_EQ(q.AsString(0), "1");
  // This is the version string the test server reports.
  EXPECT_EQ(c->ServerVersion(), "23.4.0.24.5");
}

TEST(OracleProvider, CatalogueRequests) {
  OracleTestServer server;
  auto c = Open(server.EzConnect());
  TMetadata m(*c);
  m.SetKind(meta::kTables);
  m.SetRestriction(meta::kTableSchema, "SCOTT");
  m.SetRestriction(meta::kTableType, "TABLE");
  m.Open();
  std::vector<std::string> tables;
  for (; !m.Eof(); m.Next()) {
    EXPECT_EQ(m.Value(meta::kTableType), "TABLE");
    tables.push_back(m.Value(meta::kTableName));
  }
  // The sorted order comes from the stable sort by name in GetMetadata, not from the SQL.
  EXPECT_TRUE(std::is_sorted(tables.begin(), tables.end()));
  for (const char* t : {"BONUS", "DEPT", "EMP", "SALGRADE"})
    EXPECT_NE(std::find(tables.begin(), tables.end(), t), tables.end()) << t;

  m.SetKind(meta::kColumns);
  m.SetRestriction(meta::kTableSchema, "SCOTT");
  m.SetRestriction(meta::kTableName, "DEPT");
  m.SetRestriction(meta::kTableType, "");
  m.Open();
  std::vector<std::string> columns;
  for (; !m.Eof(); m.Next())
    columns.push_back(m.Value(meta::kColumnName) + " " + m.Value(meta::kDataType) + " " + m.Value(meta::kDataLength) +
                      " " + m.Value(meta::kDataPrecision) + " " + m.Value(meta::kNullable));
  // DEPTNO reports DATA_LENGTH 22, precision 2 and nullable "0" from NULLABLE "N". The VARCHAR2
  // columns report their CHAR_LENGTH, and their null precision prints as empty text, which leaves
  // two spaces.
  EXPECT_EQ(columns, (std::vector<std::string>{"DEPTNO NUMBER 22 2 0", "DNAME VARCHAR2 14  1", "LOC VARCHAR2 13  1"}));

  m.SetKind(meta::kIndexes);
  // The SCOTT schema and DEPT table restrictions from the columns request still apply, and the
  // rows come ordered by INDEX_NAME.
  m.Open();
  std::vector<std::string> indexes;
  for (; !m.Eof(); m.Next()) indexes.push_back(m.Value(meta::kIndexName) + " " + m.Value(meta::kUnique));
  EXPECT_EQ(indexes, (std::vector<std::string>{"DEPT_DNAME_UK 1", "PK_DEPT 1"}));
  m.SetKind(meta::kIndexColumns);
  m.Open();
  std::vector<std::string> indexColumns;
  for (; !m.Eof(); m.Next())
    indexColumns.push_back(m.Value(meta::kIndexName) + " " + m.Value(meta::kColumnName) + " " +
                           m.Value(meta::kColumnPosition) + " " + m.Value(meta::kSortOrder));
  // Rows are ordered by index name and then by column position.
  EXPECT_EQ(indexColumns, (std::vector<std::string>{"DEPT_DNAME_UK DNAME 1 ASC", "PK_DEPT DEPTNO 1 ASC"}));
}

}  // namespace
}  // namespace corvane
