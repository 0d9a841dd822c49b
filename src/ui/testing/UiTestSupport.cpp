// Test support for the user interface suites.
#include "ui/testing/UiTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

#include "app/Config.h"
#include "app/Log.h"
#include "app/RttiUtil.h"
#include "db/access/Provider.h"
#include "schema/DBClassInit.h"
#include "schema/DBObjectFactory.h"
#include "testing/TestPaths.h"
#include "ui/CreateTableDlg.h"
#include "ui/GuiApp.h"

namespace corvane::testing {

// Every question is recorded; queued answers are used in order, and once the queue is empty each
// further confirmation answers Yes.
TPromptAnswer TScriptedPrompter::Confirm(const std::string& text, bool) {
  Questions.push_back(text);
  if (ConfirmAnswers.empty()) return TPromptAnswer::Yes;
  TPromptAnswer answer = ConfirmAnswers.front();
  ConfirmAnswers.pop_front();
  return answer;
}

bool TScriptedPrompter::Input(const std::string& caption, const std::string& prompt,
                              std::string& value) {
  // The recorded value is the one passed in, before an answer replaces it; OnInput runs before the
  // queue is read, so an answer it queues is used for this prompt.
  Inputs.push_back({caption, prompt, value});
  if (OnInput) OnInput();
  if (InputAnswers.empty()) return false;
  std::optional<std::string> answer = InputAnswers.front();
  InputAnswers.pop_front();
  // Both an empty queue and a queued empty optional mean cancel: the result is false and the value
  // is left unchanged.
  if (!answer) return false;
  value = *answer;
  return true;
}

TModalDriver::TModalDriver() {
  // Every 10 ms the driver looks for a visible modal widget while handlers wait.
  timer_.setInterval(10);
  connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
}

void TModalDriver::Expect(std::function<bool(QWidget*)> handler) {
  handlers_.push_back(std::move(handler));
  timer_.start();
}

void TModalDriver::Poll() {
  // With no handlers left the timer stops; the next Expect starts it again.
  if (handlers_.empty()) {
    timer_.stop();
    return;
  }
  // While one handler is queued no second one is dispatched, so a single modal widget never gets
  // two handlers.
  if (pending_) return;
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || !modal->isVisible()) return;
  // Handlers open modal loops of their own; a timer does not fire again
  // while its slot runs, so the handler runs from the event queue instead.
  pending_ = true;
  QPointer<QWidget> target(modal);
  QMetaObject::invokeMethod(
      this,
      [this, target] {
        pending_ = false;
        // The modal widget may have closed before the queued call runs; the QPointer is then null
        // and the handler stays queued.
        if (target.isNull() || handlers_.empty()) return;
        auto handler = handlers_.front();
        handlers_.pop_front();
        // A handler returning false goes back to the front and is retried on a later poll, so
        // handlers run in order, each until it accepts.
        if (!handler(target.data())) handlers_.push_front(handler);
      },
      Qt::QueuedConnection);
}

namespace {

void RegisterOnce() {
  // The static initializer runs once per process, however many test environments are made.
  static bool done = [] {
    TLog::Init();
    TDebugHelper::Init();
    RegisterOracleDBClasses();
    RegisterSqliteDBClasses();
    RegisterLogonForms();
    InstallCreateTableDialog();
    return true;
  }();
  (void)done;
}

}  // namespace

// The data and config folders point into a fresh temporary directory, and the Oracle variables are
// cleared, so settings and client lookups do not come from the machine's own.
TUiTestEnv::TUiTestEnv() : dir_(std::make_unique<TempDir>()) {
  ::setenv("XDG_DATA_HOME", dir_->File("data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", dir_->File("config").c_str(), 1);
  ::unsetenv("ORACLE_HOME");
  ::unsetenv("TNS_ADMIN");
  RegisterOnce();
  prompterScope_ = std::make_unique<TScopedPrompter>(&Prompter);
  settingsScope_ = std::make_unique<TScopedSettingsStore>(&Settings);
  SetErrorReportHandler([this](const std::string& text) { ErrorReports.push_back(text); });
  // The start dialog would come up modally after every logon; the suites
  // that test it turn it on.
  showLaunch_ = AppConfig().ShowLaunch;
  AppConfig().ShowLaunch = false;
}

// Teardown undoes the constructor in reverse order: configuration flag, error handler, then the
// two scopes.
TUiTestEnv::~TUiTestEnv() {
  AppConfig().ShowLaunch = showLaunch_;
  SetErrorReportHandler(nullptr);
  settingsScope_.reset();
  prompterScope_.reset();
}

std::unique_ptr<TDBObjectFactory> TUiTestEnv::MakeFactory(const std::string& kind) {
  return std::make_unique<TDBObjectFactory>(kind);
}

bool TUiTestEnv::OracleAvailable() {
  RegisterOnce();
  // Short-circuit evaluation means the built-in providers are registered only when the Oracle
  // dictionary class is registered.
  return TRttiUtil::IsRegistered(DBClassName("Oracle", "DBDictionary")) &&
         (RegisterBuiltinProviders(), TProviderRegistry::IsRegistered("Oracle"));
}

std::string ScreenshotPath(const std::string& name) {
  std::string folder = corvane::testing::BinaryDir() + "/screenshots";
  std::filesystem::create_directories(folder);
  return folder + "/" + name + ".png";
}

bool SaveScreenshot(QWidget* widget, const std::string& name) {
  // Pending layout requests first, so the picture shows the current state.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  return widget->grab().save(QString::fromStdString(ScreenshotPath(name)), "PNG");
}

bool WaitFor(const std::function<bool()>& cond, int ms) {
  QElapsedTimer timer;
  timer.start();
  // The condition is tested before the time limit, so it is checked at least once even with ms of
  // 0; each turn processes events for at most 20 ms.
  while (!cond()) {
    if (timer.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

void FlushDeletes() {
  // Objects scheduled with deleteLater are deleted now, which an ordinary processEvents call does
  // not do.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

}  // namespace corvane::testing
