// The item map page of the all-tables wizard: every chosen source table
// with the destination table it goes to ("To Be Created" for a new one),
// its field map behind "Fields", and after a run the table's result and
// record count.
#pragma once

#include <QDialog>

#include "ui/WizardDlg.h"

class QPushButton;
class QTableWidget;

namespace corvane {

// Columns of the item map grid.
enum TItemMapCol { imInclude = 0, imSource, imDest, imFields, imResult, imRows };

class TItemMapDlg : public TWizardDlg {
  Q_OBJECT
 public:
  explicit TItemMapDlg(QWidget* parent = nullptr);

  QTableWidget* grdTables = nullptr;
  QPushButton* btnSelectAll = nullptr;
  QPushButton* btnSelectNone = nullptr;
};

// "Map Fields": the field map of one pair of tables.
class TMapFieldsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TMapFieldsDlg(QWidget* parent = nullptr);

  QTableWidget* grdFields = nullptr;
  QPushButton* btnSelectAll = nullptr;
  QPushButton* btnSelectNone = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
};

}  // namespace corvane
