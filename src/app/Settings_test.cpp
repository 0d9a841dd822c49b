// The settings store: registry-like semantics, the file form, file mode and
// concurrent writers.
#include "app/Settings.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "app/Log.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

const std::string kKey = "Software\\Brenlow\\Corvane";

TEST(Settings, ReadingAMissingValueCreatesItEmpty) {
  TMemorySettingsStore store;
  EXPECT_FALSE(store.ValueExists(kKey, "NotShowLaunch"));
  EXPECT_EQ(store.ReadString(kKey, "NotShowLaunch"), "");
  EXPECT_TRUE(store.ValueExists(kKey, "NotShowLaunch"));
  EXPECT_TRUE(store.KeyExists("Software\\Brenlow"));
  EXPECT_EQ(store.GetString(kKey, "Other"), std::nullopt);
  EXPECT_FALSE(store.ValueExists(kKey, "Other")) << "GetString creates nothing";

  TScopedSettingsStore use(&store);
  WriteRegString(kKey, "CheckUpdateDate", "20240305");
  EXPECT_EQ(ReadRegString(kKey, "checkupdatedate"), "20240305") << "value names ignore case";
  EXPECT_EQ(store.ValueNames(kKey), (std::vector<std::string>{"NotShowLaunch", "CheckUpdateDate"}));
}

TEST(Settings, DWordsStringsKeysAndDeletion) {
  TMemorySettingsStore store;
  const std::string entry = "Software\\Brenlow\\SqliteList\\/home/ann/data/a=b.db";
  store.WriteDWord(entry, "UseSSH", 1);
  store.WriteString(entry, "Port", "1521");
  store.WriteString(entry, "Name", "x");
  EXPECT_EQ(store.ReadDWord(entry, "UseSSH"), 1u);
  EXPECT_EQ(store.ReadString(entry, "UseSSH"), "1");
  EXPECT_EQ(store.ReadDWord(entry, "Port"), 1521u);
  EXPECT_EQ(store.ReadDWord(entry, "Name"), std::nullopt);
  EXPECT_EQ(store.ReadDWord(entry, "Absent"), std::nullopt);

  store.CreateKey("Software\\Brenlow\\SqliteList\\/home/ann/data/B.db");
  store.CreateKey("Software\\Brenlow\\SqliteList\\/home/ann/data/b.db");
  store.CreateKey("Software\\Brenlow\\SqliteList\\LastTime");
  EXPECT_EQ(store.SubKeys("Software\\Brenlow\\SqliteList"),
            (std::vector<std::string>{"/home/ann/data/a=b.db", "/home/ann/data/B.db",
                                      "/home/ann/data/b.db", "LastTime"}));
  EXPECT_FALSE(store.KeyExists("Software\\Brenlow\\SqliteList\\/HOME/ann/data/a=b.db"))
      << "subkey names compare exactly";

  store.DeleteValue(entry, "port");
  EXPECT_EQ(store.ValueNames(entry), (std::vector<std::string>{"UseSSH", "Name"}));
  store.DeleteKey("Software\\Brenlow\\SqliteList");
  EXPECT_FALSE(store.KeyExists(entry));
  EXPECT_TRUE(store.KeyExists("Software\\Brenlow"));
}

TEST(Settings, FileFormRoundTripsAwkwardNamesAndTexts) {
  TempDir dir;
  std::string path = dir.File("Brenlow/settings.ini");
  const std::string entry = "Software\\Brenlow\\SqliteList\\/tmp/[x]; a=b %20 ";
  {
    TFileSettingsStore store(path);
    store.WriteString(entry, "Database", "/tmp/[x]; a=b %20 ");
    store.WriteString(entry, "Note=x", "line1\r\nline2\ttab\x7f");
    store.WriteString(entry, "[odd", " padded ");
    store.WriteString(entry, ";odd", "");
    store.WriteDWord(entry, "Port", 4294967295u);
    store.WriteString("Software\\Brenlow\\Corvane", "NotShowLaunch", "");
  }
  std::string text = ReadFileBytes(path);
  EXPECT_NE(text.find("[Software\\Brenlow\\Corvane]\nNotShowLaunch=s:\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Note%3Dx=s:line1%0D%0Aline2%09tab%7F\n"), std::string::npos) << text;

  TFileSettingsStore reader(path);
  EXPECT_EQ(reader.GetString(entry, "Database"), "/tmp/[x]; a=b %20 ");
  EXPECT_EQ(reader.GetString(entry, "note=X"), "line1\r\nline2\ttab\x7f");
  EXPECT_EQ(reader.GetString(entry, "[odd"), " padded ");
  EXPECT_EQ(reader.GetString(entry, ";odd"), "");
  EXPECT_EQ(reader.ReadDWord(entry, "Port"), 4294967295u);
  EXPECT_EQ(reader.SubKeys("Software\\Brenlow\\SqliteList"),
            std::vector<std::string>{"/tmp/[x]; a=b %20 "});
}

