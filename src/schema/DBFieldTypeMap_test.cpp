// Column type mapping: every row of the Oracle -> SQLite mapping, the SQLite
// -> Oracle size rules, and the query route by field data type.
#include "schema/DBFieldTypeMap.h"

#include <gtest/gtest.h>

#include "app/Config.h"
#include "app/RttiUtil.h"
#include "schema/DelphiFieldTypeMap.h"
#include "schema/OracleDBHelper.h"
#include "schema/SqliteDBHelper.h"

namespace corvane {
namespace {

// Fixture for the mapping tests. SetUp registers both dialect helpers under their qualified class
// names, because SetDestDBType creates the destination helper by composed class name.
class FieldTypeMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TRttiUtil::RegisterClass<TOracleDBHelper>(QualifiedClassName("OracleDBHelper"));
    TRttiUtil::RegisterClass<TSqliteDBHelper>(QualifiedClassName("SqliteDBHelper"));
    // The global default field type is saved and then cleared, so the fallback "varchar(255)"
    // expectations do not depend on the running configuration. TearDown puts the saved value back
    // even when a test has set its own default, as QueryRouteByFieldDataType does.
    savedDefault_ = AppConfig().DefaultFieldType;
    AppConfig().DefaultFieldType.clear();
  }
  void TearDown() override { AppConfig().DefaultFieldType = savedDefault_; }

  std::string savedDefault_;
};

// One table-driven case: row names the case in the failure message, source is the input text and
// expected is the exact output.
struct TypeCase {
  const char* row;
  std::string source;
  std::string expected;
};

// Oracle to SQLite, one case per mapping row. A scale of 0 gives integer, even without a precision
// ("number(,0)"), while "number(12,2)" keeps its sizes as numeric. Types without a row (float,
// xmltype, intervals) fall back to varchar. A single plain size is kept ("urowid(4000)" gives
// varchar(4000)), but size 0 or two sizes give 255. The last block expects only a size list to
// survive behind a known type; anything after it is dropped.
TEST_F(FieldTypeMapTest, OracleToSqliteEveryRow) {
  TDBFieldTypeMap map;
  map.SetSourceDBType("Oracle");
  map.SetDestDBType("Sqlite");
  const TypeCase cases[] = {
      {"varchar2 keeps its size", "varchar2(20)", "varchar(20)"},
      {"upper-case text", "VARCHAR2(40)", "varchar(40)"},
      {"nvarchar2", "nvarchar2(30)", "nvarchar(30)"},
      {"char", "char(10)", "char(10)"},
      {"nchar", "nchar(5)", "nchar(5)"},
      {"number with scale", "number(12,2)", "numeric(12,2)"},
      {"number scale 0", "number(10,0)", "integer"},
      {"number no precision scale 0", "number(,0)", "integer"},
      {"number without precision and scale", "number(,)", "integer"},
      {"bare number", "number", "numeric"},
      {"date", "date", "datetime"},
      {"timestamp", "timestamp(6)", "datetime"},
      {"timestamp with time zone", "timestamp(6) with time zone", "datetime"},
      {"timestamp with local time zone", "timestamp(9) with local time zone", "datetime"},
      {"clob", "clob", "clob"},
      {"nclob", "nclob", "ntext"},
      {"blob", "blob", "blob"},
      {"raw", "raw", "bit varying"},
      {"long holds text", "long", "clob"},
      {"long raw holds bytes", "long raw", "blob"},
      {"binary_float", "binary_float", "real"},
      {"binary_double", "binary_double", "real"},
      {"float is not in the table", "float", "varchar(255)"},
      {"unknown type keeps a plain size", "urowid(4000)", "varchar(4000)"},
      {"unknown type size 0", "mystery(0)", "varchar(255)"},
      {"interval day to second", "interval day(2) to second(6)", "varchar(255)"},
      {"interval year to month", "interval year(2) to month", "varchar(255)"},
      {"unknown type with two sizes", "odd(10,2)", "varchar(255)"},
      {"xmltype", "xmltype", "varchar(255)"},
      // Only a size list may follow a known type into CREATE TABLE.
      {"text after a known type", "clob(1) check(0)", "clob(1)"},
      {"text after a size list", "varchar2(20) default 'x'", "varchar(20)"},
      {"a closing parenthesis inside", "number(10,2)) check (1=1", "numeric(10,2)"},
      {"unknown words go the \"other\" way", "clob check(0)", "varchar(255)"},
      {"a size list of letters", "char(x) check(0)", "char(255)"},
  };
  // The row label is streamed into each failure, so a mismatch names its case instead of an array
  // position.
  for (const TypeCase& c : cases) {
    EXPECT_EQ(map.ConvertType(c.source), c.expected) << c.row;
  }
}

