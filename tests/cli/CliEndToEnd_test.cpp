// End-to-end runs of the corvane executable: sessions from the Oracle test
// server into SQLite files, checked with SQL afterwards, and the exit codes
// and stderr line of the unattended run.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/CorvaneProcess.h"
#include "testing/OracleTestServer.h"
#include "testing/Scoped.h"
#include "testing/SessionTexts.h"
#include "testing/TempDir.h"

namespace {

using corvane::testing::OracleTestServer;
using corvane::testing::TempDir;

using corvane::testing::CorvaneProcess;
using corvane::testing::ReadAll;
using corvane::testing::WriteText;
using RunResult = corvane::testing::CorvaneResult;

std::vector<std::string> Query(const std::string& file, const std::string& sql) {
  return corvane::testing::SqliteQuery(file, sql);
}

void Exec(const std::string& file, const std::string& sql) {
  ASSERT_EQ(corvane::testing::SqliteExec(file, sql), "") << sql;
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = dir_.path().string() + "/home";
  }

  void StartServer(const std::string& seed = "", std::vector<std::string> extra = {}) {
    std::vector<std::string> args = extra;
    if (!seed.empty()) {
      const std::string seedFile = dir_.path().string() + "/seed.sql";
      WriteText(seedFile, seed);
      args.push_back("--seed");
      args.push_back(seedFile);
    }
    server_ = std::make_unique<OracleTestServer>(args);
  }

  std::string Path(const std::string& name) const { return dir_.path().string() + "/" + name; }

  // The [SourceDB] and [TargetDB] sections of a session file for the test
  // server and an SQLite file.
  std::string LogonSections(const std::string& dbFile) const {
    return corvane::testing::LogonSections(dbFile, server_->Port());
  }

  std::vector<std::string> CmdLogon(const std::string& dbFile) const {
    return {"oracle_username=scott", "oracle_password=tiger", "oracle_database=" + server_->HostPortName(),
            "sqlite_database=" + dbFile};
  }

  RunResult Run(const std::vector<std::string>& args) { return CorvaneProcess(home_).Run(args); }

  RunResult RunSession(const std::string& sessionText, const std::string& ext = "uld",
                       std::vector<std::string> extra = {}) {
    const std::string session = Path("s." + ext);
    WriteText(session, sessionText);
    std::vector<std::string> args = {"session=" + session, "logfile=" + Path("run.log")};
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(args);
  }

  std::string Log() const { return ReadAll(Path("run.log")); }

  TempDir dir_;
  std::string home_;
  std::unique_ptr<OracleTestServer> server_;
};

const char* kEmpTable =
    "CREATE TABLE emp (EMPNO INTEGER PRIMARY KEY, ENAME VARCHAR(10), JOB VARCHAR(9), MGR INTEGER,"
    " HIREDATE TIMESTAMP, SAL NUMERIC(7,2), COMM NUMERIC(7,2), DEPTNO INTEGER)";

using corvane::testing::TableSession;

// ---- table to table, with logon sections, and each load type

TEST_F(CliTest, TableToExistingTableFromSessionLogonSections) {
  StartServer();
  const std::string db = Path("out.db");
  Exec(db, kEmpTable);
  RunResult r = RunSession(TableSession("EMP", "emp", "0") + LogonSections(db));
  EXPECT_EQ(r.exitCode, 0) << r.err << Log();
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Query(db, "select count(*) from emp"), std::vector<std::string>{"14"});
  EXPECT_EQ(Query(db, "select ENAME, SAL, COMM from emp where EMPNO=7499"),
            std::vector<std::string>{"ALLEN|1600|300"});
  // NULL stays NULL.
  EXPECT_EQ(Query(db, "select COMM is null from emp where EMPNO=7369"), std::vector<std::string>{"1"});
  const std::string log = Log();
  EXPECT_NE(log.find("Start Convert"), std::string::npos) << log;
  EXPECT_NE(log.find("14 records    Elapsed: "), std::string::npos) << log;
  EXPECT_NE(log.find("Total Convert Records: 14"), std::string::npos) << log;
  EXPECT_NE(log.find("End Convert"), std::string::npos) << log;
}

TEST_F(CliTest, LoadTypesAppendReplaceUpdateUpsert) {
  StartServer();
  const std::string db = Path("out.db");
  Exec(db, kEmpTable);
  Exec(db, "insert into emp(EMPNO, ENAME, SAL) values (7369, 'OLD', 1), (1, 'KEEP', 2)");
  const std::string logon = LogonSections(db);
  // Replace: the table is emptied first.
  RunResult r = RunSession(TableSession("EMP", "emp", "1") + logon);
  EXPECT_EQ(r.exitCode, 0) << r.err << Log();
  EXPECT_EQ(Query(db, "select count(*), sum(EMPNO=1) from emp"), std::vector<std::string>{"14|0"});
  // Update with a key: existing rows change, no row is added; the row whose
  // key is missing is counted apart and not as written.
  Exec(db, "update emp set ENAME='X', SAL=0; delete from emp where EMPNO=7934");
  r = RunSession(TableSession("EMP", "emp", "2", "UpdateKey=EMPNO\n") + logon);
  EXPECT_EQ(r.exitCode, 0) << r.err << Log();
  EXPECT_EQ(Query(db, "select count(*) from emp"), std::vector<std::string>{"13"});
  EXPECT_EQ(Query(db, "select ENAME, SAL from emp where EMPNO=7839"), std::vector<std::string>{"KING|5000"});
  std::string log = Log();
  EXPECT_NE(log.find("1 row matched no row for the update key EMPNO and was not written."), std::string::npos)
      << log;
  EXPECT_NE(log.find("13 records    Elapsed: "), std::string::npos) << log;
  EXPECT_NE(log.find("Total Convert Records: 13"), std::string::npos) << log;
  // Upsert: the missing row comes back, the others are updated in place:
  // no row is deleted, and a column the run does not write keeps its value.
  Exec(db, "update emp set ENAME='Y'; alter table emp add column NOTE text; update emp set NOTE='kept';"
           "create table deleted (EMPNO); create trigger emp_deleted after delete on emp"
           " begin insert into deleted values (old.EMPNO); end");
  r = RunSession(TableSession("EMP", "emp", "3",
                              "UpdateKey=EMPNO\nDestFields=EMPNO,,|ENAME,,|JOB,,|MGR,,|HIREDATE,,|SAL,,|COMM,,|"
                              "DEPTNO,,\n") +
                 logon);
  EXPECT_EQ(r.exitCode, 0) << r.err << Log();
  EXPECT_EQ(Query(db, "select count(*), sum(ENAME='Y'), sum(NOTE='kept') from emp"),
            std::vector<std::string>{"14|0|13"});
  EXPECT_EQ(Query(db, "select count(*) from deleted"), std::vector<std::string>{"0"});
  EXPECT_NE(Log().find("Total Convert Records: 14"), std::string::npos) << Log();
  Exec(db, "drop trigger emp_deleted");
  // Append into a table with rows of the same keys: every row fails, the
  // item is not a success and the exit code says so.
  r = RunSession(TableSession("EMP", "emp", "0", "ErrorsToAllow=0\n") + logon);
  EXPECT_EQ(r.exitCode, 1) << r.err << Log();
  EXPECT_EQ(Query(db, "select count(*) from emp"), std::vector<std::string>{"14"});
}

