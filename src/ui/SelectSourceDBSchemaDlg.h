// The source page of the wizards that convert a set of tables: a schema,
// whether its views are listed too, and the tables to convert, ticked in a
// grid.
#pragma once

#include "ui/WizardDlg.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTableWidget;

namespace corvane {

// Columns of the table grid.
enum TTableListCol { tlInclude = 0, tlTable };

class TSelectSourceDBSchemaDlg : public TWizardDlg {
  Q_OBJECT
 public:
  explicit TSelectSourceDBSchemaDlg(QWidget* parent = nullptr);

  QLabel* lblSourceSchema = nullptr;
  QComboBox* cbbSourceSchema = nullptr;
  QCheckBox* chkShowViews = nullptr;
  QTableWidget* grdTableList = nullptr;
  QPushButton* btnSelectAll = nullptr;
  QPushButton* btnSelectNone = nullptr;
};

}  // namespace corvane
