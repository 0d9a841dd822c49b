// Loggers, appenders and the log line writer.
#include "app/Log.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/Errors.h"
#include "app/FileDescriptor.h"
#include "app/StrUtil.h"
#include "app/TextRules.h"

namespace corvane {

// Any level that is not matched, llDebug or an unknown value, gets the debug prefix. The tab
// separates the prefix from the message.
const char* LogLevelPrefix(uint8_t level) {
  switch (level) {
    case llInfo:
      return "[info]\t";
    case llWarn:
      return "[warn]\t";
    case llError:
      return "[error]\t";
    case llFatal:
      return "[fatal]\t";
    default:
      return "[debug]\t";
  }
}

std::string FormatLogTime(const TLocalTime& t, char sep) {
  auto inRange = [](int v, int high) { return v >= 0 && v <= high; };
  // The hand-built path is taken only when every field fits its width. Otherwise snprintf writes
  // wider fields or minus signs instead of cutting digits off.
  if (!inRange(t.year, 9999) || !inRange(t.month, 99) || !inRange(t.day, 99) || !inRange(t.hour, 99) ||
      !inRange(t.minute, 99) || !inRange(t.second, 99) || !inRange(t.millisecond, 999)) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d%c%02d%c%02d%c%03d", t.year, t.month, t.day,
                  t.hour, sep, t.minute, sep, t.second, sep, t.millisecond);
    return buf;
  }
  // Every line of a log carries one, so the digits are put down by hand.
  char buf[23];
  auto put = [&buf](int at, int value, int digits) {
    // Writes digits right to left, dividing by 10 each time: put(0, 7, 4) writes "0007".
    for (int i = digits - 1; i >= 0; --i, value /= 10) buf[at + i] = static_cast<char>('0' + value % 10);
  };
  put(0, t.year, 4);
  buf[4] = '-';
  put(5, t.month, 2);
  buf[7] = '-';
  put(8, t.day, 2);
  buf[10] = ' ';
  put(11, t.hour, 2);
  buf[13] = sep;
  put(14, t.minute, 2);
  buf[16] = sep;
  put(17, t.second, 2);
  buf[19] = sep;
  put(20, t.millisecond, 3);
  return std::string(buf, sizeof buf);
}

namespace {

// The character that follows the hour in the locale's time format: "%H:%M:%S"
// gives ':', "%H.%M.%S" gives '.'. The composite forms %T, %R and %r use ':'.
char DetectTimeSeparator() {
  // "" takes LC_TIME from the environment. If the locale cannot be made, the separator is ':'.
  locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return ':';
  // The format is copied into a std::string before freelocale, because the text returned by
  // nl_langinfo_l belongs to the locale.
  std::string fmt = nl_langinfo_l(T_FMT, loc);
  freelocale(loc);
  for (size_t i = 0; i + 1 < fmt.size(); ++i) {
    if (fmt[i] != '%') continue;
    char d = fmt[i + 1];
    if (d == 'T' || d == 'R' || d == 'r') return ':';
    if (d == 'H' || d == 'I' || d == 'k' || d == 'l') {
      // The byte after an hour directive is the separator. If it is '%' or the format ends there,
      // ':' is used.
      if (i + 2 < fmt.size() && fmt[i + 2] != '%') return fmt[i + 2];
      return ':';
    }
    // Skips the letter of every other directive, so "%%H" is not read as an hour.
    ++i;
  }
  return ':';
}

std::mutex& LogFileMutex() {
  // One mutex for all log file writes in the process, whichever file they go to.
  static std::mutex m;
  return m;
}

// Byte offset where the last `count` code points of s begin.
size_t TailStart(const std::string& s, size_t count) {
  size_t i = s.size();
  size_t seen = 0;
  while (i > 0 && seen < count) {
    --i;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). With "aé" (61 C3 A9) and
    // count 1 the result is 1. With fewer code points than count it returns 0.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++seen;
  }
  return i;
}

}  // namespace

char LocaleTimeSeparator() {
  // Detected once per process (static local initialisation is thread-safe); later locale changes
  // are not seen.
  static const char sep = DetectTimeSeparator();
  return sep;
}

