// The source page of the table-to-table wizard: the schema, whether views
// are listed too, the table, and up to 10 of its rows.
#pragma once

#include "ui/WizardDlg.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTableWidget;

namespace corvane {

class TOpenTableDlg : public TWizardDlg {
  Q_OBJECT
 public:
  explicit TOpenTableDlg(QWidget* parent = nullptr);

  QLabel* lblSourceSchema = nullptr;
  QComboBox* cbbSourceSchema = nullptr;
  QCheckBox* chkShowViews = nullptr;
  QLabel* lblSourceTable = nullptr;
  QComboBox* cbbSourceTable = nullptr;
  QTableWidget* grdData = nullptr;
};

// A drop-down list that accepts only its entries and finds a typed name
// without regard to letter case; shared by the wizard pages.
QComboBox* NewWizardList(QWidget* parent, const char* name, bool editable = false);
// A read-only text grid with a header row and row numbers.
QTableWidget* NewWizardGrid(QWidget* parent, const char* name);

}  // namespace corvane
