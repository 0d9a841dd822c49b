// The error report dialog: the short form of an error, the active window's
// screenshot and the recent debug log, which the user may send to the error
// report address (settings value "ErrorReportUrl"; without one nothing is sent).
#pragma once

#include <QDialog>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

class TExceptionReportDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TExceptionReportDlg(const std::string& message, const std::string& screenshotPath,
                               QWidget* parent = nullptr);

  // "Assertion failure", "Memory Error", "Database Error" or the message.
  static std::string ShortText(const std::string& message);
  // The report fields app_name .. msg, then screenshot and log as ticked.
  std::vector<std::pair<std::string, std::string>> ReportFields() const;

  QCheckBox* chkScreenshot = nullptr;
  QCheckBox* chkLog = nullptr;
  QPlainTextEdit* memLog = nullptr;
  QPushButton* btnSend = nullptr;

 private:
  void SendReport();

  std::string message_;
  std::string screenshot_;
  QLabel* lblMessage_ = nullptr;
  QLabel* lblImage_ = nullptr;
};

// Captures the active window (JPEG, quality 70) into the product data folder
// and shows the dialog modally. Installed as the error report handler.
void ShowExceptionReport(const std::string& message);

}  // namespace corvane
