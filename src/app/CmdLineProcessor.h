// TCmdLineProcessor: the unattended run. It takes the process's name=value
// arguments, attaches a file appender for the logfile argument to the
// "cmdline" logger, runs Process and keeps the run's outcome for the exit
// code: 0 when everything ran and succeeded, 1 when a logon, a file or an
// item failed, 2 for arguments that name nothing to run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/StringList.h"

namespace corvane {

class TFileLogAppender;
class TLogger;

enum TCmdLineExitCode : int { ceSuccess = 0, ceFailed = 1, ceBadArguments = 2 };

class TCmdLineProcessor {
 public:
  // The arguments after the program path.
  explicit TCmdLineProcessor(std::vector<std::string> arguments);
  virtual ~TCmdLineProcessor();
  TCmdLineProcessor(const TCmdLineProcessor&) = delete;
  TCmdLineProcessor& operator=(const TCmdLineProcessor&) = delete;

  // False without arguments; otherwise the result of Process (false when an
  // error escaped it, which is logged).
  bool Run();

  const TStringList& Params() const { return params_; }
  // The trimmed value of the first argument of that name (any letter case).
  std::string Param(const std::string& name) const;
  bool HasParam(const std::string& name) const;
  const std::string& LogFile() const { return logFile_; }
  TLogger& Logger() const { return *logger_; }

  // The outcome of the run: the exit code and, for a failure, what failed.
  int ExitCode() const { return exitCode_; }
  const std::string& FailureText() const { return failure_; }
  // The one line for stderr: what failed and where the log is; "" on success.
  std::string FailureLine() const;

  // The exit code of the last processor run in this process (for the
  // program entry).
  static int LastExitCode();
  static std::string LastFailureLine();

  // An argument as the processor reads it: double quotes removed.
  static std::string CleanArgument(const std::string& argument);

 protected:
  virtual bool Process() = 0;
  // Records a failure; the first one names the run's failure, a higher code
  // wins.
  void Fail(int code, const std::string& what);
  void LogInfo(const std::string& text);
  void LogError(const std::string& text);
  // A line on stderr ("corvane: warning: ...") and the same text in the log.
  void Warn(const std::string& text);

  TStringList params_;

 private:
  std::vector<std::string> arguments_;
  std::string logFile_;
  TLogger* logger_;
  std::unique_ptr<TFileLogAppender> appender_;
  int exitCode_ = ceSuccess;
  std::string failure_;
  // Why the log file could not be written ("" when it could).
  std::string logError_;
};

}  // namespace corvane
