// The error report dialog.
#include "ui/ExceptionReportDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/AppData.h"
#include "app/App.h"
#include "app/Config.h"
#include "app/Log.h"
#include "app/Platform.h"
#include "app/Settings.h"
#include "app/StrUtil.h"
#include "app/Version.h"
#include "ui/SlotGuard.h"

namespace corvane {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string ReportUrl() {
  return SettingsStore().GetString(kProductRegistryKey, "ErrorReportUrl").value_or("");
}

}  // namespace

std::string TExceptionReportDlg::ShortText(const std::string& message) {
  if (message.rfind("Assertion failure", 0) == 0) return "Assertion failure";
  if (message.rfind("Access violation", 0) == 0) return "Memory Error";
  if (message.find("UniDAC") != std::string::npos) return "Database Error";
  return message;
}

TExceptionReportDlg::TExceptionReportDlg(const std::string& message,
                                         const std::string& screenshotPath, QWidget* parent)
    : QDialog(parent), message_(message), screenshot_(screenshotPath) {
  setWindowTitle("Error Message");
  auto* layout = new QVBoxLayout(this);
  lblMessage_ = new QLabel(Q(ShortText(message)), this);
  lblMessage_->setToolTip(Q(ShortText(message)));
  lblMessage_->setWordWrap(true);
  lblMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(lblMessage_);
  auto* notice = new QLabel("Report error and search the solution", this);
  layout->addWidget(notice);

  chkScreenshot = new QCheckBox("Include Screenshot", this);
  layout->addWidget(chkScreenshot);
  lblImage_ = new QLabel(this);
  QPixmap shot;
  bool hasShot = !screenshot_.empty() && shot.load(Q(screenshot_));
  if (hasShot) {
    lblImage_->setPixmap(shot.scaled(320, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
  chkScreenshot->setChecked(hasShot);
  chkScreenshot->setEnabled(hasShot);
  lblImage_->setVisible(hasShot);
  layout->addWidget(lblImage_);
  connect(chkScreenshot, &QCheckBox::toggled, lblImage_, &QWidget::setVisible);

  chkLog = new QCheckBox("Include Log", this);
  chkLog->setChecked(true);
  layout->addWidget(chkLog);
  memLog = new QPlainTextEdit(this);
  memLog->setReadOnly(true);
  memLog->setPlainText(Q(TDebugHelper::GetLog()));
  memLog->setMinimumHeight(120);
  layout->addWidget(memLog);
  connect(chkLog, &QCheckBox::toggled, memLog, &QWidget::setVisible);

  auto* buttons = new QDialogButtonBox(this);
  btnSend = buttons->addButton("Send Report", QDialogButtonBox::ActionRole);
  btnSend->setEnabled(!ReportUrl().empty());
  buttons->addButton(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(btnSend, &QPushButton::clicked, this, [this] { Guarded([this] { SendReport(); }); });
  resize(520, 420);
}

std::vector<std::pair<std::string, std::string>> TExceptionReportDlg::ReportFields() const {
  std::vector<std::pair<std::string, std::string>> fields;
  auto set = [&](const std::string& name, const std::string& value) {
    if (!value.empty()) fields.emplace_back(name, value);
  };
  std::string info = TApp::HasInstance() ? TApp::GetInstance()->GetSystemInfo() : "";
  std::string os = info.substr(0, info.find("\r\n"));
  set("app_name", "Corvane");
  set("os_version", os);
  set("app_version", std::string(kVersion) + " (x86)");
  set("info", "Exception: " + message_ + "\r\n\r\nSystem Info: " + info);
  set("msg", message_);
  if (chkScreenshot->isChecked()) set("screenshot", screenshot_);
  if (chkLog->isChecked()) set("log", memLog->toPlainText().toStdString());
  return fields;
}

void TExceptionReportDlg::SendReport() {
  auto fields = ReportFields();
  if (chkLog->isChecked()) TDebugHelper::Clear();
  try {
    HttpClient().PostForm(ReportUrl(), fields);
  } catch (const std::exception& e) {
    Prompter().ShowError(e.what());
  }
}

void ShowExceptionReport(const std::string& message) {
  std::string shot;
  if (QWidget* active = QApplication::activeWindow()) {
    try {
      std::string path = ProductDataFolder() + "screenshot.jpg";
      if (active->grab().save(Q(path), "JPG", 70)) shot = path;
    } catch (const std::exception& e) {
      TLog::Global().Error(e.what());
    }
  }
  TExceptionReportDlg dlg(message, shot, QApplication::activeWindow());
  dlg.exec();
}

}  // namespace corvane
