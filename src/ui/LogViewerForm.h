// "Show Log": the debug memory log (the last 524,288 characters of "Global"
// at debug level) in a read-only text, modal.
#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace corvane {

class TLogViewerForm : public QDialog {
  Q_OBJECT
 public:
  explicit TLogViewerForm(QWidget* parent = nullptr);
  // Reads the log again.
  void RefreshLog();

  QPlainTextEdit* memLog = nullptr;
};

}  // namespace corvane