// ---- row windows

TEST_F(CliTest, RowWindowSkipTwoLoadFive) {
  StartServer(
      "CREATE TABLE TEN (N NUMBER(4) PRIMARY KEY);\n"
      "INSERT INTO TEN VALUES (1);\nINSERT INTO TEN VALUES (2);\nINSERT INTO TEN VALUES (3);\n"
      "INSERT INTO TEN VALUES (4);\nINSERT INTO TEN VALUES (5);\nINSERT INTO TEN VALUES (6);\n"
      "INSERT INTO TEN VALUES (7);\nINSERT INTO TEN VALUES (8);\nINSERT INTO TEN VALUES (9);\n"
      "INSERT INTO TEN VALUES (10);\nCOMMIT;\n");
  const std::string db = Path("out.db");
  Exec(db, "CREATE TABLE ten (N INTEGER)");
  RunResult r = RunSession(
      TableSession("TEN", "ten", "0", "LoadRowsType=Part\nLoadRows=5\nSkipRows=2\n") + LogonSections(db));
  EXPECT_EQ(r.exitCode, 0) << r.err << Log();
  EXPECT_EQ(Query(db, "select group_concat(N) from (select N from ten order by N)"),
            std::vector<std::string>{"3,4,5,6,7"});
  EXPECT_NE(Log().find("5 records    Elapsed: "), std::string::npos) << Log();
}

// ---- errors to allow and the rejected-row file

