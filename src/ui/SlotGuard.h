// Errors never cross the Qt event loop: every slot and event handler that can
// fail runs its body through Guarded(), which hands an escaping error to the
// application's exception hook (logged to exception.log, shown in the error
// report). TGuardedApplication is the backstop for handlers that forgot.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>
#include <string>

namespace corvane {

// The exception hook: TApp::HandleException when the application object
// exists, else the same steps without it (log, error report).
void HandleUiException(const std::string& message);

// Runs fn; an error it raises goes to HandleUiException. EAbort is silent.
// Returns false when fn failed.
bool Guarded(const std::function<void()>& fn);

class TGuardedApplication : public QApplication {
 public:
  TGuardedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace corvane