// SQLite to Oracle. A varchar of 256 or more (and an unknown type with a long plain size) is
// expected to become clob, while varchar(100) stays a varchar2. The ApplySizeRules calls after the
// loop check the Oracle limit directly: above 2000 gives clob or nclob, exactly 2000 stays, a
// lettered size becomes 255, and MAX is kept as written.
TEST_F(FieldTypeMapTest, SqliteToOracleSizes) {
  TDBFieldTypeMap map;
  map.SetSourceDBType("SQLite");  // provider spelling
  map.SetDestDBType("Oracle");
  const TypeCase cases[] = {
      {"long varchar becomes clob", "varchar(300)", "clob"},
      {"varchar at the limit", "varchar(256)", "clob"},
      {"short varchar through other", "varchar(100)", "varchar2(100)"},
      {"nvarchar long", "nvarchar(3000)", "clob"},
      {"varchar without size", "varchar", "varchar2(255)"},
      {"integer", "integer", "number"},
      {"text", "text", "clob"},
      {"ntext", "ntext", "nclob"},
      {"boolean", "boolean", "number(1)"},
      {"datetime", "datetime", "date"},
      {"numeric keeps its size", "numeric(10,2)", "number(10,2)"},
      {"unknown with a long plain size", "string(3000)", "clob"},
      {"collation after a short varchar", "varchar(50) collate nocase", "varchar2(50)"},
      {"text after numeric", "numeric(10,2) check(0)", "number(10,2)"},
  };
  for (const TypeCase& c : cases) {
    EXPECT_EQ(map.ConvertType(c.source), c.expected) << c.row;
  }
  EXPECT_EQ(map.ApplySizeRules("varchar2(3000)"), "clob");
  EXPECT_EQ(map.ApplySizeRules("nvarchar2(3000)"), "nclob");
  EXPECT_EQ(map.ApplySizeRules("varchar2(2000)"), "varchar2(2000)");
  EXPECT_EQ(map.ApplySizeRules("varchar2(abc)"), "varchar2(255)");
  EXPECT_EQ(map.ApplySizeRules("varchar2(MAX)"), "varchar2(MAX)");
}

// ConvertType needs both tables, so with only a source set it gives "". After a destination is
// set, "Informix" selects no table and leaves the Oracle source table in place, so varchar2(10)
// still converts.
TEST_F(FieldTypeMapTest, NoTableSelectedGivesEmpty) {
  TDBFieldTypeMap map;
  map.SetSourceDBType("Oracle");
  EXPECT_EQ(map.ConvertType("varchar2(10)"), "");
  map.SetDestDBType("Sqlite");
  map.SetSourceDBType("Informix");  // no table: the Oracle one stays selected
  EXPECT_EQ(map.ConvertType("varchar2(10)"), "varchar(10)");
}

// MapFieldTypes keeps each "name=" prefix and converts only the type after it.
TEST_F(FieldTypeMapTest, MapFieldTypesByKind) {
  TStringList types{"ID=number(,)", "NAME=varchar2(20)"};
  TDBFieldTypeMap map;
  map.SetSourceDBType("Oracle");
  map.SetDestDBType("Sqlite");
  EXPECT_EQ(map.MapFieldTypes(types), (TStringList{"ID=integer", "NAME=varchar(20)"}));

  // Oracle to Oracle is not an unchanged copy: "number(,)" comes back as "number".
  map.SetDestDBType("Oracle");
  EXPECT_EQ(map.MapFieldTypes(types), (TStringList{"ID=number", "NAME=varchar2(20)"}));

  // The same kind in two spellings is a copy, not a round trip through the
  // common types (which would turn varchar(300) into clob).
  TDBFieldTypeMap lite;
  lite.SetSourceDBType("Sqlite");
  lite.SetDestDBType("SQLite");
  TStringList liteTypes{"A=varchar(300)", "B=integer"};
  EXPECT_EQ(lite.MapFieldTypes(liteTypes), liteTypes);
}

