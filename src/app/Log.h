// Logging: named loggers forward lines to the appenders attached to them whose
// level threshold the line reaches. File appenders write one time-stamped line
// per call (open, append, close under one process-wide lock); memory appenders
// keep a bounded text for the log window and the error report.
//
// Two loggers are in use: "Global" for everything, and "cmdline" for the log
// file of a command-line run. Loggers do not own their appenders: whoever
// creates an appender removes it from the logger and releases it.
//
// Logging never throws to its caller. A file that cannot be written is reported
// once on standard error (and kept in the appender's LastError) and the line is
// dropped, so a full disk or a read-only log folder never stops a conversion.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/Platform.h"

namespace corvane {

enum TLogLevel : uint8_t { llDebug = 0, llInfo = 1, llWarn = 2, llError = 3, llFatal = 4 };

// "[debug]\t", "[info]\t", "[warn]\t", "[error]\t", "[fatal]\t"; any other
// value gets the debug prefix.
const char* LogLevelPrefix(uint8_t level);

// "yyyy-mm-dd hh:mm:ss:zzz" with `timeSeparator` in place of each ":".
std::string FormatLogTime(const TLocalTime& t, char timeSeparator);
// The time separator of the user's locale settings (":" in most locales).
char LocaleTimeSeparator();
// The current time (from Clock()) formatted for a log line.
std::string LogTimeStamp();

// Appends "[" + time stamp + "] " + text + CR LF to the file at `path`, creating
// it when missing; nothing when `path` is empty. The text is written as UTF-8,
// as is. Throws EFileError("I/O error " + errno) when the file cannot be
// opened or written. Used by file appenders and the conversion outputers.
void WriteLogLine(const std::string& path, std::string_view text);

class TLogAppender {
 public:
  virtual ~TLogAppender() = default;
  // Receives the line with its level prefix already in front.
  virtual void Append(const std::string& line) = 0;

  uint8_t Level = llDebug;
};

class TFileLogAppender : public TLogAppender {
 public:
  explicit TFileLogAppender(std::string fileName = "", uint8_t level = llDebug);
  const std::string& FileName() const { return fileName_; }
  void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }
  // Writes the line with WriteLogLine; an empty file name accepts and drops it.
  void Append(const std::string& line) override;
  // The message of the last failed write ("" after a successful one).
  std::string LastError() const;
  // Whether a failed write is reported on stderr at once (the default); an
  // owner that reports LastError itself turns it off.
  void SetReportFailures(bool report) { reportFailures_ = report; }

 private:
  std::string fileName_;
  bool reportFailures_ = true;
  mutable std::mutex mutex_;
  std::string lastError_;
};

class TMemoryLogAppender : public TLogAppender {
 public:
  // maxChars 0: no limit. The limit counts characters (UTF-8 code points).
  explicit TMemoryLogAppender(int maxChars = 0, uint8_t level = llDebug);
  void Append(const std::string& line) override;
  // All lines, each followed by CR LF.
  std::string GetText() const;
  void Clear();
  int MaxChars() const { return maxChars_; }

 private:
  int maxChars_;
  mutable std::mutex mutex_;
  std::string text_;
  int appendCount_ = 0;
};

class TLogger {
 public:
  explicit TLogger(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }

  void AddAppender(TLogAppender* appender);
  void RemoveAppender(TLogAppender* appender);
  bool HasAppender(const TLogAppender* appender) const;

  // Sends prefix + message to every appender, in the order they were added,
  // whose Level the line's level reaches.
  void Log(uint8_t level, std::string_view message);
  void Debug(std::string_view message) { Log(llDebug, message); }
  void Info(std::string_view message) { Log(llInfo, message); }
  void Warn(std::string_view message) { Log(llWarn, message); }
  void Error(std::string_view message) { Log(llError, message); }

 private:
  std::string name_;
  mutable std::mutex mutex_;
  std::vector<TLogAppender*> appenders_;
};

// The logger registry. Loggers are created on first use and live until
// Shutdown (or the end of the process).
class TLog {
 public:
  // Creates the registry (start-up); later calls do nothing.
  static void Init();
  // Releases every logger. References obtained before become invalid.
  static void Shutdown();
  // The logger registered under `name` (letter case ignored), created empty
  // on first use.
  static TLogger& GetLogger(std::string_view name);
  static TLogger& Global() { return GetLogger("Global"); }
};

// The debug memory log behind the "Show Log" window and the error report:
// level debug, 524,288 characters, attached to "Global" for the whole process.
class TDebugHelper {
 public:
  static constexpr int kMaxChars = 524288;
  // Creates the log and attaches it to "Global" (once).
  static void Init();
  // Detaches and releases it.
  static void Done();
  static void GetLog(std::string& text);
  static std::string GetLog();
  static void Clear();
  static TMemoryLogAppender* Appender();
};

// The exception statistics log: error lines of "Global" during the interactive
// run, so a conversion can report errors it did not show at once.
class TExceptionStat {
 public:
  static constexpr int kMaxChars = 1024;
  // Creates the log (level error) and attaches it to "Global".
  static void Install();
  // Detaches and releases it.
  static void Uninstall();
  static bool HasErrors();
  static void Clear();
  // When HasErrors: shows the error report with `text`, then clears the log.
  static void ReportIfErrors(const std::string& text);
};

}  // namespace corvane
