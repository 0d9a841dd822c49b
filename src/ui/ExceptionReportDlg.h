// The error report dialog: the short form of an error, the active window's
// screenshot and the recent debug log, which the user may send to the error
// report address (config.ini [Web] ErrorReportUrl). Nothing is sent until the
// user presses "Send Report" or clicks the notice; the screenshot and the log
// are shown first and each can be left out. The server's answer page is shown
// afterwards in the "Web Browser" window.
#pragma once

#include <QDialog>
#include <QTextBrowser>
#include <string>
#include <utility>
#include <vector>

#include "app/ErrorReport.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

class TBackgroundTask;

class TExceptionReportDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TExceptionReportDlg(const std::string& message, const std::string& screenshotPath,
                               QWidget* parent = nullptr);
  ~TExceptionReportDlg() override;

  // "Assertion failure", "Memory Error", "Database Error" or the message.
  static std::string ShortText(const std::string& message);
  // The report fields app_name .. msg, then screenshot and log as ticked.
  TReportFields ReportFields() const;
  // Sends the report in the background; closes the dialog once it has gone
  // when closeAfter. Without an address it says so and sends nothing.
  void SendReport(bool closeAfter);
  bool Sending() const;
  // The answer page of the last report sent; empty text when none.
  const TErrorReportAnswer& Answer() const { return answer_; }

  QLabel* lblMessage = nullptr;
  QLabel* lblNotice = nullptr;
  QCheckBox* chkScreenshot = nullptr;
  QLabel* imgScreenshot = nullptr;
  QCheckBox* chkLog = nullptr;
  QPlainTextEdit* memLog = nullptr;
  QLabel* lblStatus = nullptr;
  QPushButton* btnSend = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string message_;
  std::string screenshot_;
  TErrorReportAnswer answer_;
  TBackgroundTask* task_ = nullptr;
};

// An answer page from outside: it never loads anything (no images, no style
// sheets, no scripts), and a link opens in the desktop's browser only when it
// is an http, https or mailto address.
class TAnswerBrowser : public QTextBrowser {
 public:
  explicit TAnswerBrowser(QWidget* parent = nullptr);
  QVariant loadResource(int type, const QUrl& name) override;
  void ShowAnswer(const TErrorReportAnswer& answer);
};

// "Web Browser": the error report server's answer.
class TWebBrowserDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TWebBrowserDlg(const TErrorReportAnswer& answer, QWidget* parent = nullptr);
  TAnswerBrowser* browser = nullptr;
};

// Captures the active window (JPEG, quality 70) into the product data folder,
// shows the dialog modally and then the answer page of a report sent from it.
// Installed as the error report handler.
void ShowExceptionReport(const std::string& message);

}  // namespace corvane
