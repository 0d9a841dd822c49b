/*
 * Builds the widgets of the wizard's destination page inside TWizardDlg's work area and wires none
 * of their signals, so all behaviour comes from code that uses the public widget pointers. A
 * three-row form holds the schema list, the table list with its "New Table" and "Refresh" buttons,
 * and the load type list beside an update key list. A five-column grid maps file columns to table
 * fields, with Select All and Select None buttons under it. The grid's column order must match
 * TFieldGridCol, because the resize modes are set through those enum values.
 */
#include "ui/SetTableDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/OpenTableDlg.h"

namespace corvane {

TSetTableDlg::TSetTableDlg(QWidget* parent) : TWizardDlg(parent) {
  setObjectName("SetTableDlg");
  auto* form = new QGridLayout();
  lblDestSchema = new QLabel("Schema", this);
  lblDestSchema->setObjectName("lblDestSchema");
  cbbDestSchema = NewWizardList(this, "cbbDestSchema");
  form->addWidget(lblDestSchema, 0, 0);
  form->addWidget(cbbDestSchema, 0, 1);
  form->addWidget(new QLabel("Table", this), 1, 0);
  auto* tableRow = new QHBoxLayout();
  cbbDestTable = NewWizardList(this, "cbbDestTable");
  btnNewTable = new QToolButton(this);
  btnNewTable->setObjectName("btnNewTable");
  btnNewTable->setText("New Table");
  btnNewTable->setToolTip("Create New Table");
  btnRefreshTables = new QToolButton(this);
  btnRefreshTables->setObjectName("btnRefreshTables");
  btnRefreshTables->setText("Refresh");
  btnRefreshTables->setToolTip("Refresh Tables");
  tableRow->addWidget(cbbDestTable);
  tableRow->addWidget(btnNewTable);
  tableRow->addWidget(btnRefreshTables);
  tableRow->addStretch(1);
  form->addLayout(tableRow, 1, 1);
  form->addWidget(new QLabel("Load Type ", this), 2, 0);
  auto* loadRow = new QHBoxLayout();
  cbbLoadType = NewWizardList(this, "cbbLoadType");
  // The order of these entries fixes their indices: Append 0, Replace 1, Update 2, Upsert 3.
  cbbLoadType->addItems({"Append", "Replace", "Update", "Upsert"});
  cbbLoadType->setMinimumWidth(120);
  lblUpdateKey = new QLabel("Update Key", this);
  lblUpdateKey->setObjectName("lblUpdateKey");
  cbbUpdateKey = NewWizardList(this, "cbbUpdateKey", true);
  cbbUpdateKey->setMinimumWidth(160);
  // The update key label and list start hidden, and this constructor never shows them.
  lblUpdateKey->hide();
  cbbUpdateKey->hide();
  loadRow->addWidget(cbbLoadType);
  loadRow->addSpacing(16);
  loadRow->addWidget(lblUpdateKey);
  loadRow->addWidget(cbbUpdateKey);
  loadRow->addStretch(1);
  form->addLayout(loadRow, 2, 1);
  // Column 1 takes all the extra width, so the lists grow and the labels do not.
  form->setColumnStretch(1, 1);
  WorkArea()->addLayout(form);

  WorkArea()->addWidget(new QLabel("Columns Map", this));
  // The grid starts with no rows. Its five headers follow the order fgInclude, fgFileColumn,
  // fgTableField, fgFormat, fgNullIf.
  grdFields = new QTableWidget(0, 5, this);
  grdFields->setObjectName("grdFields");
  grdFields->setHorizontalHeaderLabels({"Include", "File Column", "Table Field", "Date/Number Format", "NULLIF"});
  grdFields->verticalHeader()->setDefaultSectionSize(26);
  // Include is sized to its contents, and the next three columns share the width. fgNullIf keeps
  // Qt's default resize mode.
  grdFields->horizontalHeader()->setSectionResizeMode(fgInclude, QHeaderView::ResizeToContents);
  grdFields->horizontalHeader()->setSectionResizeMode(fgFileColumn, QHeaderView::Stretch);
  grdFields->horizontalHeader()->setSectionResizeMode(fgTableField, QHeaderView::Stretch);
  grdFields->horizontalHeader()->setSectionResizeMode(fgFormat, QHeaderView::Stretch);
  grdFields->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Stretch factor 1 gives the grid the page's spare height.
  WorkArea()->addWidget(grdFields, 1);
  auto* buttons = new QHBoxLayout();
  btnSelectAll = new QPushButton("Select All", this);
  btnSelectAll->setObjectName("btnSelectAll");
  btnSelectNone = new QPushButton("Select None", this);
  btnSelectNone->setObjectName("btnSelectNone");
  buttons->addWidget(btnSelectAll);
  buttons->addWidget(btnSelectNone);
  buttons->addStretch(1);
  WorkArea()->addLayout(buttons);
}

}  // namespace corvane
