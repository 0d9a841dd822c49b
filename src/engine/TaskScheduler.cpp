/*
 * Keeps the program's scheduled tasks as cron lines and reads them back. TCrontabText splits the
 * crontab on '\n' and marks each line that starts with the tag prefix as a task's tag, with the
 * line after it, when that line is not itself a tag, as the task's entry. ParseEntry turns an
 * entry back into a TScheduledTask, and EntryLine does the reverse through CronFields and
 * TaskShellCommand, so the two must agree on the '#', the year guard and the "%" escaping. Each
 * TTaskScheduler call reads the whole crontab, edits it in memory and writes all of it back.
 * CheckTask and CheckSchedule are meant to run before a task is written, and NextRun computes the
 * next time a schedule fires.
 */
#include "engine/TaskScheduler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "app/Crontab.h"
#include "engine/BatchOptions.h"

namespace corvane {

namespace {

constexpr const char* kTagPrefix = "# Corvane task: ";
constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// "%02d" pads 0 to 9 with a zero, so 7 gives "07"; a larger number such as 123 stays "123".
std::string TwoDigits(int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", n);
  return buffer;
}

std::string ClockText(int hour, int minute) { return TwoDigits(hour) + ":" + TwoDigits(minute); }

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

bool IsNumber(const std::string& text) {
  return !text.empty() && text.size() <= 4 && std::all_of(text.begin(), text.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
}

// ok() refuses dates such as 2025-02-29 or month 13, while 2024-02-29 passes.
bool ValidDate(int year, int month, int day) {
  using namespace std::chrono;
  return year_month_day(std::chrono::year(year), std::chrono::month(unsigned(month)), std::chrono::day(unsigned(day)))
      .ok();
}

// cron treats "%" in a command as a line end unless it is escaped.
std::string EscapePercent(const std::string& command) {
  std::string out;
  for (char c : command) {
    if (c == '%') out += '\\';
    out += c;
  }
  return out;
}

// Drops each backslash that stands right before a "%", so "50\%" becomes "50%" again.
std::string UnescapePercent(const std::string& command) {
  std::string out;
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (command[i] == '\\' && i + 1 < command.size() && command[i + 1] == '%') continue;
    out += command[i];
  }
  return out;
}

// Reads one shell word made of single-quoted parts and \' from `text` at
// `pos`; false when the word is of another form.
bool ReadQuotedWord(const std::string& text, std::size_t& pos, std::string& word) {
  // Reading stops at a blank, a line end or ';'. For example 'it'\''s' gives it's, and pos then
  // points past the word. An unquoted character, or a quote that never closes, gives false.
  word.clear();
  bool any = false;
  while (pos < text.size() && text[pos] != ' ' && text[pos] != '\n' && text[pos] != ';') {
    if (text[pos] == '\'') {
      std::size_t end = text.find('\'', pos + 1);
      if (end == std::string::npos) return false;
      word += text.substr(pos + 1, end - pos - 1);
      pos = end + 1;
    } else if (text.compare(pos, 2, "\\'") == 0) {
      word += '\'';
      pos += 2;
    } else {
      return false;
    }
    any = true;
  }
  return any;
}

// cron's fields have no year, so a one-time task is wrapped in a shell test of the current year;
// for 2026 the command starts [ "$(date +%Y)" = 2026 ] && { and TaskShellCommand closes it with ";
// }".
std::string YearGuard(int year) { return "[ \"$(date +%Y)\" = " + std::to_string(year) + " ] && { "; }

// Takes up to five fields split on blanks and tabs and puts the rest, minus its leading blanks,
// into `rest` as the command. A line with fewer than five fields gives fewer fields and an empty
// `rest`.
std::vector<std::string> SplitFields(const std::string& line, std::string& rest) {
  std::vector<std::string> fields;
  std::size_t pos = 0;
  while (fields.size() < 5) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    std::size_t end = line.find_first_of(" \t", pos);
    if (pos >= line.size()) break;
    if (end == std::string::npos) end = line.size();
    fields.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  rest = pos < line.size() ? line.substr(pos) : "";
  return fields;
}

// The task an entry line describes (its name set by the caller).
TScheduledTask ParseEntry(const std::string& entry) {
  TScheduledTask task;
  std::string line = entry;
  // A leading '#' means the task is disabled; EntryLine writes it that way.
  if (!line.empty() && line[0] == '#') {
    task.Enabled = false;
    line.erase(0, 1);
  }
  std::string command;
  std::vector<std::string> f = SplitFields(line, command);
  // This runs before the year guard is matched, because EntryLine escaped the guard's "%Y" as
  // "\%Y".
  command = UnescapePercent(command);
  std::optional<int> year;
  if (command.rfind("[ \"$(date +%Y)\" = ", 0) == 0) {
    std::size_t at = std::string("[ \"$(date +%Y)\" = ").size();
    std::size_t end = command.find(' ', at);
    std::string digits = command.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // The guard is taken only in exactly the form YearGuard writes; after it is removed, the
    // closing "; }" stays, but ReadQuotedWord stops at the ';'.
    if (IsNumber(digits) && command.compare(end, 8, " ] && { ") == 0) {
      year = std::stoi(digits);
      command.erase(0, end + 8);
    }
  }
  std::size_t pos = 0;
  // The script is the command's first word, read in its quoted form.
  ReadQuotedWord(command, pos, task.Script);

  TTaskSchedule& s = task.Schedule;
  // A line that fits no branch below stays Other, with its fields joined by single spaces, so
  // CronFields writes those fields back.
  s.Kind = TScheduleKind::Other;
  s.Fields.clear();
  for (const std::string& field : f) s.Fields += (s.Fields.empty() ? "" : " ") + field;
  if (f.size() < 5) return task;
  const bool timed = IsNumber(f[0]) && IsNumber(f[1]);
  if (f[0].rfind("*/", 0) == 0 && IsNumber(f[0].substr(2)) && f[1] == "*" && f[2] == "*" && f[3] == "*" &&
      f[4] == "*") {
    s.Kind = TScheduleKind::EveryMinutes;
    s.Minutes = std::stoi(f[0].substr(2));
  } else if (timed && f[2] == "*" && f[3] == "*" && f[4] == "*") {
    s.Kind = TScheduleKind::Daily;
  } else if (timed && f[2] == "*" && f[3] == "*") {
    int days = 0;
    std::stringstream list(f[4]);
    std::string day;
    bool ok = true;
    while (std::getline(list, day, ',')) {
      if (!IsNumber(day) || std::stoi(day) > 6) ok = false;
      else days |= 1 << std::stoi(day);
    }
    if (ok && days != 0) {
      s.Kind = TScheduleKind::Weekly;
      s.WeekDays = days;
    }
  } else if (timed && IsNumber(f[2]) && f[3] == "*" && f[4] == "*") {
    s.Kind = TScheduleKind::Monthly;
    s.Day = std::stoi(f[2]);
  } else if (timed && IsNumber(f[2]) && IsNumber(f[3]) && f[4] == "*" && year) {
    s.Kind = TScheduleKind::Once;
    s.Day = std::stoi(f[2]);
    s.Month = std::stoi(f[3]);
    s.Year = *year;
  }
  if (s.Kind != TScheduleKind::Other) {
    // Fields are cleared for a known kind so that schedules compare equal whatever the text was.
    // EveryMinutes keeps the default Hour and Minute.
    s.Fields.clear();
    if (s.Kind != TScheduleKind::EveryMinutes) {
      s.Minute = std::stoi(f[0]);
      s.Hour = std::stoi(f[1]);
    }
  }
  return task;
}

// The inverse of ParseEntry: "#" when disabled, then the five fields, then the command with "%"
// escaped; an enabled daily task at 02:00 begins "0 2 * * * ".
std::string EntryLine(const TScheduledTask& task) {
  return std::string(task.Enabled ? "" : "#") + CronFields(task.Schedule) + " " +
         EscapePercent(TaskShellCommand(task));
}

std::chrono::sys_days DaysOf(int year, int month, int day) {
  using namespace std::chrono;
  return sys_days(year_month_day(std::chrono::year(year), std::chrono::month(unsigned(month)),
                                 std::chrono::day(unsigned(day))));
}

TLocalTime TimeOf(std::chrono::sys_days days, int hour, int minute) {
  using namespace std::chrono;
  year_month_day ymd(days);
  TLocalTime t;
  t.year = int(ymd.year());
  t.month = int(unsigned(ymd.month()));
  t.day = int(unsigned(ymd.day()));
  t.hour = hour;
  t.minute = minute;
  return t;
}

// Compares year, month, day, hour and minute in that order, so a later month wins over an earlier
// day.
bool Later(const TLocalTime& a, const TLocalTime& b) {
  return std::tie(a.year, a.month, a.day, a.hour, a.minute) > std::tie(b.year, b.month, b.day, b.hour, b.minute);
}

}  // namespace

// An Other schedule is not checked, since its fields came from the crontab as they were. Monthly
// allows day 31, which NextRun then skips in shorter months. Once needs a real calendar date.
std::string CheckSchedule(const TTaskSchedule& s) {
  switch (s.Kind) {
    case TScheduleKind::EveryMinutes:
      if (s.Minutes < 1 || s.Minutes > 59) return "Please enter a number of minutes from 1 to 59.";
      return "";
    case TScheduleKind::Other:
      return "";
    default:
      break;
  }
  if (s.Hour < 0 || s.Hour > 23 || s.Minute < 0 || s.Minute > 59) return "Please enter a time from 00:00 to 23:59.";
  if (s.Kind == TScheduleKind::Weekly && (s.WeekDays & 0x7f) == 0) return "Please choose at least one day of the week.";
  if (s.Kind == TScheduleKind::Monthly && (s.Day < 1 || s.Day > 31))
    return "Please enter a day of the month from 1 to 31.";
  if (s.Kind == TScheduleKind::Once && !ValidDate(s.Year, s.Month, s.Day)) return "Please enter a valid date.";
  return "";
}

// cron wants the minute before the hour. Weekly lists the set bits in ascending order, so WeekDays
// 34 (bits 1 and 5) gives "0 2 * * 1,5". Once writes day and month only, because its year lives in
// the command's guard.
std::string CronFields(const TTaskSchedule& s) {
  const std::string time = std::to_string(s.Minute) + " " + std::to_string(s.Hour);
  switch (s.Kind) {
    case TScheduleKind::Once:
      return time + " " + std::to_string(s.Day) + " " + std::to_string(s.Month) + " *";
    case TScheduleKind::Daily:
      return time + " * * *";
    case TScheduleKind::Weekly: {
      std::string days;
      for (int d = 0; d < 7; ++d) {
        if (s.WeekDays & (1 << d)) days += (days.empty() ? "" : ",") + std::to_string(d);
      }
      return time + " * * " + days;
    }
    case TScheduleKind::Monthly:
      return time + " " + std::to_string(s.Day) + " * *";
    case TScheduleKind::EveryMinutes:
      return "*/" + std::to_string(s.Minutes) + " * * * *";
    case TScheduleKind::Other:
      break;
  }
  return s.Fields;
}

std::string ScheduleInWords(const TTaskSchedule& s) {
  const std::string at = " at " + ClockText(s.Hour, s.Minute);
  switch (s.Kind) {
    case TScheduleKind::Once:
      return "Once on " + std::to_string(s.Year) + "-" + TwoDigits(s.Month) + "-" + TwoDigits(s.Day) + at;
    case TScheduleKind::Daily:
      return "Daily" + at;
    case TScheduleKind::Weekly: {
      std::string days;
      for (int d = 0; d < 7; ++d) {
        if (s.WeekDays & (1 << d)) days += (days.empty() ? "" : ", ") + std::string(kDayNames[d]);
      }
      return "Weekly on " + days + at;
    }
    case TScheduleKind::Monthly:
      return "Monthly on day " + std::to_string(s.Day) + at;
    case TScheduleKind::EveryMinutes:
      // Minutes 1 reads "Every minute"; any other count reads, for example, "Every 15 minutes".
      return s.Minutes == 1 ? "Every minute" : "Every " + std::to_string(s.Minutes) + " minutes";
    case TScheduleKind::Other:
      break;
  }
  return "cron: " + s.Fields;
}

std::optional<TLocalTime> NextRun(const TTaskSchedule& s, const TLocalTime& now) {
  // A schedule that fails CheckSchedule, an Other schedule, or an invalid `now` all give none.
  if (!CheckSchedule(s).empty() || s.Kind == TScheduleKind::Other) return std::nullopt;
  if (!ValidDate(now.year, now.month, now.day)) return std::nullopt;
  using namespace std::chrono;
  const sys_days today = DaysOf(now.year, now.month, now.day);
  if (s.Kind == TScheduleKind::Once) {
    TLocalTime t = TimeOf(DaysOf(s.Year, s.Month, s.Day), s.Hour, s.Minute);
    return Later(t, now) ? std::optional<TLocalTime>(t) : std::nullopt;
  }
  if (s.Kind == TScheduleKind::EveryMinutes) {
    // */N fires at the minutes 0, N, 2N ... of every hour.
    for (int step = 1; step <= 120; ++step) {
      // Walks one minute at a time and moves into the next day through total / 1440. Example: at
      // 10:58 with N 15, 10:59 fails (59 % 15 is 14) and 11:00 passes. With N from 1 to 59, a
      // match comes within 60 steps.
      int total = now.hour * 60 + now.minute + step;
      sys_days day = today + days(total / (24 * 60));
      int minuteOfDay = total % (24 * 60);
      if ((minuteOfDay % 60) % s.Minutes == 0) return TimeOf(day, minuteOfDay / 60, minuteOfDay % 60);
    }
    return std::nullopt;
  }
  // Monthly on the 31st skips shorter months, so look a little over a year ahead.
  for (int offset = 0; offset <= 400; ++offset) {
    // Offset 0 is today, but Later needs a time after `now`, so "Daily at 02:00" checked at 03:00
    // gives tomorrow. c_encoding counts Sunday as 0, which matches the WeekDays bits.
    const sys_days day = today + days(offset);
    const year_month_day ymd(day);
    bool matches = true;
    if (s.Kind == TScheduleKind::Weekly) matches = (s.WeekDays >> weekday(day).c_encoding()) & 1;
    if (s.Kind == TScheduleKind::Monthly) matches = unsigned(ymd.day()) == unsigned(s.Day);
    if (!matches) continue;
    TLocalTime t = TimeOf(day, s.Hour, s.Minute);
    if (Later(t, now)) return t;
  }
  return std::nullopt;
}

std::string FormatRunTime(const TLocalTime& t) {
  return std::to_string(t.year) + "-" + TwoDigits(t.month) + "-" + TwoDigits(t.day) + " " +
         ClockText(t.hour, t.minute);
}

std::string TaskStatusFile(const std::string& script) { return script + ".status"; }

std::string TaskShellCommand(const TScheduledTask& task) {
  // The script's output is dropped, and echo $? runs after it, so the status file gets the
  // script's exit code.
  std::string run = ShellQuote(task.Script) + " >/dev/null 2>&1; echo $? >" + ShellQuote(TaskStatusFile(task.Script));
  if (task.Schedule.Kind == TScheduleKind::Once) return YearGuard(task.Schedule.Year) + run + "; }";
  return run;
}

std::string TaskTagLine(const std::string& name) { return kTagPrefix + name; }

std::string CheckTask(const TScheduledTask& task, const std::vector<std::string>& others) {
  const std::string name = task.Name;
  // The checks run in this order and return the first message. The name is compared with `others`
  // exactly, untrimmed. It may not hold a line break because it becomes the single tag line.
  if (name.find_first_not_of(" \t") == std::string::npos) return "Please enter a task name.";
  if (HasLineBreak(name)) return "The task name must not contain a line break.";
  if (std::find(others.begin(), others.end(), name) != others.end())
    return "A task named \"" + name + "\" exists already.";
  if (task.Script.empty()) return "Please choose the script to run.";
  if (HasLineBreak(task.Script)) return "The script name must not contain a line break.";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(task.Script, ec)) return "The script \"" + task.Script + "\" does not exist.";
  std::string message = CheckSchedule(task.Schedule);
  if (!message.empty()) return message;
  // A one-time task whose date and time are not after the current local time gets no NextRun and
  // is refused.
  if (task.Schedule.Kind == TScheduleKind::Once && !NextRun(task.Schedule, Clock().LocalNow()))
    return "The time of a one-time task must lie ahead.";
  return "";
}

