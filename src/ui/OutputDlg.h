// The conversion pages: the run's progress (bar, percentage, status line and
// a warning line) and every output line of the run, with Stop while it runs
// and, afterwards, View (the destination rows), Save Session, Back and Close.
#pragma once

#include "ui/WizardDlg.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace corvane {

class TConvertDlg : public TWizardDlg {
  Q_OBJECT
 public:
  explicit TConvertDlg(QWidget* parent = nullptr);

  // Before a run only Stop works; after it everything but Stop.
  void BeforeRun();
  void AfterRun();
  // Stop was pressed: the line "Stopped" in the output.
  void ShowStopped();

  QLabel* lblNotify = nullptr;
  QProgressBar* pbConvert = nullptr;
  QLabel* lblPercent = nullptr;
  QLabel* lblMessage = nullptr;
  QPlainTextEdit* memOutput = nullptr;
  QPushButton* btnStop = nullptr;
  QPushButton* btnClose = nullptr;
  QPushButton* btnSaveSession = nullptr;
  QPushButton* btnView = nullptr;

 signals:
  void stopClicked();
  void saveClicked();
  void viewClicked();

 private:
  bool saveEnabled_ = true;

 public:
  // Save Session is on by default; a wizard that cannot save turns it off.
  void SetSaveEnabled(bool enabled);
};

class TOutputDlg : public TConvertDlg {
  Q_OBJECT
 public:
  explicit TOutputDlg(QWidget* parent = nullptr) : TConvertDlg(parent) { setObjectName("OutputDlg"); }
};

}  // namespace corvane
