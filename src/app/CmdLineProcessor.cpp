#include "app/CmdLineProcessor.h"

#include <cstdio>
#include <cstring>

#include "app/Log.h"
#include "app/StrUtil.h"

namespace corvane {

namespace {
int lastExitCode = ceSuccess;
std::string lastFailureLine;

// "I/O error 28" with the system's words for the number.
std::string ExplainIoError(const std::string& error) {
  int code = 0;
  if (error.rfind("I/O error ", 0) == 0 && TryStrToInt(error.substr(10), &code) && code > 0)
    return error + ": " + std::strerror(code);
  return error;
}
}  // namespace

TCmdLineProcessor::TCmdLineProcessor(std::vector<std::string> arguments)
    : arguments_(std::move(arguments)), logger_(&TLog::GetLogger("cmdline")) {}

TCmdLineProcessor::~TCmdLineProcessor() {
  if (appender_) logger_->RemoveAppender(appender_.get());
}

std::string TCmdLineProcessor::CleanArgument(const std::string& argument) {
  std::string out;
  out.reserve(argument.size());
  for (char c : argument)
    if (c != '"') out += c;
  return out;
}

std::string TCmdLineProcessor::Param(const std::string& name) const {
  for (size_t i = 0; i < params_.Count(); ++i) {
    const std::string& line = params_[i];
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (SameText(Trim(line.substr(0, eq)), name)) return Trim(line.substr(eq + 1));
  }
  return "";
}

bool TCmdLineProcessor::HasParam(const std::string& name) const {
  for (size_t i = 0; i < params_.Count(); ++i) {
    const std::string& line = params_[i];
    const size_t eq = line.find('=');
    if (eq != std::string::npos && SameText(Trim(line.substr(0, eq)), name)) return true;
  }
  return false;
}

void TCmdLineProcessor::LogInfo(const std::string& text) {
  try {
    logger_->Info(text);
  } catch (...) {
  }
}

void TCmdLineProcessor::LogError(const std::string& text) {
  try {
    logger_->Error(text);
  } catch (...) {
  }
}

void TCmdLineProcessor::Warn(const std::string& text) {
  std::fprintf(stderr, "corvane: warning: %s\n", text.c_str());
  try {
    logger_->Warn(text);
  } catch (...) {
  }
}

void TCmdLineProcessor::Fail(int code, const std::string& what) {
  if (exitCode_ == ceSuccess) failure_ = what;
  if (code > exitCode_) {
    if (code == ceBadArguments) failure_ = what;
    exitCode_ = code;
  }
}

std::string TCmdLineProcessor::FailureLine() const {
  if (exitCode_ == ceSuccess) return "";
  std::string line = "corvane: " + failure_;
  if (!logError_.empty()) {
    // The log cannot tell more: say what it misses, not where to look.
    if (failure_.rfind("cannot write the log file ", 0) == 0)
      line += "; the run itself succeeded";
    else
      line += "; the log file " + logFile_ + " could not be written either (" + logError_ + ")";
  } else {
    line += logFile_.empty() ? " (no log file: give logfile=FILE)" : "; see the log file " + logFile_;
  }
  return line;
}

bool TCmdLineProcessor::Run() {
  bool result = false;
  if (arguments_.empty()) {
    Fail(ceBadArguments, "no arguments");
  } else {
    for (const std::string& argument : arguments_) params_.Add(CleanArgument(argument));
    logFile_ = Param("logfile");
    if (!logFile_.empty()) {
      appender_ = std::make_unique<TFileLogAppender>(logFile_, llInfo);
      // A write failure is reported once, in the run's stderr line.
      appender_->SetReportFailures(false);
      logger_->AddAppender(appender_.get());
    }
    try {
      result = Process();
    } catch (const std::exception& e) {
      LogError(e.what());
      Fail(ceFailed, e.what());
      result = false;
    }
    // A log file that could not be written is a failure of its own; the
    // work itself is done all the same.
    if (appender_ && !appender_->LastError().empty()) {
      logError_ = ExplainIoError(appender_->LastError());
      Fail(ceFailed, "cannot write the log file " + logFile_ + " (" + logError_ + ")");
    }
  }
  lastExitCode = exitCode_;
  lastFailureLine = FailureLine();
  return result;
}

int TCmdLineProcessor::LastExitCode() { return lastExitCode; }
std::string TCmdLineProcessor::LastFailureLine() { return lastFailureLine; }

}  // namespace corvane
