// The scheduler's dialogs over the user's crontab: the task dialog (new or
// edit: the script, a schedule, enabled) and the "Scheduled Tasks" list with
// New, Edit, Delete, Run Now and Enable/Disable. The rules and the crontab
// text are the core's (engine/TaskScheduler); these map widgets.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "engine/TaskScheduler.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QTreeWidget;

namespace corvane {

class TTaskEditDlg : public QDialog {
  Q_OBJECT
 public:
  // `others`: the names the task must not take.
  TTaskEditDlg(const TScheduledTask& task, std::vector<std::string> others, QWidget* parent = nullptr);

  // The task as the fields say.
  TScheduledTask Task() const;

  QLineEdit* edtTaskName = nullptr;
  QLineEdit* edtScript = nullptr;
  QPushButton* btnScript = nullptr;
  QComboBox* cmbSchedule = nullptr;
  QDateEdit* dtpDate = nullptr;
  QTimeEdit* tmeTime = nullptr;
  QCheckBox* chkDays[7] = {};
  QSpinBox* spnDay = nullptr;
  QSpinBox* spnMinutes = nullptr;
  QCheckBox* chkEnabled = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  void ShowKind();
  void Ok();

  // A schedule written by hand in another form, kept while it stays chosen.
  TTaskSchedule other_;
  std::vector<std::string> others_;
};

class TScheduledTasksDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TScheduledTasksDlg(QWidget* parent = nullptr);

  // Reads the crontab again and fills the list.
  void Refresh();
  const std::vector<TScheduledTask>& Tasks() const { return tasks_; }

  QLabel* lblMissing = nullptr;
  QTreeWidget* lvTasks = nullptr;
  QPushButton* btnNew = nullptr;
  QPushButton* btnEdit = nullptr;
  QPushButton* btnDelete = nullptr;
  QPushButton* btnRunNow = nullptr;
  QPushButton* btnEnable = nullptr;
  QPushButton* btnClose = nullptr;

 private:
  const TScheduledTask* Selected() const;
  void UpdateButtons();
  void New();
  void Edit();
  void Delete();
  void RunNow();
  void ToggleEnabled();

  std::vector<TScheduledTask> tasks_;
};

// A new task for `script` (the task dialog with it preset), then the task
// list. Without the crontab program the user is told how to install it.
void ScheduleNewTask(QWidget* parent, const std::string& script);
// The task dialog for a new task; true when one was saved.
bool NewScheduledTask(QWidget* parent, const std::string& script);
// The "Scheduled Tasks" list, modal.
void ShowScheduledTasks(QWidget* parent);

}  // namespace corvane
