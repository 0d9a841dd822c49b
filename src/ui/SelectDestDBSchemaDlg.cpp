/*
 * Builds the destination page of a wizard that loads many tables: a schema list, a one-column grid
 * of the schema's tables, and a group of three radio buttons for how the tables are loaded. The
 * constructor only lays out and names widgets; it fills nothing and wires no signals. Each piece
 * goes into the area returned by WorkArea(), top to bottom, with the grid given the stretch.
 */
#include "ui/SelectDestDBSchemaDlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/OpenTableDlg.h"

namespace corvane {

TSelectDestDBSchemaDlg::TSelectDestDBSchemaDlg(QWidget* parent) : TWizardDlg(parent) {
  setObjectName("SelectDestDBSchemaDlg");
  auto* schemaRow = new QHBoxLayout();
  lblDestSchema = new QLabel("Schema", this);
  lblDestSchema->setObjectName("lblDestSchema");
  cbbDestSchema = NewWizardList(this, "cbbDestSchema");
  schemaRow->addWidget(lblDestSchema);
  schemaRow->addWidget(cbbDestSchema);
  schemaRow->addStretch(1);
  WorkArea()->addLayout(schemaRow);

  grdTableList = new QTableWidget(0, 1, this);
  grdTableList->setObjectName("grdTableList");
  grdTableList->setHorizontalHeaderLabels({"Table"});
  grdTableList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Rows are 22 pixels high; the grid starts with no rows.
  grdTableList->verticalHeader()->setDefaultSectionSize(22);
  grdTableList->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  // The indicator is set before sorting is switched on, because turning sorting on sorts at once
  // by the current indicator, here ascending on the table name. While sorting stays on, rows can
  // move as items are set in them.
  grdTableList->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
  grdTableList->setSortingEnabled(true);
  WorkArea()->addWidget(grdTableList, 1);

  rgConvertType = new QGroupBox("Import Type", this);
  rgConvertType->setObjectName("rgConvertType");
  auto* radios = new QHBoxLayout(rgConvertType);
  rbReplace = new QRadioButton("Replace", rgConvertType);
  rbAppend = new QRadioButton("Append", rgConvertType);
  rbStructOnly = new QRadioButton("Struct Only", rgConvertType);
  // The three buttons share the group as their parent, so only one of them can be checked at a
  // time.
  for (QRadioButton* b : {rbReplace, rbAppend, rbStructOnly}) radios->addWidget(b, 1);
  // Replace is the choice until the user picks another.
  rbReplace->setChecked(true);
  WorkArea()->addWidget(rgConvertType);
}

}  // namespace corvane
