/*
 * Builds the "Save Session" dialog and runs it for the interactive save. Execute creates the
 * dialog over the active window, copies the request into it with SetRequest, and enables the batch
 * file button only when the session manager has a MakeBatchFile handler. OK and "Save && Make
 * Batch File" both go through Finish. Finish checks the typed name and closes the dialog only when
 * the check passes. On acceptance Execute copies the checked name back into the request and
 * returns the chosen button. Every slot body runs inside Guarded, so an error is reported and the
 * dialog stays open.
 */
#include "ui/SessionSaveDlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "app/Platform.h"
#include "ui/SlotGuard.h"

namespace corvane {

// Reads the filter as text/pattern pairs: "Session|*.ses|All|*.*" becomes "Session (*.ses);;All
// (*.*)". A trailing part without a partner is dropped, and an empty string gives an empty filter.
QString QtFileFilter(const std::string& filter) {
  QStringList parts = QString::fromStdString(filter).split('|');
  QStringList filters;
  // The loop only runs while both halves of a pair exist, so with three parts the third is
  // ignored.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString text = parts[i].trimmed();
    QString pattern = parts[i + 1].trimmed();
    // Text that already shows its pattern, such as "All (*.*)" with "*.*", is kept as it is, so
    // the pattern does not appear twice.
    filters << (text.contains("(" + pattern + ")") ? text : text + " (" + pattern + ")");
  }
  return filters.join(";;");
}

TSessionSaveDlg::TSessionSaveDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("SessionSaveDlg");
  setWindowTitle("Save Session");
  auto* layout = new QVBoxLayout(this);
  lblDescription = new QLabel(this);
  lblDescription->setObjectName("lblDescription");
  lblDescription->setWordWrap(true);
  layout->addWidget(lblDescription);

  auto* row = new QHBoxLayout;
  auto* label = new QLabel("Session File", this);
  edtSessionFile = new QLineEdit(this);
  edtSessionFile->setObjectName("edtSessionFile");
  label->setBuddy(edtSessionFile);
  btnBrowse = new QPushButton("...", this);
  btnBrowse->setObjectName("btnBrowse");
  btnBrowse->setToolTip("Choose the session file");
  // The button is as wide as its "..." caption plus 24 pixels, so it stays narrow while the edit
  // takes the spare width.
  btnBrowse->setFixedWidth(btnBrowse->fontMetrics().horizontalAdvance("...") + 24);
  row->addWidget(label);
  row->addWidget(edtSessionFile, 1);
  row->addWidget(btnBrowse);
  layout->addLayout(row);
  layout->addStretch(1);

  auto* buttons = new QHBoxLayout;
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  // "&&" shows one ampersand on a Qt button, as in the caption's wording.
  btnSaveAndMakeBatchFile = new QPushButton("Save && Make Batch File", this);
  btnSaveAndMakeBatchFile->setObjectName("btnSaveAndMakeBatchFile");
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnSaveAndMakeBatchFile);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);

  connect(btnOK, &QPushButton::clicked, this, [this] { Guarded([this] { Finish(TSessionSaveChoice::Save); }); });
  connect(btnSaveAndMakeBatchFile, &QPushButton::clicked, this,
          [this] { Guarded([this] { Finish(TSessionSaveChoice::SaveAndMakeBatchFile); }); });
  // Cancel skips the name check and leaves choice_ at Cancel.
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnBrowse, &QPushButton::clicked, this, [this] { Guarded([this] { Browse(); }); });
  resize(620, 150);
}

void TSessionSaveDlg::SetRequest(const TSessionSaveRequest& request) {
  request_ = request;
  lblDescription->setText(QString::fromStdString(request.Description));
  edtSessionFile->setText(QString::fromStdString(request.FileName));
}

std::string TSessionSaveDlg::FileName() const { return edtSessionFile->text().toStdString(); }

void TSessionSaveDlg::SetBatchFileEnabled(bool enabled) { btnSaveAndMakeBatchFile->setEnabled(enabled); }

void TSessionSaveDlg::Finish(TSessionSaveChoice choice) {
  TSessionFileNameCheck check = CheckSessionFileName(FileName(), request_.DefaultExt);
  // When the check returns an adjusted name, that name replaces the typed text even if the check
  // fails, so the user sees what was checked.
  if (!check.FileName.empty()) edtSessionFile->setText(QString::fromStdString(check.FileName));
  if (!check.Passed) {
    Prompter().ShowMessage(check.Message);
    edtSessionFile->setFocus();
    return;
  }
  // choice_ is set only after the check passes, so a failed check leaves Choice() unchanged.
  choice_ = choice;
  accept();
}

void TSessionSaveDlg::Browse() {
  // The file dialog opens at the current text of the edit and uses the request's filter, converted
  // to Qt's form.
  QFileDialog dialog(this, "Session File", edtSessionFile->text(), QtFileFilter(request_.Filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QString::fromStdString(request_.DefaultExt));
  // A cancelled file dialog, or one that returns no file, leaves the edit as it was.
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    edtSessionFile->setText(dialog.selectedFiles().front());
  }
}

TSessionSaveChoice TDialogSessionSaveDialog::Execute(TSessionSaveRequest& request) {
  TSessionSaveDlg dialog(QApplication::activeWindow());
  dialog.SetRequest(request);
  // The batch file step is there only when the session manager can make one.
  dialog.SetBatchFileEnabled(static_cast<bool>(CurrentSessionManager().MakeBatchFile));
  // A rejected dialog returns Cancel and leaves request.FileName untouched.
  if (dialog.exec() != QDialog::Accepted) return TSessionSaveChoice::Cancel;
  request.FileName = dialog.FileName();
  return dialog.Choice();
}

}  // namespace corvane
