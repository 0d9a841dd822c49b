// Batch scripts: a saved session run unattended by a small /bin/sh script
// that calls this program with the session file and a log file. The options
// say which files; TLogonBatchOptions also writes the logon settings of both
// databases into the session file, since an unattended run without logon
// parameters logs on from its "SourceDB" and "TargetDB" sections.
#pragma once

#include <string>

namespace corvane {

class TLogonOption;

// `text` as one word for /bin/sh: in single quotes, each embedded single
// quote written '\''. Blanks, double quotes, "$" and backquotes inside change
// nothing about what the shell runs.
std::string ShellQuote(const std::string& text);

// The script: "#!/bin/sh", the program with paramName=session file and
// logfile=log file (each path quoted), then "exit" with the program's exit
// code. Lines end with LF. The caller has refused line breaks in the paths.
std::string BatchScriptText(const std::string& programFile, const std::string& paramName,
                            const std::string& sessionFile, const std::string& logFile);

// `fileName` with its extension (the last one, of the file name only)
// replaced by `ext` (".log"); appended when the name has none.
std::string ChangeFileExtension(const std::string& fileName, const std::string& ext);

// Logon parameters as shown to the user: the value of every parameter whose
// name ends in `password` (the logon's and a wallet's) becomes "******", its
// double quotes kept.
std::string HidePasswordParam(const std::string& params);

// The running program's full path (/proc/self/exe).
std::string RunningProgramFile();

class TBatchOptions {
 public:
  virtual ~TBatchOptions() = default;

  std::string ParamName = "session";
  std::string SessionFile;
  std::string LogFile;
  std::string BatchFile;
  std::string Message;  // why the last Validate failed
  // The program the script runs; the running one unless set.
  std::string ProgramFile;

  // The session file, and the log and batch files named after it.
  void SetSessionFile(const std::string& sessionFile);
  // False with Message set at the first failure; never throws.
  virtual bool Validate();
  // Writes the script (mode 0700), replacing an earlier file. Throws
  // EFileError when it cannot be written.
  virtual void CreateBatchFile();
};

class TLogonBatchOptions : public TBatchOptions {
 public:
  // Either may be null; neither is owned.
  TLogonBatchOptions(TLogonOption* source, TLogonOption* dest) : source_(source), dest_(dest) {}

  TLogonOption* SourceLogonOption() const { return source_; }
  TLogonOption* DestLogonOption() const { return dest_; }

  // The logon options' own checks first, then the file names.
  bool Validate() override;
  // The logon sections into the session file (replaced in one step, 0600
  // since it holds a password), then the script.
  void CreateBatchFile() override;

  // What the dialog shows for a database: the kind + " (Source DB)" or
  // " (Target DB)" ("" without an option or kind), and the logon as
  // command-line parameters with the password hidden.
  std::string SourceCaption() const;
  std::string DestCaption() const;
  std::string SourceParams() const;
  std::string DestParams() const;

 private:
  TLogonOption* source_;
  TLogonOption* dest_;
};

}  // namespace corvane
