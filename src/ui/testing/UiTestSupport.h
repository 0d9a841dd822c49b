// Test support for the user interface suites: a prompter that records what it
// is shown and answers from a script, a driver for modal dialogs, and the
// per-test environment (temporary data and config folders, an in-memory
// settings store, the logon dialogs and the create-table dialog installed,
// the start dialog switched off).
#pragma once

#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Platform.h"
#include "app/Settings.h"
#include "testing/TempDir.h"

class QWidget;

namespace corvane {

class TDBObjectFactory;

namespace testing {

class TScriptedPrompter : public IPrompter {
 public:
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  void ShowError(const std::string& text) override { Errors.push_back(text); }
  TPromptAnswer Confirm(const std::string& text, bool withCancel) override;
  bool Input(const std::string& caption, const std::string& prompt, std::string& value) override;

  std::vector<std::string> Messages;
  std::vector<std::string> Errors;
  std::vector<std::string> Questions;
  // (caption, prompt, prefilled value) of every input box.
  struct TInputCall {
    std::string Caption, Prompt, Value;
  };
  std::vector<TInputCall> Inputs;
  // Answers, used in order; when empty Confirm says Yes and Input cancels.
  std::deque<TPromptAnswer> ConfirmAnswers;
  std::deque<std::optional<std::string>> InputAnswers;
  // Called at every Input before it answers (tests look at the window then).
  std::function<void()> OnInput;

  void Reset() { *this = TScriptedPrompter(); }
};

// Runs handlers on modal dialogs as they come up: each handler gets the
// active modal widget and returns true once it has dealt with it.
class TModalDriver : public QObject {
  Q_OBJECT
 public:
  TModalDriver();
  void Expect(std::function<bool(QWidget*)> handler);
  bool Done() const { return handlers_.empty(); }

 private:
  void Poll();
  QTimer timer_;
  bool pending_ = false;
  std::deque<std::function<bool(QWidget*)>> handlers_;
};

// The environment of one suite.
class TUiTestEnv {
 public:
  TUiTestEnv();
  ~TUiTestEnv();

  TScriptedPrompter Prompter;
  std::vector<std::string> ErrorReports;
  TMemorySettingsStore Settings;
  std::string Folder() const { return dir_->path().string(); }
  std::string Path(const std::string& name) const { return dir_->File(name); }

  // A new database object factory of a kind ("Sqlite", "Oracle").
  static std::unique_ptr<TDBObjectFactory> MakeFactory(const std::string& kind);
  // True when the Oracle provider and classes are registered.
  static bool OracleAvailable();

 private:
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<TScopedPrompter> prompterScope_;
  std::unique_ptr<TScopedSettingsStore> settingsScope_;
  bool showLaunch_ = true;
};

// "<build>/screenshots/<name>.png"; the folder is created.
std::string ScreenshotPath(const std::string& name);
// Saves a widget's picture; false when it could not be written.
bool SaveScreenshot(QWidget* widget, const std::string& name);
// Runs the event loop until cond holds or ms pass.
bool WaitFor(const std::function<bool()>& cond, int ms = 5000);
// Deletes windows that were closed (deferred deletions).
void FlushDeletes();

}  // namespace testing
}  // namespace corvane
