// The summary pages: what the session will do, and the options of the whole
// run (which rows, how many row errors to tolerate, the log file). The
// preview page also shows the first source rows under the destination
// fields they are written to.
#pragma once

#include "ui/WizardDlg.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace corvane {

class TConvertSession;

class TSummaryDlg : public TWizardDlg {
  Q_OBJECT
 public:
  explicit TSummaryDlg(bool withPreview, QWidget* parent = nullptr);

  // The session's description into the summary box.
  void FillSummary(TConvertSession& session);

  QPlainTextEdit* memSummary = nullptr;
  QTableWidget* grdPreview = nullptr;
  QComboBox* cbbConvertRows = nullptr;
  QSpinBox* edtConvertRows = nullptr;
  QLabel* lblSkipRows = nullptr;
  QSpinBox* edtSkipRows = nullptr;
  QSpinBox* edtErrorsToAllow = nullptr;
  QLineEdit* edtLogFile = nullptr;
  QToolButton* btnLogFile = nullptr;
};

class TPreviewSummaryDlg : public TSummaryDlg {
  Q_OBJECT
 public:
  explicit TPreviewSummaryDlg(QWidget* parent = nullptr) : TSummaryDlg(true, parent) {
    setObjectName("PreviewSummaryDlg");
  }
};

class TSimpleSummaryDlg : public TSummaryDlg {
  Q_OBJECT
 public:
  explicit TSimpleSummaryDlg(QWidget* parent = nullptr) : TSummaryDlg(false, parent) {
    setObjectName("SimpleSummaryDlg");
  }
};

}  // namespace corvane