// A column may be called "a=b": with the names given, it keeps its type.
TEST_F(FieldTypeMapTest, NamesContainingEqualsSignsKeepTheirTypes) {
  // Each names entry is matched against the start of a line, so a name containing "=" is not split
  // at its first "=". For example, "x=y=z=date" splits into x=y=z and date. The Value lookup with
  // "X=Y=Z" is expected to ignore letter case.
  TStringList names{"a=b", "C", "x=y=z"};
  TStringList types{"a=b=number(,)", "C=varchar2(5)", "x=y=z=date"};
  TDBFieldTypeMap map;
  map.SetSourceDBType("Oracle");
  map.SetDestDBType("Sqlite");
  TStringList mapped = map.MapFieldTypes(types, names);
  EXPECT_EQ(mapped, (TStringList{"a=b=integer", "C=varchar(5)", "x=y=z=datetime"}));
  EXPECT_EQ(mapped.Value("a=b"), "integer");
  EXPECT_EQ(mapped.Value("X=Y=Z"), "datetime");
  map.SetDestDBType("Oracle");
  EXPECT_EQ(map.MapFieldTypes(types, names).Value("a=b"), "number");
}

// The size part and anything after it are dropped, after trimming and lower-casing. "(max)" and
// the two-word "long raw" are expected to stay whole.
TEST_F(FieldTypeMapTest, BaseTypeName) {
  EXPECT_EQ(TDBFieldTypeMap::BaseTypeName(" NUMBER(10,2) "), "number");
  EXPECT_EQ(TDBFieldTypeMap::BaseTypeName("timestamp(6) with time zone"), "timestamp");
  EXPECT_EQ(TDBFieldTypeMap::BaseTypeName("varchar(max)"), "varchar(max)");
  EXPECT_EQ(TDBFieldTypeMap::BaseTypeName("long raw"), "long raw");
}

// The type map keyed by field data type. With no kind set it gives "". For SQLite, a type with no
// key in the table falls back to varchar(255).
TEST_F(FieldTypeMapTest, QueryRouteByFieldDataType) {
  TDelphiFieldTypeMap map;
  EXPECT_EQ(map.MapDelphiType("ftString"), "") << "no kind selected";

  map.SetDBType("SQLite");
  const TypeCase sqlite[] = {
      {"wide string keeps text affinity", "ftWideString", "nvarchar(255)"},
      {"string", "ftString", "varchar(255)"},
      {"integer", "ftInteger", "integer"},
      {"large integer", "ftLargeint", "bigint"},
      {"float", "ftFloat", "double"},
      {"memo", "ftMemo", "text"},
      {"timestamp", "ftTimeStamp", "timestamp"},
      {"no key: smallint", "ftSmallint", "varchar(255)"},
      {"no key: fmtbcd", "ftFMTBcd", "varchar(255)"},
      {"no key: ora clob", "ftOraClob", "varchar(255)"},
  };
  for (const TypeCase& c : sqlite) EXPECT_EQ(map.MapDelphiType(c.source), c.expected) << c.row;
  // The enum overload gives the same answer as the type's name text.
  EXPECT_EQ(map.MapDelphiType(ftWideString), "nvarchar(255)");

  map.SetDBType("Oracle");
  EXPECT_EQ(map.MapDelphiType("ftWideString"), "nvarchar2(255)");
  EXPECT_EQ(map.MapDelphiType("ftBoolean"), "number(1)");
  EXPECT_EQ(map.MapDelphiType("ftString"), "varchar2(255)");

  // The configured default replaces only ftString's result, for either kind. TearDown restores the
  // setting afterwards.
  AppConfig().DefaultFieldType = "text";
  EXPECT_EQ(map.MapDelphiType("ftString"), "text");
  EXPECT_EQ(map.MapDelphiType("ftWideString"), "nvarchar2(255)") << "only ftString takes it";
  map.SetDBType("Sqlite");
  EXPECT_EQ(map.MapDelphiType(ftString), "text");
}

}  // namespace
}  // namespace corvane
