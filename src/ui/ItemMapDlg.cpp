/*
 * Builds the widgets of two dialogs and gives them no behaviour of their own: the item map wizard
 * page and the "Map Fields" dialog. The page puts a six-column read-only grid into the wizard's
 * work area, with "Select All" and "Select None" buttons under it. The dialog has a five-column
 * grid and select, OK and Cancel buttons. Both grids start with no rows, and other code reads and
 * fills their columns by index, so the header label order must stay in step with those column
 * enums. Only OK and Cancel are connected here. The select buttons and the grid contents are left
 * to the code that uses these dialogs, which finds the widgets through their members or their
 * object names.
 */
#include "ui/ItemMapDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/SetTableDlg.h"

namespace corvane {

TItemMapDlg::TItemMapDlg(QWidget* parent) : TWizardDlg(parent) {
  setObjectName("ItemMapDlg");
  // Zero rows and six columns: the columns are imInclude to imRows, numbered 0 to 5, in the same
  // order as the labels below.
  grdTables = new QTableWidget(0, 6, this);
  grdTables->setObjectName("grdTables");
  grdTables->setHorizontalHeaderLabels({"Include", "Source Item", "Destination Item", "Fields", "Result", "Rows"});
  // Cells cannot be typed into, and a click selects the whole row, so the grid acts as a list of
  // table pairs.
  grdTables->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdTables->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdTables->verticalHeader()->setDefaultSectionSize(26);
  QHeaderView* header = grdTables->horizontalHeader();
  // The Include column keeps the header's default interactive width. The source and destination
  // names share the spare width, and the last three columns size to their contents.
  header->setSectionResizeMode(imSource, QHeaderView::Stretch);
  header->setSectionResizeMode(imDest, QHeaderView::Stretch);
  header->setSectionResizeMode(imFields, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(imResult, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(imRows, QHeaderView::ResizeToContents);
  // Stretch factor 1 gives the grid all the spare height, so the button row stays at its natural
  // height.
  WorkArea()->addWidget(grdTables, 1);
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

TMapFieldsDlg::TMapFieldsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("MapFieldsDlg");
  setWindowTitle("Map Fields");
  // Clears the title-bar context-help flag so that only the window's normal buttons are shown.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);
  // Unlike the item map grid, this grid keeps the default edit triggers, so its cells can be
  // edited in place.
  grdFields = new QTableWidget(0, 5, this);
  grdFields->setObjectName("grdFields");
  grdFields->setHorizontalHeaderLabels({"Include", "Source Field", "Destination Field", "Date Format", "NULLIF"});
  grdFields->verticalHeader()->setDefaultSectionSize(26);
  grdFields->setSelectionBehavior(QAbstractItemView::SelectRows);
  QHeaderView* header = grdFields->horizontalHeader();
  // Only four columns get a resize mode here. The NULLIF column keeps the header's default.
  header->setSectionResizeMode(fgInclude, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(fgFileColumn, QHeaderView::Stretch);
  header->setSectionResizeMode(fgTableField, QHeaderView::Stretch);
  header->setSectionResizeMode(fgFormat, QHeaderView::Stretch);
  layout->addWidget(grdFields, 1);
  auto* buttons = new QHBoxLayout();
  btnSelectAll = new QPushButton("Select All", this);
  btnSelectAll->setObjectName("btnSelectAll");
  btnSelectNone = new QPushButton("Select None", this);
  btnSelectNone->setObjectName("btnSelectNone");
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  // Makes OK the default button, so Enter in the dialog accepts it.
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  buttons->addWidget(btnSelectAll);
  buttons->addWidget(btnSelectNone);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  // OK and Cancel only close the dialog with an accepted or rejected result. The caller reads the
  // grid after exec returns.
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(640, 420);
}

}  // namespace corvane
