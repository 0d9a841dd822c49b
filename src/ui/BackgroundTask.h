// Blocking work (an HTTP exchange) on a thread of its own, so the window
// stays responsive; its end is handed back to the user interface thread.
#pragma once

#include <QObject>
#include <functional>
#include <thread>

namespace corvane {

class TBackgroundTask : public QObject {
  Q_OBJECT
 public:
  explicit TBackgroundTask(QObject* parent = nullptr);
  // Cancels the HTTP requests in progress and waits for the thread.
  ~TBackgroundTask() override;

  // Runs work on a new thread, then done on this object's thread. An error
  // escaping work is logged. False (and nothing runs) while a task runs.
  bool Start(std::function<void()> work, std::function<void()> done);
  bool Running() const { return thread_.joinable(); }

 private:
  std::thread thread_;
};

}  // namespace corvane
