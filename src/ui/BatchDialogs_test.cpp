// The batch file and scheduler dialogs: what "Create Batch File" shows and
// writes, "Save && Make Batch File" leading to it with the names filled in,
// "Create && Schedule Task" through the new-task dialog to the task list,
// the list's commands on a crontab held in memory, and every message the
// dialogs refuse with, as one table.
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>
#include <filesystem>
#include <functional>

#include "app/Crontab.h"
#include "app/IniFile.h"
#include "db/OracleDBLogonOption.h"
#include "db/SqliteDBLogonOption.h"
#include "engine/SessionManager.h"
#include "engine/TaskSession.h"
#include "testing/CorvaneProcess.h"
#include "ui/DialogPrompter.h"
#include "ui/LogonBatchFileDlg.h"
#include "ui/ScheduledTasksDlg.h"
#include "ui/SessionSaveDlg.h"
#include "ui/testing/UiTestSupport.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// The user's crontab, in memory.
class TMemoryCrontab : public ICrontab {
 public:
  // Available returns this flag, so a test can act as if the crontab program were missing.
  bool Installed = true;
  // Write replaces the whole text, so the tests compare the full crontab after each command.
  std::string Text;
  bool Available() override { return Installed; }
  std::string Read() override { return Text; }
  void Write(const std::string& text) override { Text = text; }
};

// A session whose models are one key.
class TStubSession : public TTaskSession {
 public:
  bool SameAs(const TTaskSession&) const override { return true; }
  // Writes one key, which the save test reads back to show that the save ran before the logon
  // sections went into the same file.
  void SaveModels(const std::string& fileName) override {
    TIniFile ini(fileName);
    ini.WriteString("Load", "ConvertType", "TableToTable");
  }
  bool IsBlank() const override { return false; }
  std::shared_ptr<TTaskSession> NewEmpty() const override { return std::make_shared<TStubSession>(); }
  void Describe(std::string& text) const override { text = "From : EMP\r\nTo : emp"; }
};

// The mask keeps only the permission bits, not the file type; a failed stat gives 0, so a missing
// file never matches an expected mode such as 0700.
mode_t ModeOf(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

void Set(QLineEdit* edit, const std::string& text) { edit->setText(QString::fromStdString(text)); }

}  // namespace

class BatchDialogsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TUiTestEnv> env_;
  TOracleDBLogonOption oracle_;
  TSqliteDBLogonOption sqlite_;
  TMemoryCrontab crontab_;
  std::unique_ptr<TScopedCrontab> crontabScope_;
  // The clock stands at 21:30, so a daily 02:00 task next runs on the following day, and a
  // one-time task at 21:00 that same day already lies behind it.
  TFixedClock clock_{TLocalTime{2026, 12, 13, 21, 30}};
  std::unique_ptr<TScopedClock> clockScope_;
  std::vector<std::string> opened_;
  std::string script_;

 private slots:
  // Runs before each test, so each test gets a new environment, new logons, a crontab of one
  // MAILTO line, and fresh clock and crontab scopes.
  void init() {
    env_ = std::make_unique<TUiTestEnv>();
    // Assigning a new object drops whatever an earlier test changed, such as the cleared Username.
    oracle_ = TOracleDBLogonOption();
    oracle_.Username = "scott";
    oracle_.Password = "tiger";
    oracle_.Protocol = kTcpIpConnect;
    oracle_.Server = "127.0.0.1";
    oracle_.Port = "1521";
    oracle_.Database = "FREEPDB1";
    sqlite_.Database = env_->Path("out.db");
    WriteText(sqlite_.Database, "");  // an empty file is an empty database
    crontab_ = TMemoryCrontab();
    // A new task must follow this line, and deleting the last task must bring the crontab back to
    // exactly this text.
    crontab_.Text = "MAILTO=\"\"\n";
    crontabScope_ = std::make_unique<TScopedCrontab>(&crontab_);
    clockScope_ = std::make_unique<TScopedClock>(&clock_);
    opened_.clear();
    // Records the local path of each URL instead of opening it, and reports success.
    SetDesktopUrlOpener([this](const QUrl& url) {
      opened_.push_back(url.toLocalFile().toStdString());
      return true;
    });
    // script_ runs /bin/true with session and logfile arguments and exits with its status; the
    // 0700 mode lets the task list's Run Now execute it.
    script_ = env_->Path("sales.sh");
    WriteText(script_, "#!/bin/sh\n/bin/true session='/d/sales.uld' logfile='/d/sales.log'\nexit $?\n");
    ::chmod(script_.c_str(), 0700);
  }

  // Undoes init in reverse order, with the URL opener first and the environment last.
  void cleanup() {
    SetDesktopUrlOpener(nullptr);
    clockScope_.reset();
    crontabScope_.reset();
    env_.reset();
  }

  // OK writes the logon sections and the script, says so and opens the
  // script in the text editor; the password never shows.
  void createBatchFileWritesAndOpensTheScript() {
    // With sales.uld as the session file, the dialog derives sales.log and sales.sh from it, as
    // the checks below expect.
    TLogonBatchOptions options(&oracle_, &sqlite_);
    options.SetSessionFile(env_->Path("sales.uld"));
    TLogonBatchFileDlg dialog(options);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QString("Create Batch File"));
    QCOMPARE(dialog.lblSourceDB->text(), QString("Oracle (Source DB)"));
    QCOMPARE(dialog.lblTargetDB->text(), QString("Sqlite (Target DB)"));
    // The password is masked in the text shown, and the real value appears nowhere in it.
    QVERIFY(dialog.memSourceDB->toPlainText().contains("oracle_password=\"******\""));
    QVERIFY(!dialog.memSourceDB->toPlainText().contains("tiger"));
    QVERIFY(dialog.memSourceDB->isReadOnly());
    QCOMPARE(dialog.edtLogFile->text().toStdString(), env_->Path("sales.log"));
    QCOMPARE(dialog.edtBatchFile->text().toStdString(), env_->Path("sales.sh"));
    QCOMPARE(dialog.btnCreateAndSchedule->text(), QString("Create && Schedule Task"));
    SaveScreenshot(&dialog, "create-batch-file");
    // A script name with a space checks that the chosen path is written, reported and opened
    // exactly as typed.
    Set(dialog.edtBatchFile, env_->Path("nightly sales.sh"));
    dialog.btnOK->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(env_->Prompter.Messages,
             std::vector<std::string>{"File " + env_->Path("nightly sales.sh") + " Created."});
    QCOMPARE(opened_, std::vector<std::string>{env_->Path("nightly sales.sh")});
    // The script must be executable by its owner only, and the session file, now holding the logon
    // sections, is readable by its owner only.
    QCOMPARE(ModeOf(env_->Path("nightly sales.sh")), mode_t(0700));
    QCOMPARE(ModeOf(env_->Path("sales.uld")), mode_t(0600));
    TIniFile ini = TIniFile::FromText(ReadAll(env_->Path("sales.uld")));
    QCOMPARE(ini.ReadString("SourceDB", "Username"), std::string("scott"));
  }

  // "Save && Make Batch File" in the save dialog saves the session, then
  // opens the batch file dialog with the names made from the saved file.
  void saveAndMakeBatchFileOpensTheDialogForTheSavedFile() {
    TLogonBatchFileCreator creator(&oracle_, &sqlite_);
    TSessionManager manager(&creator);
    // The batch step shows the logon batch dialog through the creator for the file name just
    // saved.
    manager.MakeBatchFile = [](TLogonBatchFileCreator* c, const std::string& file) { c->ShowFor(file); };
    TDialogSessionSaveDialog saveDialog;
    TScopedSessionSaveDialog saveScope(&saveDialog);
    TDialogLogonBatchFileDialog batchDialog;
    TScopedLogonBatchFileDialog batchScope(&batchDialog);
    TStubSession session;
    // Each Expect callback returns false for a widget it does not recognise and true once it has
    // handled it; Done is checked after the call that shows the dialogs.
    TModalDriver driver;
    driver.Expect([&](QWidget* widget) {
      auto* dialog = qobject_cast<TSessionSaveDlg*>(widget);
      if (!dialog) return false;
      dialog->SetBatchFileEnabled(true);
      Set(dialog->edtSessionFile, env_->Path("sales.uld"));
      dialog->btnSaveAndMakeBatchFile->click();
      return true;
    });
    std::string log, script;
    driver.Expect([&](QWidget* widget) {
      auto* dialog = qobject_cast<TLogonBatchFileDlg*>(widget);
      if (!dialog) return false;
      log = dialog->edtLogFile->text().toStdString();
      script = dialog->edtBatchFile->text().toStdString();
      dialog->btnOK->click();
      return true;
    });
    // SaveSession blocks in the modal save dialog, and its button leads on to the batch dialog, so
    // both expectations run inside this call.
    QVERIFY(manager.SaveSession(session));
    QVERIFY(driver.Done());
    QCOMPARE(log, env_->Path("sales.log"));
    QCOMPARE(script, env_->Path("sales.sh"));
    QVERIFY(ReadAll(script).find("session='" + env_->Path("sales.uld") + "'") != std::string::npos);
    // The save came first: the session's own section is there with the logons.
    TIniFile ini = TIniFile::FromText(ReadAll(env_->Path("sales.uld")));
    QCOMPARE(ini.ReadString("Load", "ConvertType"), std::string("TableToTable"));
    // The stub's Load key and the TargetDB section in one file show that the logon sections were
    // added to the saved session without replacing it.
    QCOMPARE(ini.ReadString("TargetDB", "Database"), sqlite_.Database);
  }

  // "Create && Schedule Task": the script is written, the new-task dialog
  // comes up with it, and the task list shows the new task.
  void createAndScheduleTaskReachesTheTaskList() {
    TLogonBatchOptions options(&oracle_, &sqlite_);
    options.SetSessionFile(env_->Path("nightly.uld"));
    TLogonBatchFileDlg dialog(options);
    // Without this hook the button would not reach the new-task dialog that the driver waits for.
    dialog.ScheduleScript = [](QWidget* parent, const std::string& script) { ScheduleNewTask(parent, script); };
    TModalDriver driver;
    driver.Expect([&](QWidget* widget) {
      auto* task = qobject_cast<TTaskEditDlg*>(widget);
      if (!task) return false;
      // Only a new-task dialog that already holds the script is accepted, with the task name taken
      // from the script's stem: nightly.sh gives "nightly".
      if (task->windowTitle() != "New Task" || task->edtScript->text().toStdString() != env_->Path("nightly.sh") ||
          task->edtTaskName->text() != "nightly")
        return false;
      task->cmbSchedule->setCurrentText("Daily");
      task->tmeTime->setTime(QTime(2, 0));
      SaveScreenshot(task, "new-scheduled-task");
      task->btnOK->click();
      return true;
    });
    QStringList row;
    driver.Expect([&](QWidget* widget) {
      auto* list = qobject_cast<TScheduledTasksDlg*>(widget);
      if (!list || list->lvTasks->topLevelItemCount() != 1) return false;
      for (int c = 0; c < list->lvTasks->columnCount(); ++c) row << list->lvTasks->topLevelItem(0)->text(c);
      SaveScreenshot(list, "scheduled-tasks");
      list->btnClose->click();
      return true;
    });
    dialog.show();
    dialog.btnCreateAndSchedule->click();
    QVERIFY(driver.Done());
    QVERIFY(!dialog.isVisible());
    // Columns: name, schedule, next run (the following day at 02:00, since the clock stands at
    // 21:30), enabled, script, an empty last exit status before any run, and the log file derived
    // from the session name.
    QCOMPARE(row, (QStringList{"nightly", "Daily at 02:00", "2026-12-14 02:00", "Yes",
                               QString::fromStdString(env_->Path("nightly.sh")), "",
                               QString::fromStdString(env_->Path("nightly.log"))}));
    // rfind at position 0 tests for a prefix: the MAILTO line stays first, then the marker comment
    // with the task name, then minute 0, hour 2, every day, then the quoted command.
    QVERIFY2(crontab_.Text.rfind("MAILTO=\"\"\n# Corvane task: nightly\n0 2 * * * '", 0) == 0, crontab_.Text.c_str());
  }

  // The list's commands, each on the crontab in memory.
  void taskListCommands() {
    // The checks below show that the default schedule is written as the cron fields 0 2 * * *.
    TTaskScheduler(crontab_).Save({"sales", TTaskSchedule(), script_, true});
    TScheduledTasksDlg list;
    list.show();
    QCOMPARE(list.lvTasks->topLevelItemCount(), 1);
    QVERIFY(!list.lblMissing->isVisible());

    // Disabling keeps the entry but puts a '#' before its cron line, and enabling takes it off
    // again; the button's label names the opposite action.
    QCOMPARE(list.btnEnable->text(), QString("Disable"));
    list.btnEnable->click();
    QVERIFY2(crontab_.Text.find("# Corvane task: sales\n#0 2 * * * ") != std::string::npos, crontab_.Text.c_str());
    QCOMPARE(list.btnEnable->text(), QString("Enable"));
    QCOMPARE(list.lvTasks->topLevelItem(0)->text(2), QString(""));  // no next run while disabled
    list.btnEnable->click();
    QVERIFY(crontab_.Text.find("\n0 2 * * * ") != std::string::npos);

    TModalDriver driver;
    driver.Expect([&](QWidget* widget) {
      auto* task = qobject_cast<TTaskEditDlg*>(widget);
      if (!task) return false;
      task->cmbSchedule->setCurrentText("Weekly");
      // Box 1 is Monday, as the expected "Weekly on Mon" shows, and with the clock on the evening
      // before, the next run is the following day at 04:30.
      task->chkDays[1]->setChecked(true);
      task->tmeTime->setTime(QTime(4, 30));
      task->btnOK->click();
      return true;
    });
    list.btnEdit->click();
    QVERIFY(driver.Done());
    QCOMPARE(list.lvTasks->topLevelItem(0)->text(1), QString("Weekly on Mon at 04:30"));
    QCOMPARE(list.lvTasks->topLevelItem(0)->text(2), QString("2026-12-14 04:30"));

    // Run Now runs the script as cron would; its exit code shows after it.
    list.btnRunNow->click();
    // Run Now does not wait for the script, so the test polls for up to 10 seconds until the
    // .status file next to the script holds 0 and a newline, the exit status of /bin/true.
    QVERIFY(WaitFor([&] { return ReadAll(script_ + ".status") == "0\n"; }, 10000));
    // The list does not update itself when the status file appears, so it is re-read before column
    // 5 is checked.
    list.Refresh();
    QCOMPARE(list.lvTasks->topLevelItem(0)->text(5), QString("0"));

    // The answers are used in order: the first delete is declined and the row stays, the second is
    // confirmed.
    env_->Prompter.ConfirmAnswers = {TPromptAnswer::No, TPromptAnswer::Yes};
    list.btnDelete->click();
    QCOMPARE(list.lvTasks->topLevelItemCount(), 1);
    list.btnDelete->click();
    QCOMPARE(list.lvTasks->topLevelItemCount(), 0);
    // Removing the only task removes its marker comment too, leaving the crontab as init made it.
    QCOMPARE(crontab_.Text, std::string("MAILTO=\"\"\n"));
    QCOMPARE(env_->Prompter.Questions.back(), std::string("Delete task \"sales\"?"));
  }

  // Without the crontab program the user learns how to install it.
  void missingCrontabSaysHowToInstallIt() {
    crontab_.Installed = false;
    ScheduleNewTask(nullptr, script_);
    // With no crontab program, scheduling shows only this message; no new-task dialog comes up.
    QCOMPARE(env_->Prompter.Messages, std::vector<std::string>{kCrontabMissing});
    TScheduledTasksDlg list;
    list.show();
    QVERIFY(list.lblMissing->isVisible());
    QVERIFY(list.lblMissing->text().contains("apt-get install cron"));
    // The new-task button is disabled while the crontab program is missing.
    QVERIFY(!list.btnNew->isEnabled());
    SaveScreenshot(&list, "scheduled-tasks-no-crontab");
  }

  // Every refusal of both dialogs: the message shown, and nothing written.
  void validationMessages() {
    // Each row sets exactly one of batch and task, and that choice picks the dialog under test.
    struct Case {
      const char* name;
      std::function<void(TLogonBatchFileDlg&)> batch;  // for the batch file dialog
      std::function<void(TTaskEditDlg&)> task;         // for the task dialog
      std::string message;
    };
    const std::vector<Case> cases = {
        {"no oracle user", [&](TLogonBatchFileDlg&) { oracle_.Username = ""; }, nullptr, "Please enter Username."},
        {"no session file", [](TLogonBatchFileDlg& d) { d.edtSessionFile->clear(); }, nullptr,
         "Please enter sessoin file name."},
        {"no log file", [](TLogonBatchFileDlg& d) { d.edtLogFile->clear(); }, nullptr, "Please enter log file name."},
        {"no batch file", [](TLogonBatchFileDlg& d) { d.edtBatchFile->clear(); }, nullptr,
         "Please enter batch file name."},
        {"line break in the log file", [](TLogonBatchFileDlg& d) { d.edtLogFile->setText("/tmp/a\nb.log"); }, nullptr,
         "The log file name must not contain a line break."},
        {"no task name", nullptr, [](TTaskEditDlg& d) { d.edtTaskName->clear(); }, "Please enter a task name."},
        {"task name taken", nullptr, [](TTaskEditDlg& d) { d.edtTaskName->setText("taken"); },
         "A task named \"taken\" exists already."},
        {"no script", nullptr, [](TTaskEditDlg& d) { d.edtScript->clear(); }, "Please choose the script to run."},
        {"script gone", nullptr, [&](TTaskEditDlg& d) { d.edtScript->setText(QString::fromStdString(script_ + "x")); },
         "The script \"" + script_ + "x\" does not exist."},
        {"weekly without a day", nullptr, [](TTaskEditDlg& d) { d.cmbSchedule->setCurrentText("Weekly"); },
         "Please choose at least one day of the week."},
        {"day of month", nullptr,
         [](TTaskEditDlg& d) {
           d.cmbSchedule->setCurrentText("Monthly");
           d.spnDay->setValue(32);
         },
         "Please enter a day of the month from 1 to 31."},
        {"minutes", nullptr,
         [](TTaskEditDlg& d) {
           d.cmbSchedule->setCurrentText("Every N minutes");
           d.spnMinutes->setValue(0);
         },
         "Please enter a number of minutes from 1 to 59."},
        {"once in the past", nullptr,
         [](TTaskEditDlg& d) {
           d.cmbSchedule->setCurrentText("Once");
           d.dtpDate->setDate(QDate(2026, 12, 13));
           d.tmeTime->setTime(QTime(21, 0));
         },
         "The time of a one-time task must lie ahead."},
    };
    // Each row starts with the prompter cleared and the user name restored, so one row's change
    // cannot affect the next.
    for (const Case& c : cases) {
      const QByteArray row = QByteArray("row: ") + c.name;
      env_->Prompter.Reset();
      oracle_.Username = "scott";
      if (c.batch) {
        // The dialog derives v.sh from v.uld, and after a refusal neither file may exist.
        const std::string script = env_->Path("v.sh");
        TLogonBatchOptions options(&oracle_, &sqlite_);
        options.SetSessionFile(env_->Path("v.uld"));
        TLogonBatchFileDlg dialog(options);
        dialog.show();
        c.batch(dialog);
        dialog.btnOK->click();
        // A refused batch dialog is expected to be hidden after OK, so the proof of refusal is the
        // message and the absence of both files.
        QVERIFY2(!dialog.isVisible(), row);
        QVERIFY2(!std::filesystem::exists(script) && !std::filesystem::exists(env_->Path("v.uld")), row);
      } else {
        // The task is named "mine" and the names in use are {"taken"}, so only the "task name
        // taken" row meets a conflict.
        TScheduledTask task{"", TTaskSchedule(), script_, true};
        task.Name = "mine";
        TTaskEditDlg dialog(task, {"taken"});
        dialog.show();
        c.task(dialog);
        if (c.message == "Please enter a task name.") SaveScreenshot(&dialog, "edit-scheduled-task");
        dialog.btnOK->click();
        // A refused task dialog stays open for the user to correct.
        QVERIFY2(dialog.isVisible(), row);
      }
      // On failure, the row name is followed by the first message shown, or "(none)".
      QVERIFY2(env_->Prompter.Messages == std::vector<std::string>{c.message},
               row + ": " + QByteArray::fromStdString(env_->Prompter.Messages.empty() ? "(none)"
                                                                                      : env_->Prompter.Messages[0]));
    }
  }
};

// QTEST_MAIN supplies main with an application object and runs each private slot as a test, with
// init before it and cleanup after.
QTEST_MAIN(BatchDialogsTest)
#include "BatchDialogs_test.moc"
