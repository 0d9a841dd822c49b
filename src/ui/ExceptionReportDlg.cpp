// The error report dialog and the answer window.
#include "ui/ExceptionReportDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

#include "app/App.h"
#include "app/AppData.h"
#include "app/Config.h"
#include "app/Log.h"
#include "app/Platform.h"
#include "ui/BackgroundTask.h"
#include "ui/DialogPrompter.h"
#include "ui/SlotGuard.h"

namespace corvane {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Only the release of the left button counts as a click; presses and other buttons pass on to the
// normal handling.
bool IsClick(QEvent* event) {
  return event->type() == QEvent::MouseButtonRelease &&
         static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
}

}  // namespace

std::string TExceptionReportDlg::ShortText(const std::string& message) {
  return ErrorReportShortText(message);
}

TExceptionReportDlg::TExceptionReportDlg(const std::string& message,
                                         const std::string& screenshotPath, QWidget* parent)
    : QDialog(parent), message_(message), screenshot_(screenshotPath) {
  setWindowTitle("Error Message");
  // Parented to the dialog, so the task is destroyed with it.
  task_ = new TBackgroundTask(this);
  auto* layout = new QVBoxLayout(this);
  lblMessage = new QLabel(Q(ShortText(message)), this);
  lblMessage->setObjectName("lblMessage");
  lblMessage->setToolTip(Q(ShortText(message)));
  lblMessage->setWordWrap(true);
  lblMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(lblMessage);
  lblNotice = new QLabel("Report error and search the solution", this);
  lblNotice->setObjectName("lblNotice");
  lblNotice->setStyleSheet("color: palette(link); text-decoration: underline;");
  lblNotice->setCursor(Qt::PointingHandCursor);
  // The filter makes this label act like a link: eventFilter turns its click into a send that
  // closes the dialog.
  lblNotice->installEventFilter(this);
  layout->addWidget(lblNotice);

  chkScreenshot = new QCheckBox("Include Screenshot", this);
  chkScreenshot->setObjectName("chkScreenshot");
  layout->addWidget(chkScreenshot);
  imgScreenshot = new QLabel(this);
  imgScreenshot->setObjectName("imgScreenshot");
  QPixmap shot;
  // hasShot is false when no path was given or the image fails to load; the box is then unticked
  // and disabled and the preview hidden, so ReportFields leaves the screenshot out.
  bool hasShot = !screenshot_.empty() && shot.load(Q(screenshot_));
  if (hasShot) {
    // Fits the preview inside 320x200 with its shape kept, e.g. a 1600x900 capture becomes
    // 320x180.
    imgScreenshot->setPixmap(shot.scaled(320, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    imgScreenshot->setCursor(Qt::PointingHandCursor);
    imgScreenshot->setToolTip("Open the screenshot");
  }
  // Installed even without a screenshot, because eventFilter checks screenshot_ itself before
  // opening anything.
  imgScreenshot->installEventFilter(this);
  chkScreenshot->setChecked(hasShot);
  chkScreenshot->setEnabled(hasShot);
  imgScreenshot->setVisible(hasShot);
  layout->addWidget(imgScreenshot);
  connect(chkScreenshot, &QCheckBox::toggled, imgScreenshot, &QWidget::setVisible);

  chkLog = new QCheckBox("Include Log", this);
  chkLog->setObjectName("chkLog");
  chkLog->setChecked(true);
  layout->addWidget(chkLog);
  memLog = new QPlainTextEdit(this);
  memLog->setObjectName("memLog");
  memLog->setReadOnly(true);
  // The log is copied once, when the dialog is built; entries logged later are neither shown nor
  // sent.
  memLog->setPlainText(Q(TDebugHelper::GetLog()));
  memLog->setMinimumHeight(120);
  layout->addWidget(memLog);
  // Unticking only hides the view; ReportFields looks at the tick, not at whether the view is
  // visible.
  connect(chkLog, &QCheckBox::toggled, memLog, &QWidget::setVisible);

  lblStatus = new QLabel(this);
  lblStatus->setObjectName("lblStatus");
  layout->addWidget(lblStatus);
  auto* buttons = new QDialogButtonBox(this);
  btnSend = buttons->addButton("Send Report", QDialogButtonBox::ActionRole);
  btnSend->setObjectName("btnSend");
  buttons->addButton(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  // Only Ok closes the dialog, because "Send Report" is an action button and does not accept.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(btnSend, &QPushButton::clicked, this, [this] { Guarded([this] { SendReport(false); }); });
  resize(520, 460);
}

TExceptionReportDlg::~TExceptionReportDlg() = default;

bool TExceptionReportDlg::eventFilter(QObject* watched, QEvent* event) {
  if (IsClick(event)) {
    // Consuming the click with true keeps the label from handling it as well.
    if (watched == lblNotice) {
      Guarded([this] { SendReport(true); });
      return true;
    }
    if (watched == imgScreenshot && !screenshot_.empty()) {
      OpenDesktopUrl(QUrl::fromLocalFile(Q(screenshot_)));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

TReportFields TExceptionReportDlg::ReportFields() const {
  TErrorReportInput input;
  input.Message = message_;
  // Without an application instance the report goes out with empty system info.
  input.SystemInfo = TApp::HasInstance() ? TApp::GetInstance()->GetSystemInfo() : "";
  if (chkScreenshot->isChecked()) input.ScreenshotPath = screenshot_;
  if (chkLog->isChecked()) input.Log = memLog->toPlainText().toStdString();
  return MakeErrorReportFields(input);
}

bool TExceptionReportDlg::Sending() const { return task_->Running(); }

void TExceptionReportDlg::SendReport(bool closeAfter) {
  if (Sending()) return;
  const std::string url = ErrorReportUrl();
  if (url.empty()) {
    Prompter().ShowMessage(ErrorReportNoAddressText(ConfigIniFileName()));
    return;
  }
  // Taken now, so whether the debug log is cleared depends on the tick at sending time, even if
  // the user changes it while the report is in flight.
  const bool logSent = chkLog->isChecked();
  struct TOutcome {
    TErrorReportAnswer answer;
    std::string error;
  };
  // Shared by the work and the done step, so the outcome lives until both have finished with it.
  auto outcome = std::make_shared<TOutcome>();
  // ReportFields reads the widgets, so it runs here, before the task starts; the work gets its own
  // copy of the fields.
  auto work = [outcome, url, fields = ReportFields()] {
    try {
      outcome->answer = PostErrorReport(HttpClient(), url, fields);
    } catch (const std::exception& e) {
      outcome->error = e.what();
    }
  };
  auto done = [this, outcome, logSent, closeAfter] {
    btnSend->setEnabled(true);
    lblNotice->setEnabled(true);
    // On failure the earlier answer is kept and the dialog stays open, even when closeAfter was
    // asked for.
    if (!outcome->error.empty()) {
      lblStatus->clear();
      Prompter().ShowError(outcome->error);
      return;
    }
    answer_ = outcome->answer;
    lblStatus->setText("The report has been sent.");
    // What was sent leaves the debug log, so the next report starts afresh.
    if (logSent) TDebugHelper::Clear();
    if (closeAfter) accept();
  };
  // Both ways of sending are disabled while a report is in flight; the done step enables them
  // again whatever the outcome.
  btnSend->setEnabled(false);
  lblNotice->setEnabled(false);
  lblStatus->setText("Sending the report...");
  task_->Start(std::move(work), std::move(done));
}

// ---- the answer window

TAnswerBrowser::TAnswerBrowser(QWidget* parent) : QTextBrowser(parent) {
  // Links never navigate inside the browser; the anchorClicked handler decides what opens.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // The scheme is lowered first, so "HTTPS" also opens; file, relative and every other kind of
    // link is ignored.
    if (scheme == "http" || scheme == "https" || scheme == "mailto") OpenDesktopUrl(url);
  });
}

// Returns a null variant for each requested resource, so images and style sheets on the page stay
// unloaded.
QVariant TAnswerBrowser::loadResource(int, const QUrl&) { return QVariant(); }

void TAnswerBrowser::ShowAnswer(const TErrorReportAnswer& answer) {
  if (answer.Html) {
    // The text is read as UTF-8 with its explicit length, so it is not cut at an embedded zero
    // byte.
    setHtml(QString::fromUtf8(answer.Text.data(), qsizetype(answer.Text.size())));
  } else {
    setPlainText(QString::fromUtf8(answer.Text.data(), qsizetype(answer.Text.size())));
  }
}

TWebBrowserDlg::TWebBrowserDlg(const TErrorReportAnswer& answer, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Web Browser");
  auto* layout = new QVBoxLayout(this);
  browser = new TAnswerBrowser(this);
  browser->setObjectName("WebBrowser");
  browser->ShowAnswer(answer);
  layout->addWidget(browser);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(760, 560);
}

void ShowExceptionReport(const std::string& message) {
  std::string shot;
  // The window is captured before the dialog opens, so the picture shows the window that was
  // active when the error came; with no active window there is no screenshot.
  if (QWidget* active = QApplication::activeWindow()) {
    try {
      std::string path = ProductDataFolder() + "screenshot.jpg";
      // If saving fails the path stays empty and the dialog offers no screenshot.
      if (active->grab().save(Q(path), "JPG", 70)) shot = path;
    } catch (const std::exception& e) {
      TLog::Global().Error(e.what());
    }
  }
  TErrorReportAnswer answer;
  {
    TExceptionReportDlg dlg(message, shot, QApplication::activeWindow());
    dlg.exec();
    answer = dlg.Answer();
  }
  // The answer window opens only when a sent report came back with text; an unsent report leaves
  // the text empty.
  if (!answer.Text.empty()) {
    TWebBrowserDlg browser(answer, QApplication::activeWindow());
    browser.exec();
  }
}

}  // namespace corvane
