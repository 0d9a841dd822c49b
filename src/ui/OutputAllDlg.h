// The conversion page of the wizards that convert a set of tables: the
// current table's rows on the first bar, the tables done on the second.
#pragma once

#include "ui/OutputDlg.h"

namespace corvane {

class TOutputAllDlg : public TConvertDlg {
  Q_OBJECT
 public:
  explicit TOutputAllDlg(QWidget* parent = nullptr);

  QProgressBar* pbBatch = nullptr;
  QLabel* lblBatchPercent = nullptr;
  QLabel* lblBatchMessage = nullptr;
  QLabel* lblBatchNotify = nullptr;
};

}  // namespace corvane
