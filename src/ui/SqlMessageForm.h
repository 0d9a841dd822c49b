// "Sql Message": the outcome of a table creation with the statements run.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QPushButton;
class QsciScintilla;

namespace corvane {

class TSqlMessageForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSqlMessageForm(QWidget* parent = nullptr);
  // The message in red when isError, otherwise in black.
  void SetMessage(const std::string& text, bool isError);
  void SetSql(const std::string& text);
  std::string Message() const;
  std::string Sql() const;

  QLabel* txtMessage = nullptr;
  QsciScintilla* edtSql = nullptr;
  QPushButton* btnClose = nullptr;
};

// A read-only SQL text with highlighting in a fixed-pitch font.
QsciScintilla* NewSqlViewer(QWidget* parent);

}  // namespace corvane
