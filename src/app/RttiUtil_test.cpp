// The class registry: composed names, creation by name and the typed check.
#include "app/RttiUtil.h"

#include <gtest/gtest.h>

#include "app/Log.h"

namespace corvane {
namespace {

// TReaderBase stands for the base class a caller expects. TSampleReader derives from it, so the
// typed check accepts it. TSampleWriter derives only from TObject, so CastTo rejects it. Each
// class reports its own ClassName, which the cast error quotes as the real type.
class TReaderBase : public TObject {
 public:
  std::string ClassName() const override { return "TReaderBase"; }
};
class TSampleReader : public TReaderBase {
 public:
  std::string ClassName() const override { return "TSampleReader"; }
};
class TSampleWriter : public TObject {
 public:
  std::string ClassName() const override { return "TSampleWriter"; }
};

// DBClassName normalises the kind before composing the name. So "SQLite" becomes the stem
// "Sqlite", plus "Writer", and then "USqliteWriter.TSqliteWriter".
TEST(RttiUtil, ComposedClassNames) {
  EXPECT_EQ(QualifiedClassName("OracleDBHelper"), "UOracleDBHelper.TOracleDBHelper");
  EXPECT_EQ(DBClassName("SQLite", "Writer"), "USqliteWriter.TSqliteWriter");
  EXPECT_EQ(DBClassName("Oracle", "DBDictionary"), "UOracleDBDictionary.TOracleDBDictionary");
}

// NormalizeDBType matches substrings with letter case ignored, and the first listed kind that
// matches wins. The provider and expansion tables match exactly, so "sqlite" and "ora" come back
// unchanged.
TEST(RttiUtil, KindNames) {
  struct Case {
    const char* in;
    const char* normalized;
  } normalize[] = {
      {"Oracle", "Oracle"},         {"SQLite", "Sqlite"},
      {"sqlite", "Sqlite"},         {"SQL Server", "MsSql"},
      {"Microsoft sql SERVER", "MsSql"}, {"PostgreSQL", "Postgres"},
      {"MySQL", "Mysql"},           {"DBF", "DBF"},
      {"postgres over mysql", "Postgres"},  // postgres is tested first
      {"", ""},
  };
  for (const auto& c : normalize) EXPECT_EQ(NormalizeDBType(c.in), c.normalized) << c.in;

  struct Pair {
    const char* in;
    const char* out;
  } provider[] = {{"MsSql", "SQL Server"}, {"Mysql", "MySQL"}, {"Postgres", "PostgreSQL"},
                  {"Sqlite", "SQLite"},    {"Oracle", "Oracle"}, {"sqlite", "sqlite"}};
  for (const auto& c : provider) EXPECT_EQ(DBTypeToProviderName(c.in), c.out) << c.in;

  Pair expand[] = {{"My", "Mysql"}, {"Ora", "Oracle"}, {"PG", "Postgres"}, {"Sql", "MsSql"},
                   {"Mdb", "Access"}, {"ora", "ora"}, {"Oracle", "Oracle"}, {"Sqlite", "Sqlite"}};
  for (const auto& c : expand) EXPECT_EQ(ExpandDBType(c.in), c.out) << c.in;
}

// Registry keys compare exactly, so the all-lower-case spelling is not found. The table is
// process-wide, so the test unregisters its class to leave nothing behind for later tests.
TEST(RttiUtil, CreatesRegisteredClassesByExactName) {
  TRttiUtil::RegisterClass<TSampleReader>(QualifiedClassName("SampleReader"));
  auto object = TRttiUtil::CreateObject("USampleReader.TSampleReader");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->ClassName(), "TSampleReader");
  EXPECT_FALSE(TRttiUtil::IsRegistered("usamplereader.tsamplereader"));
  TRttiUtil::UnregisterClass("USampleReader.TSampleReader");
  EXPECT_FALSE(TRttiUtil::IsRegistered("USampleReader.TSampleReader"));
}

TEST(RttiUtil, UnknownClassIsLoggedAndRaised) {
  // The appender collects error-level lines from the global log. It is removed before its text is
  // checked, so no later logging can reach it. Each line carries a tab, then the bracketed level,
  // then a tab, then the message, and ends with CRLF.
  TMemoryLogAppender log(0, llError);
  TLog::Global().AddAppender(&log);
  try {
    TRttiUtil::CreateObject("UNoSuchThing.TNoSuchThing");
    ADD_FAILURE() << "no error raised";
  } catch (const ENotFound& e) {
    EXPECT_STREQ(e.what(), "Can not find class type: UNoSuchThing.TNoSuchThing");
  }
  TLog::Global().RemoveAppender(&log);
  EXPECT_NE(log.GetText().find("\t[error]\tCan not find class type: UNoSuchThing.TNoSuchThing\r\n"),
            std::string::npos)
      << log.GetText();
}

// The writer is created, then rejected by CastTo. The error names the expected base given by the
// caller and the object's actual ClassName.
TEST(RttiUtil, CastChecksTheExpectedBaseClass) {
  TRttiUtil::RegisterClass<TSampleReader>("USampleReader.TSampleReader");
  TRttiUtil::RegisterClass<TSampleWriter>("USampleWriter.TSampleWriter");

  auto reader = CreateObjectAs<TReaderBase>("USampleReader.TSampleReader", "TReaderBase");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->ClassName(), "TSampleReader");

  try {
    CreateObjectAs<TReaderBase>("USampleWriter.TSampleWriter", "TReaderBase");
    ADD_FAILURE() << "no error raised";
  } catch (const ECorvaneError& e) {
    EXPECT_STREQ(e.what(), "Cast Error: TObject to TReaderBase, Real type: TSampleWriter");
  }
  TRttiUtil::UnregisterClass("USampleReader.TSampleReader");
  TRttiUtil::UnregisterClass("USampleWriter.TSampleWriter");
}

}  // namespace
}  // namespace corvane