// Uses the first " logfile=" and needs its value in quoted form. For example logfile='/tmp/a
// b.log' gives /tmp/a b.log, while an unquoted value gives "".
std::string ScriptLogFile(const std::string& scriptText) {
  const std::string key = " logfile=";
  const std::size_t at = scriptText.find(key);
  if (at == std::string::npos) return "";
  std::size_t pos = at + key.size();
  std::string word;
  return ReadQuotedWord(scriptText, pos, word) ? word : "";
}

TCrontabText::TCrontabText(const std::string& text) {
  // Whether the text ended in '\n' is kept so that Text gives the same ending back; empty text
  // counts as ending with one. "a\nb" splits into "a" and "b" with no final newline, and any '\r'
  // stays in its line.
  finalNewline_ = text.empty() || text.back() == '\n';
  std::size_t start = 0;
  std::vector<std::string> raw;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    raw.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  for (std::size_t i = 0; i < raw.size(); ++i) {
    TEntry entry;
    entry.Line = raw[i];
    if (raw[i].rfind(kTagPrefix, 0) == 0) {
      entry.Ours = true;
      entry.Name = raw[i].substr(std::string(kTagPrefix).size());
    }
    lines_.push_back(entry);
  }
}

int TCrontabText::IndexOf(const std::string& name) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].Ours && lines_[i].Name == name) return int(i);
  }
  return -1;
}

