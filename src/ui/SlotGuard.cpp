// The exception hook of the interactive run.
#include "ui/SlotGuard.h"

#include "app/App.h"
#include "app/Errors.h"
#include "app/Log.h"
#include "app/Platform.h"

namespace corvane {

// With no application object, the hook does the logging and the error report itself.
void HandleUiException(const std::string& message) {
  if (TApp::HasInstance()) {
    TApp::GetInstance()->HandleException(message);
    return;
  }
  TLog::Global().Error(message);
  ShowErrorReport(message);
  TExceptionStat::Clear();
}

// EAbort returns false with nothing logged or shown. Any other error is handed to the hook before
// false is returned.
bool Guarded(const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (const EAbort&) {
    return false;
  } catch (const std::exception& e) {
    HandleUiException(e.what());
  } catch (...) {
    HandleUiException("Unknown error");
  }
  return false;
}

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  // If the delivered handler throws, handled stays false and the event loop goes on.
  Guarded([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace corvane
