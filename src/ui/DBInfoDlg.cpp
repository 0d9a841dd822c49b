// The database information dialog.
#include "ui/DBInfoDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/SlotGuard.h"

namespace corvane {

TDBInfoDlg::TDBInfoDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Database Information");
  auto* layout = new QVBoxLayout(this);
  memInfo = new QPlainTextEdit(this);
  memInfo->setReadOnly(true);
  layout->addWidget(memInfo);
  auto* buttons = new QDialogButtonBox(this);
  // Copy sits in the action role, so pressing it leaves the dialog open.
  auto* copy = buttons->addButton("Copy", QDialogButtonBox::ActionRole);
  buttons->addButton(QDialogButtonBox::Close);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Wrapped in Guarded, so an exception from Copy reaches the exception hook rather than leaving
  // the slot.
  connect(copy, &QPushButton::clicked, this, [this] { Guarded([this] { Copy(); }); });
  resize(460, 300);
}

// Example: ("a", "") gives "[Source DB]\r\na\r\n\r\n", and two empty texts give "".
std::string TDBInfoDlg::BuildText(const std::string& source, const std::string& target) {
  std::string text;
  if (!source.empty()) text += "[Source DB]\r\n" + source + "\r\n\r\n";
  if (!target.empty()) text += "[Target DB]\r\n" + target + "\r\n\r\n";
  return text;
}

void TDBInfoDlg::SetText(const std::string& text) {
  memInfo->setPlainText(QString::fromStdString(text));
}

// Copies what the editor shows, which is the text of the last SetText.
void TDBInfoDlg::Copy() { QApplication::clipboard()->setText(memInfo->toPlainText()); }

}  // namespace corvane
