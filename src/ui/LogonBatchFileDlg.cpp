/*
 * Shows the source and target logon text from a TLogonBatchOptions object, read-only, and lets the
 * user pick the session, log and batch file paths. OK and "Create && Schedule Task" both go
 * through Create. It copies the three paths back into the options, which are held by reference so
 * the caller sees them. Then it lets the options validate and write the batch file. OK then
 * reports the file and opens it through the desktop. The schedule button passes the file to
 * ScheduleScript when one is set. Either button rejects the dialog after the options' message when
 * validation fails. TDialogLogonBatchFileDialog builds the dialog over the active window and wires
 * up the scheduling.
 */
#include "ui/LogonBatchFileDlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/Platform.h"
#include "ui/DialogPrompter.h"
#include "ui/ScheduledTasksDlg.h"
#include "ui/SessionSaveDlg.h"
#include "ui/SlotGuard.h"

namespace corvane {

namespace {

// Shorthand for turning the options' std::string values into QString.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// A caption over the logon parameters of one database.
QGroupBox* LogonArea(QWidget* parent, const char* name, QLabel*& caption, QPlainTextEdit*& text) {
  // The two out-parameters receive the new label and text widgets, so the caller's members point
  // at them. The group box itself is returned for the layout.
  auto* box = new QGroupBox(parent);
  auto* layout = new QVBoxLayout(box);
  caption = new QLabel(box);
  caption->setObjectName(QString("lbl") + name);
  text = new QPlainTextEdit(box);
  text->setObjectName(QString("mem") + name);
  text->setReadOnly(true);
  // The height fits three text lines plus 12 px for the frame and margins. For example, a line
  // spacing of 16 px gives 60 px.
  text->setFixedHeight(text->fontMetrics().lineSpacing() * 3 + 12);
  layout->addWidget(caption);
  layout->addWidget(text);
  return box;
}

}  // namespace

TLogonBatchFileDlg::TLogonBatchFileDlg(TLogonBatchOptions& options, QWidget* parent)
    : QDialog(parent), options_(options) {
  setObjectName("LogonBatchFileDlg");
  setWindowTitle("Create Batch File");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LogonArea(this, "SourceDB", lblSourceDB, memSourceDB));
  layout->addWidget(LogonArea(this, "TargetDB", lblTargetDB, memTargetDB));
  lblSourceDB->setText(Q(options.SourceCaption()));
  memSourceDB->setPlainText(Q(options.SourceParams()));
  lblTargetDB->setText(Q(options.DestCaption()));
  memTargetDB->setPlainText(Q(options.DestParams()));

  auto* files = new QGridLayout;
  // Each row describes one file field. edit and browse are references, so assigning r.edit and
  // r.browse in the loop sets edtSessionFile, btnSessionFile and so on.
  struct TFileRow {
    const char* caption;
    const char* name;
    QLineEdit*& edit;
    QPushButton*& browse;
    std::string value;
    QString filter;
    QString suffix;
    bool save;
  };
  // The session file is picked with an open dialog and no default suffix. The log and batch files
  // use save dialogs that add "log" or "sh" when the typed name has no suffix. The batch filter
  // goes through QtFileFilter from a description|pattern form.
  TFileRow rows[] = {
      {"Session File", "SessionFile", edtSessionFile, btnSessionFile, options.SessionFile,
       "Session files (*.uld *.ulq *.ula *.uls);;All files (*)", "", false},
      {"Log File", "LogFile", edtLogFile, btnLogFile, options.LogFile, "Log files (*.log);;All files (*)", "log", true},
      {"Batch File", "BatchFile", edtBatchFile, btnBatchFile, options.BatchFile, QtFileFilter("Batch files (*.sh)|*.sh"),
       "sh", true},
  };
  int row = 0;
  for (TFileRow& r : rows) {
    auto* label = new QLabel(r.caption, this);
    r.edit = new QLineEdit(Q(r.value), this);
    r.edit->setObjectName(QString("edt") + r.name);
    label->setBuddy(r.edit);
    r.browse = new QPushButton("...", this);
    r.browse->setObjectName(QString("btn") + r.name);
    r.browse->setToolTip(QString("Choose the ") + QString(r.caption).toLower());
    // The width is the text advance of "..." plus 24 px of padding, so all three browse buttons
    // come out the same narrow size.
    r.browse->setFixedWidth(r.browse->fontMetrics().horizontalAdvance("...") + 24);
    files->addWidget(label, row, 0);
    files->addWidget(r.edit, row, 1);
    files->addWidget(r.browse, row, 2);
    // The lambda outlives the rows array, which is local to the constructor, so the values it
    // needs are copied into locals and captured by value rather than through r.
    QLineEdit* edit = r.edit;
    const QString caption = r.caption, filter = r.filter, suffix = r.suffix;
    const bool save = r.save;
    connect(r.browse, &QPushButton::clicked, this, [this, edit, caption, filter, suffix, save] {
      // The inner lambda captures by reference the outer lambda's own copies. This holds because
      // Guarded runs it right away, inside the outer call.
      Guarded([&] {
        QFileDialog dialog(this, caption, edit->text(), filter);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
        // selectedFiles is checked for being empty before front(), which needs at least one
        // element.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
          edit->setText(dialog.selectedFiles().front());
      });
    });
    ++row;
  }
  layout->addLayout(files);
  layout->addStretch(1);

  auto* buttons = new QHBoxLayout;
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  // "&&" shows one ampersand on a Qt button.
  btnCreateAndSchedule = new QPushButton("Create && Schedule Task", this);
  btnCreateAndSchedule->setObjectName("btnCreateAndSchedule");
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCreateAndSchedule);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, [this] { Guarded([this] { Ok(); }); });
  connect(btnCreateAndSchedule, &QPushButton::clicked, this, [this] { Guarded([this] { CreateAndSchedule(); }); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(640, 420);
}

// The fields are copied before Validate, so the check sees the current text. The options stay
// updated even when the check fails, and the file is written only after it passes.
bool TLogonBatchFileDlg::Create() {
  options_.SessionFile = edtSessionFile->text().toStdString();
  options_.LogFile = edtLogFile->text().toStdString();
  options_.BatchFile = edtBatchFile->text().toStdString();
  if (!options_.Validate()) {
    Prompter().ShowMessage(options_.Message);
    return false;
  }
  options_.CreateBatchFile();
  return true;
}

void TLogonBatchFileDlg::Ok() {
  // A refused check closes the dialog too, with nothing written.
  if (Create()) {
    Prompter().ShowMessage("File " + options_.BatchFile + " Created.");
    // Opens the new batch file as a local-file URL through the desktop's handler for that file
    // type.
    OpenDesktopUrl(QUrl::fromLocalFile(Q(options_.BatchFile)));
    accept();
  } else {
    reject();
  }
}

void TLogonBatchFileDlg::CreateAndSchedule() {
  if (!Create()) {
    reject();
    return;
  }
  // When no scheduler is set, this step is skipped and the dialog still accepts the
  // already-written file.
  if (ScheduleScript) ScheduleScript(this, options_.BatchFile);
  accept();
}

void TDialogLogonBatchFileDialog::Execute(TLogonBatchOptions& options) {
  TLogonBatchFileDlg dialog(options, QApplication::activeWindow());
  // Execute returns nothing. What the user chose reaches the caller only through the options
  // object, which the dialog updated in place.
  dialog.ScheduleScript = [](QWidget* parent, const std::string& script) { ScheduleNewTask(parent, script); };
  dialog.exec();
}

}  // namespace corvane
