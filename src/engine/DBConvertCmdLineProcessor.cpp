/*
 * Runs the command-line conversion. Process refuses arguments that name no work, warns about
 * session or password files that others can read, and logs on the source and destination
 * databases. It then runs a workspace (a list of session file paths), one session file, or one SQL
 * file. Each session is loaded by the session factory and run by an executor with a log outputer,
 * while a pump turns a stop signal into the executor's Stop. A stop signal is also checked before
 * each session or SQL file, and failures are logged and passed to Fail.
 */
#include "engine/DBConvertCmdLineProcessor.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/App.h"
#include "app/Errors.h"
#include "app/GlobalStores.h"
#include "app/IniFile.h"
#include "app/Log.h"
#include "app/Platform.h"
#include "app/StopSignal.h"
#include "app/StrUtil.h"
#include "dataflow/DBConvertObjectFactory.h"
#include "db/DBLogon.h"
#include "db/UniSqlExecutor.h"
#include "engine/ConvertSession.h"
#include "engine/ConvertSessionExecutor.h"
#include "engine/DBToDBSessionObjectFactory.h"
#include "engine/Outputer.h"
#include "engine/ProgressMonitor.h"
#include "schema/DBObjectFactory.h"

namespace corvane {

namespace {

// Decodes the UTF-16 bytes from start onward in the given byte order and returns them as UTF-8.
std::string Utf16ToUtf8(const std::string& bytes, size_t start, bool bigEndian) {
  std::string out;
  AppendUtf16AsUtf8(std::string_view(bytes).substr(start), bigEndian, out);
  return out;
}

// The unattended run's idle pump, called after every row: a stop signal
// (Ctrl-C, SIGTERM) becomes the executor's Stop, once, as a click on the
// progress dialog's Stop button does in the interactive run.
class TStopSignalPump : public IIdlePump {
 public:
  explicit TStopSignalPump(TSessionExecutor& executor) : executor_(executor) {}
  void ProcessMessages() override {
    // The stopped_ flag makes a signal that stays set call Stop once, however many rows follow;
    // RunSession reads Stopped to tell a stopped run from a failed one.
    if (stopped_ || !StopSignalled()) return;
    stopped_ = true;
    executor_.Stop();
  }
  bool Stopped() const { return stopped_; }

