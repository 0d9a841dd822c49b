// ctest-label: http
// The update check's rules: versions compared as numbers whatever their text,
// the automatic check at most once a day and never once switched off, and the
// texts of the notify window.
#include "app/UpdateCheck.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/Config.h"
#include "app/Settings.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// As numbers, "0.10.0" is newer than "0.9.1" and "010.1" equals "10.1". The invalid texts all
// collapse to {0}: "1.2.3.4.5.6.7.8.9" has nine parts and "1234567890.1" a ten-digit part, so
// "<html>1.2</html>" is older than "0.1".
TEST(UpdateCheckTest, VersionsCompareAsNumbersPartByPart) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"0.10.0", "0.9.1", 1},
      {"0.9.1", "0.10.0", -1},
      {"1.10", "1.9", 1},
      {"2", "10", -1},
      {"1.2", "1.2.0", 0},
      {"1.2.0.0", "1.2", 0},
      {" 3.4\r\n", "3.4", 0},
      {"010.1", "10.1", 0},
      {"3.4.0.12", "3.4", 1},
      // Not versions: they count as "0".
      {"1,5", "0", 0},
      {"", "0", 0},
      {"1..2", "0", 0},
      {"v1.2", "0", 0},
      {"<html>1.2</html>", "0.1", -1},
      {"1.2.3.4.5.6.7.8.9", "0", 0},
      {"1234567890.1", "0", 0},
  };
  for (const auto& c : cases) {
    const int got = CompareVersions(c.a, c.b);
    // `CompareVersions` promises only a sign, so the result is reduced to -1, 0 or 1 before
    // comparing.
    EXPECT_EQ((got > 0) - (got < 0), c.expected) << "\"" << c.a << "\" vs \"" << c.b << "\"";
  }
}

// "0.0.9" is older than "0.1". "0" over "0.1" fails on the zero rule, and bodies that are not
// versions are never newer.
TEST(UpdateCheckTest, NewerVersion) {
  struct Case {
    const char* latest;
    const char* installed;
    bool newer;
  } cases[] = {
      {"0.10.0", "0.9", true},
      {"0.2", "0.1", true},
      {"0.1", "0.1", false},
      {"0.1.0", "0.1", false},
      {"0.0.9", "0.1", false},
      {"0", "0.1", false},
      {"0.0", "0", false},
      {"", "0.1", false},
      {"1,5", "0.1", false},
      {"Service unavailable", "0.1", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsNewerVersion(c.latest, c.installed), c.newer) << c.latest << " over " << c.installed;
  }
  EXPECT_EQ(ShortVersion("3.4.0.12"), "3.4");
  EXPECT_EQ(ShortVersion("5"), "5");
  // `kVersion` comes from the build, so only its form is checked: digits and points.
  EXPECT_EQ(InstalledVersion().find_first_not_of("0123456789."), std::string::npos);
}

// The hour defaults to noon, so a bare date stands well inside its day.
TLocalTime At(int y, int mo, int d, int h = 12, int mi = 0) {
  TLocalTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  return t;
}

// Each `DueAt` builds a fresh `TUpdateCheck`, as a new program start would, so state carries over
// only through the store. `Value` returns "<missing>" for an absent value, which keeps it apart
// from an empty one.
class AutomaticCheckTest : public ::testing::Test {
 protected:
  std::string Value(const char* name) {
    return store.GetString(kProductRegistryKey, name).value_or("<missing>");
  }
  bool DueAt(TLocalTime t) {
    clock.Set(t);
    return TUpdateCheck(store, clock).AutomaticCheckDue();
  }
  TMemorySettingsStore store;
  TFixedClock clock{At(2026, 3, 5)};
};

TEST_F(AutomaticCheckTest, FirstRunChecksThenOnceADay) {
  // The first start ever asks, and remembers the reminder as on.
  EXPECT_TRUE(DueAt(At(2026, 3, 5, 9)));
  EXPECT_EQ(Value("NotNotifyUpdate"), "False");
  // The store had no date, so the first run also writes today's date.
  EXPECT_EQ(Value("CheckUpdateDate"), "20260305");
  TUpdateCheck(store, clock).MarkChecked();
  // Later the same day: no request.
  EXPECT_FALSE(DueAt(At(2026, 3, 5, 23, 59)));
  // The next day, once more than a day has passed since the day of the check.
  EXPECT_FALSE(DueAt(At(2026, 3, 6, 0, 0)));
  EXPECT_TRUE(DueAt(At(2026, 3, 6, 0, 1)));
  TUpdateCheck(store, clock).MarkChecked();
  EXPECT_EQ(Value("CheckUpdateDate"), "20260306");
  // Checked on 2026-03-06, so 18:00 that day is only 64800 seconds on.
  EXPECT_FALSE(DueAt(At(2026, 3, 6, 18)));
  // Across a month and a year end.
  EXPECT_TRUE(DueAt(At(2027, 1, 1)));
}

