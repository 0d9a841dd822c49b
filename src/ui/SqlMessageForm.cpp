// The creation outcome form.
#include "ui/SqlMessageForm.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

// Builds a read-only, word-wrapping viewer with an SQL lexer. The lexer is parented to the viewer,
// so both are deleted together. "Courier New" is tried first, and the system fixed-pitch font is
// used when that family is not matched exactly.
QsciScintilla* NewSqlViewer(QWidget* parent) {
  auto* viewer = new QsciScintilla(parent);
  auto* lexer = new QsciLexerSQL(viewer);
  QFont fixed("Courier New");
  fixed.setStyleHint(QFont::TypeWriter);
  // exactMatch() is false when the requested family is unavailable, so the fallback keeps the text
  // fixed-pitch on any platform.
  if (!fixed.exactMatch()) fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  lexer->setDefaultFont(fixed);
  // setDefaultFont covers styles without their own font, and setFont with no style index sets
  // every lexer style, so keywords and strings also use the fixed font.
  lexer->setFont(fixed);
  viewer->setLexer(lexer);
  viewer->setUtf8(true);
  viewer->setReadOnly(true);
  viewer->setWrapMode(QsciScintilla::WrapWord);
  return viewer;
}

// The viewer gets stretch factor 1, so it takes all extra height when the dialog is resized. The
// stretch in the button row pushes Close to the right, and as the default button Close accepts the
// dialog on Enter.
TSqlMessageForm::TSqlMessageForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Sql Message");
  auto* layout = new QVBoxLayout(this);
  txtMessage = new QLabel(this);
  txtMessage->setWordWrap(true);
  // Makes the message selectable, so it can be copied but not edited.
  txtMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(txtMessage);
  edtSql = NewSqlViewer(this);
  layout->addWidget(edtSql, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  btnClose = new QPushButton("Close", this);
  btnClose->setDefault(true);
  buttons->addWidget(btnClose);
  layout->addLayout(buttons);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  resize(511, 331);
}

void TSqlMessageForm::SetMessage(const std::string& text, bool isError) {
  txtMessage->setText(QString::fromStdString(text));
  // Each call replaces the whole style sheet, so a later call with isError false turns an earlier
  // red message black again.
  txtMessage->setStyleSheet(isError ? "color: red;" : "color: black;");
}

void TSqlMessageForm::SetSql(const std::string& text) { edtSql->setText(QString::fromStdString(text)); }

std::string TSqlMessageForm::Message() const { return txtMessage->text().toStdString(); }

std::string TSqlMessageForm::Sql() const { return edtSql->text().toStdString(); }

}  // namespace corvane
