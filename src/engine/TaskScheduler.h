// Scheduled tasks: batch scripts run by cron at times the user chose. Each
// task is two lines of the user's crontab, a tag comment naming the task and
// the entry under it; a disabled task keeps its entry commented out. Every
// other line belongs to someone else and is written back byte for byte.
// TCrontabText is the parse and merge on the text alone; TTaskScheduler
// reads and replaces the crontab through ICrontab (app/Crontab).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/Platform.h"

namespace corvane {

class ICrontab;

enum class TScheduleKind { Once, Daily, Weekly, Monthly, EveryMinutes, Other };

struct TTaskSchedule {
  TScheduleKind Kind = TScheduleKind::Daily;
  int Hour = 2;
  int Minute = 0;
  int Year = 2000;    // Once
  int Month = 1;      // Once
  int Day = 1;        // Once, Monthly
  int WeekDays = 0;   // Weekly: bit 0 Sunday ... bit 6 Saturday
  int Minutes = 15;   // EveryMinutes, 1 to 59
  std::string Fields; // Other: the five fields as found

  bool operator==(const TTaskSchedule&) const = default;
};

// "" when the schedule can be written, otherwise the message to show.
std::string CheckSchedule(const TTaskSchedule& schedule);
// cron's five fields: minute hour day-of-month month day-of-week.
std::string CronFields(const TTaskSchedule& schedule);
// "Daily at 02:00", "Weekly on Mon, Fri at 02:00", "Every 15 minutes", ...
std::string ScheduleInWords(const TTaskSchedule& schedule);
// The first run after `now` (whole minutes); none for a time past or a
// schedule not read.
std::optional<TLocalTime> NextRun(const TTaskSchedule& schedule, const TLocalTime& now);
// "2026-12-14 02:00".
std::string FormatRunTime(const TLocalTime& time);

struct TScheduledTask {
  std::string Name;
  TTaskSchedule Schedule;
  std::string Script;
  bool Enabled = true;

  bool operator==(const TScheduledTask&) const = default;
};

// The file a task's last exit code is written to: the script + ".status".
std::string TaskStatusFile(const std::string& script);
// The shell command that runs the task: the script, its output dropped (the
// script has its log file), then its exit code into the status file. A
// one-time task runs only in its year.
std::string TaskShellCommand(const TScheduledTask& task);
// The comment line that tags a task's entry.
std::string TaskTagLine(const std::string& name);
// "" when the task can be written, otherwise the message to show. `others`
// are the names of the tasks it must not collide with.
std::string CheckTask(const TScheduledTask& task, const std::vector<std::string>& others);

// The log file a script made by the program names ("logfile=" on its
// command line); "" for another script.
std::string ScriptLogFile(const std::string& scriptText);

class TCrontabText {
 public:
  explicit TCrontabText(const std::string& text);

  std::vector<TScheduledTask> Tasks() const;
  std::optional<TScheduledTask> Find(const std::string& name) const;
  // Replaces the task called `name` ("" or not found: the task is added at
  // the end) with `task`.
  void Put(const TScheduledTask& task, const std::string& name = "");
  void Remove(const std::string& name);
  std::string Text() const;

 private:
  struct TEntry {
    bool Ours = false;
    std::string Line;  // without its line end
    std::string Name;  // ours: the task
  };
  // Index of the tag line of `name`, or -1.
  int IndexOf(const std::string& name) const;

  std::vector<TEntry> lines_;
  bool finalNewline_ = true;
};

class TTaskScheduler {
 public:
  explicit TTaskScheduler(ICrontab& crontab) : crontab_(crontab) {}

  std::vector<TScheduledTask> Tasks();
  // Adds or replaces (the task called `oldName`) one task; the crontab is
  // read again first, so changes made meanwhile by others stay.
  void Save(const TScheduledTask& task, const std::string& oldName = "");
  void Delete(const std::string& name);
  void SetEnabled(const std::string& name, bool enabled);

 private:
  ICrontab& crontab_;
};

}  // namespace corvane
