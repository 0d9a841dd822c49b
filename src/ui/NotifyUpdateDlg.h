// The update check's window ("Upgrade Notify" at start-up, "Check Update" from
// the Help menu) and the notifier that runs the check in the background and
// shows the window with its answer.
#pragma once

#include <QDialog>
#include <QObject>
#include <memory>

#include "app/UpdateCheck.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace corvane {

class TBackgroundTask;

class TNotifyUpdateDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TNotifyUpdateDlg(QWidget* parent = nullptr);
  void SetNotice(const TUpdateNotice& notice);

  QLabel* lblHeader = nullptr;
  QLabel* lblNotice = nullptr;
  QLabel* lblLink = nullptr;
  QCheckBox* chkNotRemind = nullptr;
  QPushButton* btnClose = nullptr;
};

class TUpdateNotifier : public QObject {
  Q_OBJECT
 public:
  explicit TUpdateNotifier(QObject* parent = nullptr);
  ~TUpdateNotifier() override;

  // The automatic check: asks in the background when it is due and shows the
  // window only when a newer version exists.
  void StartAutomatic();
  // The on-demand check: asks at once and always answers (the window, or a
  // message when there is no address or the check failed).
  void CheckNow();
  bool Busy() const;
  // The window once it has been shown; nullptr before.
  TNotifyUpdateDlg* Dialog() const { return dialog_.get(); }

 private:
  void Ask(bool onDemand);

  TBackgroundTask* task_ = nullptr;
  std::unique_ptr<TNotifyUpdateDlg> dialog_;
};

// The program's start-up check (AppHooks().StartUpdateNotify) and its end
// before the event loop's objects go.
void StartUpdateNotify();
void StopUpdateNotify();
// The Help menu's "Check Update", with the window over `parent`.
void CheckUpdate(QWidget* parent);

}  // namespace corvane
