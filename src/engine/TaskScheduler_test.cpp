// ctest-label: batch
// Scheduled tasks in the user's crontab: each schedule kind as cron fields,
// in words and as its next run; the merge that keeps every line not ours;
// the checks of the new-task dialog; and the round trip through the real
// crontab program for a throwaway account.
#include "engine/TaskScheduler.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Crontab.h"
#include "engine/BatchOptions.h"
#include "testing/SshServer.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// Sets only these five fields; any other member of TLocalTime keeps its default.
TLocalTime At(int year, int month, int day, int hour, int minute) {
  TLocalTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  return t;
}

TTaskSchedule Once(int year, int month, int day, int hour, int minute) {
  TTaskSchedule s;
  s.Kind = TScheduleKind::Once;
  s.Year = year;
  s.Month = month;
  s.Day = day;
  s.Hour = hour;
  s.Minute = minute;
  return s;
}

// Weekly and Monthly start from Daily, so all three set Hour and Minute the same way; fields a
// kind does not use keep their defaults.
TTaskSchedule Daily(int hour, int minute) {
  TTaskSchedule s;
  s.Kind = TScheduleKind::Daily;
  s.Hour = hour;
  s.Minute = minute;
  return s;
}

// `days` is a bit set in which bit n stands for weekday n, with Sunday as 0, as the cases show:
// kMon | kFri = 34 gives the cron field "1,5", and kSun gives "0".
TTaskSchedule Weekly(int days, int hour, int minute) {
  TTaskSchedule s = Daily(hour, minute);
  s.Kind = TScheduleKind::Weekly;
  s.WeekDays = days;
  return s;
}

TTaskSchedule Monthly(int day, int hour, int minute) {
  TTaskSchedule s = Daily(hour, minute);
  s.Kind = TScheduleKind::Monthly;
  s.Day = day;
  return s;
}

TTaskSchedule Every(int minutes) {
  TTaskSchedule s;
  s.Kind = TScheduleKind::EveryMinutes;
  s.Minutes = minutes;
  return s;
}

constexpr int kSun = 1, kMon = 2, kFri = 32;

// 2026-12-13 is a Sunday.
const TLocalTime kSundayEvening = At(2026, 12, 13, 21, 30);

// One row per schedule. `fields` is the expected cron time part and `words` the text shown to the
// user. `next` is the FormatRunTime of NextRun from `now`, or "" when there is no next run.
struct ScheduleCase {
  const char* name;
  TTaskSchedule schedule;
  TLocalTime now;
  std::string fields;
  std::string words;
  std::string next;
};

// Each schedule's fields, words and next run; written into a crontab and
// read back it is the same schedule.
TEST(TaskSchedule, FieldsWordsNextRunAndReadingBack) {
  // Worked rows: a one-time task set at exactly now has no next run. A weekly Sunday 21:00 task
  // seen at Sunday 21:30 waits until 2026-12-20. Monthly day 30, seen from 2027-01-31, skips
  // February's 28 days and lands on 2027-03-30. Every 7 minutes fires at minutes 0, 7, ..., 56, so
  // from 23:57 the next run is 00:00 of the new year.
  const std::vector<ScheduleCase> cases = {
      {"once", Once(2027, 1, 31, 2, 0), kSundayEvening, "0 2 31 1 *", "Once on 2027-01-31 at 02:00",
       "2027-01-31 02:00"},
      {"once, past", Once(2026, 12, 13, 21, 30), kSundayEvening, "30 21 13 12 *", "Once on 2026-12-13 at 21:30", ""},
      {"daily, tomorrow", Daily(2, 0), kSundayEvening, "0 2 * * *", "Daily at 02:00", "2026-12-14 02:00"},
      {"daily, later today", Daily(23, 45), kSundayEvening, "45 23 * * *", "Daily at 23:45", "2026-12-13 23:45"},
      {"weekly", Weekly(kMon | kFri, 2, 5), kSundayEvening, "5 2 * * 1,5", "Weekly on Mon, Fri at 02:05",
       "2026-12-14 02:05"},
      {"weekly, today's time passed", Weekly(kSun, 21, 0), kSundayEvening, "0 21 * * 0", "Weekly on Sun at 21:00",
       "2026-12-20 21:00"},
      {"monthly", Monthly(31, 2, 0), kSundayEvening, "0 2 31 * *", "Monthly on day 31 at 02:00", "2026-12-31 02:00"},
      {"monthly skips a short month", Monthly(30, 2, 0), At(2027, 1, 31, 0, 0), "0 2 30 * *",
       "Monthly on day 30 at 02:00", "2027-03-30 02:00"},
      {"every 15 minutes", Every(15), kSundayEvening, "*/15 * * * *", "Every 15 minutes", "2026-12-13 21:45"},
      {"every 7 minutes restarts each hour", Every(7), At(2026, 12, 31, 23, 57), "*/7 * * * *", "Every 7 minutes",
       "2027-01-01 00:00"},
      {"every minute", Every(1), kSundayEvening, "*/1 * * * *", "Every minute", "2026-12-13 21:31"},
  };
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row must also pass CheckSchedule, so no row here is an invalid schedule.
    EXPECT_EQ(CheckSchedule(c.schedule), "");
    EXPECT_EQ(CronFields(c.schedule), c.fields);
    EXPECT_EQ(ScheduleInWords(c.schedule), c.words);
    std::optional<TLocalTime> next = NextRun(c.schedule, c.now);
    // A nullopt from NextRun becomes "" so it matches the rows without a next run.
    EXPECT_EQ(next ? FormatRunTime(*next) : "", c.next);

    // The script name holds an apostrophe, a space and a percent sign, which need quoting in the
    // shell and, for %, in a crontab line; Put followed by Tasks must give back an equal task.
    TScheduledTask task{"nightly", c.schedule, "/home/u/it's 100% sales.sh", true};
    TCrontabText text("");
    text.Put(task);
    // On failure the generated crontab text is printed.
    ASSERT_EQ(text.Tasks().size(), 1u) << text.Text();
    EXPECT_EQ(text.Tasks()[0], task) << text.Text();
  }
}