std::string LogTimeStamp() { return FormatLogTime(Clock().LocalNow(), LocaleTimeSeparator()); }

void WriteLogLine(const std::string& path, std::string_view text) {
  if (path.empty()) return;
  std::string line;
  // The 32 spare bytes cover the 23-byte stamp, the brackets, the space and the CR LF.
  line.reserve(text.size() + 32);
  line += '[';
  line += LogTimeStamp();
  line += "] ";
  line += text;
  line += "\r\n";

  // Each line opens, writes and closes the file under this lock, so lines from different threads
  // never interleave.
  std::lock_guard<std::mutex> lock(LogFileMutex());
  // Logs can carry table names, logon names and server texts: a new log is
  // its owner's alone. A link planted at the log's name is never followed.
  TFileDescriptor fd(
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.IsOpen()) {
    // O_NOFOLLOW makes open fail with ELOOP when the last path component is a symbolic link.
    if (errno == ELOOP) {
      throw EFileError("I/O error " + std::to_string(ELOOP) + ": the log file \"" + path +
                       "\" is a symbolic link; nothing is written through it");
    }
    // 0600 applies only when open creates the file. O_APPEND puts each write at the end.
    throw EFileError("I/O error " + std::to_string(errno));
  }
  if (!WriteAll(fd.Get(), line)) throw EFileError("I/O error " + std::to_string(errno));
  if (!fd.Close()) throw EFileError("I/O error " + std::to_string(errno));
}

// ---- TFileLogAppender

TFileLogAppender::TFileLogAppender(std::string fileName, uint8_t level)
    : fileName_(std::move(fileName)) {
  Level = level;
}

void TFileLogAppender::Append(const std::string& line) {
  if (fileName_.empty()) return;
  std::string error;
  try {
    // Failures are caught and kept, never thrown to the logger. WriteLogLine takes its own lock
    // before mutex_ is taken here.
    WriteLogLine(fileName_, line);
  } catch (const std::exception& e) {
    error = e.what();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (!error.empty() && lastError_.empty() && reportFailures_) {
    // Reported once per run of failures; the next successful write re-arms it.
    std::fprintf(stderr, "corvane: cannot write log file \"%s\": %s\n", fileName_.c_str(),
                 error.c_str());
  }
  // lastError_ is replaced on every call, so a successful write clears it and the next failure
  // prints again when reportFailures_ is set.
  lastError_ = error;
}

std::string TFileLogAppender::LastError() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastError_;
}

// ---- TMemoryLogAppender

TMemoryLogAppender::TMemoryLogAppender(int maxChars, uint8_t level) : maxChars_(maxChars) {
  Level = level;
}

void TMemoryLogAppender::Append(const std::string& line) {
  std::string stamp = LogTimeStamp();
  std::lock_guard<std::mutex> lock(mutex_);
  // Memory lines use a tab after the stamp, where file lines use brackets.
  text_ += stamp;
  text_ += '\t';
  text_ += line;
  text_ += "\r\n";
  // maxChars_ 0 means no limit.
  if (maxChars_ == 0) return;
  // The length is measured only on every 1,001st append, so a long run does not
  // pay for it per line; between checks the text may pass the limit.
  if (appendCount_ >= 1000) {
    appendCount_ = 0;
    size_t limit = static_cast<size_t>(maxChars_);
    if (Utf8Length(text_) > limit) {
      // Room is left for the six-dot marker, so a limit of 100 keeps the last 94 code points plus
      // "......". A limit of 6 or less keeps only the marker.
      size_t keep = limit > 6 ? limit - 6 : 0;
      // In place: the buffer keeps its size instead of being built anew.
      text_.replace(0, TailStart(text_, keep), "......");
    }
  } else {
    ++appendCount_;
  }
}

std::string TMemoryLogAppender::GetText() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

void TMemoryLogAppender::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  text_.clear();
}

// ---- TLogger

void TLogger::AddAppender(TLogAppender* appender) {
  if (appender == nullptr) return;
  std::lock_guard<std::mutex> lock(mutex_);
  appenders_.push_back(appender);
}