TEST_F(CliTest, ErrorsToAllowStopsAndRejectedRowsAreWritten) {
  StartServer();
  const std::string db = Path("out.db");
  // Salaries above 2000 are refused by the destination.
  Exec(db, "CREATE TABLE emp (EMPNO INTEGER, ENAME VARCHAR(10), JOB VARCHAR(9), MGR INTEGER, HIREDATE TIMESTAMP,"
           " SAL NUMERIC(7,2) CHECK (SAL <= 2000), COMM NUMERIC(7,2), DEPTNO INTEGER)");
  const std::string logon = LogonSections(db);
  const std::string bad = home_ + "/Documents/Corvane/emp_bad.csv";
  // ErrorsToAllow 0: every row is tried; the 6 bad rows are in the file.
  RunResult r = RunSession(TableSession("EMP", "emp", "0", "ErrorsToAllow=0\n") + logon);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("run.log"), std::string::npos) << r.err;
  EXPECT_EQ(Query(db, "select count(*) from emp"), std::vector<std::string>{"8"});
  std::string csv = ReadAll(bad);
  int lines = 0;
  for (size_t p = 0; (p = csv.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
  EXPECT_EQ(lines, 6) << csv;
  EXPECT_NE(csv.find("\"JONES\""), std::string::npos) << csv;
  EXPECT_EQ(csv.find("\"SMITH\""), std::string::npos) << csv;
  EXPECT_NE(Log().find("Please see the Bad File: " + bad + "."), std::string::npos) << Log();
  EXPECT_NE(Log().find("6 rows can not convert."), std::string::npos) << Log();

  // ErrorsToAllow 2: the third failed row stops the item.
  Exec(db, "delete from emp");
  r = RunSession(TableSession("EMP", "emp", "0", "ErrorsToAllow=2\n") + logon);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(Log().find("Maxinum error count (2) exceeded. "), std::string::npos) << Log();
  csv = ReadAll(bad);
  lines = 0;
  for (size_t p = 0; (p = csv.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
  EXPECT_EQ(lines, 3) << csv;
}

// ---- query to table, many into one, all tables

TEST_F(CliTest, QueryToTable) {
  StartServer();
  const std::string db = Path("out.db");
  Exec(db, "CREATE TABLE q (DNAME VARCHAR(14), N INTEGER)");
  RunResult r = RunSession(
      "[Load]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\n"
      "SQL=select d.DNAME, count(e.EMPNO) N from SCOTT.DEPT d, SCOTT.EMP e where e.DEPTNO = d.DEPTNO group by "
      "d.DNAME\nMapColumns=0\nDestTable=q\nLoadType=0\n" +
          LogonSections(db),
      "ulq");
  EXPECT_EQ(r.exitCode, 0) << r.err << Log();
  EXPECT_EQ(Query(db, "select DNAME, N from q order by DNAME"),
            (std::vector<std::string>{"ACCOUNTING|3", "RESEARCH|5", "SALES|6"}));
}

TEST_F(CliTest, AllTablesToTablesCreatesTablesAndIndexes) {
  StartServer();
  const std::string db = Path("out.db");
  Exec(db, "CREATE TABLE dept (DEPTNO INTEGER, DNAME VARCHAR(14), LOC VARCHAR(13))");
  RunResult r = RunSession(
      "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema=SCOTT\n"
      "SelectedItems=EMP,DEPT,SALGRADE\nMapColumns=0\nDestSchema=\nLoadType=0\n"
      "TableMaps=-1;EMP;To Be Created|-1;DEPT;dept|-1;SALGRADE;To Be Created\n"
      "FieldsMaps=DEPT=-1;DEPTNO;DEPTNO;;0|-1;DNAME;DNAME;;0|-1;LOC;LOC;;0\n" +
          LogonSections(db),
      "ula");
  EXPECT_EQ(r.exitCode, 0) << r.err << Log();
  EXPECT_EQ(Query(db, "select count(*) from emp"), std::vector<std::string>{"14"});
  EXPECT_EQ(Query(db, "select count(*) from dept"), std::vector<std::string>{"4"});
  EXPECT_EQ(Query(db, "select count(*) from salgrade"), std::vector<std::string>{"5"});
  // The created EMP has the index of its primary key.
  EXPECT_NE(Query(db, "select count(*) from sqlite_master where type='index' and tbl_name like 'emp'"),
            std::vector<std::string>{"0"});
  const std::string log = Log();
  EXPECT_NE(log.find("Total 3 tables"), std::string::npos) << log;
  EXPECT_NE(log.find("Succeeded 3 tables"), std::string::npos) << log;
}

// A run over several tables, odd names among them, reads their columns and
// keys ahead: the created tables get their keys, and a table that fails in
// the middle (a destination without a field map) fails alone, with the
// tables before and after it committed and the summary as always.
TEST_F(CliTest, TablesToTablesWithAFailingTableInTheMiddle) {
  StartServer(
      "CREATE TABLE \"lower t\" (\"id\" NUMBER(4) PRIMARY KEY, \"it's\" VARCHAR2(10));\n"
      "INSERT INTO \"lower t\" VALUES (1, 'one');\nINSERT INTO \"lower t\" VALUES (2, 'two');\n"
      "CREATE TABLE NO_KEY (A NUMBER(3), B DATE);\nINSERT INTO NO_KEY VALUES (7, DATE '2020-02-29');\nCOMMIT;\n");
  const std::string db = Path("out.db");
  Exec(db, "CREATE TABLE clash (X INTEGER)");
  RunResult r = RunSession(
      "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema=SCOTT\n"
      "SelectedItems=\"lower t\",DEPT,NO_KEY,SALGRADE\nMapColumns=0\nDestSchema=\nLoadType=0\n"
      "TableMaps=-1;lower t;To Be Created|-1;DEPT;clash|-1;NO_KEY;To Be Created|-1;SALGRADE;To Be Created\n" +
          LogonSections(db),
      "ula");
  const std::string log = Log();
  EXPECT_NE(r.exitCode, 0) << r.err << log;
  EXPECT_EQ(Query(db, "select * from \"lower t\" order by 1"), (std::vector<std::string>{"1|one", "2|two"}));
  EXPECT_EQ(Query(db, "select count(*) from clash"), std::vector<std::string>{"0"});
  EXPECT_EQ(Query(db, "select A, B from no_key"), std::vector<std::string>{"7|2020-02-29 00:00:00"});
  EXPECT_EQ(Query(db, "select count(*) from salgrade"), std::vector<std::string>{"5"});
  EXPECT_EQ(Query(db, "select name from pragma_table_info('lower t') where pk > 0"), std::vector<std::string>{"id"});
  EXPECT_EQ(Query(db, "select count(*) from pragma_table_info('no_key') where pk > 0"), std::vector<std::string>{"0"});
  const std::string expect[] = {"Start Convert", "No field map is stored for source table \"DEPT\"",
                                "Total Convert Records: 8", "End Convert", "Total 4 tables", "Converted 4 tables",
                                "Succeeded 3 tables", "Failed (partly) 1 tables"};
  size_t at = 0;
  for (const std::string& line : expect) {
    const size_t found = log.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << log;
    if (found != std::string::npos) at = found;
  }
}

// Tables the run creates from the Oracle columns keep every row and value a
// SQLite column can hold: fractions in columns of NUMBER without precision
// (mapped to integer), infinities and the smallest double.
TEST_F(CliTest, AllTypesIntoCreatedTablesKeepEveryRow) {
  StartServer();
  const std::string db = Path("out.db");
  Exec(db, "CREATE TABLE other (X)");
  RunResult r = RunSession(
      "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema=SCOTT\n"
      "SelectedItems=ALL_TYPES,ALL_TYPES_LR\nMapColumns=0\nDestSchema=\nLoadType=0\n"
      "TableMaps=-1;ALL_TYPES;To Be Created|-1;ALL_TYPES_LR;To Be Created\n" +
          LogonSections(db),
      "ula");
  EXPECT_EQ(r.exitCode, 0) << r.err << Log();
  EXPECT_EQ(Query(db, "select count(*) from all_types"), std::vector<std::string>{"5"});
  EXPECT_EQ(Query(db, "select count(*) from all_types_lr"), std::vector<std::string>{"3"});
  EXPECT_EQ(Query(db, "select ID, typeof(C_NUMBER), C_NUMBER, C_VARCHAR2 from all_types where ID in (1, 5) order by ID"),
            (std::vector<std::string>{"1|real|123.45|hello", "5|null|<null>|<null>"}));
  EXPECT_EQ(Query(db, "select C_BINARY_DOUBLE > 1e308, C_BINARY_FLOAT > 1e308 from all_types where ID = 3"),
            std::vector<std::string>{"1|1"});
  EXPECT_EQ(Query(db, "select C_BINARY_DOUBLE = 5e-324 from all_types where ID = 4"), std::vector<std::string>{"1"});
  EXPECT_EQ(Log().find("is not a valid"), std::string::npos) << Log();
}

// A table with a column this program cannot read (an XMLTYPE) fails on its
// own in an all-tables run: the message names the column, its type and the
// way to copy it; the tables before and after it are copied.
TEST_F(CliTest, AllTablesGoOnPastAColumnThatCannotBeRead) {
  StartServer(
      "CREATE TABLE DOCS (ID NUMBER(4), DOC XMLTYPE);\n"
      "INSERT INTO DOCS VALUES (1, '<a>1</a>');\nCOMMIT;\n");
  const std::string db = Path("out.db");
  Exec(db, "CREATE TABLE other (X)");
  RunResult r = RunSession(
      "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema=SCOTT\n"
      "SelectedItems=DEPT,DOCS,SALGRADE\nMapColumns=0\nDestSchema=\nLoadType=0\n"
      "TableMaps=-1;DEPT;To Be Created|-1;DOCS;To Be Created|-1;SALGRADE;To Be Created\n" +
          LogonSections(db),
      "ula");
  EXPECT_EQ(Query(db, "select count(*) from dept"), std::vector<std::string>{"4"});
  EXPECT_EQ(Query(db, "select count(*) from salgrade"), std::vector<std::string>{"5"});
  const std::string log = Log();
  EXPECT_NE(log.find("Column \"DOC\" has Oracle type SYS.XMLTYPE, which this program cannot read. To copy it, use a "
                     "query source that selects XMLSERIALIZE(DOCUMENT \"DOC\" AS CLOB) AS \"DOC\"."),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Total 3 tables"), std::string::npos) << log;
  EXPECT_NE(log.find("Succeeded 2 tables"), std::string::npos) << log;
  EXPECT_NE(r.exitCode, 0) << r.err;
}

// An all-tables run asks the server once for each small table: the columns
// come from the dictionary read for the whole run, and the row count from the
// rows that came with the statement (no sample read, no count statement).
TEST_F(CliTest, AllTablesAskForEachSmallTableOnce) {
  corvane::testing::TScopedEnv debug("ORACLE_TEST_SERVER_DEBUG", "1");
  StartServer();
  const std::string db = Path("out.db");
  Exec(db, "CREATE TABLE other (X)");
  RunResult r = RunSession(
      "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema=SCOTT\n"
      "SelectedItems=DEPT,EMP,SALGRADE\nMapColumns=0\nDestSchema=\nLoadType=0\n"
      "TableMaps=-1;DEPT;To Be Created|-1;EMP;To Be Created|-1;SALGRADE;To Be Created\n" +
          LogonSections(db),
      "ula");
  EXPECT_EQ(r.exitCode, 0) << r.err << Log();
  EXPECT_EQ(Query(db, "select (select count(*) from dept), (select count(*) from emp), "
                      "(select count(*) from salgrade)"),
            std::vector<std::string>{"4|14|5"});
  EXPECT_NE(Log().find("14 records    Elapsed: "), std::string::npos) << Log();
  EXPECT_NE(Log().find("Total Convert Records: 23"), std::string::npos) << Log();
  // Loading the session reads the first table's sample once, as the wizard
  // shows it; the run itself reads each table with its copy statement only.
  std::map<std::string, int> statements;
  int samples = 0;
  std::istringstream requests(server_->ErrorOutput());
  for (std::string line; std::getline(requests, line);) {
    if (line.find("request execute") == std::string::npos) continue;
    if (line.find("ROWNUM") != std::string::npos) ++samples;
    EXPECT_EQ(line.find("count("), std::string::npos) << line;
    for (const char* table : {"DEPT", "EMP", "SALGRADE"}) {
      if (line.find("\"SCOTT\".\"" + std::string(table) + "\"") != std::string::npos) ++statements[table];
    }
  }
  EXPECT_EQ(samples, 1);
  EXPECT_EQ(statements, (std::map<std::string, int>{{"DEPT", 2}, {"EMP", 1}, {"SALGRADE", 1}}));
}

TEST_F(CliTest, SimilarTablesIntoOneReplacesOnce) {
  StartServer(
      "CREATE TABLE EMP_A (EMPNO NUMBER(4), ENAME VARCHAR2(10));\n"
      "CREATE TABLE EMP_B (EMPNO NUMBER(4), ENAME VARCHAR2(10));\n"
      "CREATE TABLE EMP_C (EMPNO NUMBER(4), ENAME VARCHAR2(10));\n"
      "INSERT INTO EMP_A VALUES (1, 'A1');\nINSERT INTO EMP_A VALUES (2, 'A2');\n"
      "INSERT INTO EMP_B VALUES (3, 'B1');\nINSERT INTO EMP_C VALUES (4, 'C1');\n"
      "INSERT INTO EMP_C VALUES (5, 'C2');\nCOMMIT;\n");
  const std::string db = Path("out.db");
  Exec(db, "CREATE TABLE emp (EMPNO INTEGER, ENAME VARCHAR(10)); INSERT INTO emp VALUES (99, 'OLD')");
  RunResult r = RunSession(
      "[Load]\nConvertType=TableSetToTable\nSourceType=TableSet\nDestType=Table\nSourceSchema=SCOTT\n"
      "SelectedItems=EMP_A,EMP_B,EMP_C\nMapColumns=0\nDestTable=emp\nLoadType=1\n" +
          LogonSections(db),
      "uls");
  EXPECT_EQ(r.exitCode, 0) << r.err << Log();
  // Replace emptied the table once, before the first item.
  EXPECT_EQ(Query(db, "select group_concat(EMPNO) from (select EMPNO from emp order by EMPNO)"),
            std::vector<std::string>{"1,2,3,4,5"});
  EXPECT_NE(Log().find("Total Convert Records: 5"), std::string::npos) << Log();
  EXPECT_NE(Log().find("Total 3 tables"), std::string::npos) << Log();
}

TEST_F(CliTest, SqlScriptOutputInsteadOfWrites) {
  StartServer();
  const std::string db = Path("out.db");
  Exec(db, kEmpTable);
  const std::string script = Path("emp.sql");
  RunResult r = RunSession(TableSession("EMP", "emp", "0", "SaveToSqlFile=" + script + "\nSqlToSqlEncoding=UTF-8\n") +
                           LogonSections(db));
  EXPECT_EQ(r.exitCode, 0) << r.err << Log();
  // Nothing is written to the table; the script holds one INSERT per row.
  EXPECT_EQ(Query(db, "select count(*) from emp"), std::vector<std::string>{"0"});
  const std::string text = ReadAll(script);
  size_t inserts = 0;
  for (size_t p = 0; (p = text.find("insert into [emp]", p)) != std::string::npos; ++p) ++inserts;
  EXPECT_EQ(inserts, 14u) << text.substr(0, 500);
  EXPECT_NE(text.find("'MILLER'"), std::string::npos);
}

// ---- command line: logon keys, workspace, SQL files, exit codes

TEST_F(CliTest, CommandLineLogonKeysWinOverSessionSections) {
  StartServer();
  const std::string db = Path("out.db");
  const std::string other = Path("other.db");
  Exec(db, kEmpTable);
  Exec(other, kEmpTable);
  // The session's own TargetDB names `other`; the command line names `db`.
  std::vector<std::string> logon = CmdLogon(db);
  RunResult r = RunSession(TableSession("EMP", "emp", "0") + LogonSections(other), "uld", logon);
  EXPECT_EQ(r.exitCode, 0) << r.err << Log();
  EXPECT_EQ(Query(db, "select count(*) from emp"), std::vector<std::string>{"14"});
  EXPECT_EQ(Query(other, "select count(*) from emp"), std::vector<std::string>{"0"});
  // An argument named like "server" alone selects the command-line logon,
  // which then lacks the Oracle database: the logon fails.
  r = RunSession(TableSession("EMP", "emp", "0") + LogonSections(other), "uld", {"myserver=1"});
  EXPECT_EQ(r.exitCode, 1) << r.err << Log();
  EXPECT_NE(r.err.find("logon"), std::string::npos) << r.err;
}

TEST_F(CliTest, WorkspaceWithCrLfAndMissingSecondLine) {
  StartServer();
  const std::string db = Path("out.db");
  Exec(db, kEmpTable);
  Exec(db, "CREATE TABLE dept (DEPTNO INTEGER, DNAME VARCHAR(14), LOC VARCHAR(13))");
  WriteText(Path("a.uld"), TableSession("EMP", "emp", "0") + LogonSections(db));
  WriteText(Path("c.uld"), TableSession("DEPT", "dept", "0") + LogonSections(db));
  WriteText(Path("w.txt"), Path("a.uld") + "\r\n" + Path("missing.uld") + "\r\n" + Path("c.uld") + "\r\n");
  RunResult r = Run({"workspace=" + Path("w.txt"), "session=" + Path("a.uld"), "logfile=" + Path("run.log")});
  EXPECT_EQ(r.exitCode, 1) << r.err << Log();
  EXPECT_NE(r.err.find("missing.uld"), std::string::npos) << r.err;
  EXPECT_EQ(Query(db, "select count(*) from emp"), std::vector<std::string>{"14"});
  EXPECT_EQ(Query(db, "select count(*) from dept"), std::vector<std::string>{"4"});
  EXPECT_NE(Log().find("session file: " + Path("missing.uld") + " not exists."), std::string::npos) << Log();
}

TEST_F(CliTest, SqlFilesOnEitherSide) {
  StartServer("CREATE TABLE T1 (N NUMBER);\nCOMMIT;\n");
  const std::string db = Path("out.db");
  Exec(db, "CREATE TABLE t (N INTEGER)");
  std::vector<std::string> logon = CmdLogon(db);
  // dest_sql: the destination; a UTF-8 BOM is dropped.
  WriteText(Path("d.sql"), "\xEF\xBB\xBFinsert into t values (1);\ninsert into t values (2);\n");
  std::vector<std::string> args = logon;
  args.push_back("dest_sql=" + Path("d.sql"));
  args.push_back("logfile=" + Path("run.log"));
  RunResult r = Run(args);
  EXPECT_EQ(r.exitCode, 0) << r.err << Log();
  EXPECT_EQ(Query(db, "select count(*) from t"), std::vector<std::string>{"2"});
  EXPECT_NE(Log().find("start execute sql."), std::string::npos);
  EXPECT_NE(Log().find("end execute sql."), std::string::npos);
  // sql=: the source when there is one; a statement the source refuses is
  // an error and a non-zero exit.
  WriteText(Path("s.sql"), "insert into t values (3);\n");
  args = logon;
  args.push_back("sql=" + Path("s.sql"));
  args.push_back("logfile=" + Path("run.log"));
  r = Run(args);
  EXPECT_EQ(r.exitCode, 1) << r.err << Log();
  EXPECT_NE(Log().find("exception: "), std::string::npos) << Log();
  EXPECT_EQ(Query(db, "select count(*) from t"), std::vector<std::string>{"2"});
  // source_sql: runs on Oracle.
  WriteText(Path("o.sql"), "insert into T1 values (5);\ncommit;\n");
  args = logon;
  args.push_back("source_sql=" + Path("o.sql"));
  r = Run(args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(CliTest, ExitCodesAndTheStderrLine) {
  // Nothing to run: 2, before any logon.
  RunResult r = Run({"anything=1"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("nothing to run"), std::string::npos) << r.err;
  // One argument that is not a session file stays unattended (only a session
  // file alone opens the main window).
  r = Run({Path("notes.txt")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("nothing to run"), std::string::npos) << r.err;
  // A missing session file (with a reachable logon): 1 and one line naming
  // the file and the log.
  StartServer();
  Exec(Path("out.db"), "CREATE TABLE t (N INTEGER)");
  std::vector<std::string> args = CmdLogon(Path("out.db"));
  args.push_back("session=" + Path("nope.uld"));
  args.push_back("logfile=" + Path("run.log"));
  r = Run(args);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("nope.uld"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(Path("run.log")), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // A destination logon that fails stops the run.
  args = {"oracle_username=scott", "oracle_password=tiger", "oracle_database=" + server_->HostPortName(),
          "sqlite_database=/nonexistent-dir/x.db", "sql=" + Path("nope.sql"), "logfile=" + Path("run.log")};
  r = Run(args);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(Log().find("start execute sql."), std::string::npos) << Log();
}

// ---- faults

TEST_F(CliTest, DropMidFetchFailsTheItemAndReportsNothingUnstored) {
  StartServer("", {"--rows", "3000", "--fault", "drop-mid-fetch"});
  const std::string db = Path("out.db");
  Exec(db,
       "CREATE TABLE big (ID INTEGER, NAME VARCHAR(40), AMOUNT NUMERIC(12,2), QTY NUMERIC, CREATED TIMESTAMP,"
       " UPDATED_AT TIMESTAMP, CODE CHAR(8), RATIO DOUBLE, NOTE VARCHAR(200), FLAG INTEGER)");
  RunResult r = RunSession(TableSession("BIG", "big", "0") + LogonSections(db));
  EXPECT_EQ(r.exitCode, 1) << r.err << Log();
  const std::string log = Log();
  EXPECT_NE(log.find("Convert Failed"), std::string::npos) << log;
  EXPECT_EQ(log.find("3000 records"), std::string::npos) << log;
  EXPECT_NE(log.find("Total Convert Records: 0"), std::string::npos) << log;
  // Whatever is in the file is whole rows.
  for (const std::string& row : Query(db, "select count(*) from big where ID is null or NAME is null or CODE is null"))
    EXPECT_EQ(row, "0");
}

// ---- the rejected-row file, value by value

// Where a and b first differ, with a little of each around it: a 100,000
// character value must not flood the output.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (i == a.size() && i == b.size()) return "";
  const size_t from = i < 40 ? 0 : i - 40;
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
         std::to_string(i) + ":\n  " + a.substr(from, 120) + "\n  " + b.substr(from, 120);
}

// Every row of this source is refused by the destination, so the file
// holds each value exactly as it was read: dates, numbers, NULL beside an
// empty text, quotes, commas, line breaks, characters beyond ASCII and a
// value of 100,000 characters.
TEST_F(CliTest, RejectedRowFileHoldsEveryValueAsRead) {
  StartServer(
      "CREATE TABLE REJECTS (ID NUMBER(4) PRIMARY KEY, D DATE, TS TIMESTAMP(6), AMOUNT NUMBER(12,3),"
      " RATIO BINARY_DOUBLE, NAME VARCHAR2(40), NOTE CLOB);\n"
      "INSERT INTO REJECTS VALUES (1, TO_DATE('2024-02-29 13:14:15', 'YYYY-MM-DD HH24:MI:SS'),"
      " TIMESTAMP '2024-02-29 23:59:58.123456', -1234.5, 0.1, 'Zoe \"quoted\", comma', EMPTY_CLOB());\n"
      "INSERT INTO REJECTS VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL);\n"
      "INSERT INTO REJECTS VALUES (3, DATE '1900-01-01', TIMESTAMP '1999-12-31 00:00:00', 0, 1e-7,"
      " '\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80', RPAD(TO_CLOB('x'), 100000, 'yz'));\n"
      "INSERT INTO REJECTS VALUES (4, DATE '2024-01-01', NULL, 42, NULL, ' ',"
      " TO_CLOB('line1' || CHR(13) || CHR(10) || 'line2'));\n"
      "COMMIT;\n");
  const std::string db = Path("out.db");
  Exec(db, "CREATE TABLE rejects (ID INTEGER CHECK (ID < 0), D TIMESTAMP, TS TIMESTAMP, AMOUNT NUMERIC,"
           " RATIO DOUBLE, NAME TEXT, NOTE TEXT)");
  RunResult r = RunSession(TableSession("REJECTS", "rejects", "0", "ErrorsToAllow=0\n") + LogonSections(db));
  EXPECT_EQ(r.exitCode, 1) << r.err << Log();
  EXPECT_EQ(Query(db, "select count(*) from rejects"), std::vector<std::string>{"0"});
  std::string longValue = "x";
  while (longValue.size() < 100000) longValue += "yz";
  longValue.resize(100000);
  // A NULL and an empty CLOB both read as the empty text; line breaks in a
  // value become blanks, so that each row stays on one line.
  const std::string expected =
      "\xEF\xBB\xBF"
      "\"1\",\"2024-02-29 13:14:15\",\"2024-02-29 23:59:58.123456\",\"-1234.5\",\"0.1\",\"Zoe \"\"quoted\"\", comma\",\"\"\r\n"
      "\"2\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
      "\"3\",\"1900-01-01 00:00:00\",\"1999-12-31 00:00:00.000\",\"0\",\"1e-07\","
      "\"\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80\",\"" +
      longValue +
      "\"\r\n"
      "\"4\",\"2024-01-01 00:00:00\",\"\",\"42\",\"\",\" \",\"line1 line2\"\r\n";
  const std::string csv = ReadAll(home_ + "/Documents/Corvane/rejects_bad.csv");
  EXPECT_EQ(FirstDifference(csv, expected), "");
  EXPECT_NE(Log().find("4 rows can not convert."), std::string::npos) << Log();
}

// ---- names that need quoting on both sides

// A table and columns named in lower case, with blanks and letters beyond
// ASCII, copied into a table of the same names and into one the run creates.
TEST_F(CliTest, QuotedLowerCaseNonAsciiNamesWithBlanks) {
  StartServer(
      "CREATE TABLE \"odd t\xC3\xA4" "ble \xC3\xBC\" (\"first col\" NUMBER(4), \"\xC3\xBCmlaut n\xC3\xA4me\" VARCHAR2(20),"
      " \"lower\" VARCHAR2(5));\n"
      "INSERT INTO \"odd t\xC3\xA4" "ble \xC3\xBC\" VALUES (1, '\xC3\xA9\xC3\xA9n', 'a');\n"
      "INSERT INTO \"odd t\xC3\xA4" "ble \xC3\xBC\" VALUES (2, NULL, 'b');\n"
      "COMMIT;\n");
  const std::string table = "odd t\xC3\xA4" "ble \xC3\xBC";
  const std::string db = Path("out.db");
  Exec(db, "CREATE TABLE \"" + table + "\" (\"first col\" INTEGER, \"\xC3\xBCmlaut n\xC3\xA4me\" TEXT, \"lower\" TEXT)");
  RunResult r = RunSession(TableSession(table, table, "0") + LogonSections(db));
  EXPECT_EQ(r.exitCode, 0) << r.err << Log();
  const std::vector<std::string> rows{"1|\xC3\xA9\xC3\xA9n|a", "2|<null>|b"};
  EXPECT_EQ(Query(db, "select * from \"" + table + "\" order by 1"), rows);

  const std::string created = Path("created.db");
  Exec(created, "CREATE TABLE other (X)");
  r = RunSession(
      "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema=SCOTT\n"
      "SelectedItems=\"" + table + "\"\nMapColumns=0\nDestSchema=\nLoadType=0\n"
      "TableMaps=-1;" + table + ";To Be Created\n" + LogonSections(created),
      "ula");
  EXPECT_EQ(r.exitCode, 0) << r.err << Log();
  EXPECT_EQ(Query(created, "select group_concat(name, '|') from pragma_table_info('" + table + "')"),
            std::vector<std::string>{"first col|\xC3\xBCmlaut n\xC3\xA4me|lower"});
  EXPECT_EQ(Query(created, "select * from \"" + table + "\" order by 1"), rows);
}

// ---- dates and times in the session time zone

// The offset, in minutes, of the session time zone our client sends at
// logon, at the UTC instant `utc`: ORA_SDTZ when it is set (an offset or a
// region), else the local zone's offset at logon time.
int SessionOffsetMinutes(time_t utc) {
  const char* sdtz = std::getenv("ORA_SDTZ");
  if (sdtz == nullptr || *sdtz == '\0') {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return static_cast<int>(local.tm_gmtoff / 60);
  }
  const std::string zone = sdtz;
  if (zone[0] == '+' || zone[0] == '-') {
    const int minutes = std::stoi(zone.substr(1, 2)) * 60 + std::stoi(zone.substr(4, 2));
    return zone[0] == '-' ? -minutes : minutes;
  }
  const char* tz = std::getenv("TZ");
  const std::string saved = tz ? tz : "";
  setenv("TZ", zone.c_str(), 1);
  tzset();
  tm there{};
  localtime_r(&utc, &there);
  if (tz) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
  return static_cast<int>(there.tm_gmtoff / 60);
}

std::string UtcText(time_t t) {
  tm u{};
  gmtime_r(&t, &u);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &u);
  return buf;
}

// DATE, TIMESTAMP and TIMESTAMP WITH TIME ZONE values arrive as they are
// stored whatever zone the program and the session run in; a TIMESTAMP WITH
// LOCAL TIME ZONE value arrives as the session sees it. The suite also runs
// under a zone that is not UTC (see CMakeLists.txt).
TEST_F(CliTest, DatesAndTimesKeepTheirValuesInEveryZone) {
  StartServer(
      "CREATE TABLE WHEN_ (ID NUMBER(2), D DATE, TS TIMESTAMP(6), TSTZ TIMESTAMP(6) WITH TIME ZONE,"
      " LTZ TIMESTAMP(6) WITH LOCAL TIME ZONE);\n"
      "INSERT INTO WHEN_ VALUES (1, TO_DATE('2024-01-15 01:02:03', 'YYYY-MM-DD HH24:MI:SS'),"
      " TIMESTAMP '2024-01-15 23:34:56.5', TIMESTAMP '2024-01-15 12:34:56 +02:00',"
      " TIMESTAMP '2024-01-15 12:00:00 +00:00');\n"
      "INSERT INTO WHEN_ VALUES (2, TO_DATE('2024-07-01 00:00:00', 'YYYY-MM-DD HH24:MI:SS'),"
      " TIMESTAMP '2024-03-10 02:30:00', TIMESTAMP '2024-07-01 00:00:00 -05:00',"
      " TIMESTAMP '2024-07-01 23:30:00 +00:00');\n"
      "COMMIT;\n");
  const std::string db = Path("out.db");
  Exec(db, "CREATE TABLE when_ (ID INTEGER, D TEXT, TS TEXT, TSTZ TEXT, LTZ TEXT)");
  RunResult r = RunSession(TableSession("WHEN_", "when_", "0") + LogonSections(db));
  EXPECT_EQ(r.exitCode, 0) << r.err << Log();
  const time_t ltz1 = 1705320000;  // 2024-01-15 12:00:00 UTC
  const time_t ltz2 = 1719876600;  // 2024-07-01 23:30:00 UTC
  EXPECT_EQ(Query(db, "select ID, D, TS, TSTZ, LTZ from when_ order by ID"),
            (std::vector<std::string>{
                "1|2024-01-15 01:02:03|2024-01-15 23:34:56.500|2024-01-15 12:34:56.000 +02:00|" +
                    UtcText(ltz1 + SessionOffsetMinutes(ltz1) * 60) + ".000",
                "2|2024-07-01 00:00:00|2024-03-10 02:30:00.000|2024-07-01 00:00:00.000 -05:00|" +
                    UtcText(ltz2 + SessionOffsetMinutes(ltz2) * 60) + ".000"}))
      << "TZ=" << (std::getenv("TZ") ? std::getenv("TZ") : "") << " ORA_SDTZ="
      << (std::getenv("ORA_SDTZ") ? std::getenv("ORA_SDTZ") : "");
}

// ---- ALL_TYPES against the conformance table

// One value as SQLite holds it: its storage class ("null", "integer",
// "real", "text", "blob") and its bytes.
struct TStoredValue {
  std::string Type;
  std::string Bytes;
};

// Every row of a query, each value with its storage class.
std::vector<std::vector<TStoredValue>> StoredRows(const std::string& file, const std::string& sql) {
  std::vector<std::vector<TStoredValue>> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    ADD_FAILURE() << "cannot open " << file;
    return rows;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db) << ": " << sql;
    sqlite3_close(db);
    return rows;
  }
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::vector<TStoredValue>& row = rows.emplace_back();
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      TStoredValue v;
      switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL: v.Type = "null"; break;
        case SQLITE_INTEGER: v.Type = "integer"; break;
        case SQLITE_FLOAT: v.Type = "real"; break;
        case SQLITE_BLOB: v.Type = "blob"; break;
        default: v.Type = "text"; break;
      }
      if (v.Type == "blob") {
        const void* p = sqlite3_column_blob(st, i);
        v.Bytes.assign(static_cast<const char*>(p), p ? size_t(sqlite3_column_bytes(st, i)) : 0);
      } else if (v.Type != "null") {
        const unsigned char* t = sqlite3_column_text(st, i);
        v.Bytes.assign(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(st, i)));
      }
      row.push_back(std::move(v));
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

// What the conformance table records for one value: NULL, a text, bytes, or
// a binary floating point number (its text, "Infinity" included).
struct TConformanceValue {
  char Kind = 'N';  // N null, T text, B bytes, D double
  std::string Value;
};

std::string FromBase64(const std::string& b64) {
  static const std::string kTable = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  int val = 0, bits = -8;
  for (char ch : b64) {
    const size_t p = kTable.find(ch);
    if (p == std::string::npos) break;
    val = (val << 6) + int(p);
    bits += 6;
    if (bits >= 0) {
      out += char((val >> bits) & 0xFF);
      bits -= 8;
    }
  }
  return out;
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// The fraction of the second without its trailing zeros (and without the
// "." when nothing is left): "…07.123457000" and "…07.123457" are the same
// instant, written to different widths.
std::string TrimFraction(const std::string& t) {
  const size_t colon = t.rfind(':', t.find(' ', 11));
  const size_t dot = t.find('.', colon == std::string::npos ? 0 : colon);
  if (dot == std::string::npos) return t;
  size_t end = dot + 1;
  while (end < t.size() && t[end] >= '0' && t[end] <= '9') ++end;
  size_t last = end;
  while (last > dot + 1 && t[last - 1] == '0') --last;
  if (last == dot + 1) last = dot;
  return t.substr(0, last) + t.substr(end);
}

class CliAllTypesTest : public CliTest {
 protected:
  // table name -> rows (in ID order) -> column name -> value.
  using TRows = std::vector<std::map<std::string, TConformanceValue>>;

  TRows Conformance(const std::string& table) {
    const std::string script = Path("expect.js");
    WriteText(script,
              "const d = require(process.argv[2]); const t = d.tables.find(x => x.name === process.argv[3]);\n"
              "const b64 = (s) => Buffer.from(s).toString('base64');\n"
              "t.rows.forEach((row, r) => t.columns.forEach((c, i) => { const v = row[i]; let k, s;\n"
              "  if (v === null) { k = 'N'; s = ''; }\n"
              "  else if (typeof v === 'object' && v.hex !== undefined) { k = 'B'; s = Buffer.from(v.hex, 'hex'); }\n"
              "  else if (typeof v === 'object' && v.double !== undefined) { k = 'D'; s = v.double; }\n"
              "  else if (typeof v === 'number') { k = 'D'; s = String(v); }\n"
              "  else { k = 'T'; s = String(v); }\n"
              "  process.stdout.write(r + '\\t' + c.name + '\\t' + k + '\\t' + b64(s) + '\\n'); }));\n");
    const std::string out = Path("expect-" + table + ".txt");
    const std::string cmd = "node '" + script + "' '" + corvane::testing::SourceDir() +
                            "/tests/oracle-server/sql/all_types.json' '" + table + "' > '" + out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    TRows rows;
    std::istringstream lines(ReadAll(out));
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream f(line);
      std::string row, column, kind, b64;
      std::getline(f, row, '\t');
      std::getline(f, column, '\t');
      std::getline(f, kind, '\t');
      std::getline(f, b64, '\t');
      const size_t r = std::stoul(row);
      if (rows.size() <= r) rows.resize(r + 1);
      rows[r][column] = TConformanceValue{kind[0], FromBase64(b64)};
    }
    return rows;
  }

  // Compares the copied rows (ID order, columns as named) with the
  // conformance table; returns the number of values compared.
  int Compare(const std::string& db, const std::string& table, const std::string& destTable,
              const std::vector<std::string>& columns) {
    const TRows want = Conformance(table);
    std::string select = "select ";
    for (size_t i = 0; i < columns.size(); ++i) select += (i ? ", " : "") + columns[i];
    const auto have = StoredRows(db, select + " from " + destTable + " order by ID");
    EXPECT_EQ(have.size(), want.size()) << table;
    int compared = 0;
    for (size_t r = 0; r < std::min(have.size(), want.size()); ++r) {
      for (size_t c = 0; c < columns.size(); ++c) {
        const std::string& name = columns[c];
        SCOPED_TRACE(table + " row " + std::to_string(r + 1) + " " + name);
        auto it = want[r].find(name);
        if (it == want[r].end()) {
          ADD_FAILURE() << "no such column in the conformance table";
          continue;
        }
        CompareValue(name, it->second, have[r][c]);
        ++compared;
      }
    }
    return compared;
  }

  static void CompareValue(const std::string& column, const TConformanceValue& want, const TStoredValue& have) {
    switch (want.Kind) {
      case 'N':
        EXPECT_EQ(have.Type, "null") << Hex(have.Bytes);
        return;
      case 'B':
        // Bytes stay bytes, every one of them; an empty LOB is a blob of
        // no bytes, not NULL.
        EXPECT_EQ(have.Type, "blob");
        EXPECT_EQ(Hex(have.Bytes), Hex(want.Value));
        return;
      case 'D': {
        // Binary floating point: the same double, whichever of its shortest
        // texts each side wrote ("inf" / "Infinity", exponent forms).
        ASSERT_EQ(have.Type, "text");
        const double h = std::strtod(have.Bytes.c_str(), nullptr);
        const double w = std::strtod(want.Value.c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&h, &w, sizeof h), 0) << have.Bytes << " vs " << want.Value;
        return;
      }
      default:
        break;
    }
    if (column == "ID") {
      EXPECT_EQ(have.Bytes, want.Value);
      return;
    }
    ASSERT_EQ(have.Type, "text") << Hex(have.Bytes);
    std::string h = have.Bytes;
    std::string w = want.Value;
    if (column == "C_TIMESTAMP" || column == "C_TSTZ" || column == "C_TSLTZ") {
      h = TrimFraction(h);
      w = TrimFraction(w);
    }
    if (column == "C_TSTZ") {
      // The reader writes an offset east of Greenwich without its "+"
      // (" 05:30"); west of it with "-".
      if (h.size() > 6 && h[h.size() - 6] == ' ' && h[h.size() - 3] == ':') h.insert(h.size() - 5, "+");
      // A value stored with a time zone region arrives as its local time
      // and the region's offset at that instant (New York in June 2000 is
      // four hours west of Greenwich).
      const std::string region = " America/New_York";
      if (w.size() > region.size() && w.compare(w.size() - region.size(), region.size(), region) == 0 &&
          w.rfind("2000-06-15 ", 0) == 0)
        w = w.substr(0, w.size() - region.size()) + " -04:00";
    }
    EXPECT_EQ(h, w);
  }
};

// Every column of ALL_TYPES and ALL_TYPES_LR copied with "select *" into
// declared SQLite columns (text, RAW and LOB bytes into BLOB), compared with
// what node-oracledb reads from the same server: NULL stays NULL, numbers and
// dates keep every digit, bytes and LOBs are byte-equal.
TEST_F(CliAllTypesTest, AllTypesValuesMatchTheConformanceTable) {
  StartServer();
  const std::string db = Path("out.db");
  const std::vector<std::string> columns = {
      "ID",          "C_VARCHAR2", "C_CHAR", "C_NVARCHAR2", "C_NCHAR", "C_NUMBER", "C_NUMBER_12_2", "C_FLOAT",
      "C_BINARY_FLOAT", "C_BINARY_DOUBLE", "C_DATE", "C_TIMESTAMP", "C_TSTZ", "C_TSLTZ", "C_IYM", "C_IDS",
      "C_RAW",       "C_LONG",     "C_CLOB", "C_NCLOB",     "C_BLOB",  "C_ROWID"};
  std::string create = "CREATE TABLE t (";
  for (const std::string& c : columns) {
    create += (c == "ID" ? "" : ", ") + c +
              (c == "ID" ? " INTEGER" : c == "C_RAW" || c == "C_BLOB" ? " BLOB" : " TEXT");
  }
  Exec(db, create + ")");
  Exec(db, "CREATE TABLE lr (ID INTEGER, C_LONG_RAW BLOB)");
  RunResult r = RunSession("[Load]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\n"
                           "SQL=SELECT * FROM SCOTT.ALL_TYPES\nMapColumns=0\nDestTable=t\nLoadType=0\n" +
                               LogonSections(db),
                           "ulq");
  ASSERT_EQ(r.exitCode, 0) << r.err << Log();
  r = RunSession(TableSession("ALL_TYPES_LR", "lr", "0") + LogonSections(db));
  ASSERT_EQ(r.exitCode, 0) << r.err << Log();
  EXPECT_EQ(Compare(db, "ALL_TYPES", "t", columns), 5 * 22);
  EXPECT_EQ(Compare(db, "ALL_TYPES_LR", "lr", {"ID", "C_LONG_RAW"}), 3 * 2);
}

// RAW into a text column keeps its text form, upper-case hexadecimal; into a
// column without a declared type it is bytes.
TEST_F(CliAllTypesTest, RawIntoTextIsHexAndIntoUntypedIsBytes) {
  StartServer();
  const std::string db = Path("out.db");
  Exec(db, "CREATE TABLE t (ID INTEGER, C_RAW TEXT, C_RAW2)");
  RunResult r = RunSession("[Load]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\n"
                           "SQL=SELECT ID, C_RAW, C_RAW FROM SCOTT.ALL_TYPES\nMapColumns=0\nDestTable=t\nLoadType=0\n" +
                               LogonSections(db),
                           "ulq");
  ASSERT_EQ(r.exitCode, 0) << r.err << Log();
  const auto rows = StoredRows(db, "select ID, C_RAW, C_RAW2 from t order by ID");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0][1].Type, "text");
  EXPECT_EQ(rows[0][1].Bytes, "DEADBEEF");
  EXPECT_EQ(rows[0][2].Type, "blob");
  EXPECT_EQ(Hex(rows[0][2].Bytes), "DEADBEEF");
  EXPECT_EQ(rows[2][1].Bytes, "00");
  EXPECT_EQ(rows[3][1].Bytes, "FF");
  EXPECT_EQ(Hex(rows[3][2].Bytes), "FF");
  EXPECT_EQ(rows[4][1].Type, "null");
  EXPECT_EQ(rows[4][2].Type, "null");
}

}  // namespace