// The clock stands at 2026-03-05 12:00. `dateAfter` shows whether the stored date was kept or
// replaced by today.
TEST_F(AutomaticCheckTest, StoredValues) {
  struct Case {
    const char* name;
    const char* notNotify;
    const char* lastDate;
    bool due;
    const char* dateAfter;
  } cases[] = {
      {"reminder on, checked a week ago", "False", "20260226", true, "20260226"},
      {"reminder switched off", "-1", "20260101", false, "20260101"},
      {"switched off in words", "True", "20260101", false, "20260101"},
      {"switched on again", "0", "20260101", true, "20260101"},
      {"no date yet: today, not due", "0", "", false, "20260305"},
      {"a date that is none: today, not due", "0", "20261340", false, "20260305"},
      {"not a date at all", "0", "yesterday", false, "20260305"},
      {"29 February of a leap year", "0", "20240229", true, "20240229"},
      {"a date in the future", "0", "20260310", false, "20260310"},
  };
  for (const auto& c : cases) {
    // Clears the store between cases, so no value from an earlier case affects this one.
    store.Data() = TSettingsData();
    store.WriteString(kProductRegistryKey, "NotNotifyUpdate", c.notNotify);
    store.WriteString(kProductRegistryKey, "CheckUpdateDate", c.lastDate);
    EXPECT_EQ(DueAt(At(2026, 3, 5)), c.due) << c.name;
    EXPECT_EQ(Value("CheckUpdateDate"), c.dateAfter) << c.name;
  }
}

// The reminder flag alone decides: off means not due even with a date from 2020, on again means
// due because that date is long past. `SetNotNotify` leaves the date untouched.
TEST_F(AutomaticCheckTest, DoNotRemindMeAgain) {
  TUpdateCheck check(store, clock);
  check.SetNotNotify(true);
  EXPECT_EQ(Value("NotNotifyUpdate"), "-1");
  EXPECT_TRUE(check.NotNotify());
  store.WriteString(kProductRegistryKey, "CheckUpdateDate", "20200101");
  EXPECT_FALSE(check.AutomaticCheckDue());
  check.SetNotNotify(false);
  EXPECT_EQ(Value("NotNotifyUpdate"), "0");
  EXPECT_TRUE(check.AutomaticCheckDue());
}

TEST(UpdateCheckTest, WindowTexts) {
  TUpdateAddresses addresses{"https://updates.example/check", "https://updates.example/download",
                             "https://updates.example/news"};
  TUpdateAnswer newer{"", "0.10.0", true};
  auto n = TUpdateCheck::NoticeFor(newer, false, addresses, "0.9");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->Caption, "Upgrade Notify");
  EXPECT_EQ(n->Header, "Updates are available for Corvane, version 0.10.0");
  EXPECT_EQ(n->Notice, "Please download and install latest version from ");
  EXPECT_EQ(n->Link, "https://updates.example/download");
  EXPECT_EQ(TUpdateCheck::NoticeFor(newer, true, addresses, "0.9")->Caption, "Check Update");

  // Up to date: only the on-demand check says so.
  TUpdateAnswer current{"", "0.9", false};
  // An up-to-date automatic check shows nothing.
  EXPECT_FALSE(TUpdateCheck::NoticeFor(current, false, addresses, "0.9"));
  n = TUpdateCheck::NoticeFor(current, true, addresses, "0.9");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->Header, "This is the latest version (0.9) of Corvane");
  EXPECT_EQ(n->Notice, "You can see update news on this page: ");
  EXPECT_EQ(n->Link, "https://updates.example/news");

  // A failed check is no answer: the on-demand check reports the failure instead.
  TUpdateAnswer failed{"The request to https://updates.example/check failed: timeout", "", false};
  // A failure gives nullopt in both modes, even where an on-demand check would otherwise show the
  // up-to-date texts.
  EXPECT_FALSE(TUpdateCheck::NoticeFor(failed, true, addresses, "0.9"));
  EXPECT_FALSE(TUpdateCheck::NoticeFor(failed, false, addresses, "0.9"));

  EXPECT_EQ(TUpdateCheck::QueryUrl("https://u.example/v", "0.9"),
            "https://u.example/v?product=Corvane&version=0.9");
  // A check address that already has a query gets the parameters after '&'.
  EXPECT_EQ(TUpdateCheck::QueryUrl("https://u.example/v?channel=stable", "0.9"),
            "https://u.example/v?channel=stable&product=Corvane&version=0.9");
}

TEST(UpdateCheckTest, AddressesFromConfigIni) {
  testing::TempDir dir;
  const std::string ini = dir.File("config.ini");
  // With no file yet, the setting reads as its default, "".
  EXPECT_EQ(ReadUpdateAddresses(ini).CheckUrl, "");
  // Written with CR LF line endings, which the ini reader must accept.
  std::ofstream(ini) << "[Web]\r\nUpdateCheckUrl=https://updates.example:8443/corvane/version\r\n";
  TUpdateAddresses a = ReadUpdateAddresses(ini);
  EXPECT_EQ(a.CheckUrl, "https://updates.example:8443/corvane/version");
  // The links default to the site of the check address.
  EXPECT_EQ(a.DownloadUrl, "https://updates.example:8443/");
  EXPECT_EQ(a.NewsUrl, "https://updates.example:8443/");
  // An explicit `DownloadUrl` in [Web] replaces the default taken from the check address's site.
  std::ofstream(ini, std::ios::app) << "DownloadUrl=https://intranet.example/corvane\r\n";
  EXPECT_EQ(ReadUpdateAddresses(ini).DownloadUrl, "https://intranet.example/corvane");
}

}  // namespace
}  // namespace corvane