// Lines written by others (and by cron's own editor) come back unchanged,
// whatever is done to ours.
TEST(CrontabText, ForeignLinesStayByteForByte) {
  // The foreign lines cover a comment, a variable, a blank line, trailing blanks, an escaped
  // percent sign, a CRLF line, a line disabled by hand and an @reboot entry without a final
  // newline.
  const std::string foreign =
      "# m h  dom mon dow   command\n"
      "MAILTO=\"\"\n"
      "\n"
      "*/5 * * * * /usr/bin/backup --date=$(date +\\%F)   \n"
      "#0 3 * * * disabled by hand\r\n"
      "@reboot   /opt/start.sh";
  TCrontabText text(foreign);
  // None of these counts as a task; only lines under our tag do.
  EXPECT_TRUE(text.Tasks().empty());
  EXPECT_EQ(text.Text(), foreign);

  TScheduledTask nightly{"nightly", Daily(2, 0), "/srv/nightly.sh", true};
  TScheduledTask hourly{"hourly", Every(30), "/srv/hourly.sh", true};
  text.Put(nightly);
  text.Put(hourly);
  const std::string added = text.Text();
  // Our entries are appended after the foreign text, which stays untouched.
  ASSERT_EQ(added.substr(0, foreign.size()), foreign);
  // Because the foreign text has no final newline, a "\n" comes first. Each task is a tag line,
  // then the cron fields, then the quoted script with its output discarded and its exit status
  // written to the script name plus ".status".
  EXPECT_EQ(added.substr(foreign.size()),
            "\n# Corvane task: nightly\n"
            "0 2 * * * '/srv/nightly.sh' >/dev/null 2>&1; echo $? >'/srv/nightly.sh.status'\n"
            "# Corvane task: hourly\n"
            "*/30 * * * * '/srv/hourly.sh' >/dev/null 2>&1; echo $? >'/srv/hourly.sh.status'\n");

  // Edit (renamed, new time), disable, enable: only our lines change.
  TCrontabText edited(added);
  TScheduledTask renamed = nightly;
  renamed.Name = "night run";
  renamed.Schedule = Daily(3, 15);
  // The second argument names the entry to replace, so the task keeps its place ahead of hourly
  // under its new name.
  edited.Put(renamed, "nightly");
  EXPECT_EQ(edited.Tasks(), (std::vector<TScheduledTask>{renamed, hourly}));
  renamed.Enabled = false;
  edited.Put(renamed, "night run");
  // A disabled entry is the same line with a leading '#', under the same tag.
  EXPECT_NE(edited.Text().find("# Corvane task: night run\n#15 3 * * * '/srv/nightly.sh'"), std::string::npos)
      << edited.Text();
  // Tasks still reads the commented-out line back as the disabled task.
  EXPECT_EQ(edited.Tasks()[0], renamed);
  EXPECT_EQ(edited.Text().substr(0, foreign.size()), foreign);

  edited.Remove("night run");
  edited.Remove("hourly");
  // Removing a name that is not there changes nothing.
  edited.Remove("not there");
  // The "\n" added before our first entry stays after all our entries are removed.
  EXPECT_EQ(edited.Text(), foreign + "\n");
}

