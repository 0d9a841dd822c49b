/*
 * Holds the wizard pages' shared widget makers and the table source page built with them. The page
 * places schema (with Show Views beside it) and table in a two-row grid layout, each row padded by
 * a stretch. Below them come the row-limit note and the data grid, which takes the spare height.
 */
#include "ui/OpenTableDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace corvane {

QComboBox* NewWizardList(QWidget* parent, const char* name, bool editable) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  list->setEditable(editable);
  // NoInsert keeps typed text from ever becoming a new entry.
  list->setInsertPolicy(QComboBox::NoInsert);
  list->setMinimumWidth(220);
  // Only an editable combo has a completer; with this setting, typing "emp" completes to "EMP".
  if (editable && list->completer()) list->completer()->setCaseSensitivity(Qt::CaseInsensitive);
  return list;
}

QTableWidget* NewWizardGrid(QWidget* parent, const char* name) {
  auto* grid = new QTableWidget(parent);
  grid->setObjectName(name);
  // No edit triggers makes every cell read-only, and rows are 22 pixels high.
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->setDefaultSectionSize(22);
  return grid;
}

TOpenTableDlg::TOpenTableDlg(QWidget* parent) : TWizardDlg(parent) {
  setObjectName("OpenTableDlg");
  auto* form = new QGridLayout();
  lblSourceSchema = new QLabel("Schema", this);
  lblSourceSchema->setObjectName("lblSourceSchema");
  // The schema and table lists are built non-editable, so the user can only pick listed names.
  cbbSourceSchema = NewWizardList(this, "cbbSourceSchema");
  chkShowViews = new QCheckBox("Show Views", this);
  chkShowViews->setObjectName("chkShowViews");
  lblSourceTable = new QLabel("Table", this);
  lblSourceTable->setObjectName("lblSourceTable");
  cbbSourceTable = NewWizardList(this, "cbbSourceTable");
  auto* schemaRow = new QHBoxLayout();
  schemaRow->addWidget(cbbSourceSchema);
  schemaRow->addWidget(chkShowViews);
  schemaRow->addStretch(1);
  form->addWidget(lblSourceSchema, 0, 0);
  form->addLayout(schemaRow, 0, 1);
  form->addWidget(lblSourceTable, 1, 0);
  auto* tableRow = new QHBoxLayout();
  tableRow->addWidget(cbbSourceTable);
  tableRow->addStretch(1);
  form->addLayout(tableRow, 1, 1);
  WorkArea()->addLayout(form);
  WorkArea()->addWidget(new QLabel("Max show 10 records in this grid", this));
  grdData = NewWizardGrid(this, "grdData");
  WorkArea()->addWidget(grdData, 1);
}

}  // namespace corvane