std::vector<TScheduledTask> TCrontabText::Tasks() const {
  std::vector<TScheduledTask> tasks;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (!lines_[i].Ours) continue;
    // A tag followed by another tag, or one at the very end, parses "" and so gives an Other
    // schedule with no script.
    TScheduledTask task = ParseEntry(i + 1 < lines_.size() && !lines_[i + 1].Ours ? lines_[i + 1].Line : "");
    task.Name = lines_[i].Name;
    tasks.push_back(task);
  }
  return tasks;
}

std::optional<TScheduledTask> TCrontabText::Find(const std::string& name) const {
  // Every task is parsed again, and the first one with that name is returned, as IndexOf also
  // finds.
  for (const TScheduledTask& task : Tasks()) {
    if (task.Name == name) return task;
  }
  return std::nullopt;
}

void TCrontabText::Put(const TScheduledTask& task, const std::string& name) {
  TEntry tag;
  tag.Ours = true;
  tag.Name = task.Name;
  tag.Line = TaskTagLine(task.Name);
  TEntry entry;
  entry.Line = EntryLine(task);
  // The search uses the old name when one is given, so a renamed task keeps its place. Its tag is
  // rewritten under the new name.
  const int at = IndexOf(name.empty() ? task.Name : name);
  if (at < 0) {
    // cron ignores a last line without a line end: ours always gets one.
    finalNewline_ = true;
    lines_.push_back(tag);
    lines_.push_back(entry);
    return;
  }
  lines_[at] = tag;
  // The entry under a tag is ours too; a tag without one gets one.
  if (std::size_t(at) + 1 < lines_.size() && !lines_[at + 1].Ours) lines_[at + 1] = entry;
  else lines_.insert(lines_.begin() + at + 1, entry);
}

