/*
 * Checks and completes session file names, asks whether to save a changed session, and runs the
 * save dialog. The dialog is a process-wide pointer with a do-nothing fallback. TSessionManager
 * wraps TSessionSaver and passes a saved file to MakeBatchFile when the user chose a batch file.
 * CurrentSessionManager prefers the running app's manager and otherwise uses one static instance.
 */
#include "engine/SessionManager.h"

#include <filesystem>

#include "app/App.h"
#include "app/AppData.h"
#include "app/StrUtil.h"
#include "engine/TaskSession.h"

namespace corvane {

namespace {

ISessionSaveDialog* currentDialog = nullptr;

}  // namespace

ISessionSaveDialog& SessionSaveDialog() {
  static TNoSessionSaveDialog none;
  return currentDialog != nullptr ? *currentDialog : none;
}

// The previous dialog is returned so that a scoped installer can restore it.
ISessionSaveDialog* SetSessionSaveDialog(ISessionSaveDialog* dialog) {
  ISessionSaveDialog* previous = currentDialog;
  currentDialog = dialog;
  return previous;
}

TSessionFileNameCheck CheckSessionFileName(const std::string& name, const std::string& defaultExt,
                                           const std::function<std::string()>& productFolder) {
  TSessionFileNameCheck check;
  std::string fileName = Trim(name);
  if (fileName.empty()) {
    check.Message = "Please choose/enter Sessoin file.";
    return check;
  }
  // The result sets FileName and Message and returns a copy with Passed still false.
  auto cannotCreate = [&](const std::string& file, const std::string& error) {
    check.FileName = file;
    check.Message = "Can not create Session file \"" + file + "\": " + error + ", please select another file.";
    return check;
  };
  // A name without '/' goes into the product folder with spaces made underscores, so "my session"
  // becomes the folder followed by "my_session". The folder is joined with no separator, so it
  // must end in one.
  if (fileName.find('/') == std::string::npos) {
    std::string folder;
    try {
      folder = productFolder();
    } catch (const std::exception& e) {
      // When the folder cannot be found, the message names the bare underscored name.
      return cannotCreate(ReplaceAll(fileName, " ", "_"), e.what());
    }
    fileName = folder + ReplaceAll(fileName, " ", "_");
  }
  // The default extension is added only when the name has none.
  if (std::filesystem::path(fileName).extension().empty()) fileName += "." + defaultExt;
  check.FileName = fileName;
  std::error_code ec;
  auto status = std::filesystem::status(fileName, ec);
  // An existing non-directory passes with no write test.
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
    check.Passed = true;
    return check;
  }
  std::string error;
  // Otherwise a trial write must succeed, and TestWritableFile supplies the error text if it
  // fails.
  if (!std::filesystem::is_directory(status) && TestWritableFile(fileName, &error)) {
    check.Passed = true;
    return check;
  }
  // For a directory, the reason shown is always "Is a directory".
  if (std::filesystem::is_directory(status)) error = "Is a directory";
  return cannotCreate(fileName, error);
}

TSessionFileNameCheck CheckSessionFileName(const std::string& name, const std::string& defaultExt) {
  return CheckSessionFileName(name, defaultExt, GetDocumentsProductFolder);
}

TSaveChangedAnswer TSessionSaver::AskSaveChanged() {
  // Blank or unchanged sessions are discarded without a prompt.
  if (session_.IsBlank() || !session_.IsChanged()) return TSaveChangedAnswer::Discard;
  switch (Prompter().Confirm("Save changed session now?\r\n" + session_.DisplayName(), true)) {
    case TPromptAnswer::Yes:
      return TSaveChangedAnswer::Save;
    case TPromptAnswer::No:
      return TSaveChangedAnswer::Discard;
    case TPromptAnswer::Cancel:
      break;
  }
  return TSaveChangedAnswer::Cancel;
}

bool TSessionSaver::SaveSession(const std::function<void(const std::string&)>& makeBatchFile) {
  TSessionSaveRequest request;
  request.FileName = session_.FileName();
  request.Filter = session_.Filter();
  request.DefaultExt = session_.DefaultExt();
  request.Description = "Save Session (" + ReplaceAll(session_.DisplayName(), "\r\n", "  ") + ")";
  TSessionSaveChoice choice = SessionSaveDialog().Execute(request);
  // The batch file choice is recorded even when the save is cancelled.
  makeBatch_ = choice == TSessionSaveChoice::SaveAndMakeBatchFile;
  // The dialog may change request.FileName, and that name is the one saved.
  if (choice != TSessionSaveChoice::Cancel) session_.SaveToFile(request.FileName);
  std::error_code ec;
  // The result is whether the session's file now exists. A cancelled dialog therefore still
  // returns true, and still triggers a batch file only if that option was chosen.
  bool exists = !session_.FileName().empty() && std::filesystem::exists(session_.FileName(), ec);
  if (exists && makeBatch_ && makeBatchFile) makeBatchFile(session_.FileName());
  return exists;
}

TSaveChangedAnswer TSessionManager::AskSaveChanged(TTaskSession& session) {
  return TSessionSaver(session).AskSaveChanged();
}

bool TSessionManager::SaveSession(TTaskSession& session) {
  TSessionSaver saver(session);
  // Nothing happens when no MakeBatchFile handler is set.
  return saver.SaveSession([this](const std::string& file) {
    if (MakeBatchFile) MakeBatchFile(batchFileCreator_, file);
  });
}

TSessionManager& CurrentSessionManager() {
  if (TApp::HasInstance()) {
    // An app of another type, or one without a manager, falls back to the static instance.
    if (auto* app = dynamic_cast<TConvertApp*>(TApp::GetInstance())) {
      if (app->SessionManager() != nullptr) return *app->SessionManager();
    }
  }
  static TSessionManager own;
  return own;
}

}  // namespace corvane
