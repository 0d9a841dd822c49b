// The Oracle table creator against the Oracle test server: a SQLite table
// read through its dictionary, mapped to Oracle, created there, and checked
// in Oracle's own catalogue.
#include "schema/OracleTableCreator.h"

#include <gtest/gtest.h>

#include "app/Config.h"
#include "app/RttiUtil.h"
#include "app/StrUtil.h"
#include "db/UniSqlExecutor.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "schema/DBClassInit.h"
#include "schema/SqliteDBDictionary.h"
#include "schema/SqliteTableCreator.h"
#include "schema/TableInfoMapper.h"
#include "testing/OracleTestServer.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::OracleTestServer;

// Rows of a query as "a|b|c" lines.
std::vector<std::string> Rows(TConnection& connection, const std::string& sql) {
  // Each value is trimmed before the values are joined, so a blank-padded catalogue value compares
  // as plain text. A NULL shows as an empty field, as QTY does in "1|it's||set".
  auto query = connection.CreateQuery();
  query->SetSql(sql);
  query->Open();
  std::vector<std::string> rows;
  for (; !query->Eof(); query->Next()) {
    std::string row;
    for (int i = 0; i < query->FieldCount(); ++i) {
      if (i > 0) row += "|";
      row += Trim(query->AsString(i));
    }
    rows.push_back(row);
  }
  query->Close();
  return rows;
}

TEST(OracleTableCreator, SqliteTableCreatedOnOracle) {
  RegisterOracleDBClasses();
  RegisterSqliteDBClasses();
  // The configured default field type is cleared so it cannot alter the mapped types that the
  // expected DDL below spells out.
  AppConfig().DefaultFieldType.clear();

  testing::TempDir dir;
  TConnection lite("SQLite");
  lite.SetDatabase(dir.File("src.db"));
  lite.SetProviderOption("ForceCreateDatabase", "True");
  lite.Connect();
  // Each column exercises one mapping case: an autoincrement key, a varchar that becomes clob, a
  // boolean default, a NULL default, a text default with a doubled quote, a timestamp default and
  // a text column.
  lite.ExecSql(
      "create table SRC (ID integer primary key autoincrement, CODE varchar(20), "
      "BIG varchar(300), FLAG boolean default 'true', QTY integer default null, "
      "NOTE varchar(40) default 'it''s', STAMP datetime default CURRENT_TIMESTAMP, DOC text)");
  lite.ExecSql("create unique index SRC_CODE on SRC (CODE)");
  lite.ExecSql("create index SRC_DOC on SRC (DOC)");
  TSqliteDBDictionary dictionary;
  dictionary.SetConnection(&lite);

  TTableInfoMapper mapper;
  mapper.SetSourceDictionary(&dictionary);
  // The source is SQLite with no schema and table SRC; the target is Oracle, owner SCOTT, table
  // IMPORTED.
  std::unique_ptr<TTableInfo> info = mapper.Map("Sqlite", "", "SRC", "Oracle", "SCOTT", "IMPORTED");

  OracleTestServer server;
  TConnection ora("Oracle");
  ora.SetServer(server.EzConnect());
  ora.SetUserName("scott");
  ora.SetPassword("tiger");
  ora.Connect();
  TUniSqlExecutor executor;
  executor.SetConnection(&ora);

  TOracleTableCreator creator;
  creator.SetSqlExecutor(&executor);
  creator.SetTableInfo(info.get());
  // On failure the full SQL is streamed out, so the failing statement can be seen.
  ASSERT_TRUE(creator.CreateTable()) << creator.GetFullSql();
  // ID keeps "not null" but has no auto-increment clause. QTY's "default null" yields no DEFAULT
  // at all, and STAMP's datetime becomes date with sysdate.
  EXPECT_EQ(creator.CreateSql(),
            "create table \"SCOTT\".\"IMPORTED\" (\r\n"
            "\"ID\" number not null ,\r\n"
            "\"CODE\" varchar2(20),\r\n"
            "\"BIG\" clob,\r\n"
            "\"FLAG\" number(1) DEFAULT 1 ,\r\n"
            "\"QTY\" number,\r\n"
            "\"NOTE\" varchar2(40) DEFAULT 'it''s' ,\r\n"
            "\"STAMP\" date DEFAULT sysdate ,\r\n"
            "\"DOC\" clob,\r\n"
            "CONSTRAINT pk_IMPORTED PRIMARY KEY(\"ID\")\r\n"
            ")");
  // The clob index cannot exist in Oracle and was dropped by the mapping.
  EXPECT_EQ(creator.IndexSqls(), std::vector<std::string>{
                                     "create unique index SRC_CODE_IMPORTED on \"SCOTT\".\"IMPORTED\" "
                                     "(\"CODE\")"});

  // NUMBER and CLOB columns report CHAR_LENGTH 0, and only the key column is NOT NULL ("N").
  EXPECT_EQ(Rows(ora,
                 "SELECT COLUMN_NAME, DATA_TYPE, CHAR_LENGTH, NULLABLE FROM ALL_TAB_COLUMNS "
                 "WHERE TABLE_NAME='IMPORTED' AND OWNER='SCOTT' ORDER BY COLUMN_ID"),
            (std::vector<std::string>{"ID|NUMBER|0|N", "CODE|VARCHAR2|20|Y", "BIG|CLOB|0|Y",
                                      "FLAG|NUMBER|0|Y", "QTY|NUMBER|0|Y", "NOTE|VARCHAR2|40|Y",
                                      "STAMP|DATE|0|Y", "DOC|CLOB|0|Y"}));
  // USER_INDEXES also lists the primary key's own index, named from the constraint pk_IMPORTED and
  // upper-cased by Oracle.
  EXPECT_EQ(Rows(ora, "SELECT INDEX_NAME, UNIQUENESS FROM USER_INDEXES WHERE TABLE_NAME='IMPORTED' "
                      "ORDER BY INDEX_NAME"),
            (std::vector<std::string>{"PK_IMPORTED|UNIQUE", "SRC_CODE_IMPORTED|UNIQUE"}));

  // The defaults work: a row that names only its key.
  ora.ExecSql("insert into SCOTT.IMPORTED (ID) values (1)");
  // The row names only ID, so FLAG, NOTE and STAMP come from their defaults and QTY stays NULL.
  // The CASE turns the time into a fixed word so the expected row does not depend on the clock.
  EXPECT_EQ(Rows(ora, "SELECT FLAG, NOTE, QTY, CASE WHEN STAMP IS NULL THEN 'none' ELSE 'set' END "
                      "FROM SCOTT.IMPORTED"),
            std::vector<std::string>{"1|it's||set"});
  // Oracle is disconnected first and then the source file's connection.
  ora.Disconnect();
  lite.Disconnect();
}

}  // namespace
}  // namespace corvane
