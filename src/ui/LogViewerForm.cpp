// The log viewer.
#include "ui/LogViewerForm.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/Log.h"
#include "ui/SlotGuard.h"

namespace corvane {

// The log text is loaded once at the end of construction, and loaded again on Refresh or after
// Clear.
TLogViewerForm::TLogViewerForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Log");
  auto* layout = new QVBoxLayout(this);
  memLog = new QPlainTextEdit(this);
  memLog->setReadOnly(true);
  // With no wrapping and a fixed-width system font, each log line stays on one row and its columns
  // line up.
  memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  memLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  layout->addWidget(memLog);
  auto* buttons = new QDialogButtonBox(this);
  auto* refresh = buttons->addButton("Refresh", QDialogButtonBox::ActionRole);
  auto* clear = buttons->addButton("Clear", QDialogButtonBox::ActionRole);
  buttons->addButton(QDialogButtonBox::Close);
  layout->addWidget(buttons);
  // The standard Close button emits rejected, so closing goes through reject().
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(refresh, &QPushButton::clicked, this, [this] { Guarded([this] { RefreshLog(); }); });
  // Clear empties the shared debug log first and then reads it back, so the view shows whatever is
  // left.
  connect(clear, &QPushButton::clicked, this, [this] {
    Guarded([this] {
      TDebugHelper::Clear();
      RefreshLog();
    });
  });
  resize(760, 480);
  RefreshLog();
}

void TLogViewerForm::RefreshLog() {
  memLog->setPlainText(QString::fromStdString(TDebugHelper::GetLog()));
  // Scrolls to the end, where the newest entries are, after every reload.
  memLog->verticalScrollBar()->setValue(memLog->verticalScrollBar()->maximum());
}

}  // namespace corvane
