/*
 * Builds and writes the /bin/sh script that reruns a saved session unattended, and prepares the
 * texts the batch dialog shows. SetSessionFile derives the log and script names from the session
 * file. Validate checks those three names. CreateBatchFile quotes each path with ShellQuote,
 * assembles the script with BatchScriptText and saves it with mode 0700. TLogonBatchOptions first
 * runs its logon options' own checks; when creating, it first rewrites the session file with
 * SourceDB and TargetDB sections and then writes the script.
 */
#include "engine/BatchOptions.h"

#include <cctype>

#include <unistd.h>

#include <filesystem>
#include <string_view>
#include <vector>

#include "app/Errors.h"
#include "app/FileDescriptor.h"
#include "db/DBLogonOption.h"
#include "engine/TaskSession.h"

namespace corvane {

// Inside single quotes the shell expands nothing, so only the single quote itself needs care: it
// closes the quote, adds an escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

std::string BatchScriptText(const std::string& programFile, const std::string& paramName,
                            const std::string& sessionFile, const std::string& logFile) {
  // Names and values are joined without a blank, so the shell passes
  // "session=<path>" as one argument whatever the path holds.
  return "#!/bin/sh\n" + ShellQuote(programFile) + " " + paramName + "=" + ShellQuote(sessionFile) +
         " logfile=" + ShellQuote(logFile) + "\nexit $?\n";
}

std::string ChangeFileExtension(const std::string& fileName, const std::string& ext) {
  const std::size_t slash = fileName.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // A dot at or before nameStart lies in a folder name or starts the name: for "/d.x/sales" the
  // last dot is at 2 and nameStart is 4, so the result is "/d.x/sales.log".
  const std::size_t dot = fileName.rfind('.');
  // A leading dot names a hidden file; it is no extension.
  if (dot == std::string::npos || dot <= nameStart) return fileName + ext;
  return fileName.substr(0, dot) + ext;
}

namespace {

// Whether the double quote at `quote` closes a value: the text ends there or
// the next parameter (` name="`) follows it. Values are not escaped, so a
// quote inside a password must not end the hidden part early.
bool ClosesValue(const std::string& params, std::size_t quote) {
  std::size_t i = quote + 1;
  if (i == params.size()) return true;
  if (params[i] != ' ') return false;
  // Reads the next name of letters, digits and underscores; only a non-empty name followed
  // directly by =" counts, so the quote in a"b is followed by b and does not close the value.
  std::size_t name = ++i;
  while (i < params.size() && (std::isalnum(static_cast<unsigned char>(params[i])) || params[i] == '_')) ++i;
  return i > name && params.compare(i, 2, "=\"") == 0;
}

}  // namespace

std::string HidePasswordParam(const std::string& params) {
  static const std::string kKey = "password=\"";
  std::string shown;
  std::size_t from = 0;
  // kKey also matches inside oracle_wallet_password=", so every name ending in password is masked.
  // Text up to and including the opening quote is copied, then the mask; from moves to the closing
  // quote, so that quote is copied with the next run.
  for (std::size_t at = params.find(kKey); at != std::string::npos; at = params.find(kKey, from)) {
    const std::size_t start = at + kKey.size();
    std::size_t end = params.find('"', start);
    while (end != std::string::npos && !ClosesValue(params, end)) end = params.find('"', end + 1);
    shown += params.substr(from, start - from) + "******";
    // Without a closing quote the rest of the text is dropped, so an unterminated value is never
    // shown.
    if (end == std::string::npos) return shown;
    from = end;
  }
  return shown + params.substr(from);
}

std::string RunningProgramFile() {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : path.string();
}

// Overwrites LogFile and BatchFile on every call, so names set by hand must be set after this
// call.
void TBatchOptions::SetSessionFile(const std::string& sessionFile) {
  SessionFile = sessionFile;
  LogFile = ChangeFileExtension(sessionFile, ".log");
  BatchFile = ChangeFileExtension(sessionFile, ".sh");
}

bool TBatchOptions::Validate() {
  struct TField {
    const std::string& Value;
    const char* Empty;
    const char* What;
  };
  const TField fields[] = {
      {SessionFile, "Please enter sessoin file name.", "session file"},
      {LogFile, "Please enter log file name.", "log file"},
      {BatchFile, "Please enter batch file name.", "batch file"},
  };
  // Emptiness is checked for all three names before any line break, so a missing name is reported
  // first.
  for (const TField& field : fields) {
    if (field.Value.empty()) {
      Message = field.Empty;
      return false;
    }
  }
  // A line break would end the command in the middle of a path.
  for (const TField& field : fields) {
    if (field.Value.find_first_of("\r\n") != std::string::npos) {
      Message = std::string("The ") + field.What + " name must not contain a line break.";
      return false;
    }
  }
  Message.clear();
  return true;
}

void TBatchOptions::CreateBatchFile() {
  // The paths are checked again here because the script text cannot hold a line break; the throw
  // comes before anything is written.
  const std::string program = ProgramFile.empty() ? RunningProgramFile() : ProgramFile;
  if (program.empty() || program.find_first_of("\r\n") != std::string::npos)
    throw EFileError("Cannot write file \"" + BatchFile + "\": the program's own path cannot be put into it.");
  for (const std::string* path : {&SessionFile, &LogFile, &BatchFile}) {
    if (path->find_first_of("\r\n") != std::string::npos)
      throw EFileError("Cannot write file \"" + BatchFile + "\": a file name holds a line break.");
  }
  SaveFileAtomically(BatchFile, BatchScriptText(program, ParamName, SessionFile, LogFile), 0700);
}

bool TLogonBatchOptions::Validate() {
  for (TLogonOption* option : {source_, dest_}) {
    if (option != nullptr && !option->Validate()) {
      Message = option->ErrorMessage;
      return false;
    }
  }
  return TBatchOptions::Validate();
}

void TLogonBatchOptions::CreateBatchFile() {
  // Without any logon option the session file is left untouched and only the script is written.
  if (source_ != nullptr || dest_ != nullptr) {
    // Both sections land in the file in one replacement.
    RewriteSessionFile(SessionFile, [this](const std::string& work) {
      if (source_ != nullptr) source_->SaveToFile(work, "SourceDB");
      if (dest_ != nullptr) dest_->SaveToFile(work, "TargetDB");
    });
  }
  TBatchOptions::CreateBatchFile();
}

namespace {

std::string Caption(const TLogonOption* option, const char* role) {
  if (option == nullptr) return "";
  const std::string kind = option->GetDBType();
  return kind.empty() ? std::string() : kind + role;
}

std::string Params(const TLogonOption* option) {
  return option == nullptr ? std::string() : HidePasswordParam(option->GetCmdLineParams());
}

}  // namespace

std::string TLogonBatchOptions::SourceCaption() const { return Caption(source_, " (Source DB)"); }
std::string TLogonBatchOptions::DestCaption() const { return Caption(dest_, " (Target DB)"); }
std::string TLogonBatchOptions::SourceParams() const { return Params(source_); }
std::string TLogonBatchOptions::DestParams() const { return Params(dest_); }

}  // namespace corvane
