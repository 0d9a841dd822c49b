// The "Create Batch File" dialog: the two databases' logons as the script's
// session file will hold them (read-only, password hidden), the session, log
// and script files, and OK or "Create && Schedule Task". The options object
// checks and writes; the dialog only maps its fields.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "engine/LogonBatchFileCreator.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

class TLogonBatchFileDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TLogonBatchFileDlg(TLogonBatchOptions& options, QWidget* parent = nullptr);

  // After the script was written by "Create && Schedule Task": schedules it
  // (the new-task dialog, then the task list). Set by the caller.
  std::function<void(QWidget* parent, const std::string& script)> ScheduleScript;

  QLabel* lblSourceDB = nullptr;
  QPlainTextEdit* memSourceDB = nullptr;
  QLabel* lblTargetDB = nullptr;
  QPlainTextEdit* memTargetDB = nullptr;
  QLineEdit* edtSessionFile = nullptr;
  QLineEdit* edtLogFile = nullptr;
  QLineEdit* edtBatchFile = nullptr;
  QPushButton* btnSessionFile = nullptr;
  QPushButton* btnLogFile = nullptr;
  QPushButton* btnBatchFile = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCreateAndSchedule = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  // Copies the fields, checks and writes; false (message shown) when the
  // check failed.
  bool Create();
  void Ok();
  void CreateAndSchedule();

  TLogonBatchOptions& options_;
};

// The dialog of the interactive run (SetLogonBatchFileDialog); the script
// is opened in the desktop's text editor after OK.
class TDialogLogonBatchFileDialog : public ILogonBatchFileDialog {
 public:
  void Execute(TLogonBatchOptions& options) override;
};

}  // namespace corvane
