// "Database Information": the source and target connections' information
// texts in one read-only text, with Copy and Close.
#pragma once

#include <QDialog>
#include <string>

class QPlainTextEdit;

namespace corvane {

class TDBInfoDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TDBInfoDlg(QWidget* parent = nullptr);
  // "[Source DB]", source text, "", "[Target DB]", target text, ""; a section
  // with an empty text is left out. Lines end with CR LF.
  static std::string BuildText(const std::string& source, const std::string& target);
  void SetText(const std::string& text);
  // Puts the whole text on the clipboard.
  void Copy();

  QPlainTextEdit* memInfo = nullptr;
};

}  // namespace corvane
