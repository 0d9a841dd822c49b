// The metadata kinds on a real SQLite file: tables and views, columns with
// their types, sizes, nullability and defaults, indexes and their columns.
#include "db/access/sqlite/SqliteMetadata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Errors.h"
#include "db/access/Connection.h"
#include "db/access/Metadata.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// Each test gets a fresh file in a temporary directory with the same schema, so the row counts and
// orders expected below are counted against exactly this schema.
class SqliteMetadata : public ::testing::Test {
 protected:
  void SetUp() override {
    connection.SetProviderName("SQLite");
    connection.SetDatabase(dir.File("meta.db"));
    // Without this option the connect would refuse the file, which does not exist yet.
    connection.SetProviderOption("ForceCreateDatabase", "True");
    connection.Connect();
    // The quoted names "Order Items", "it's" and "a]b" hold a space, a quote and a bracket, so the
    // catalogue reads must handle names as values; emp's two-column primary key makes SQLite add
    // its own index, sqlite_autoindex_emp_1.
    for (const char* sql : {
             "create table \"Order Items\" (id integer primary key autoincrement, "
             "\"it's\" varchar(20) not null default 'none', price numeric(12,2), qty numeric(5), "
             "note text, \"a]b\" blob)",
             "create table emp (a int, b int, c varchar(300), primary key (a, b))",
             "create unique index emp_c on emp (c desc, a)",
             "create index emp_b on emp (b)",
             "create view v as select a from emp",
             "insert into \"Order Items\" (\"it's\") values ('x')",  // fills sqlite_sequence
         }) {
      connection.ExecSql(sql);
    }
  }

  // Each row as the listed columns joined by "|" ("~" for NULL).
  std::vector<std::string> Rows(std::string_view kind, std::vector<std::string> restrictions,
                                std::vector<std::string_view> columns) {
    // Each call opens a new metadata reader on the shared connection, with restrictions given as
    // "NAME=value" texts.
    TMetadata m(connection);
    m.SetKind(kind);
    for (std::string& r : restrictions) m.Restrictions().Add(r);
    m.Open();
    std::vector<std::string> out;
    for (; !m.Eof(); m.Next()) {
      std::string line;
      for (std::string_view c : columns) {
        if (!line.empty()) line += '|';
        // A NULL and an empty text would print alike; "~" keeps them apart in the expected lines.
        line += m.IsNull(c) ? "~" : m.Value(c);
      }
      out.push_back(line);
    }
    return out;
  }

  testing::TempDir dir;
  TConnection connection;
};

using Lines = std::vector<std::string>;

TEST_F(SqliteMetadata, TablesAndViewsWithoutInternalTables) {
  EXPECT_EQ(Rows("Tables", {}, {"TABLE_NAME", "TABLE_TYPE"}),
            (Lines{"Order Items|TABLE", "emp|TABLE", "v|VIEW"}));
  // TABLE_CATALOG is not used, so passing the file path as a catalogue filters nothing out.
  EXPECT_EQ(Rows("Tables", {"TABLE_TYPE=TABLE", "TABLE_CATALOG=" + dir.File("meta.db")}, {"TABLE_NAME"}),
            (Lines{"Order Items", "emp"}));
  EXPECT_EQ(Rows("Tables", {"TABLE_TYPE=VIEW"}, {"TABLE_NAME"}), (Lines{"v"}));
  // Names compare without regard to case, so "EMP" finds emp, and its schema is reported as
  // "main".
  EXPECT_EQ(Rows("Tables", {"TABLE_NAME=EMP"}, {"TABLE_SCHEMA", "TABLE_NAME"}), (Lines{"main|emp"}));
  EXPECT_EQ(Rows("Tables", {"TABLE_SCHEMA=elsewhere"}, {"TABLE_NAME"}), Lines{});
  // A name with quotes is a value, not SQL.
  EXPECT_EQ(Rows("Tables", {"TABLE_NAME=x' or '1'='1"}, {"TABLE_NAME"}), Lines{});
}

TEST_F(SqliteMetadata, ColumnsWithTypesSizesNullabilityAndDefaults) {
  EXPECT_EQ(Rows("Columns", {"TABLE_NAME=Order Items"},
                 {"COLUMN_NAME", "POSITION", "DATA_TYPE", "DATA_LENGTH", "DATA_PRECISION", "DATA_SCALE",
                  "NULLABLE", "DEFAULT_VALUE"}),
            // SQLite reports its six own type names (INT, INTEGER, TEXT, ...) in
            // capitals, whatever case they were declared in.
            (Lines{
                "id|1|INTEGER|~|~|~|1|~",
                "it's|2|varchar|20|20|0|0|'none'",
                "price|3|numeric|12|12|2|1|~",
                "qty|4|numeric|5|5|0|1|~",
                "note|5|TEXT|~|~|~|1|~",
                "a]b|6|BLOB|~|~|~|1|~",
            }));
  EXPECT_EQ(Rows("Columns", {"TABLE_NAME=emp"}, {"COLUMN_NAME", "DATA_TYPE", "DATA_LENGTH"}),
            (Lines{"a|INT|~", "b|INT|~", "c|varchar|300"}));
  // Without a table name every table and view is listed.
  EXPECT_EQ(Rows("Columns", {}, {"TABLE_NAME"}).size(), 10u);
}

TEST_F(SqliteMetadata, IndexesAndTheirColumns) {
  // The expected rows come in index-name order, and the primary key's automatic index counts as
  // unique.
  EXPECT_EQ(Rows("Indexes", {"TABLE_NAME=emp"}, {"INDEX_NAME", "UNIQUE"}),
            (Lines{"emp_b|0", "emp_c|1", "sqlite_autoindex_emp_1|1"}));
  // Positions count from 1 within each index; emp_c keeps its declared order c then a, and c's
  // DESC.
  EXPECT_EQ(Rows("IndexColumns", {"TABLE_NAME=emp"},
                 {"INDEX_NAME", "COLUMN_NAME", "COLUMN_POSITION", "SORT_ORDER"}),
            (Lines{"emp_b|b|1|ASC", "emp_c|c|1|DESC", "emp_c|a|2|ASC", "sqlite_autoindex_emp_1|a|1|ASC",
                   "sqlite_autoindex_emp_1|b|2|ASC"}));
  EXPECT_EQ(Rows("IndexColumns", {"TABLE_NAME=emp", "INDEX_NAME=EMP_C"}, {"COLUMN_NAME"}),
            (Lines{"c", "a"}));
  // "Order Items" has only an INTEGER PRIMARY KEY, which SQLite keeps as the rowid itself, so the
  // table has no index to list.
  EXPECT_EQ(Rows("Indexes", {"TABLE_NAME=Order Items"}, {"INDEX_NAME"}), Lines{});
}

TEST_F(SqliteMetadata, UnknownKindAndClosedConnectionFail) {
  TMetadata m(connection);
  m.SetKind("Procedures");
  // An unsupported kind throws rather than giving an empty table; so does any kind once the
  // connection is closed.
  EXPECT_THROW(m.Open(), EDatabaseError);
  connection.Disconnect();
  m.SetKind("Tables");
  EXPECT_THROW(m.Open(), EDatabaseError);
}

}  // namespace
}  // namespace corvane
