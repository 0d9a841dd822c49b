// The source page of the query-to-table wizard: the SQL text with the
// program's highlighting, and "Show Data" to run it for its columns and up
// to 10 rows.
#pragma once

#include "ui/WizardDlg.h"

class QPushButton;
class QTableWidget;
class QsciScintilla;

namespace corvane {

class TOpenQueryDlg : public TWizardDlg {
  Q_OBJECT
 public:
  explicit TOpenQueryDlg(QWidget* parent = nullptr);

  QsciScintilla* edtSql = nullptr;
  QPushButton* btnGetFields = nullptr;
  QTableWidget* grdData = nullptr;
};

// An SQL editor: SQL highlighting, a monospaced font, and the context menu
// Cut, Copy, Paste, Select All.
QsciScintilla* NewSqlEditor(QWidget* parent, const char* name);

}  // namespace corvane
