/*
 * Builds the shared conversion page in the wizard's work area, from top to bottom: a warning
 * label, a progress bar, a percentage, a status line, an "Output" caption and a read-only log that
 * takes all spare height. Stop, View, Save Session and Close take the place of the wizard's Next
 * and Cancel, and their clicks are passed on as signals. BeforeRun and AfterRun switch these
 * buttons around a run. saveEnabled_ lets AfterRun restore Save Session to whatever SetSaveEnabled
 * last chose.
 */
#include "ui/OutputDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TConvertDlg::TConvertDlg(QWidget* parent) : TWizardDlg(parent) {
  lblNotify = new QLabel(this);
  lblNotify->setObjectName("lblNotify");
  lblNotify->setWordWrap(true);
  // Reserves two text lines, so a wrapped warning appearing later does not push the controls below
  // it down.
  lblNotify->setMinimumHeight(2 * fontMetrics().height());
  WorkArea()->addWidget(lblNotify);
  pbConvert = new QProgressBar(this);
  pbConvert->setObjectName("pbConvert");
  pbConvert->setTextVisible(false);
  pbConvert->setRange(0, 100);
  pbConvert->setValue(0);
  WorkArea()->addWidget(pbConvert);
  lblPercent = new QLabel(this);
  lblPercent->setObjectName("lblPercent");
  WorkArea()->addWidget(lblPercent);
  lblMessage = new QLabel(this);
  lblMessage->setObjectName("lblMessage");
  lblMessage->setWordWrap(true);
  WorkArea()->addWidget(lblMessage);
  WorkArea()->addWidget(new QLabel("Output", this));
  memOutput = new QPlainTextEdit(this);
  memOutput->setObjectName("memOutput");
  memOutput->setReadOnly(true);
  memOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Stretch factor 1 gives the log all the height the labels and bar do not need.
  WorkArea()->addWidget(memOutput, 1);

  // Back stays; Stop, Close, Save Session and View take Next's and Cancel's place.
  btnNext->hide();
  btnCancel->hide();
  btnStop = new QPushButton("Stop", this);
  btnStop->setObjectName("btnStop");
  btnStop->setEnabled(false);
  btnClose = new QPushButton("Close", this);
  btnClose->setObjectName("btnClose");
  btnClose->setToolTip("Close wizard and see import results");
  btnSaveSession = new QPushButton("Save Session", this);
  btnSaveSession->setObjectName("btnSaveSession");
  btnView = new QPushButton("View", this);
  btnView->setObjectName("btnView");
  btnView->setEnabled(false);
  ButtonRow()->addWidget(btnStop);
  ButtonRow()->addWidget(btnView);
  ButtonRow()->addWidget(btnSaveSession);
  ButtonRow()->addWidget(btnClose);
  connect(btnStop, &QPushButton::clicked, this, &TConvertDlg::stopClicked);
  // Close goes straight to the base wizard's closeClicked signal, while the other three buttons
  // use signals of this class.
  connect(btnClose, &QPushButton::clicked, this, &TWizardDlg::closeClicked);
  connect(btnSaveSession, &QPushButton::clicked, this, &TConvertDlg::saveClicked);
  connect(btnView, &QPushButton::clicked, this, &TConvertDlg::viewClicked);
}

void TConvertDlg::BeforeRun() {
  for (QPushButton* b : {btnBack, btnClose, btnSaveSession, btnView}) b->setEnabled(false);
  btnStop->setEnabled(true);
}

void TConvertDlg::AfterRun() {
  for (QPushButton* b : {btnBack, btnClose, btnView}) b->setEnabled(true);
  // Save Session comes back only if SetSaveEnabled has not turned it off, so a wizard that cannot
  // save keeps it disabled after every run.
  btnSaveSession->setEnabled(saveEnabled_);
  btnStop->setEnabled(false);
}

void TConvertDlg::ShowStopped() {
  memOutput->appendPlainText("Stopped");
  // Only Stop is disabled here; the other buttons are turned back on by AfterRun.
  btnStop->setEnabled(false);
}

void TConvertDlg::SetSaveEnabled(bool enabled) {
  saveEnabled_ = enabled;
  btnSaveSession->setEnabled(enabled);
}

}  // namespace corvane