TEST(Settings, FileIsPrivateAndReplacedWhole) {
  TempDir dir;
  std::string path = dir.File("cfg/Brenlow/settings.ini");
  TFileSettingsStore store(path);
  store.WriteString(kKey, "A", "1");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ino_t before = st.st_ino;
  store.WriteString(kKey, "B", "2");
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_NE(st.st_ino, before) << "a change writes a new file and renames it into place";
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A read that changes nothing does not rewrite the file.
  before = st.st_ino;
  EXPECT_EQ(store.ReadString(kKey, "A"), "1");
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_ino, before);
  // No temporary files are left behind.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path() / "cfg/Brenlow")) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 2);  // settings.ini and its lock file
}

TEST(Settings, TwoProcessesWritingAtOnceLoseNothing) {
  TempDir dir;
  std::string path = dir.File("Brenlow/settings.ini");
  const int kValues = 150;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      TFileSettingsStore store(path);
      for (int i = 0; i < kValues; ++i) {
        store.WriteString("Software\\Brenlow\\Writer" + std::to_string(c), "V" + std::to_string(i),
                          std::to_string(i * 7 + c));
      }
      _exit(0);
    }
  }
  // And a thread in this process with a third store object.
  std::thread local([&] {
    TFileSettingsStore store(path);
    for (int i = 0; i < kValues; ++i) store.WriteDWord(kKey, "N" + std::to_string(i), i);
  });
  local.join();
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  TFileSettingsStore check(path);
  for (int c = 0; c < 2; ++c) {
    std::string key = "Software\\Brenlow\\Writer" + std::to_string(c);
    ASSERT_EQ(check.ValueNames(key).size(), static_cast<size_t>(kValues)) << key;
    for (int i = 0; i < kValues; ++i) {
      EXPECT_EQ(check.GetString(key, "V" + std::to_string(i)), std::to_string(i * 7 + c));
    }
  }
  EXPECT_EQ(check.ValueNames(kKey).size(), static_cast<size_t>(kValues));
}

TEST(Settings, UnusableFileReadsEmptyAndDropsWrites) {
  TempDir dir;
  WriteFileBytes(dir.File("not-a-folder"), "x");
  TMemoryLogAppender log(0, llError);
  TLog::Global().AddAppender(&log);
  TFileSettingsStore store(dir.File("not-a-folder/settings.ini"));
  EXPECT_NO_THROW(store.WriteString(kKey, "A", "1"));
  EXPECT_EQ(store.ReadString(kKey, "A"), "");
  TLog::Global().RemoveAppender(&log);
  EXPECT_NE(log.GetText().find("[error]\tCannot create"), std::string::npos) << log.GetText();
}

TEST(Settings, DamagedLinesAreSkipped) {
  TempDir dir;
  std::string path = dir.File("settings.ini");
  WriteFileBytes(path,
                 "[Software\\Brenlow\\Corvane]\r\n"
                 "Good=s:yes\r\n"
                 "garbage line\n"
                 "Bad=x:1\n"
                 "Num=d:notanumber\n"
                 "[unterminated\n"
                 "Orphan=s:lost\n"
                 "[Software\\Brenlow\\Other]\n"
                 "Kept=d:7\n");
  TFileSettingsStore store(path);
  EXPECT_EQ(store.GetString(kKey, "Good"), "yes");
  EXPECT_EQ(store.ValueNames(kKey), std::vector<std::string>{"Good"});
  EXPECT_EQ(store.ReadDWord("Software\\Brenlow\\Other", "Kept"), 7u);
}

}  // namespace
}  // namespace corvane
