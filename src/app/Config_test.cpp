// Start-up settings: ReadBuffer precedence, CommitSeconds, DefaultFieldType,
// ShowLaunch.
#include "app/Config.h"

#include <gtest/gtest.h>

#include "app/Settings.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

TEST(Config, ReadBufferPrecedence) {
  const int d = kDefaultReadBuffer;
  const std::string dbReadAtDefault =
      "[DBRead]\nReadBuffer=" + std::to_string(d) + "\n[Unload]\nReadBuffer=200\n";
  struct Case {
    const char* name;
    const char* ini;  // nullptr: no config.ini
    int readBuffer;
  } cases[] = {
      {"no file", nullptr, d},
      {"empty file", "", d},
      {"DBRead at the default falls through to Unload", dbReadAtDefault.c_str(), 200},
      {"DBRead 50 is a setting like any other", "[DBRead]\nReadBuffer=50\n[Unload]\nReadBuffer=200\n", 50},
      {"DBRead wins over Unload", "[DBRead]\nReadBuffer=100\n[Unload]\nReadBuffer=200\n", 100},
      {"only Unload", "[Unload]\nReadBuffer=300\n", 300},
      {"DBRead not a number", "[DBRead]\nReadBuffer=many\n[Unload]\nReadBuffer=70\n", 70},
      {"Unload not a number", "[Unload]\nReadBuffer=x\n", d},
      {"sections and keys ignore case", "[dbread]\nreadbuffer= 120 \n", 120},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string path = dir.File("config.ini");
    if (c.ini) WriteFileBytes(path, c.ini);
    TAppConfig config;
    config.ReadBuffer = 1;
    LoadConfigIni(config, path);
    EXPECT_EQ(config.ReadBuffer, c.readBuffer) << c.name;
  }
}

TEST(Config, CommitSeconds) {
  struct Case {
    const char* ini;  // nullptr: no config.ini
    double seconds;
  } cases[] = {
      {nullptr, 1.0},
      {"[DBImport]\nDefaultFieldType=TEXT\n", 1.0},
      {"[DBImport]\nCommitSeconds=0\n", 0.0},
      {"[dbimport]\ncommitseconds= 2.5 \n", 2.5},
      {"[DBImport]\nCommitSeconds=.25\n", 0.25},
      {"[DBImport]\nCommitSeconds=30\n", 30.0},
      // Not a number of seconds: the default, never "commit at every interval".
      {"[DBImport]\nCommitSeconds=0,5\n", 1.0},
      {"[DBImport]\nCommitSeconds=-1\n", 1.0},
      {"[DBImport]\nCommitSeconds=soon\n", 1.0},
      {"[DBImport]\nCommitSeconds=nan\n", 1.0},
      {"[DBImport]\nCommitSeconds=\n", 1.0},
      {"[DBRead]\nCommitSeconds=0\n", 1.0},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string path = dir.File("config.ini");
    if (c.ini) WriteFileBytes(path, c.ini);
    TAppConfig config;
    config.CommitSeconds = 7;
    LoadConfigIni(config, path);
    EXPECT_EQ(config.CommitSeconds, c.seconds) << (c.ini ? c.ini : "(no file)");
  }
}

TEST(Config, DefaultFieldTypeAndOtherValues) {
  TempDir dir;
  std::string path = dir.File("config.ini");
  TAppConfig config;
  config.DefaultFieldType = "stale";
  LoadConfigIni(config, path);
  EXPECT_EQ(config.DefaultFieldType, "");

  WriteFileBytes(path, "[DBImport]\r\nDefaultFieldType= TEXT \r\n[Password]\r\nKey=abcde\r\n");
  LoadConfigIni(config, path);
  EXPECT_EQ(config.DefaultFieldType, "TEXT");
  EXPECT_EQ(ReadConfigIniString(path, "password", "key", "dflt"), "abcde");
  EXPECT_EQ(ReadConfigIniString(path, "Password", "Other", "dflt"), "dflt");
  EXPECT_EQ(ReadConfigIniString(dir.File("none.ini"), "Password", "Key", "dflt"), "dflt");
}

TEST(Config, ShowLaunchIsTheInverseOfNotShowLaunch) {
  struct Case {
    const char* stored;  // nullptr: value missing
    bool showLaunch;
  } cases[] = {{nullptr, true}, {"", true},      {"True", false}, {"true", false},
               {"-1", false},   {"1", false},    {"0", true},     {"False", true},
               {"yes", true},   {"garbage", true}};
  for (const auto& c : cases) {
    TMemorySettingsStore store;
    if (c.stored) store.WriteString(kProductRegistryKey, "NotShowLaunch", c.stored);
    TAppConfig config;
    config.ShowLaunch = !c.showLaunch;
    LoadShowLaunch(config, store);
    EXPECT_EQ(config.ShowLaunch, c.showLaunch) << (c.stored ? c.stored : "(missing)");
    EXPECT_TRUE(store.ValueExists("Software\\Brenlow\\Corvane", "NotShowLaunch"));
  }
}

}  // namespace
}  // namespace corvane
