// Test support for the session model: a source and a destination SQLite
// database installed as the process's two database sides, with the
// product's session object factory. Header only; included by tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/GlobalStores.h"
#include "dataflow/ConvertClassInit.h"
#include "dataflow/DBConvertObjectFactory.h"
#include "db/DBLogon.h"
#include "db/access/Connection.h"
#include "engine/DBToDBSessionObjectFactory.h"
#include "schema/DBClassInit.h"
#include "schema/DBObjectFactory.h"
#include "testing/TempDir.h"

namespace corvane::testing {

// The product's classes, registered once per test program.
inline void RegisterSessionTestClasses() {
  RegisterSqliteDBClasses();
  RegisterSqliteConvertClasses();
  RegisterSessionModelClasses();
}

// Creates (or opens) an SQLite file and runs the statements on it.
inline void ExecOnFile(const std::string& file, const std::vector<std::string>& statements) {
  TConnection c("SQLite");
  c.SetDatabase(file);
  c.SetProviderOption("ForceCreateDatabase", "True");
  c.Connect();
  c.ExecSql("BEGIN");
  for (const auto& sql : statements) c.ExecSql(sql);
  c.ExecSql("COMMIT");
  c.Disconnect();
}

// One database side: an SQLite file logged on through its object factory.
struct TestSide {
  std::unique_ptr<TDBObjectFactory> database;
  std::unique_ptr<TDBConvertObjectFactory> convert;

  void Open(const std::string& file) {
    database = std::make_unique<TDBObjectFactory>("Sqlite");
    database->GetDBLogon().LogonByCmdLine(TStringList{"sqlite_database=" + file});
    convert = std::make_unique<TDBConvertObjectFactory>(&database->GetConnection());
  }
};

// The two sides installed in the global stores for the life of the object.
// Without databases only the factory is there: models then have nothing to
// refresh from.
class SessionTestDatabases {
 public:
  SessionTestDatabases() { RegisterSessionTestClasses(); }
  ~SessionTestDatabases() {
    SourceDBObjectFactory = nullptr;
    DestDBObjectFactory = nullptr;
    SourceDBConvertObjectFactory = nullptr;
    DestDBConvertObjectFactory = nullptr;
  }

  void Open(const std::vector<std::string>& sourceSql, const std::vector<std::string>& destSql) {
    ExecOnFile(SourceFile(), sourceSql);
    ExecOnFile(DestFile(), destSql);
    source.Open(SourceFile());
    dest.Open(DestFile());
    SourceDBObjectFactory = source.database.get();
    DestDBObjectFactory = dest.database.get();
    SourceDBConvertObjectFactory = source.convert.get();
    DestDBConvertObjectFactory = dest.convert.get();
  }

  std::string SourceFile() const { return dir.File("source.db"); }
  std::string DestFile() const { return dir.File("dest.db"); }
  std::string File(const std::string& name) const { return dir.File(name); }
  TConnection& DestConnection() const { return dest.database->GetConnection(); }
  TConnection& SourceConnection() const { return source.database->GetConnection(); }

  TempDir dir;
  TestSide source;
  TestSide dest;
  TDBToDBSessionObjectFactory factory;
};

// The sample schema of the tests: EMP, DEPT and BONUS as in the classic
// demonstration schema, EMP_OLD shaped like EMP, and NUMS with rows 1 to 10.
inline std::vector<std::string> SampleSourceSql() {
  std::vector<std::string> sql = {
      "CREATE TABLE EMP (EMPNO INTEGER, ENAME VARCHAR(10), HIREDATE DATE, SAL NUMERIC(7,2))",
      "INSERT INTO EMP VALUES (7369, 'SMITH', '1980-12-17', 800), (7499, 'ALLEN', '1981-02-20', 1600),"
      " (7521, 'WARD', '1981-02-22', 1250)",
      "CREATE TABLE EMP_OLD (EMPNO INTEGER, ENAME VARCHAR(10), HIREDATE DATE, SAL NUMERIC(7,2))",
      "INSERT INTO EMP_OLD VALUES (7000, 'OLD', '1970-01-01', 100)",
      "CREATE TABLE DEPT (DEPTNO INTEGER, DNAME VARCHAR(14), LOC VARCHAR(13))",
      "INSERT INTO DEPT VALUES (10, 'ACCOUNTING', 'NEW YORK'), (20, 'RESEARCH', 'DALLAS')",
      "CREATE TABLE BONUS (ENAME VARCHAR(10), JOB VARCHAR(9), SAL NUMERIC(7,2), COMM NUMERIC(7,2))",
      "INSERT INTO BONUS VALUES ('SMITH', 'CLERK', 800, 0)",
      "CREATE TABLE NUMS (N INTEGER, LABEL VARCHAR(10))",
      "CREATE VIEW EMP_VIEW AS SELECT EMPNO, ENAME FROM EMP",
  };
  for (int i = 1; i <= 10; ++i) {
    sql.push_back("INSERT INTO NUMS VALUES (" + std::to_string(i) + ", 'row " + std::to_string(i) + "')");
  }
  return sql;
}

inline std::vector<std::string> SampleDestSql() {
  return {
      "CREATE TABLE emp (EMPNO INTEGER, ENAME VARCHAR(10), HIREDATE DATE, SAL NUMERIC(7,2))",
      "CREATE TABLE dept (DEPTNO INTEGER, DNAME VARCHAR(14), LOC VARCHAR(13))",
  };
}

}  // namespace corvane::testing
