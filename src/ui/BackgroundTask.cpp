// Background work with its end delivered through the event loop.
#include "ui/BackgroundTask.h"

#include "app/Log.h"
#include "app/Platform.h"
#include "ui/SlotGuard.h"

namespace corvane {

TBackgroundTask::TBackgroundTask(QObject* parent) : QObject(parent) {}

TBackgroundTask::~TBackgroundTask() {
  if (thread_.joinable()) {
    HttpClient().CancelAll();
    thread_.join();
  }
  // The end event the thread may have posted is dropped with this object.
}

bool TBackgroundTask::Start(std::function<void()> work, std::function<void()> done) {
  if (thread_.joinable()) return false;
  thread_ = std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
    try {
      work();
    } catch (const std::exception& e) {
      TLog::Global().Error(e.what());
    }
    QMetaObject::invokeMethod(
        this,
        [this, done = std::move(done)] {
          thread_.join();
          Guarded(done);
        },
        Qt::QueuedConnection);
  });
  return true;
}

}  // namespace corvane
