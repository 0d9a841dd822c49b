/*
 * Builds the batch page on top of the conversion page. It inserts a second progress bar, a row
 * holding a percentage label and a wrapped message, and a notify label, all directly below the
 * inherited status line lblMessage and above the output log.
 */
#include "ui/OutputAllDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace corvane {

TOutputAllDlg::TOutputAllDlg(QWidget* parent) : TConvertDlg(parent) {
  setObjectName("OutputAllDlg");
  // The item bar and its labels go under the row bar's status line.
  int at = WorkArea()->indexOf(lblMessage) + 1;
  pbBatch = new QProgressBar(this);
  pbBatch->setObjectName("pbBatch");
  pbBatch->setTextVisible(false);
  pbBatch->setRange(0, 100);
  pbBatch->setValue(0);
  // Post-incrementing at keeps each insert after the previous one, so the order is bar, label row,
  // then notify label.
  WorkArea()->insertWidget(at++, pbBatch);
  auto* row = new QHBoxLayout();
  lblBatchPercent = new QLabel(this);
  lblBatchPercent->setObjectName("lblBatchPercent");
  lblBatchMessage = new QLabel(this);
  lblBatchMessage->setObjectName("lblBatchMessage");
  lblBatchMessage->setWordWrap(true);
  row->addWidget(lblBatchPercent);
  row->addWidget(lblBatchMessage, 1);
  WorkArea()->insertLayout(at++, row);
  lblBatchNotify = new QLabel(this);
  lblBatchNotify->setObjectName("lblBatchNotify");
  lblBatchNotify->setWordWrap(true);
  WorkArea()->insertWidget(at++, lblBatchNotify);
}

}  // namespace corvane
