// The destination page of the all-tables wizard: the destination schema,
// its tables, and how every table is loaded ("Replace", "Append" or
// "Struct Only").
#pragma once

#include "ui/WizardDlg.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTableWidget;

namespace corvane {

class TSelectDestDBSchemaDlg : public TWizardDlg {
  Q_OBJECT
 public:
  explicit TSelectDestDBSchemaDlg(QWidget* parent = nullptr);

  QLabel* lblDestSchema = nullptr;
  QComboBox* cbbDestSchema = nullptr;
  QTableWidget* grdTableList = nullptr;
  QGroupBox* rgConvertType = nullptr;
  QRadioButton* rbReplace = nullptr;
  QRadioButton* rbAppend = nullptr;
  QRadioButton* rbStructOnly = nullptr;
};

}  // namespace corvane
