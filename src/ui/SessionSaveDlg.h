// The "Save Session" dialog: which session (a description line), the file
// to save it to (typed, or chosen with the browse button), and OK,
// "Save && Make Batch File" and Cancel. The name must pass the session file
// name rules (engine/SessionManager) before the dialog closes.
#pragma once

#include <QDialog>
#include <string>

#include "engine/SessionManager.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class TSessionSaveDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSessionSaveDlg(QWidget* parent = nullptr);

  void SetRequest(const TSessionSaveRequest& request);
  // The checked name after OK or "Save && Make Batch File".
  std::string FileName() const;
  TSessionSaveChoice Choice() const { return choice_; }
  // Whether "Save && Make Batch File" can be used (it needs the batch file
  // dialog).
  void SetBatchFileEnabled(bool enabled);

  QLabel* lblDescription = nullptr;
  QLineEdit* edtSessionFile = nullptr;
  QPushButton* btnBrowse = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnSaveAndMakeBatchFile = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  void Finish(TSessionSaveChoice choice);
  void Browse();

  TSessionSaveRequest request_;
  TSessionSaveChoice choice_ = TSessionSaveChoice::Cancel;
};

// The save dialog of the interactive run (SetSessionSaveDialog).
class TDialogSessionSaveDialog : public ISessionSaveDialog {
 public:
  TSessionSaveChoice Execute(TSessionSaveRequest& request) override;
};

// A file dialog filter of the form "text|pattern|text|pattern" as Qt's
// "text (pattern);;text (pattern)".
QString QtFileFilter(const std::string& filter);

}  // namespace corvane
