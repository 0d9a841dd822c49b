/*
 * Builds the wizard's summary page. It has a read-only box for the session's description, an
 * optional preview grid, and a form for the run options: all or part of the rows with a count and
 * a skip count, the errors to allow, and a log file chosen through a save dialog. The widgets are
 * public fields that the caller fills and reads. FillSummary replaces the description with the
 * session's current one each time it is called.
 */
#include "ui/PreviewSummaryDlg.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

#include "engine/ConvertSession.h"
#include "ui/OpenTableDlg.h"

namespace corvane {

namespace {

// A count box that starts at 0 and goes up to the largest int, so any non-negative count can be
// entered.
QSpinBox* NumberBox(QWidget* parent, const char* name) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  box->setRange(0, std::numeric_limits<int>::max());
  box->setValue(0);
  box->setMinimumWidth(100);
  return box;
}

}  // namespace

TSummaryDlg::TSummaryDlg(bool withPreview, QWidget* parent) : TWizardDlg(parent) {
  WorkArea()->addWidget(new QLabel("Summary", this));
  memSummary = new QPlainTextEdit(this);
  memSummary->setObjectName("memSummary");
  memSummary->setReadOnly(true);
  WorkArea()->addWidget(memSummary, 1);
  // Without a preview, grdPreview stays null, so code shared by both pages has to check it before
  // use.
  if (withPreview) {
    WorkArea()->addWidget(new QLabel("Preview", this));
    grdPreview = NewWizardGrid(this, "grdPreview");
    WorkArea()->addWidget(grdPreview, 1);
  }
  auto* form = new QGridLayout();
  form->addWidget(new QLabel("Convert Rows ", this), 0, 0);
  auto* rows = new QHBoxLayout();
  cbbConvertRows = NewWizardList(this, "cbbConvertRows");
  cbbConvertRows->setMinimumWidth(90);
  cbbConvertRows->addItems({"All", "Part"});
  edtConvertRows = NumberBox(this, "edtConvertRows");
  lblSkipRows = new QLabel("Skip Rows", this);
  lblSkipRows->setObjectName("lblSkipRows");
  edtSkipRows = NumberBox(this, "edtSkipRows");
  rows->addWidget(cbbConvertRows);
  rows->addWidget(edtConvertRows);
  rows->addSpacing(12);
  rows->addWidget(lblSkipRows);
  rows->addWidget(edtSkipRows);
  rows->addStretch(1);
  form->addLayout(rows, 0, 1);
  form->addWidget(new QLabel("Errors to allow", this), 1, 0);
  auto* errors = new QHBoxLayout();
  edtErrorsToAllow = NumberBox(this, "edtErrorsToAllow");
  errors->addWidget(edtErrorsToAllow);
  errors->addStretch(1);
  form->addLayout(errors, 1, 1);
  form->addWidget(new QLabel("Log File", this), 2, 0);
  auto* log = new QHBoxLayout();
  edtLogFile = new QLineEdit(this);
  edtLogFile->setObjectName("edtLogFile");
  edtLogFile->setReadOnly(true);
  btnLogFile = new QToolButton(this);
  btnLogFile->setObjectName("btnLogFile");
  btnLogFile->setText("...");
  connect(btnLogFile, &QToolButton::clicked, this, [this] {
    // DontConfirmOverwrite lets an existing log file be picked without the overwrite question. The
    // path box is read-only, so the user sets the path here. Cancelling returns an empty string,
    // which keeps the previous path.
    QString file = QFileDialog::getSaveFileName(this, "Log File", edtLogFile->text(), "Log File (*.log)",
                                                nullptr, QFileDialog::DontConfirmOverwrite);
    if (!file.isEmpty()) edtLogFile->setText(file);
  });
  log->addWidget(edtLogFile, 1);
  log->addWidget(btnLogFile);
  form->addLayout(log, 2, 1);
  form->setColumnStretch(1, 1);
  WorkArea()->addLayout(form);
}

void TSummaryDlg::FillSummary(TConvertSession& session) {
  std::string text;
  session.Describe(text);
  // Describe writes into `text`, which starts empty here. CR LF pairs become single LF before the
  // text is shown.
  memSummary->setPlainText(QString::fromStdString(text).replace("\r\n", "\n"));
}

}  // namespace corvane