// A hand-made entry under our tag is listed with its raw fields and kept as
// it is until the task is saved again.
TEST(CrontabText, EntryOfAnotherFormUnderOurTag) {
  // The day-of-month range "1-5" fits none of the schedule kinds.
  const std::string text = "# Corvane task: odd\n0 2 1-5 * 1 /bin/true\n";
  TCrontabText crontab(text);
  ASSERT_EQ(crontab.Tasks().size(), 1u);
  EXPECT_EQ(crontab.Tasks()[0].Schedule.Kind, TScheduleKind::Other);
  // An Other schedule is shown as "cron: " followed by its raw fields.
  EXPECT_EQ(ScheduleInWords(crontab.Tasks()[0].Schedule), "cron: 0 2 1-5 * 1");
  // No next run is computed for an Other schedule.
  EXPECT_FALSE(NextRun(crontab.Tasks()[0].Schedule, kSundayEvening));
  EXPECT_EQ(crontab.Text(), text);
}

TEST(TaskSchedule, ChecksOfTheNewTaskDialog) {
  testing::TempDir dir;
  const std::string script = dir.File("run.sh");
  testing::WriteFileBytes(script, "#!/bin/sh\n");
  // The fixed clock at Sunday 2026-12-13 21:30 keeps the past-time row stable: a one-time task at
  // exactly that minute does not lie ahead.
  TFixedClock clock(kSundayEvening);
  TScopedClock useClock(&clock);
  struct Case {
    const char* name;
    TScheduledTask task;
    std::string message;
  };
  // Every task defaults to the script just written, so each row reports only its own fault.
  auto with = [&](const char* name, TTaskSchedule schedule) { return TScheduledTask{name, schedule, script, true}; };
  TScheduledTask noScript = with("a", Daily(2, 0));
  noScript.Script = "";
  TScheduledTask missing = with("a", Daily(2, 0));
  missing.Script = dir.File("gone.sh");
  TScheduledTask brokenScript = with("a", Daily(2, 0));
  // The fault here is a trailing line break in the script name.
  brokenScript.Script = script + "\n";
  // 2027 is not a leap year, so 2027-02-29 is no date. An hour of 24 and 60 minutes are each one
  // past the allowed range. A name of one blank counts as empty.
  const std::vector<Case> cases = {
      {"fine", with("nightly", Daily(2, 0)), ""},
      {"empty name", with(" ", Daily(2, 0)), "Please enter a task name."},
      {"line break in name", with("a\nb", Daily(2, 0)), "The task name must not contain a line break."},
      {"name taken", with("taken", Daily(2, 0)), "A task named \"taken\" exists already."},
      {"no script", noScript, "Please choose the script to run."},
      {"line break in script", brokenScript, "The script name must not contain a line break."},
      {"missing script", missing, "The script \"" + missing.Script + "\" does not exist."},
      {"hour", with("a", Daily(24, 0)), "Please enter a time from 00:00 to 23:59."},
      {"no weekday", with("a", Weekly(0, 2, 0)), "Please choose at least one day of the week."},
      {"day of month", with("a", Monthly(32, 2, 0)), "Please enter a day of the month from 1 to 31."},
      {"no such date", with("a", Once(2027, 2, 29, 2, 0)), "Please enter a valid date."},
      {"once in the past", with("a", Once(2026, 12, 13, 21, 30)), "The time of a one-time task must lie ahead."},
      {"minutes", with("a", Every(60)), "Please enter a number of minutes from 1 to 59."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // "taken" is the only existing name, and the duplicate row collides with it.
    EXPECT_EQ(CheckTask(c.task, {"taken"}), c.message);
  }
}

TEST(TaskSchedule, LogFileOfAGeneratedScript) {
  // The log path is found in a generated script even when it holds an apostrophe and a space; a
  // script without a log file gives "".
  EXPECT_EQ(ScriptLogFile(BatchScriptText("/usr/bin/corvane", "session", "/d/it's.uld", "/d/it's night.log")),
            "/d/it's night.log");
  EXPECT_EQ(ScriptLogFile("#!/bin/sh\necho hello\n"), "");
}

// The real crontab program, on the crontab of a throwaway account.
class RealCrontabTest : public ::testing::Test {
 protected:
  // When no throwaway account can be created, the test is skipped rather than failed, and `why`
  // gives the reason.
  void SetUp() override {
    std::string why;
    account_ = testing::LocalAccount::Create(&why);
    if (!account_) GTEST_SKIP() << why;
    crontab_ = std::make_unique<TCrontabProgram>(account_->Name());
    ASSERT_TRUE(crontab_->Available()) << kCrontabMissing;
    // The blank in the script name tests quoting against the real crontab program.
    script_ = dir_.File("nightly sales.sh");
    testing::WriteFileBytes(script_, "#!/bin/sh\nexit 0\n");
  }
  void TearDown() override {
    // crontab -r drops the account's crontab, so no entry outlives the test.
    if (account_) testing::RunProgram({"crontab", "-u", account_->Name(), "-r"});
  }

  testing::TempDir dir_;
  std::unique_ptr<testing::LocalAccount> account_;
  std::unique_ptr<TCrontabProgram> crontab_;
  std::string script_;
};

TEST_F(RealCrontabTest, RoundTripKeepsForeignLinesAndTouchesOnlyOurs) {
  // A fresh account starts with an empty crontab.
  EXPECT_EQ(crontab_->Read(), "");  // none yet
  const std::string foreign = "MAILTO=\"\"\n# keep me\n*/5 * * * * /usr/bin/backup --date=$(date +\\%F)\n";
  crontab_->Write(foreign);
  ASSERT_EQ(crontab_->Read(), foreign);

  TTaskScheduler scheduler(*crontab_);
  // The one-time date lies in 2099, so it stays ahead of the clock.
  const std::vector<TTaskSchedule> schedules = {Once(2099, 6, 30, 23, 59), Daily(2, 0), Weekly(kMon | kFri, 2, 5),
                                                Monthly(31, 4, 30), Every(15)};
  std::vector<TScheduledTask> tasks;
  for (std::size_t i = 0; i < schedules.size(); ++i) {
    tasks.push_back({"task " + std::to_string(i), schedules[i], script_, true});
    scheduler.Save(tasks.back());
  }
  std::string text = crontab_->Read();
  EXPECT_EQ(text.substr(0, foreign.size()), foreign);
  EXPECT_EQ(scheduler.Tasks(), tasks) << text;
  for (const TScheduledTask& task : tasks) {
    // Each tag line must be followed directly by its cron fields and a blank.
    EXPECT_NE(text.find(TaskTagLine(task.Name) + "\n" + CronFields(task.Schedule) + " "), std::string::npos)
        << task.Name << "\n" << text;
  }

  // Edit one, disable another, delete a third.
  TScheduledTask edited = tasks[1];
  edited.Schedule = Daily(3, 30);
  // Passing the old name replaces that task instead of adding a second one.
  scheduler.Save(edited, tasks[1].Name);
  scheduler.SetEnabled(tasks[2].Name, false);
  scheduler.Delete(tasks[3].Name);
  // Mirrors the three changes in the expected list; erasing at index 3 drops the deleted monthly
  // task.
  tasks[1] = edited;
  tasks[2].Enabled = false;
  tasks.erase(tasks.begin() + 3);
  EXPECT_EQ(scheduler.Tasks(), tasks);
  text = crontab_->Read();
  // The disabled weekly task's line starts with '#', followed by its Mon, Fri 02:05 fields.
  EXPECT_NE(text.find(TaskTagLine(tasks[2].Name) + "\n#5 2 * * 1,5 '"), std::string::npos) << text;
  EXPECT_EQ(text.substr(0, foreign.size()), foreign);

  for (const TScheduledTask& task : tasks) scheduler.Delete(task.Name);
  // This foreign text ends with a newline, so once every task is deleted the crontab is exactly
  // that text again.
  EXPECT_EQ(crontab_->Read(), foreign);
}

// crontab refuses an entry it cannot read; the crontab stays as it was and
// the error says why.
TEST_F(RealCrontabTest, RefusedReplacementLeavesTheOldCrontab) {
  TTaskScheduler scheduler(*crontab_);
  TScheduledTask good{"good", Daily(2, 0), script_, true};
  scheduler.Save(good);
  const std::string before = crontab_->Read();
  TScheduledTask bad{"bad", Daily(2, 0), script_, true};
  bad.Schedule.Kind = TScheduleKind::Other;
  // Minute 61 is out of range, so the crontab program refuses the replacement.
  bad.Schedule.Fields = "61 * * * *";
  try {
    scheduler.Save(bad);
    // Reaching this line means the bad entry was accepted; the message shows the crontab as it now
    // stands.
    FAIL() << "saved " << crontab_->Read();
  } catch (const ECrontabError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot change the crontab: "), std::string::npos) << e.what();
  }
  // The refusal leaves the earlier crontab, with the good task, in place.
  EXPECT_EQ(crontab_->Read(), before);
}

}  // namespace
}  // namespace corvane