 private:
  TSessionExecutor& executor_;
  bool stopped_ = false;
};

bool FileExists(const std::string& path) {
  std::error_code ec;
  // False for an empty path, a directory, or a path that cannot be examined: this overload reports
  // errors through ec instead of throwing.
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// Reads the whole file as bytes and handles a byte order mark: a UTF-8 mark is cut off, UTF-16
// little- or big-endian text after its mark becomes UTF-8, and text without a mark is returned
// unchanged. Throws EFileError when the file cannot be opened.
std::string ReadTextFileUtf8(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EFileError("Cannot open file " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return Utf16ToUtf8(bytes, 2, false);
  if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') return Utf16ToUtf8(bytes, 2, true);
  return bytes;
}

// ---- TConvertSessionCmdHandler

bool TConvertSessionCmdHandler::RunSession(const std::string& sessionFile, const std::string& logFile,
                                           TProgressMonitor* monitor, std::string& failure) {
  if (factory_ == nullptr) throw ECorvaneError("No session object factory.");
  // The factory builds the session, outputer and executor; these shared_ptrs keep them alive until
  // RunSession returns, since the executor only gets raw pointers.
  std::shared_ptr<TConvertSession> session = factory_->LoadSession(sessionFile);
  std::shared_ptr<TLogConvertOutputer> outputer = factory_->NewLogOutputer(sessionFile, logFile);
  // A null monitor is passed here when progress display is off.
  outputer->SetProgressMonitor(monitor);
  std::shared_ptr<TConvertSessionExecutor> executor = factory_->NewExecutor(sessionFile);
  executor->SetSession(session.get());
  executor->SetOutputer(outputer.get());
  TStopSignalPump pump(*executor);
  bool ran = false;
  {
    TScopedIdlePump usePump(&pump);
    ran = executor->Execute();
  }
  // Checked first, whatever Execute returned: the text names the signal and the records reached,
  // e.g. "session a.uls stopped by <signal> after 120 records".
  if (pump.Stopped()) {
    failure = "session " + sessionFile + " stopped by " + StopSignalName(StopSignal()) + " after " +
              std::to_string(executor->TotalRecords()) + " records";
    return false;
  }
  // False from Execute means the session could not run at all, as distinct from running with
  // failed items.
  if (!ran) {
    failure = "session " + sessionFile + " could not run";
    return false;
  }
  // A run that finished but left any item failed or only partly converted still fails the command,
  // with the count of FailedItems in the text.
  if (!executor->AllSucceeded()) {
    failure = "session " + sessionFile + ": " + std::to_string(executor->FailedItems().size()) +
              " item(s) failed or were not converted whole";
    return false;
  }
  return true;
}

// ---- TDBConvertCmdLineProcessor

TDBConvertCmdLineProcessor::TDBConvertCmdLineProcessor(std::vector<std::string> arguments,
                                                       TSessionObjectFactory* sessionFactory,
                                                       TDBObjectFactory* sourceDB, TDBObjectFactory* destDB,
                                                       TDBConvertObjectFactory* sourceConvert,
                                                       TDBConvertObjectFactory* destConvert)
    : TCmdLineProcessor(std::move(arguments)),
      sessionFactory_(sessionFactory),
      sourceDB_(sourceDB),
      destDB_(destDB),
      sourceConvert_(sourceConvert),
      destConvert_(destConvert) {}

bool TDBConvertCmdLineProcessor::Process() {
  sessionFile_ = Param("session");
  workspaceFile_ = Param("workspace");
  // Arguments that name nothing to run are refused before any logon.
  if (workspaceFile_.empty() && sessionFile_.empty() && Param("source_sql").empty() &&
      Param("dest_sql").empty() && Param("sql").empty()) {
    LogError("nothing to run: give session=, workspace=, sql=, source_sql= or dest_sql=.");
    Fail(ceBadArguments, "nothing to run: give session=FILE, workspace=FILE or sql=FILE");
    return false;
  }
  // A password file is judged by its permissions alone; a session file is warned about only if it
  // also holds a password.
  if (const std::string passwordFile = Param("oracle_password_file"); !passwordFile.empty()) {
    WarnIfPasswordReadable(passwordFile, true);
  }
  if (!sessionFile_.empty()) WarnIfPasswordReadable(sessionFile_, false);
  if (!Logon()) {
    // Logons meant to come from a session file that is not there: name the
    // file, not only the logon.
    if (workspaceFile_.empty() && !sessionFile_.empty() && !FileExists(sessionFile_)) {
      LogError("session file: " + sessionFile_ + " not exists.");
      Fail(ceFailed, "session file " + sessionFile_ + " not found");
    }
    Fail(ceFailed, "logon failed");
    return false;
  }
  // Only one kind of work runs per call: workspace= wins over session=, which wins over the SQL
  // parameters. Failures after logon go to Fail, and true is still returned.
  if (!workspaceFile_.empty()) {
    RunWorkspace();
  } else if (!sessionFile_.empty()) {
    RunSessionFile();
  } else {
    // The first non-empty of source_sql, dest_sql and sql is run, and any later ones are ignored;
    // e.g. dest_sql=a.sql sql=b.sql runs only a.sql, on the destination.
    const char* names[] = {"source_sql", "dest_sql", "sql"};
    const char* targets[] = {"source", "dest", "check"};
    for (int i = 0; i < 3; ++i) {
      const std::string value = Param(names[i]);
      if (!value.empty()) {
        sqlFile_ = value;
        sqlTarget_ = targets[i];
        RunSqlFile();
        break;
      }
    }
  }
  return true;
}

// True when the session file exists and has a section matching the name ignoring case; a file that
// cannot be parsed counts as having none, since every exception is swallowed.
bool TDBConvertCmdLineProcessor::SessionHasSection(const std::string& section) const {
  if (sessionFile_.empty() || !FileExists(sessionFile_)) return false;
  try {
    TIniFile ini(sessionFile_);
    for (const std::string& name : ini.ReadSections())
      if (SameText(name, section)) return true;
  } catch (...) {
  }
  return false;
}

bool TDBConvertCmdLineProcessor::Logon() {
  // With no database factories there is nothing to log on. Any name=value argument whose name
  // contains database or server makes both logons use the command-line parameters instead of the
  // session file.
  if (sourceDB_ == nullptr && destDB_ == nullptr) return true;
  bool byCmdLine = false;
  for (size_t i = 0; i < params_.Count(); ++i) {
    const std::string& line = params_[i];
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = line.substr(0, eq);
    if (ContainsText(name, "database") || ContainsText(name, "server")) byCmdLine = true;
  }
  if (sourceDB_ != nullptr) {
    try {
      TDBLogon& logon = sourceDB_->GetDBLogon();
      if (byCmdLine) {
        logon.LogonByCmdLine(params_);
      } else if (SessionHasSection("SourceDB")) {
        logon.LogonByFile(sessionFile_, "SourceDB");
      } else if (destDB_ == sourceDB_ && SessionHasSection("TargetDB")) {
        logon.LogonByFile(sessionFile_, "TargetDB");
      } else {
        LogError("Can not logon Source DB, no cmd params, no ini values.");
        return false;
      }
      // A logon that throws nothing but leaves the connection closed also fails.
      if (!logon.IsConnected()) return false;
    } catch (const std::exception& e) {
      LogError(e.what());
      return false;
    }
  }
  // A destination sharing the source's factory was logged on above and is skipped here.
  if (destDB_ != nullptr && destDB_ != sourceDB_) {
    // A destination logon that fails stops the run, as a source logon does.
    try {
      TDBLogon& logon = destDB_->GetDBLogon();
      if (byCmdLine) {
        logon.LogonByCmdLine(params_);
      } else if (SessionHasSection("TargetDB")) {
        logon.LogonByFile(sessionFile_, "TargetDB");
      } else {
        LogError("Can not logon Target DB, no cmd params, no ini values.");
        return false;
      }
      // The destination's connection state becomes the result, so true needs both sides connected.
      return logon.IsConnected();
    } catch (const std::exception& e) {
      LogError(e.what());
      return false;
    }
  }
  return true;
}

void TDBConvertCmdLineProcessor::RunWorkspace() {
  if (!FileExists(workspaceFile_)) {
    LogError("workspace file: " + workspaceFile_ + " not exists.");
    Fail(ceFailed, "workspace file " + workspaceFile_ + " not found");
    return;
  }
  LogInfo(workspaceFile_);
  const std::string text = ReadTextFileUtf8(workspaceFile_);
  // Example: "a.uls\r\nb.uls\r\n" splits into "a.uls\r", "b.uls\r" and "", the empty last entry is
  // dropped, and each CR is removed before the path is run.
  std::vector<std::string> lines = Split(text, '\n');
  // The line feed that ends the last line starts no further line.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (std::string& line : lines) {
    // A stop signal ends the workspace before the next line. A session that fails is reported and
    // the next one runs, but an exception from RunSessionFile ends the loop.
    if (StoppedBefore("the rest of the workspace")) return;
    // Lines ended by CR LF name the same files as lines ended by LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Each line overwrites sessionFile_, which RunSessionFile and SessionHasSection read.
    sessionFile_ = line;
    RunSessionFile();
  }
}

void TDBConvertCmdLineProcessor::RunSessionFile() {
  if (!FileExists(sessionFile_)) {
    LogError("session file: " + sessionFile_ + " not exists.");
    Fail(ceFailed, "session file " + sessionFile_ + " not found");
    return;
  }
  LogInfo(sessionFile_);
  WarnIfPasswordReadable(sessionFile_, false);
  // The factory decides what a session file is; with no factory, every file is refused.
  if (sessionFactory_ == nullptr || !sessionFactory_->IsSessionFile(sessionFile_)) {
    LogError("invalid session file: " + sessionFile_);
    Fail(ceFailed, "invalid session file " + sessionFile_);
    return;
  }
  // A file without the section a session is read from (empty, cut short
  // before it, not a session file at all) would run as an empty session.
  if (!SessionHasSection("Load")) {
    LogError("invalid session file: " + sessionFile_ + " (it has no [Load] section)");
    Fail(ceFailed, "invalid session file " + sessionFile_ + ": it has no [Load] section");
    return;
  }
  if (StoppedBefore("session " + sessionFile_)) return;
  TTerminalProgressMonitor monitor(stderr);
  // Progress goes to stderr only when showProgress_ is set; otherwise the handler gets no monitor
  // at all.
  if (!showProgress_) monitor.SetActive(false);
  TConvertSessionCmdHandler handler(sessionFactory_);
  std::string failure;
  bool done = false;
  try {
    done = handler.RunSession(sessionFile_, LogFile(), monitor.Active() ? &monitor : nullptr, failure);
  } catch (const std::exception& e) {
    // A session that cannot be loaded ends the run (Run logs the error);
    // the stderr line names the file.
    Fail(ceFailed, "session " + sessionFile_ + ": " + e.what());
    throw;
  }
  if (!done) {
    // The failure text reaches the log only when a stop signal is set; otherwise it goes only to
    // Fail.
    if (StopSignalled()) LogError(failure + ".");
    Fail(ceFailed, failure);
  }
}

void TDBConvertCmdLineProcessor::WarnIfPasswordReadable(const std::string& file, bool isPasswordFile) {
  // Warns once per file when its mode lets the group or others read it, e.g. 0644 warns and 0600
  // does not; a file that cannot be stat-ed gets no warning.
  struct stat st {};
  if (warnedFiles_.count(file) != 0 || ::stat(file.c_str(), &st) != 0 ||
      (st.st_mode & (S_IRGRP | S_IROTH)) == 0) {
    return;
  }
  if (!isPasswordFile) {
    bool holdsPassword = false;
    try {
      TIniFile ini(file);
      for (const char* section : {"SourceDB", "TargetDB"}) {
        // A session file counts as holding a password when either SourceDB or TargetDB has a
        // non-empty Password value.
        holdsPassword = holdsPassword || !ini.ReadString(section, "Password").empty();
      }
    } catch (const std::exception&) {
      // An unreadable file is reported where it is run.
    }
    if (!holdsPassword) return;
  }
  // Only files actually warned about are recorded, so a session file without a password is read
  // again on every call.
  warnedFiles_.insert(file);
  Warn(std::string(isPasswordFile ? "the password file " : "the session file ") + file +
       (isPasswordFile ? "" : " holds a password and") +
       " can be read by other users; make it readable by its owner only (chmod 600 \"" + file + "\")");
}

bool TDBConvertCmdLineProcessor::StoppedBefore(const std::string& what) {
  if (!StopSignalled()) return false;
  const std::string text = std::string("stopped by ") + StopSignalName(StopSignal()) + ": " + what + " was not run";
  LogError(text + ".");
  Fail(ceFailed, text);
  return true;
}

void TDBConvertCmdLineProcessor::RunSqlFile() {
  // source_sql runs on the source, dest_sql on the destination, and sql on the source, or on the
  // destination when there is no source factory.
  TDBObjectFactory* database = nullptr;
  if (sqlTarget_ == "source")
    database = sourceDB_;
  else if (sqlTarget_ == "dest")
    database = destDB_;
  else
    database = sourceDB_ != nullptr ? sourceDB_ : destDB_;
  if (database == nullptr) {
    LogError("can not execute sql file, check your parameter sql/source_sql/dest_sql.");
    Fail(ceFailed, "no database for the SQL file " + sqlFile_);
    return;
  }
  if (StoppedBefore("SQL file " + sqlFile_)) return;
  LogInfo("start execute sql.");
  try {
    const std::string text = ReadTextFileUtf8(sqlFile_);
    // The script itself stays out of the log: it may create users or change
    // passwords ("IDENTIFIED BY").
    LogInfo("SQL file: " + sqlFile_);
    TUniSqlExecutor& executor = database->GetSqlExecutor();
    executor.SetConnection(&database->GetConnection());
    try {
      executor.Execute(text);
    } catch (...) {
      LogInfo(std::to_string(executor.StatementsRun()) + " statement(s) run.");
      throw;
    }
    LogInfo(std::to_string(executor.StatementsRun()) + " statement(s) run.");
  } catch (const std::exception& e) {
    LogError(std::string("exception: ") + e.what());
    Fail(ceFailed, "SQL file " + sqlFile_ + ": " + e.what());
  }
  // Reached both after success and after a caught std::exception, so the start and end lines
  // bracket the run.
  LogInfo("end execute sql.");
}

}  // namespace corvane
