/*
 * Builds the first page of the wizards that convert a set of tables: a schema list with a "Show
 * Views" switch, a two-column grid whose columns follow TTableListCol, and Select All / Select
 * None buttons under it. The constructor only creates, names and lays out the widgets in the area
 * returned by WorkArea(); filling the grid and wiring the buttons are left to the code that owns
 * the page.
 */
#include "ui/SelectSourceDBSchemaDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/OpenTableDlg.h"

namespace corvane {

TSelectSourceDBSchemaDlg::TSelectSourceDBSchemaDlg(QWidget* parent) : TWizardDlg(parent) {
  setObjectName("SelectSourceDBSchemaDlg");
  auto* schemaRow = new QHBoxLayout();
  lblSourceSchema = new QLabel("Schema", this);
  lblSourceSchema->setObjectName("lblSourceSchema");
  cbbSourceSchema = NewWizardList(this, "cbbSourceSchema");
  chkShowViews = new QCheckBox("Show Views", this);
  chkShowViews->setObjectName("chkShowViews");
  schemaRow->addWidget(lblSourceSchema);
  schemaRow->addWidget(cbbSourceSchema);
  schemaRow->addWidget(chkShowViews);
  schemaRow->addStretch(1);
  WorkArea()->addLayout(schemaRow);

  // The two columns and the header labels must stay in the order of TTableListCol, since the
  // resize modes and the sort indicator below are set by those enum values.
  grdTableList = new QTableWidget(0, 2, this);
  grdTableList->setObjectName("grdTableList");
  grdTableList->setHorizontalHeaderLabels({"Include", "Table"});
  grdTableList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A click selects the whole row; cells cannot be edited by typing.
  grdTableList->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdTableList->verticalHeader()->setDefaultSectionSize(22);
  grdTableList->horizontalHeader()->setSectionResizeMode(tlInclude, QHeaderView::ResizeToContents);
  grdTableList->horizontalHeader()->setSectionResizeMode(tlTable, QHeaderView::Stretch);
  // Setting the indicator before sorting is turned on makes the first sort ascending by table
  // name, not by the Include column. While sorting is on, rows can move as their items are set.
  grdTableList->horizontalHeader()->setSortIndicator(tlTable, Qt::AscendingOrder);
  grdTableList->setSortingEnabled(true);
  WorkArea()->addWidget(grdTableList, 1);

  auto* buttons = new QHBoxLayout();
  btnSelectAll = new QPushButton("Select All", this);
  btnSelectAll->setObjectName("btnSelectAll");
  btnSelectNone = new QPushButton("Select None", this);
  btnSelectNone->setObjectName("btnSelectNone");
  buttons->addWidget(btnSelectAll);
  buttons->addWidget(btnSelectNone);
  buttons->addStretch(1);
  WorkArea()->addLayout(buttons);
  // The first page of its wizards.
  btnBack->hide();
}

}  // namespace corvane