void TCrontabText::Remove(const std::string& name) {
  const int at = IndexOf(name);
  if (at < 0) return;
  // A tag directly followed by another tag is removed alone, and an unknown name changes nothing.
  const bool withEntry = std::size_t(at) + 1 < lines_.size() && !lines_[at + 1].Ours;
  lines_.erase(lines_.begin() + at, lines_.begin() + at + (withEntry ? 2 : 1));
}

std::string TCrontabText::Text() const {
  std::string text;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    text += lines_[i].Line;
    // Lines are joined with '\n', and the last one gets it only when finalNewline_ is set.
    if (i + 1 < lines_.size() || finalNewline_) text += '\n';
  }
  return text;
}

// Each call below reads the crontab anew and writes the whole merged text back.
std::vector<TScheduledTask> TTaskScheduler::Tasks() { return TCrontabText(crontab_.Read()).Tasks(); }

void TTaskScheduler::Save(const TScheduledTask& task, const std::string& oldName) {
  TCrontabText text(crontab_.Read());
  text.Put(task, oldName);
  crontab_.Write(text.Text());
}

void TTaskScheduler::Delete(const std::string& name) {
  TCrontabText text(crontab_.Read());
  text.Remove(name);
  crontab_.Write(text.Text());
}

void TTaskScheduler::SetEnabled(const std::string& name, bool enabled) {
  TCrontabText text(crontab_.Read());
  std::optional<TScheduledTask> task = text.Find(name);
  // Nothing is written when the task is missing or is already in that state. Put is given the same
  // name, so the task keeps its place.
  if (!task || task->Enabled == enabled) return;
  task->Enabled = enabled;
  text.Put(*task, name);
  crontab_.Write(text.Text());
}

}  // namespace corvane
