// Message boxes and input boxes over the active window.
#include "ui/DialogPrompter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QInputDialog>
#include <QMessageBox>

namespace corvane {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// When no window of the application is active this is null, and the boxes below then open without
// a parent window.
QWidget* Owner() { return QApplication::activeWindow(); }

}  // namespace

void TDialogPrompter::ShowMessage(const std::string& text) {
  QMessageBox::information(Owner(), QApplication::applicationDisplayName(), Q(text));
}

void TDialogPrompter::ShowError(const std::string& text) {
  QMessageBox::critical(Owner(), QApplication::applicationDisplayName(), Q(text));
}

TPromptAnswer TDialogPrompter::Confirm(const std::string& text, bool withCancel) {
  auto buttons = QMessageBox::Yes | QMessageBox::No;
  if (withCancel) buttons |= QMessageBox::Cancel;
  // Cancel is offered only when withCancel is set; any answer other than Yes or No, Cancel
  // included, is returned as Cancel.
  auto answer =
      QMessageBox::question(Owner(), QApplication::applicationDisplayName(), Q(text), buttons);
  if (answer == QMessageBox::Yes) return TPromptAnswer::Yes;
  if (answer == QMessageBox::No) return TPromptAnswer::No;
  return TPromptAnswer::Cancel;
}

bool TDialogPrompter::Input(const std::string& caption, const std::string& prompt,
                            std::string& value) {
  bool ok = false;
  QString text = QInputDialog::getText(Owner(), Q(caption), Q(prompt), QLineEdit::Normal,
                                       Q(value), &ok);
  // value is both the text the box opens with and the result, and it is left unchanged when the
  // user cancels.
  if (ok) value = text.toStdString();
  return ok;
}

void TQtIdlePump::ProcessMessages() { QCoreApplication::processEvents(); }

namespace {

std::function<bool(const QUrl&)>& UrlOpener() {
  // A function-local static, so the opener exists on first use; it stays empty until
  // SetDesktopUrlOpener sets it.
  static std::function<bool(const QUrl&)> opener;
  return opener;
}

}  // namespace

bool OpenDesktopUrl(const QUrl& url) {
  // A set opener takes over every open; setting an empty function brings back the desktop's
  // default program.
  if (UrlOpener()) return UrlOpener()(url);
  return QDesktopServices::openUrl(url);
}

void SetDesktopUrlOpener(std::function<bool(const QUrl&)> opener) { UrlOpener() = std::move(opener); }

}  // namespace corvane
