/*
 * Builds the query source page and the SQL editor maker it uses. The page stacks a label, the
 * editor, a row with the row-limit note and the Show Data button, and the data grid in the
 * wizard's work area. The editor and the grid both get stretch 1, so they share the spare height.
 */
#include "ui/OpenQueryDlg.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/OpenTableDlg.h"

namespace corvane {

QsciScintilla* NewSqlEditor(QWidget* parent, const char* name) {
  auto* editor = new QsciScintilla(parent);
  editor->setObjectName(name);
  // The lexer is parented to the editor. Setting the font without a style number applies it to
  // every style, so all highlighted text is monospaced.
  auto* lexer = new QsciLexerSQL(editor);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  lexer->setDefaultFont(fixed);
  lexer->setFont(fixed);
  editor->setLexer(lexer);
  editor->setUtf8(true);
  // With ActionsContextMenu, the editor's right-click menu is exactly the actions added below, in
  // the order they are added.
  editor->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto add = [editor](const char* text, auto fn) {
    auto* action = new QAction(text, editor);
    // Each action is owned by the editor and connected with the editor as context, so it goes away
    // together with the editor.
    QObject::connect(action, &QAction::triggered, editor, fn);
    editor->addAction(action);
  };
  add("Cu&t", [editor] { editor->cut(); });
  add("&Copy", [editor] { editor->copy(); });
  add("&Paste", [editor] { editor->paste(); });
  add("Select &All", [editor] { editor->selectAll(); });
  return editor;
}

TOpenQueryDlg::TOpenQueryDlg(QWidget* parent) : TWizardDlg(parent) {
  setObjectName("OpenQueryDlg");
  WorkArea()->addWidget(new QLabel("Query", this));
  edtSql = NewSqlEditor(this, "edtSql");
  WorkArea()->addWidget(edtSql, 1);
  auto* row = new QHBoxLayout();
  btnGetFields = new QPushButton("Show Data", this);
  btnGetFields->setObjectName("btnGetFields");
  row->addWidget(new QLabel("Max show 10 records in this grid", this));
  row->addStretch(1);
  row->addWidget(btnGetFields);
  WorkArea()->addLayout(row);
  grdData = NewWizardGrid(this, "grdData");
  WorkArea()->addWidget(grdData, 1);
}

}  // namespace corvane
