// The rejected-row file: lazily opened, UTF-8 with a byte-order mark, one
// quoted line per row, earlier files kept as .bak and no file after a clean
// run.
#include "dataflow/BadFileCreator.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/Log.h"
#include "dataflow/MemoryDataReader.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

class BadFileCreatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reader_.SetColumns(TStringList{"A", "B"});
    reader_.AddRow({"1", "a\"b\r\nc"});
    reader_.AddRow({"2", std::nullopt});
    reader_.SetBadFileName(dir_.File("t_bad.csv"));
    reader_.Open();
  }

  TempDir dir_;
  TMemoryDataReader reader_;
};

TEST_F(BadFileCreatorTest, RejectedRowsAsQuotedLines) {
  WriteFileBytes(dir_.File("t_bad.csv"), "rows of the last run");
  TBadFileCreator bad;
  bad.BindReader(&reader_);
  bad.StartCreate();
  EXPECT_EQ(ReadFileBytes(dir_.File("t_bad.csv")), "rows of the last run") << "not touched before a row fails";
  bad.WriteBadRow();
  reader_.Next();
  bad.WriteBadRow();
  EXPECT_TRUE(bad.HasRows());
  bad.FinishBadFile();
  EXPECT_EQ(bad.FileName(), dir_.File("t_bad.csv"));
  EXPECT_EQ(ReadFileBytes(dir_.File("t_bad.csv")), "\xEF\xBB\xBF\"1\",\"a\"\"b c\"\r\n\"2\",\"\"\r\n");
  EXPECT_EQ(ReadFileBytes(dir_.File("t_bad.csv.bak")), "rows of the last run");
}

TEST_F(BadFileCreatorTest, CleanRunLeavesNoFile) {
  TBadFileCreator bad;
  bad.BindReader(&reader_);
  bad.StartCreate();
  bad.FinishBadFile();
  EXPECT_FALSE(bad.HasRows());
  EXPECT_FALSE(std::filesystem::exists(dir_.File("t_bad.csv")));

  WriteFileBytes(dir_.File("t_bad.csv"), "rows of the last run");
  bad.StartCreate();
  bad.FinishBadFile();
  EXPECT_FALSE(std::filesystem::exists(dir_.File("t_bad.csv")));
  EXPECT_EQ(ReadFileBytes(dir_.File("t_bad.csv.bak")), "rows of the last run") << "kept, not deleted";
}

TEST_F(BadFileCreatorTest, UnwritableFolderFallsBackToTheDocumentsFolder) {
  TempDir home;
  const char* saved = std::getenv("HOME");
  std::string oldHome = saved ? saved : "";
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  std::string oldConfig = savedConfig ? savedConfig : "";
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
  reader_.SetBadFileName(dir_.File("no/such/folder/t_bad.csv"));
  TBadFileCreator bad;
  bad.BindReader(&reader_);
  bad.StartCreate();
  bad.WriteBadRow();
  bad.FinishBadFile();
  EXPECT_EQ(bad.FileName(), home.path().string() + "/Documents/Corvane/t_bad.csv");
  EXPECT_TRUE(bad.HasRows());
  EXPECT_EQ(ReadFileBytes(bad.FileName()).substr(0, 3), "\xEF\xBB\xBF");
  if (saved) setenv("HOME", oldHome.c_str(), 1);
  else unsetenv("HOME");
  if (savedConfig) setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

// Neither the proposed file nor the Documents folder can take the rows: they
// are counted, the first failure is logged at error level, and nothing is
// said to be in a file.
TEST_F(BadFileCreatorTest, RowsThatCannotBeWrittenAreCountedAndLogged) {
  TempDir home;
  WriteFileBytes((home.path() / "Documents").string(), "a file where the folder should be");
  WriteFileBytes(dir_.File("plain"), "");
  const char* saved = std::getenv("HOME");
  std::string oldHome = saved ? saved : "";
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  std::string oldConfig = savedConfig ? savedConfig : "";
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
  TMemoryLogAppender errors(0, llError);
  TLog::Global().AddAppender(&errors);

  reader_.SetBadFileName(dir_.File("plain/t_bad.csv"));
  TBadFileCreator bad;
  bad.BindReader(&reader_);
  bad.StartCreate();
  bad.WriteBadRow();
  reader_.Next();
  bad.WriteBadRow();
  bad.FinishBadFile();

  TLog::Global().RemoveAppender(&errors);
  if (saved) setenv("HOME", oldHome.c_str(), 1);
  else unsetenv("HOME");
  if (savedConfig) setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");

  EXPECT_FALSE(bad.HasRows());
  EXPECT_EQ(bad.LostRows(), 2);
  EXPECT_FALSE(bad.LostRowsReason().empty());
  const std::string log = errors.GetText();
  EXPECT_NE(log.find("Cannot create the bad file"), std::string::npos) << log;
  EXPECT_EQ(log.find("Cannot create the bad file", log.find("Cannot create the bad file") + 1),
            std::string::npos)
      << "logged once, not per row: " << log;

  bad.StartCreate();
  EXPECT_EQ(bad.LostRows(), 0) << "each run counts its own";
}

}  // namespace
}  // namespace corvane