void TLogger::RemoveAppender(TLogAppender* appender) {
  std::lock_guard<std::mutex> lock(mutex_);
  appenders_.erase(std::remove(appenders_.begin(), appenders_.end(), appender), appenders_.end());
}

bool TLogger::HasAppender(const TLogAppender* appender) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::find(appenders_.begin(), appenders_.end(), appender) != appenders_.end();
}

void TLogger::Log(uint8_t level, std::string_view message) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (TLogAppender* appender : appenders_) {
    // An appender gets only lines at or above its own Level.
    if (level < appender->Level) continue;
    std::string line = LogLevelPrefix(level);
    line += message;
    try {
      // The logger's mutex is held during every Append, so an appender that logs to the same
      // logger would lock it again. An exception from one appender is printed and the other
      // appenders still get the line.
      appender->Append(line);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "corvane: log appender failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "corvane: log appender failed\n");
    }
  }
}

// ---- TLog

namespace {

struct TLoggerRegistry {
  std::mutex mutex;
  std::vector<std::unique_ptr<TLogger>> loggers;
};

TLoggerRegistry& Registry() {
  static TLoggerRegistry registry;
  return registry;
}

}  // namespace

// Builds the registry before any logger is requested.
void TLog::Init() { Registry(); }

void TLog::Shutdown() {
  TLoggerRegistry& r = Registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Destroys every logger; references returned by GetLogger are invalid afterwards.
  r.loggers.clear();
}

TLogger& TLog::GetLogger(std::string_view name) {
  TLoggerRegistry& r = Registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (auto& logger : r.loggers) {
    // Names match with SameText. The first request creates the logger, and unique_ptr keeps its
    // address fixed as the vector grows.
    if (SameText(logger->Name(), name)) return *logger;
  }
  r.loggers.push_back(std::make_unique<TLogger>(std::string(name)));
  return *r.loggers.back();
}

// ---- TDebugHelper

namespace {

std::unique_ptr<TMemoryLogAppender>& DebugLog() {
  static std::unique_ptr<TMemoryLogAppender> log;
  return log;
}

std::unique_ptr<TMemoryLogAppender>& ExceptionLog() {
  static std::unique_ptr<TMemoryLogAppender> log;
  return log;
}

}  // namespace

void TDebugHelper::Init() {
  auto& log = DebugLog();
  // A second Init keeps the existing buffer and its text.
  if (log) return;
  log = std::make_unique<TMemoryLogAppender>(kMaxChars, llDebug);
  TLog::Global().AddAppender(log.get());
}

void TDebugHelper::Done() {
  auto& log = DebugLog();
  if (!log) return;
  // Removed from the global logger before it is destroyed, so Log never reaches a freed appender.
  TLog::Global().RemoveAppender(log.get());
  log.reset();
}

void TDebugHelper::GetLog(std::string& text) { text = GetLog(); }

std::string TDebugHelper::GetLog() {
  auto& log = DebugLog();
  return log ? log->GetText() : std::string();
}

void TDebugHelper::Clear() {
  if (auto& log = DebugLog()) log->Clear();
}

TMemoryLogAppender* TDebugHelper::Appender() { return DebugLog().get(); }

// ---- TExceptionStat

void TExceptionStat::Install() {
  auto& log = ExceptionLog();
  if (log) return;
  // Collects lines at llError and above; HasErrors turns true with the first such line.
  log = std::make_unique<TMemoryLogAppender>(kMaxChars, llError);
  TLog::Global().AddAppender(log.get());
}

void TExceptionStat::Uninstall() {
  auto& log = ExceptionLog();
  if (!log) return;
  TLog::Global().RemoveAppender(log.get());
  log.reset();
}

bool TExceptionStat::HasErrors() {
  auto& log = ExceptionLog();
  return log && !log->GetText().empty();
}

void TExceptionStat::Clear() {
  if (auto& log = ExceptionLog()) log->Clear();
}

void TExceptionStat::ReportIfErrors(const std::string& text) {
  if (!HasErrors()) return;
  ShowErrorReport(text);
  // Cleared after the report, so the same errors are not reported twice.
  Clear();
}

}  // namespace corvane
