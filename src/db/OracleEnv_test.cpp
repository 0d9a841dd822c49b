// Oracle client lookups: tnsnames.ora aliases and where the file is found.
#include "db/OracleEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

// Sets an environment variable for one scope (unset when value is null).
class ScopedEnv {
 public:
  // The old value is copied into a std::string before setenv, because the pointer from getenv may
  // not survive a change to the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) setenv(name, value, 1); else unsetenv(name);
  }
  ~ScopedEnv() {
    // Restores the earlier value, or unsets a variable that had none. Nested scopes undo in
    // reverse order.
    if (had_) setenv(name_, old_.c_str(), 1); else unsetenv(name_);
  }

 private:
  // Keeps only the pointer, so the name must outlive the object. The tests pass string literals.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// Covers a byte-order mark, "#" lines both indented and not, a .WORLD suffix, another suffix, a
// hyphen, and a name split from its "=" by a "--" comment.
const char* kTnsNames =
    "\xEF\xBB\xBF# tnsnames.ora of the test client\n"
    "PROD.WORLD =\n"
    "  (DESCRIPTION =\n"
    "    (ADDRESS = (PROTOCOL = TCP)(HOST = prod-db)(PORT = 1521))\n"
    "    (CONNECT_DATA = (SERVICE_NAME = prod.example.com))\n"
    "  )\n"
    "\n"
    "SALES.EAST = (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = east)(PORT = 1522))\n"
    "              (CONNECT_DATA = (SID = SALES)))\n"
    "#OLD.WORLD = (DESCRIPTION = (ADDRESS = (HOST = old)))\n"
    "   # RETIRED = (DESCRIPTION = (ADDRESS = (HOST = gone)))\n"
    "DB-1=(DESCRIPTION=(ADDRESS=(HOST=db1)(PORT=1521))(CONNECT_DATA=(SID=DB1)))\n"
    "dev2 -- a comment the lexer skips\n"
    "  = (DESCRIPTION = (ADDRESS = (HOST = dev)))\n";

TEST(OracleEnv, ParseTnsAliasesListsTopLevelNames) {
  // Starts non-empty to show that the parse clears the list first.
  TStringList list{"left over"};
  ParseTnsAliases(kTnsNames, list);
  // File order is kept, and both commented-out aliases are absent.
  EXPECT_EQ(list.Text("|"), "PROD|SALES.EAST|DB-1|dev2");
}

TEST(OracleEnv, ParseTnsAliasesSmallCases) {
  struct Case {
    const char* name;
    const char* text;
    const char* aliases;
  } cases[] = {
      {"empty file", "", ""},
      {"only comments", "# A = (x)\n#B=(y)", ""},
      {"world in any case", "orcl.World = (x)", "orcl"},
      {"numbers in names", "ORCL19C.WORLD = (x) X1 = (y)", "ORCL19C|X1"},
      {"nested equals are not names", "A = (B = (C = D)) E = (F = G)", "A|E"},
  };
  for (const auto& c : cases) {
    TStringList list;
    ParseTnsAliases(c.text, list);
    // The case name labels which entry failed.
    EXPECT_EQ(list.Text("|"), c.aliases) << c.name;
  }
}

TEST(OracleEnv, FileIsFoundInTnsAdminThenNetworkAdminThenNet80) {
  TempDir dir;
  std::string home = dir.File("home");
  std::string admin = dir.File("admin");
  std::filesystem::create_directories(home + "/network/admin");
  std::filesystem::create_directories(home + "/net80/admin");
  std::filesystem::create_directories(admin);
  // The folders exist but hold no file yet, so nothing is found.
  EXPECT_EQ(FindTnsNamesFile(home, admin), "");
  WriteFileBytes(home + "/net80/admin/tnsnames.ora", "A=(x)");
  // Each file written after this ranks higher than the one before, so the result moves up one
  // level each time.
  EXPECT_EQ(FindTnsNamesFile(home, admin), home + "/net80/admin/tnsnames.ora");
  WriteFileBytes(home + "/network/admin/tnsnames.ora", "B=(x)");
  EXPECT_EQ(FindTnsNamesFile(home, admin), home + "/network/admin/tnsnames.ora");
  WriteFileBytes(admin + "/tnsnames.ora", "C=(x)");
  // The trailing slash checks that JoinPath does not double the separator.
  EXPECT_EQ(FindTnsNamesFile(home, admin + "/"), admin + "/tnsnames.ora");
  // An empty TNS_ADMIN goes straight to the home's network/admin.
  EXPECT_EQ(FindTnsNamesFile(home, ""), home + "/network/admin/tnsnames.ora");
}

TEST(OracleEnv, EnvironmentDrivesAliasesAndLoaderCheck) {
  TempDir dir;
  std::string home = dir.File("home");
  std::filesystem::create_directories(home + "/network/admin");
  std::filesystem::create_directories(home + "/bin");
  WriteFileBytes(home + "/network/admin/tnsnames.ora", kTnsNames);
  {
    ScopedEnv noHome("ORACLE_HOME", nullptr);
    ScopedEnv noAdmin("TNS_ADMIN", nullptr);
    // "kept" shows that without ORACLE_HOME the list is left alone, even though a tnsnames.ora
    // exists under the home.
    TStringList list{"kept"};
    GetTnsAliases(list);
    EXPECT_EQ(list.Text("|"), "kept");
    EXPECT_FALSE(SqlLoaderExists());
  }
  ScopedEnv withHome("ORACLE_HOME", home.c_str());
  ScopedEnv noAdmin("TNS_ADMIN", nullptr);
  EXPECT_EQ(GetOracleHome(), home);
  TStringList list{"replaced"};
  GetTnsAliases(list);
  EXPECT_EQ(list.Text("|"), "PROD|SALES.EAST|DB-1|dev2");
  // bin exists but holds no sqlldr yet. The empty file written next is enough, since only a
  // regular file's existence is checked.
  EXPECT_FALSE(SqlLoaderExists());
  WriteFileBytes(home + "/bin/sqlldr", "");
  EXPECT_TRUE(SqlLoaderExists());
  {
    // A home without any tnsnames.ora gives an empty list.
    ScopedEnv otherHome("ORACLE_HOME", dir.File("nowhere").c_str());
    // The list still holds the aliases from above and must come back empty.
    GetTnsAliases(list);
    EXPECT_TRUE(list.Empty());
  }
}

}  // namespace
}  // namespace corvane
