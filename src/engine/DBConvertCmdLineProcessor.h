// TDBConvertCmdLineProcessor: the unattended run of the database-to-database
// product. It logs on to both databases (from the command line or from the
// session file's "SourceDB" and "TargetDB" sections), then runs a workspace
// (a list of session files), one session file, or an SQL script.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "app/CmdLineProcessor.h"

namespace corvane {

class TDBConvertObjectFactory;
class TDBObjectFactory;
class TProgressMonitor;
class TSessionObjectFactory;

// Runs one session file with the log outputer of the log file. Returns
// whether every item of it succeeded; `failure` then tells what did not.
class TConvertSessionCmdHandler {
 public:
  explicit TConvertSessionCmdHandler(TSessionObjectFactory* factory) : factory_(factory) {}
  // `monitor` (may be null) follows the rows on a terminal.
  bool RunSession(const std::string& sessionFile, const std::string& logFile, TProgressMonitor* monitor,
                  std::string& failure);

 private:
  TSessionObjectFactory* factory_;
};

class TDBConvertCmdLineProcessor : public TCmdLineProcessor {
 public:
  // None of the factories is owned; any database side may be absent.
  TDBConvertCmdLineProcessor(std::vector<std::string> arguments, TSessionObjectFactory* sessionFactory,
                             TDBObjectFactory* sourceDB, TDBObjectFactory* destDB,
                             TDBConvertObjectFactory* sourceConvert, TDBConvertObjectFactory* destConvert);

  // Writes the progress line on stderr when that is a terminal (default on).
  void SetShowProgress(bool show) { showProgress_ = show; }

 protected:
  bool Process() override;

 private:
  bool Logon();
  bool SessionHasSection(const std::string& section) const;
  void RunWorkspace();
  void RunSessionFile();
  void RunSqlFile();
  // After a stop signal: logs and records that `what` was not run, and says
  // so; false when no stop was asked for.
  bool StoppedBefore(const std::string& what);
  // Warns once per file when a file holding a password (a session file with
  // a logon password, the oracle_password_file) can be read by other users.
  void WarnIfPasswordReadable(const std::string& file, bool isPasswordFile);

  TSessionObjectFactory* sessionFactory_;
  TDBObjectFactory* sourceDB_;
  TDBObjectFactory* destDB_;
  TDBConvertObjectFactory* sourceConvert_;
  TDBConvertObjectFactory* destConvert_;
  std::string workspaceFile_;
  std::string sessionFile_;
  std::string sqlFile_;
  std::string sqlTarget_;
  bool showProgress_ = true;
  std::set<std::string> warnedFiles_;
};

// A text file as UTF-8: a byte-order mark selects UTF-8, UTF-16 LE or
// UTF-16 BE (and is dropped); without one the file is UTF-8. EFileError when
// it cannot be read.
std::string ReadTextFileUtf8(const std::string& path);

}  // namespace corvane
