// The text viewer: one read-only text with both scroll bars, for long text
// and binary cells of the result grids.
#pragma once

#include <QDialog>
#include <string>
#include <string_view>

class QPlainTextEdit;

namespace corvane {

class TTextViewerForm : public QDialog {
  Q_OBJECT
 public:
  explicit TTextViewerForm(QWidget* parent = nullptr);
  void SetText(const QString& text);
  // Shows the text modally.
  void ShowText(const QString& text);

  QPlainTextEdit* memText = nullptr;
};

// Bytes as upper-case hexadecimal, two digits per byte, no separators.
std::string HexText(std::string_view bytes);

}  // namespace corvane
