// The text viewer.
#include "ui/TextViewerForm.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace corvane {

// The one child editor is read-only, never wraps and keeps both scroll bars, so long lines scroll
// sideways instead of breaking.
TTextViewerForm::TTextViewerForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Text");
  auto* layout = new QVBoxLayout(this);
  memText = new QPlainTextEdit(this);
  memText->setReadOnly(true);
  memText->setLineWrapMode(QPlainTextEdit::NoWrap);
  memText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  layout->addWidget(memText);
  resize(560, 380);
}

void TTextViewerForm::SetText(const QString& text) { memText->setPlainText(text); }

void TTextViewerForm::ShowText(const QString& text) {
  SetText(text);
  exec();
}

// Each byte gives two digits, high half first; for example byte 0x3F yields "3F", and an empty
// view yields an empty string.
std::string HexText(std::string_view bytes) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // Reading each byte as unsigned char keeps c >> 4 and c & 15 within 0..15, also for bytes above
  // 127.
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

}  // namespace corvane
