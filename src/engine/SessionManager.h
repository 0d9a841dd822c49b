// Saving sessions from the program: the "Save changed session now?"
// question, the save dialog and the rules its file name must pass.
// TSessionManager is the application's (one per run); TSessionSaver is one
// save or question on one session. The dialog itself belongs to the user
// interface, which installs it through SetSessionSaveDialog; without one
// nothing is saved (an unattended run never asks).
#pragma once

#include <functional>
#include <string>

#include "app/Platform.h"

namespace corvane {

class TLogonBatchFileCreator;
class TTaskSession;

// What the save dialog starts with, and the name it ends with.
struct TSessionSaveRequest {
  std::string FileName;
  std::string Filter;
  std::string DefaultExt;
  // "Save Session (" + display name on one line + ")".
  std::string Description;
};

enum class TSessionSaveChoice { Cancel, Save, SaveAndMakeBatchFile };

class ISessionSaveDialog {
 public:
  virtual ~ISessionSaveDialog() = default;
  // Shows the dialog; on Save or SaveAndMakeBatchFile request.FileName is a
  // name that passed CheckSessionFileName.
  virtual TSessionSaveChoice Execute(TSessionSaveRequest& request) = 0;
};

// Answers Cancel.
class TNoSessionSaveDialog : public ISessionSaveDialog {
 public:
  TSessionSaveChoice Execute(TSessionSaveRequest& request) override { return TSessionSaveChoice::Cancel; }
};

ISessionSaveDialog& SessionSaveDialog();
ISessionSaveDialog* SetSessionSaveDialog(ISessionSaveDialog* dialog);
using TScopedSessionSaveDialog = TScopedService<ISessionSaveDialog, SetSessionSaveDialog>;

// The outcome of the file name rules: the name to save to, or the message
// to show (the field keeps the focus).
struct TSessionFileNameCheck {
  bool Passed = false;
  std::string FileName;
  std::string Message;
};

// The save dialog's rules, in order: an empty (trimmed) name is refused; a
// name without a folder part has its blanks turned into "_" and goes into
// the documents folder's "Corvane" folder (created when missing); a name
// without an extension gets "." + defaultExt; an existing file passes; a new
// one passes when it can be created (the test leaves nothing behind).
// `productFolder` gives that documents folder with a trailing "/".
TSessionFileNameCheck CheckSessionFileName(const std::string& name, const std::string& defaultExt,
                                           const std::function<std::string()>& productFolder);
// The same with the user's documents "Corvane" folder.
TSessionFileNameCheck CheckSessionFileName(const std::string& name, const std::string& defaultExt);

// The answer to the question asked when a wizard with a changed session closes.
enum class TSaveChangedAnswer { Save, Discard, Cancel };

class TSessionSaver {
 public:
  explicit TSessionSaver(TTaskSession& session) : session_(session) {}

  // Discard unless the session is not blank and has changed; then the user
  // is asked "Save changed session now?" with the display name.
  TSaveChangedAnswer AskSaveChanged();
  // The save dialog, then the save. True when the session's file exists
  // afterwards. Errors of the save go to the caller.
  bool SaveSession(const std::function<void(const std::string&)>& makeBatchFile);
  // Whether the dialog ended with "Save && Make Batch File".
  bool MakeBatch() const { return makeBatch_; }

 private:
  TTaskSession& session_;
  bool makeBatch_ = false;
};

class TSessionManager {
 public:
  explicit TSessionManager(TLogonBatchFileCreator* batchFileCreator = nullptr)
      : batchFileCreator_(batchFileCreator) {}

  TSaveChangedAnswer AskSaveChanged(TTaskSession& session);
  bool SaveSession(TTaskSession& session);

  // Offers a batch file for a session file just saved with "Save && Make
  // Batch File"; unset, that choice saves only.
  std::function<void(TLogonBatchFileCreator* creator, const std::string& sessionFile)> MakeBatchFile;

 private:
  TLogonBatchFileCreator* batchFileCreator_;
};

// The application's session manager, or one of this process when no
// application object exists (tests, tools).
TSessionManager& CurrentSessionManager();

}  // namespace corvane
