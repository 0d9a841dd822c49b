/*
 * Lets the user list, add, edit, delete, run and enable or disable tasks kept in the crontab.
 * TScheduledTasksDlg reads the tasks through TTaskScheduler into tasks_ and shows one row per
 * task, in the same order. Each row has the task's next run, the last exit code from the task's
 * status file and the log file taken from the script's text. After every change it rebuilds the
 * list with Refresh. TTaskEditDlg edits one task: ShowKind enables only the fields the chosen
 * schedule kind uses, Task turns the widgets into a TScheduledTask, and Ok accepts only when
 * CheckTask finds nothing wrong.
 */
#include "ui/ScheduledTasksDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Crontab.h"
#include "app/Platform.h"
#include "engine/BatchOptions.h"
#include "ui/SlotGuard.h"

namespace corvane {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The schedule kinds in the order the list shows them.
const TScheduleKind kKinds[] = {TScheduleKind::Once, TScheduleKind::Daily, TScheduleKind::Weekly,
                                TScheduleKind::Monthly, TScheduleKind::EveryMinutes};
// Must stay aligned with kKinds: list index i means kKinds[i], and an index of 5 or more means a
// hand-written schedule.
const char* const kKindNames[] = {"Once", "Daily", "Weekly", "Monthly", "Every N minutes"};
// Index d is bit d of WeekDays, so Sun is bit 0 and Sat is bit 6.
const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// A file's text, "" when it cannot be read (a task not run yet has no
// status file).
std::string ReadText(const std::string& path) {
  // Binary mode returns the bytes unchanged; the caller strips line ends where it needs to.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ReadSmallFile(const std::string& path) {
  std::string text = ReadText(path);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// The names a task must not take, for the duplicate check in CheckTask. Edit leaves out the task's
// own name, so keeping that name is not a clash.
std::vector<std::string> NamesBut(const std::vector<TScheduledTask>& tasks, const std::string& except) {
  std::vector<std::string> names;
  for (const TScheduledTask& task : tasks) {
    if (task.Name != except) names.push_back(task.Name);
  }
  return names;
}

// A new task's name: the script's file name without its extension.
std::string DefaultName(const std::string& script) { return std::filesystem::path(script).stem().string(); }

}  // namespace

// others_ holds the names this task must not take; Ok hands them to CheckTask.
TTaskEditDlg::TTaskEditDlg(const TScheduledTask& task, std::vector<std::string> others, QWidget* parent)
    : QDialog(parent), others_(std::move(others)) {
  setObjectName("TaskEditDlg");
  // An empty name marks a new task.
  setWindowTitle(task.Name.empty() ? "New Task" : "Edit Task");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  edtTaskName = new QLineEdit(Q(task.Name), this);
  edtTaskName->setObjectName("edtTaskName");
  form->addRow("Task Name", edtTaskName);

  auto* scriptRow = new QHBoxLayout;
  edtScript = new QLineEdit(Q(task.Script), this);
  edtScript->setObjectName("edtScript");
  btnScript = new QPushButton("...", this);
  btnScript->setObjectName("btnScript");
  btnScript->setToolTip("Choose the script to run");
  // The button is only as wide as its text plus 24 pixels.
  btnScript->setFixedWidth(btnScript->fontMetrics().horizontalAdvance("...") + 24);
  scriptRow->addWidget(edtScript, 1);
  scriptRow->addWidget(btnScript);
  form->addRow("Script", scriptRow);

  cmbSchedule = new QComboBox(this);
  cmbSchedule->setObjectName("cmbSchedule");
  for (const char* name : kKindNames) cmbSchedule->addItem(name);
  form->addRow("Schedule", cmbSchedule);

  const TTaskSchedule& s = task.Schedule;
  const TLocalTime now = Clock().LocalNow();
  dtpDate = new QDateEdit(this);
  dtpDate->setObjectName("dtpDate");
  dtpDate->setDisplayFormat("yyyy-MM-dd");
  dtpDate->setCalendarPopup(true);
  // A Once schedule shows its own date. Other kinds show today, so switching to Once starts from
  // today.
  dtpDate->setDate(s.Kind == TScheduleKind::Once ? QDate(s.Year, s.Month, s.Day) : QDate(now.year, now.month, now.day));
  form->addRow("Date", dtpDate);
  tmeTime = new QTimeEdit(QTime(s.Hour, s.Minute), this);
  tmeTime->setObjectName("tmeTime");
  tmeTime->setDisplayFormat("HH:mm");
  form->addRow("Time", tmeTime);
  auto* days = new QHBoxLayout;
  for (int d = 0; d < 7; ++d) {
    chkDays[d] = new QCheckBox(kDayNames[d], this);
    chkDays[d]->setObjectName(QString("chkDay") + kDayNames[d]);
    // Day d is checked when bit d is set; for example WeekDays 34 (bits 1 and 5) checks Mon and
    // Fri.
    chkDays[d]->setChecked((s.WeekDays >> d) & 1);
    days->addWidget(chkDays[d]);
  }
  form->addRow("Days", days);
  // Wide ranges: the core's check says what is allowed.
  spnDay = new QSpinBox(this);
  spnDay->setObjectName("spnDay");
  spnDay->setRange(0, 99);
  spnDay->setValue(s.Day);
  form->addRow("Day of Month", spnDay);
  spnMinutes = new QSpinBox(this);
  spnMinutes->setObjectName("spnMinutes");
  spnMinutes->setRange(0, 9999);
  spnMinutes->setValue(s.Minutes);
  form->addRow("Every (minutes)", spnMinutes);
  chkEnabled = new QCheckBox("Enabled", this);
  chkEnabled->setObjectName("chkEnabled");
  chkEnabled->setChecked(task.Enabled);
  form->addRow("", chkEnabled);
  layout->addLayout(form);

  // A hand-written schedule gets a sixth list item showing it in words, and other_ keeps it.
  // ShowKind and Task map any index of 5 or more back to it.
  if (s.Kind == TScheduleKind::Other) {
    // Written by hand: it stays as it is unless another kind is chosen.
    other_ = s;
    cmbSchedule->addItem(Q(ScheduleInWords(s)));
    cmbSchedule->setCurrentIndex(cmbSchedule->count() - 1);
  } else {
    // Picks the list item whose kind matches; when none matches, the first item (Once) stays
    // current.
    for (int i = 0; i < 5; ++i) {
      if (kKinds[i] == s.Kind) cmbSchedule->setCurrentIndex(i);
    }
  }

  auto* buttons = new QHBoxLayout;
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(cmbSchedule, &QComboBox::currentIndexChanged, this, [this] { ShowKind(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { Guarded([this] { Ok(); }); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnScript, &QPushButton::clicked, this, [this] {
    Guarded([this] {
      QString file = QFileDialog::getOpenFileName(this, "Script", edtScript->text(), "Batch files (*.sh);;All files (*)");
      if (!file.isEmpty()) edtScript->setText(file);
    });
  });
  // The index-changed connection is made after the index is set, so the widgets of the initial
  // kind are enabled by this explicit call.
  ShowKind();
  resize(520, 0);
}

void TTaskEditDlg::ShowKind() {
  const int index = cmbSchedule->currentIndex();
  // An index past the five built-in kinds means the hand-written item.
  const TScheduleKind kind = index < 5 ? kKinds[index] : TScheduleKind::Other;
  dtpDate->setEnabled(kind == TScheduleKind::Once);
  // Once, daily, weekly and monthly schedules use the time; every-N-minutes and hand-written ones
  // do not.
  const bool timed = kind != TScheduleKind::EveryMinutes && kind != TScheduleKind::Other;
  tmeTime->setEnabled(timed);
  for (QCheckBox* box : chkDays) box->setEnabled(kind == TScheduleKind::Weekly);
  spnDay->setEnabled(kind == TScheduleKind::Monthly);
  spnMinutes->setEnabled(kind == TScheduleKind::EveryMinutes);
}

// Reads the task from the widgets without checking it; Ok runs the check.
TScheduledTask TTaskEditDlg::Task() const {
  TScheduledTask task;
  task.Name = edtTaskName->text().trimmed().toStdString();
  task.Script = edtScript->text().toStdString();
  task.Enabled = chkEnabled->isChecked();
  const int index = cmbSchedule->currentIndex();
  // A hand-written schedule comes back unchanged, whatever the date and time widgets show.
  if (index >= 5) {
    task.Schedule = other_;
    return task;
  }
  TTaskSchedule& s = task.Schedule;
  s.Kind = kKinds[index];
  s.Hour = tmeTime->time().hour();
  s.Minute = tmeTime->time().minute();
  s.Year = dtpDate->date().year();
  s.Month = dtpDate->date().month();
  // Once takes the day from the date, Monthly from the spin box; the other kinds reset it below.
  s.Day = s.Kind == TScheduleKind::Once ? dtpDate->date().day() : spnDay->value();
  s.WeekDays = 0;
  for (int d = 0; d < 7; ++d) {
    if (chkDays[d]->isChecked()) s.WeekDays |= 1 << d;
  }
  s.Minutes = spnMinutes->value();
  // Keep the fields of the kinds not chosen out of the comparison.
  if (s.Kind != TScheduleKind::Weekly) s.WeekDays = 0;
  // For example, a Daily task at 08:30 keeps hour 8 and minute 30, while year, month, day, week
  // days and minutes take the defaults of a fresh TTaskSchedule.
  if (s.Kind != TScheduleKind::EveryMinutes) s.Minutes = TTaskSchedule().Minutes;
  if (s.Kind != TScheduleKind::Once) {
    s.Year = TTaskSchedule().Year;
    s.Month = TTaskSchedule().Month;
  }
  if (s.Kind != TScheduleKind::Once && s.Kind != TScheduleKind::Monthly) s.Day = TTaskSchedule().Day;
  // Every-N-minutes ignores the time too, so the hour and minute also go back to their defaults.
  if (s.Kind == TScheduleKind::EveryMinutes) {
    s.Hour = TTaskSchedule().Hour;
    s.Minute = TTaskSchedule().Minute;
  }
  return task;
}

void TTaskEditDlg::Ok() {
  // An empty message means the task passed. Otherwise the message is shown and the dialog stays
  // open with the user's entries.
  const std::string message = CheckTask(Task(), others_);
  if (!message.empty()) {
    Prompter().ShowMessage(message);
    return;
  }
  accept();
}

TScheduledTasksDlg::TScheduledTasksDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("ScheduledTasksDlg");
  setWindowTitle("Scheduled Tasks");
  auto* layout = new QVBoxLayout(this);
  // Refresh shows this only when the crontab is unavailable.
  lblMissing = new QLabel(Q(kCrontabMissing), this);
  lblMissing->setObjectName("lblMissing");
  lblMissing->setWordWrap(true);
  layout->addWidget(lblMissing);
  lvTasks = new QTreeWidget(this);
  lvTasks->setObjectName("lvTasks");
  lvTasks->setRootIsDecorated(false);
  lvTasks->setHeaderLabels({"Name", "Schedule", "Next Run", "Enabled", "Script", "Last Exit Code", "Log File"});
  layout->addWidget(lvTasks, 1);
  auto* buttons = new QHBoxLayout;
  // Creates a button in the bottom row and stores it in the member passed by reference.
  auto button = [this, buttons](QPushButton*& b, const char* text, const char* name) {
    b = new QPushButton(text, this);
    b->setObjectName(name);
    buttons->addWidget(b);
  };
  button(btnNew, "New", "btnNew");
  button(btnEdit, "Edit", "btnEdit");
  button(btnDelete, "Delete", "btnDelete");
  button(btnRunNow, "Run Now", "btnRunNow");
  // UpdateButtons relabels this from the selected task's state.
  button(btnEnable, "Disable", "btnEnable");
  buttons->addStretch(1);
  button(btnClose, "Close", "btnClose");
  layout->addLayout(buttons);
  connect(btnNew, &QPushButton::clicked, this, [this] { Guarded([this] { New(); }); });
  connect(btnEdit, &QPushButton::clicked, this, [this] { Guarded([this] { Edit(); }); });
  connect(lvTasks, &QTreeWidget::itemDoubleClicked, this, [this] { Guarded([this] { Edit(); }); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { Guarded([this] { Delete(); }); });
  connect(btnRunNow, &QPushButton::clicked, this, [this] { Guarded([this] { RunNow(); }); });
  connect(btnEnable, &QPushButton::clicked, this, [this] { Guarded([this] { ToggleEnabled(); }); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  connect(lvTasks, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
  resize(900, 360);
  Refresh();
}

void TScheduledTasksDlg::Refresh() {
  // Without a crontab, the list and New are disabled, the label explains why, and the list stays
  // empty.
  const bool available = Crontab().Available();
  lblMissing->setVisible(!available);
  lvTasks->setEnabled(available);
  btnNew->setEnabled(available);
  // Remembered before clearing so that the same position can be selected again; it is -1 when
  // nothing was current.
  const int row = lvTasks->currentIndex().row();
  lvTasks->clear();
  tasks_.clear();
  if (!available) {
    UpdateButtons();
    return;
  }
  TTaskScheduler scheduler(Crontab());
  tasks_ = scheduler.Tasks();
  const TLocalTime now = Clock().LocalNow();
  for (const TScheduledTask& task : tasks_) {
    // Disabled tasks show no next run.
    std::optional<TLocalTime> next = task.Enabled ? NextRun(task.Schedule, now) : std::nullopt;
    // A task that has not run yet has no status file, so its exit code shows empty.
    const std::string status = ReadSmallFile(TaskStatusFile(task.Script));
    const std::string log = ScriptLogFile(ReadText(task.Script));
    auto* item = new QTreeWidgetItem(lvTasks, QStringList{Q(task.Name), Q(ScheduleInWords(task.Schedule)),
                                                          Q(next ? FormatRunTime(*next) : ""),
                                                          task.Enabled ? "Yes" : "No", Q(task.Script), Q(status),
                                                          Q(log)});
    (void)item;
  }
  for (int c = 0; c < lvTasks->columnCount(); ++c) lvTasks->resizeColumnToContents(c);
  // The old row is clamped to the new list: row 4 with 3 tasks selects row 2, and -1 selects row
  // 0.
  if (!tasks_.empty()) lvTasks->setCurrentItem(lvTasks->topLevelItem(std::clamp(row, 0, int(tasks_.size()) - 1)));
  UpdateButtons();
}

const TScheduledTask* TScheduledTasksDlg::Selected() const {
  // A tree row number is also an index into tasks_, because Refresh adds one item per task in
  // order.
  const int row = lvTasks->currentItem() != nullptr ? lvTasks->indexOfTopLevelItem(lvTasks->currentItem()) : -1;
  return row >= 0 && row < int(tasks_.size()) ? &tasks_[row] : nullptr;
}

void TScheduledTasksDlg::UpdateButtons() {
  const TScheduledTask* task = Selected();
  for (QPushButton* b : {btnEdit, btnDelete, btnRunNow, btnEnable}) b->setEnabled(task != nullptr);
  // The label names the action: a disabled task offers "Enable".
  btnEnable->setText(task != nullptr && !task->Enabled ? "Enable" : "Disable");
}

void TScheduledTasksDlg::New() {
  if (NewScheduledTask(this, "")) Refresh();
}

void TScheduledTasksDlg::Edit() {
  const TScheduledTask* task = Selected();
  if (task == nullptr) return;
  // Copied so the old name is still at hand for Save after the dialog; a renamed task is saved
  // against its previous name.
  const TScheduledTask old = *task;
  TTaskEditDlg dialog(old, NamesBut(tasks_, old.Name), this);
  if (dialog.exec() != QDialog::Accepted) return;
  TTaskScheduler(Crontab()).Save(dialog.Task(), old.Name);
  Refresh();
}

void TScheduledTasksDlg::Delete() {
  const TScheduledTask* task = Selected();
  if (task == nullptr) return;
  // Only an explicit Yes deletes the task.
  if (Prompter().Confirm("Delete task \"" + task->Name + "\"?", false) != TPromptAnswer::Yes) return;
  TTaskScheduler(Crontab()).Delete(task->Name);
  Refresh();
}

void TScheduledTasksDlg::RunNow() {
  const TScheduledTask* task = Selected();
  if (task == nullptr) return;
  // The same command cron runs, in the background: its exit code lands in
  // the status file, shown at the next refresh.
  TScheduledTask now = *task;
  now.Schedule = TTaskSchedule();
  // The process is detached, so its exit code is not awaited here. An error is shown only when the
  // shell cannot be started.
  if (!QProcess::startDetached("/bin/sh", {"-c", Q(TaskShellCommand(now))}))
    Prompter().ShowError("Cannot start " + task->Script + ".");
}

void TScheduledTasksDlg::ToggleEnabled() {
  const TScheduledTask* task = Selected();
  if (task == nullptr) return;
  // Stores the opposite flag; Refresh then reads the tasks again.
  TTaskScheduler(Crontab()).SetEnabled(task->Name, !task->Enabled);
  Refresh();
}

// Returns true only when the user accepted and the task was saved. A given script also names the
// task, for example "/scripts/nightly.sh" gives "nightly".
bool NewScheduledTask(QWidget* parent, const std::string& script) {
  TTaskScheduler scheduler(Crontab());
  const std::vector<TScheduledTask> tasks = scheduler.Tasks();
  TScheduledTask task;
  task.Script = script;
  task.Name = script.empty() ? "" : DefaultName(script);
  // With "" excluded, the names of all named tasks are passed, so CheckTask compares the new name
  // against each of them.
  TTaskEditDlg dialog(task, NamesBut(tasks, ""), parent);
  dialog.setWindowTitle("New Task");
  if (dialog.exec() != QDialog::Accepted) return false;
  scheduler.Save(dialog.Task());
  return true;
}

void ShowScheduledTasks(QWidget* parent) {
  TScheduledTasksDlg dialog(parent);
  dialog.exec();
}

void ScheduleNewTask(QWidget* parent, const std::string& script) {
  // Without a crontab only the message appears. Otherwise the editor opens, and then the task
  // list, whether or not a task was saved.
  if (!Crontab().Available()) {
    Prompter().ShowMessage(kCrontabMissing);
    return;
  }
  NewScheduledTask(parent, script);
  ShowScheduledTasks(parent);
}

}  // namespace corvane
