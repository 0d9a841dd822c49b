// Per-user folders and the file writability tests.
#include "app/AppData.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <optional>

#include "app/Errors.h"
#include "testing/Scoped.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::ReadFileBytes;
using testing::TScopedEnv;
using testing::TempDir;
using testing::WriteFileBytes;

// A folder test made through stat, so it does not use the code under test.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The data home is a nested path that does not exist yet, so every level has to be created.
TEST(AppData, DataFolderFollowsXdgDataHome) {
  TempDir dir;
  TScopedEnv data("XDG_DATA_HOME", dir.File("deep/share"));
  std::string folder = GetAppDataFolder("Corvane");
  EXPECT_EQ(folder, dir.File("deep/share") + "/Corvane/");
  EXPECT_TRUE(IsFolder(folder)) << "created with its missing parents";
  EXPECT_EQ(ProductDataFolder(), folder);

  // A relative XDG_DATA_HOME is ignored, so the folder falls back to $HOME/.local/share.
  TScopedEnv relative("XDG_DATA_HOME", std::string("relative/share"));
  TScopedEnv home("HOME", dir.File("home"));
  EXPECT_EQ(GetAppDataFolder("other"), dir.File("home") + "/.local/share/other/");
}

TEST(AppData, FolderThatCannotBeCreatedRaises) {
  TempDir dir;
  // A regular file named "file" blocks the creation of "file/share".
  WriteFileBytes(dir.File("file"), "x");
  TScopedEnv data("XDG_DATA_HOME", dir.File("file/share"));
  try {
    GetAppDataFolder("Corvane");
    ADD_FAILURE() << "no error raised";
  } catch (const EFileError& e) {
    // The message keeps the trailing "/" of the requested folder.
    EXPECT_EQ(std::string(e.what()), "Cannot create \"" + dir.File("file/share") + "/Corvane/\"");
  }
}

TEST(AppData, DocumentsFolder) {
  TempDir dir;
  TScopedEnv home("HOME", dir.File("home"));
  TScopedEnv config("XDG_CONFIG_HOME", dir.File("config"));
  // Without a user-dirs.dirs file the default ~/Documents is used.
  EXPECT_EQ(GetDocumentsFolder(), dir.File("home") + "/Documents/");
  std::filesystem::create_directories(dir.path() / "config");
  // Comment lines and other keys are skipped; only XDG_DOCUMENTS_DIR counts, with its quotes
  // removed and $HOME expanded.
  WriteFileBytes(dir.File("config/user-dirs.dirs"),
                 "# written by xdg-user-dirs-update\n"
                 "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                 "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(GetDocumentsFolder(), dir.File("home") + "/Dokumente/");
  EXPECT_EQ(GetDocumentsProductFolder(), dir.File("home") + "/Dokumente/Corvane/");
  // Only the product sub-folder is checked; it is created along with the missing "Dokumente"
  // parent.
  EXPECT_TRUE(IsFolder(dir.File("home/Dokumente/Corvane")));
}

// A new file and a file that already has content both end up holding exactly CR LF.
TEST(AppData, TestCreateFileCreatesOrEmpties) {
  TempDir dir;
  std::string error;
  std::string fresh = dir.File("new.uld");
  EXPECT_TRUE(TestCreateFile(fresh, &error));
  EXPECT_EQ(ReadFileBytes(fresh), "\r\n");

  std::string existing = dir.File("old.uld");
  WriteFileBytes(existing, "[Load]\r\nConvertType=TableToTable\r\n");
  EXPECT_TRUE(TestCreateFile(existing, &error));
  EXPECT_EQ(ReadFileBytes(existing), "\r\n");

  // A missing parent folder gives the system's ENOENT text.
  EXPECT_FALSE(TestCreateFile(dir.File("missing/x.uld"), &error));
  EXPECT_EQ(error, "No such file or directory");
}

// An existing file must keep its bytes, and a probed file that was missing must be gone again
// afterwards.
TEST(AppData, WritabilityTestLeavesFilesAlone) {
  TempDir dir;
  std::string error;
  std::string existing = dir.File("bad.csv");
  WriteFileBytes(existing, "rows already written\r\n");
  EXPECT_TRUE(TestWritableFile(existing, &error));
  EXPECT_EQ(ReadFileBytes(existing), "rows already written\r\n");

  std::string fresh = dir.File("fresh.csv");
  EXPECT_TRUE(TestWritableFile(fresh, &error));
  EXPECT_FALSE(std::filesystem::exists(fresh));

  EXPECT_FALSE(TestWritableFile(dir.File("missing/x.csv"), &error));
  EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
}  // namespace corvane
