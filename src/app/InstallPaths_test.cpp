// The help pages are found beside a program in a build folder and in the
// data folder of an installed tree.
#include "app/InstallPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

// A folder counts as holding pages only through its index.html.
void AddPage(const std::string& folder) {
  std::filesystem::create_directories(folder);
  WriteFileBytes(folder + "/index.html", "<html></html>");
}

TEST(InstallPaths, HelpFolderOfEachLayout) {
  struct Case {
    const char* name;
    std::vector<const char*> pageFolders;  // relative to the tree
    const char* programFolder;
    const char* expected;
  };
  // The installed cases expect the default relative path, which normalises
  // "usr/bin/../share/corvane/help" to "usr/share/corvane/help".
  const Case cases[] = {
      {"build folder", {"build/help"}, "build", "build/help"},
      {"installed tree", {"usr/share/corvane/help"}, "usr/bin", "usr/share/corvane/help"},
      {"both: beside the program wins", {"usr/bin/help", "usr/share/corvane/help"}, "usr/bin",
       "usr/bin/help"},
      {"none: the folder beside the program", {}, "usr/bin", "usr/bin/help"},
      {"a help folder without pages is passed over", {"usr/share/corvane/help"}, "usr/bin",
       "usr/share/corvane/help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tree;
    // Every case makes an empty "help" beside the program, so the last case shows that a folder
    // without index.html is skipped.
    std::filesystem::create_directories(tree.File(c.programFolder) + "/help");
    for (const char* folder : c.pageFolders) AddPage(tree.File(folder));
    EXPECT_EQ(HelpFolderOf(tree.File(c.programFolder)), tree.File(c.expected));
  }
}

TEST(InstallPaths, ProgramFolderIsThisTestsFolder) {
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // Depends on the test program being named InstallPaths_test.
  EXPECT_TRUE(std::filesystem::exists(folder + "/InstallPaths_test"));
}

}  // namespace
}  // namespace corvane
