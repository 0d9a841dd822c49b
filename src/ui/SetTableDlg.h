// The destination page of the one-table wizards: the schema and table the
// rows go to (or a new table made from the source), how they are written
// (load type and update key), and which source column feeds which field.
#pragma once

#include "ui/WizardDlg.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace corvane {

// Columns of the field map grid.
enum TFieldGridCol { fgInclude = 0, fgFileColumn, fgTableField, fgFormat, fgNullIf };

class TSetTableDlg : public TWizardDlg {
  Q_OBJECT
 public:
  explicit TSetTableDlg(QWidget* parent = nullptr);

  QLabel* lblDestSchema = nullptr;
  QComboBox* cbbDestSchema = nullptr;
  QComboBox* cbbDestTable = nullptr;
  QToolButton* btnNewTable = nullptr;
  QToolButton* btnRefreshTables = nullptr;
  QComboBox* cbbLoadType = nullptr;
  QLabel* lblUpdateKey = nullptr;
  QComboBox* cbbUpdateKey = nullptr;
  QTableWidget* grdFields = nullptr;
  QPushButton* btnSelectAll = nullptr;
  QPushButton* btnSelectNone = nullptr;
};

}  // namespace corvane
