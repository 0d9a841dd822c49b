// Whole-file saves: the new text replaces the old in one step, with the
// permission bits the file should have, through the link the user made, and
// never through a link planted beside the file.
#include "app/FileDescriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "app/Errors.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// The type bits are masked off to leave only permissions; st is zeroed, so a failed stat reports 0
// after the EXPECT fails.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Counts every entry, hidden names included, so a leftover temporary file raises the count.
int EntriesIn(const std::string& folder) {
  int n = 0;
  for (auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++n;
  }
  return n;
}

// The pipe gives two real descriptors whose closing can be seen from outside.
TEST(FileDescriptor, OwnsAndMovesItsDescriptor) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    TFileDescriptor reader(fds[0]);
    TFileDescriptor writer(fds[1]);
    // The move leaves writer holding -1, so its destructor closes nothing.
    TFileDescriptor moved(std::move(writer));
    EXPECT_FALSE(writer.IsOpen());
    ASSERT_TRUE(WriteAll(moved.Get(), "abc"));
    char buf[4] = {};
    EXPECT_EQ(::read(reader.Get(), buf, 3), 3);
    EXPECT_STREQ(buf, "abc");
    // Close releases the descriptor, so the destructor at scope end does not close it a second
    // time.
    EXPECT_TRUE(moved.Close());
    EXPECT_FALSE(moved.IsOpen());
  }
  // Both ends are closed: the descriptors are free again.
  EXPECT_EQ(::fcntl(fds[0], F_GETFD), -1);
  // fcntl on a closed descriptor fails with -1, showing both objects closed their ends.
  EXPECT_EQ(::fcntl(fds[1], F_GETFD), -1);
}

TEST(FileDescriptor, SaveGivesTheModeTheFileShouldHave) {
  struct Case {
    const char* name;
    std::optional<mode_t> oldMode;  // none: no file before
    std::optional<mode_t> asked;
    mode_t expected;
  } cases[] = {
      {"new file, mode asked", std::nullopt, 0600, 0600},
      {"existing file keeps its bits", 0640, std::nullopt, 0640},
      {"a password file stays private", 0600, std::nullopt, 0600},
      {"mode asked wins over the old bits", 0644, 0600, 0600},
      {"new file without a mode: 0666 less the umask", std::nullopt, std::nullopt,
       0666 & ~CurrentUmask()},
  };
  // A fresh folder per case, so each case sees no old file unless it writes one.
  for (const Case& c : cases) {
    TempDir dir;
    std::string path = dir.File("f.ini");
    // chmod sets the exact old bits regardless of the umask.
    if (c.oldMode) {
      WriteFileBytes(path, "old");
      ASSERT_EQ(::chmod(path.c_str(), *c.oldMode), 0);
    }
    SaveFileAtomically(path, "new text", c.asked);
    EXPECT_EQ(ReadFileBytes(path), "new text") << c.name;
    EXPECT_EQ(ModeOf(path), c.expected) << c.name;
    // One entry means the temporary file became the target by rename and none remains.
    EXPECT_EQ(EntriesIn(dir.path().string()), 1) << c.name << ": a temporary file was left";
  }
}

// Links planted where an older version put its temporary file, pointing at a
// file outside: the save never writes through them.
TEST(FileDescriptor, SaveNeverWritesThroughAPlantedLink) {
  TempDir dir;
  std::string path = dir.File("s.uld");
  std::string outside = dir.File("outside.txt");
  WriteFileBytes(path, "old");
  WriteFileBytes(outside, "keep me");
  // One link uses the literal template name; mkostemp creates its file exclusively under a
  // generated name, so it never opens any of these links.
  for (const std::string& planted :
       {path + ".tmp" + std::to_string(::getpid()), path + ".tmp", path + ".XXXXXX"}) {
    std::filesystem::create_symlink(outside, planted);
  }
  SaveFileAtomically(path, "new");
  EXPECT_EQ(ReadFileBytes(path), "new");
  EXPECT_EQ(ReadFileBytes(outside), "keep me");
  // The target was a plain file and rename replaced it with another plain file.
  EXPECT_FALSE(std::filesystem::is_symlink(path));
}

// A user's link is resolved to its target first, so the rename lands on real.uld and the link
// itself remains.
TEST(FileDescriptor, SaveThroughTheUsersLinkReplacesTheFileItNames) {
  TempDir dir;
  std::string real = dir.File("real.uld");
  std::string link = dir.File("link.uld");
  WriteFileBytes(real, "old");
  std::filesystem::create_symlink(real, link);
  SaveFileAtomically(link, "new");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(real), "new");
}

TEST(FileDescriptor, FailedSaveRaisesAndLeavesNoTemporaryFile) {
  TempDir dir;
  std::string folder = dir.File("folder");
  std::filesystem::create_directory(folder);
  struct Case {
    const char* name;
    std::string path;
  } cases[] = {
      {"missing folder", dir.File("missing/f.ini")},
      {"a folder in the way: the rename fails", folder},
  };
  // The missing folder fails at mkostemp with no temporary file yet; the folder case gets as far
  // as rename, which cannot replace a directory, so its temporary file is removed.
  for (const Case& c : cases) {
    try {
      SaveFileAtomically(c.path, "new", std::nullopt, "Cannot write settings file");
      ADD_FAILURE() << c.name << ": no error raised";
    } catch (const EFileError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Cannot write settings file \"" + c.path + "\": ", 0), 0u)
          << c.name << ": " << e.what();
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // Only "folder" remains: neither failed save left a file in the folder.
  EXPECT_EQ(EntriesIn(dir.path().string()), 1);
}

}  // namespace
}  // namespace corvane
