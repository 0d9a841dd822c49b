// Session files in the program, against the Oracle test server: a wizard's
// session saved from the conversion page, reopened from the start dialog's
// recent list on the summary page with every control as saved, and run
// unattended to the same rows; the changed-session question on Close; the
// start dialog at launch, its switch and its entries; a recent file that has
// gone; a session file handed to the main window at start.
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "app/Config.h"
#include "app/GlobalStores.h"
#include "app/MruList.h"
#include "app/Settings.h"
#include "app/StrUtil.h"
#include "dataflow/ConvertClassInit.h"
#include "dataflow/DBConvertObjectFactory.h"
#include "db/DBLogon.h"
#include "db/access/Connection.h"
#include "engine/ConvertSession.h"
#include "engine/DBToDBSessionObjectFactory.h"
#include "engine/SessionManager.h"
#include "schema/DBObjectFactory.h"
#include "testing/CorvaneProcess.h"
#include "testing/OracleTestServer.h"
#include "ui/ConvertWizard.h"
#include "ui/CreateTableDlg.h"
#include "ui/MainForm.h"
#include "ui/OpenQueryDlg.h"
#include "ui/OpenTableDlg.h"
#include "ui/OutputDlg.h"
#include "ui/PreviewSummaryDlg.h"
#include "ui/SessionSaveDlg.h"
#include "ui/SetTableDlg.h"
#include "ui/StartTaskDlg.h"
#include "ui/testing/UiTestSupport.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// Settings key of the recent-file list for Table To Table sessions; the same section is looked for
// in the command line's settings.ini at the end of the first test.
const std::string kTableSessions = std::string(kProductRegistryKey) + "\\TableSessions";

// Picks an entry by its text, matched whole and without regard to case. On a miss, QVERIFY2
// records the failure and returns from this helper only, so the caller goes on with the list
// unchanged.
void Choose(QComboBox* list, const QString& text) {
  int index = list->findText(text, Qt::MatchFixedString);
  QVERIFY2(index >= 0, qPrintable(text + " is not in " + list->objectName()));
  list->setCurrentIndex(index);
}

}  // namespace

// Each test gets a fresh environment and fresh source (Oracle) and destination (SQLite) factories
// from init(), which also point the program's global factory pointers at them; cleanup() releases
// them and cleanupTestCase() clears the globals. The Oracle server and the session factory live
// for the whole run.
class SessionFilesTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<OracleTestServer> server_;
  std::unique_ptr<TUiTestEnv> env_;
  std::unique_ptr<TDBObjectFactory> source_;
  std::unique_ptr<TDBObjectFactory> dest_;
  // Convert factories are built on the connections of source_ and dest_, so cleanup() releases
  // them first.
  std::unique_ptr<TDBConvertObjectFactory> sourceConvert_;
  std::unique_ptr<TDBConvertObjectFactory> destConvert_;
  std::unique_ptr<TDBToDBSessionObjectFactory> sessions_;
  // Save dialogs are routed here for the whole run while saveScope_ is alive; the scope is
  // declared after it, so it goes first on destruction too.
  TDialogSessionSaveDialog saveDialog_;
  std::unique_ptr<TScopedSessionSaveDialog> saveScope_;
  // An SQLite file inside the test environment, created empty in init().
  std::string targetFile_;

  // The save dialog comes up: the name typed, then OK.
  static void ExpectSaveDialog(TModalDriver& driver, const std::string& name, const std::string& screenshot = "") {
    // The handler declines any widget that is not the save dialog. An empty name keeps the name
    // the dialog proposes, and the screenshot is taken before OK, so it shows the filled dialog.
    driver.Expect([name, screenshot](QWidget* widget) {
      auto* dialog = qobject_cast<TSessionSaveDlg*>(widget);
      if (!dialog) return false;
      if (!name.empty()) dialog->edtSessionFile->setText(QString::fromStdString(name));
      if (!screenshot.empty()) SaveScreenshot(dialog, screenshot);
      dialog->btnOK->click();
      return true;
    });
  }

  // Table To Table from EMP into a new table, summary page set, run.
  std::unique_ptr<T1To1Wizard> RunEmpWizard() {
    // Returns the wizard on its conversion page after a run. The name is what the start dialog's
    // recent buttons are keyed by.
    auto w = std::make_unique<T1To1Wizard>("TableToTable");
    w->ShowWizard();
    // The wait only lets the window appear; its result is not checked.
    [[maybe_unused]] bool exposed = QTest::qWaitForWindowExposed(w.get());
    Choose(qobject_cast<TOpenTableDlg*>(w->SourcePage())->cbbSourceTable, "EMP");
    w->SourcePage()->btnNext->click();
    TModalDriver driver;
    // Both modal dialogs are expected before the New Table click that raises them: first the
    // create-table dialog, confirmed with OK, then another dialog, accepted.
    driver.Expect([](QWidget* widget) {
      auto* dialog = qobject_cast<TCreateTableDlg*>(widget);
      if (!dialog) return false;
      dialog->OKBtn->click();
      return true;
    });
    driver.Expect([](QWidget* widget) {
      auto* form = qobject_cast<QDialog*>(widget);
      // The create-table dialog is left to the first handler.
      if (!form || qobject_cast<TCreateTableDlg*>(widget)) return false;
      form->accept();
      return true;
    });
    qobject_cast<TSetTableDlg*>(w->DestPage())->btnNewTable->click();
    w->DestPage()->btnNext->click();
    TSummaryDlg* summary = w->SummaryPage();
    // These two values are the ones the reloaded session is checked for later (5 errors, the log
    // file path).
    summary->edtErrorsToAllow->setValue(5);
    summary->edtLogFile->setText(QString::fromStdString(env_->Path("emp-run.log")));
    // Next on the summary page runs the conversion; callers check LastRunSucceeded() afterwards.
    summary->btnNext->click();
    return w;
  }

 private slots:
  void initTestCase() {
    // A failure here aborts every test in the case, since nothing can run without the Oracle
    // provider.
    QVERIFY2(TUiTestEnv::OracleAvailable(), "the Oracle provider and dictionary are not registered");
    server_ = std::make_unique<OracleTestServer>();
    RegisterOracleConvertClasses();
    RegisterSqliteConvertClasses();
    InstallConversionEngine();
    sessions_ = std::make_unique<TDBToDBSessionObjectFactory>();
    SessionObjectFactory = sessions_.get();
    // From here on, every save dialog the program asks for goes through saveDialog_.
    saveScope_ = std::make_unique<TScopedSessionSaveDialog>(&saveDialog_);
  }

  void cleanupTestCase() {
    // The scope goes before the globals are cleared, and the globals are cleared so none still
    // points at a member that is about to be destroyed.
    saveScope_.reset();
    SessionObjectFactory = nullptr;
    SourceDBObjectFactory = DestDBObjectFactory = nullptr;
    SourceDBConvertObjectFactory = DestDBConvertObjectFactory = nullptr;
  }

  void init() {
    env_ = std::make_unique<TUiTestEnv>();
    source_ = TUiTestEnv::MakeFactory("Oracle");
    // The logon takes the same name=value arguments as the command line, against the local test
    // server.
    QVERIFY(source_->GetDBLogon().LogonByCmdLine(
        TStringList{"oracle_username=scott", "oracle_password=tiger", "oracle_database=" + server_->HostPortName()}));
    sourceConvert_ = std::make_unique<TDBConvertObjectFactory>(&source_->GetConnection());
    SourceDBObjectFactory = source_.get();
    SourceDBConvertObjectFactory = sourceConvert_.get();
    targetFile_ = env_->Path("target.db");
    // Creates an empty file, so the SQLite logon opens an existing database.
    std::ofstream(targetFile_).flush();
    dest_ = TUiTestEnv::MakeFactory("Sqlite");
    QVERIFY(dest_->GetDBLogon().LogonByCmdLine(TStringList{"sqlite_database=" + targetFile_}));
    destConvert_ = std::make_unique<TDBConvertObjectFactory>(&dest_->GetConnection());
    DestDBObjectFactory = dest_.get();
    DestDBConvertObjectFactory = destConvert_.get();
  }

  void cleanup() {
    // Runs FlushDeletes before any factory or the environment is released; convert factories go
    // before the factories whose connections they use.
    FlushDeletes();
    sourceConvert_.reset();
    destConvert_.reset();
    source_.reset();
    dest_.reset();
    env_.reset();
  }

  void savedSessionReopensFromTheStartDialogAndRunsUnattended() {
    auto w = RunEmpWizard();
    QVERIFY2(w->LastRunSucceeded(), qPrintable(w->ConvertPage()->memOutput->toPlainText()));
    TConvertDlg* run = w->ConvertPage();
    QVERIFY(run->btnSaveSession->isEnabled());
    // A name without extension gets the kind's.
    const std::string file = env_->Path("emp-copy.uld");
    {
      TModalDriver driver;
      ExpectSaveDialog(driver, env_->Path("emp-copy"), "session-save");
      run->btnSaveSession->click();
      QVERIFY(driver.Done());
    }
    QVERIFY(std::filesystem::exists(file));
    QCOMPARE(w->Session().FileName(), file);
    // The recent list holds just the new file, and only that.
    QCOMPARE(TMruList(kTableSessions).Items(), std::vector<std::string>{file});
    // Nothing changed since: Close asks nothing (an answer is ready in case).
    env_->Prompter.ConfirmAnswers = {TPromptAnswer::No};
    run->btnClose->click();
    QVERIFY(env_->Prompter.Questions.empty());
    QVERIFY(!w->isVisible());
    // The wizard is destroyed before the main form is built, so the file is reopened from disk,
    // not from this wizard.
    w.reset();

    // The start dialog lists the file under its kind; choosing it opens the
    // wizard on the summary page, as saved.
    TMainForm main(source_.get(), dest_.get());
    main.UpdateActions();
    QVERIFY(main.actSelectTask->isEnabled());
    QString seen;
    // QCOMPARE inside this callback returns only from the callback; because seen is set after the
    // checks, any failed check leaves it empty and the comparison with the file name afterwards
    // fails as well.
    main.OnWizardShown = [&](TConvertWizard& wizard) {
      QCOMPARE(wizard.CurrentPage(), static_cast<TWizardDlg*>(wizard.SummaryPage()));
      QCOMPARE(wizard.SummaryPage()->edtErrorsToAllow->value(), 5);
      QCOMPARE(wizard.SummaryPage()->edtLogFile->text().toStdString(), env_->Path("emp-run.log"));
      QCOMPARE(wizard.SummaryPage()->cbbConvertRows->currentText(), QString("All"));
      QVERIFY(wizard.SummaryPage()->memSummary->toPlainText().contains("EMP"));
      QCOMPARE(qobject_cast<TOpenTableDlg*>(wizard.SourcePage())->cbbSourceTable->currentText(), QString("EMP"));
      QCOMPARE(qobject_cast<TSetTableDlg*>(wizard.DestPage())->cbbDestTable->currentText().toUpper(),
               QString("EMP"));
      SaveScreenshot(&wizard, "session-loaded-summary");
      seen = QString::fromStdString(wizard.Session().FileName());
      // Loaded and untouched: closing asks nothing.
      env_->Prompter.ConfirmAnswers = {TPromptAnswer::No};
      QVERIFY(wizard.CanClose());
      QVERIFY(env_->Prompter.Questions.empty());
      wizard.close();
    };
    TModalDriver driver;
    QStringList listed;
    // Starts true, so the later check passes only if the dialog really reported the query list as
    // disabled, with no query session saved.
    bool queryListEnabled = true;
    driver.Expect([&](QWidget* widget) {
      auto* start = qobject_cast<TStartTaskDlg*>(widget);
      if (!start) return false;
      // at() throws if the dialog has no button under this name.
      QToolButton* recent = start->RecentButtons.at("TableToTable");
      for (QAction* action : recent->menu()->actions()) listed << action->text();
      queryListEnabled = start->RecentButtons.at("QueryToTable")->isEnabled();
      SaveScreenshot(start, "start-dialog");
      // Only an enabled, non-empty list is used; otherwise no wizard opens and the comparisons
      // below fail.
      if (recent->isEnabled() && !recent->menu()->actions().isEmpty()) recent->menu()->actions()[0]->trigger();
      return true;
    });
    main.actSelectTask->trigger();
    QVERIFY(driver.Done());
    QCOMPARE(listed, QStringList{QString::fromStdString(file)});
    QVERIFY(!queryListEnabled);
    QCOMPARE(seen.toStdString(), file);

    // The same file unattended, into the emptied table: the same rows, and
    // the command line's own recent list gets the file.
    const std::vector<std::string> copied = SqliteQuery(targetFile_, "SELECT * FROM EMP ORDER BY EMPNO");
    QCOMPARE(copied.size(), size_t(14));
    // SqliteExec returns an empty string when the statement succeeds.
    QCOMPARE(SqliteExec(targetFile_, "DELETE FROM EMP"), std::string());
    const std::string home = env_->Path("home");
    // The process gets its own home directory, so its settings file is read from home +
    // "/.config/..." below.
    CorvaneProcess corvane(home);
    CorvaneResult result = corvane.Run({"session=" + file, "logfile=" + env_->Path("cli.log"),
                                        "oracle_username=scott", "oracle_password=tiger",
                                        "oracle_database=" + server_->HostPortName(),
                                        "sqlite_database=" + targetFile_});
    // On failure the message carries the process's error output and its log file.
    QVERIFY2(result.exitCode == 0, qPrintable(QString::fromStdString(result.err + ReadAll(env_->Path("cli.log")))));
    QCOMPARE(SqliteQuery(targetFile_, "SELECT * FROM EMP ORDER BY EMPNO"), copied);
    // "1=s:" followed by the file is the first entry of the recent list in the process's settings
    // section.
    std::string settings = ReadAll(home + "/.config/Brenlow/settings.ini");
    QVERIFY2(settings.find("[Software\\Brenlow\\Corvane\\TableSessions]") != std::string::npos &&
                 settings.find("1=s:" + file) != std::string::npos,
             settings.c_str());
  }

  // Close on the conversion page of a loaded session whose errors allowed
  // changed on the summary page.
  void closeAsksAboutAChangedSession_data() {
    // Rows: Yes saves the changed value (8) and closes, No keeps 5 on disk and closes, Cancel
    // keeps 5 and the wizard stays open.
    QTest::addColumn<int>("answer");  // TPromptAnswer
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("savedErrors");
    QTest::newRow("yes saves") << int(TPromptAnswer::Yes) << true << 8;
    QTest::newRow("no discards") << int(TPromptAnswer::No) << true << 5;
    QTest::newRow("cancel keeps the wizard") << int(TPromptAnswer::Cancel) << false << 5;
  }
  void closeAsksAboutAChangedSession() {
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(int, savedErrors);
    const std::string file = env_->Path("emp.uld");
    {
      // The first wizard saves the session with 5 errors allowed and is destroyed at the end of
      // this block.
      auto w = RunEmpWizard();
      TModalDriver driver;
      ExpectSaveDialog(driver, file);
      QVERIFY(w->SaveSession());
      QVERIFY(driver.Done());
    }
    auto w = std::make_unique<T1To1Wizard>("TableToTable");
    w->LoadSession(file);
    w->ShowWizard();
    // Changing errors allowed from 5 to 8 is what marks the loaded session as changed.
    w->SummaryPage()->edtErrorsToAllow->setValue(8);
    w->SummaryPage()->btnNext->click();
    QVERIFY(w->LastRunSucceeded());
    env_->Prompter.ConfirmAnswers = {static_cast<TPromptAnswer>(answer)};
    TModalDriver driver;
    // Only Yes leads to the save dialog; an empty name accepts the proposed one, the session's own
    // file.
    if (answer == int(TPromptAnswer::Yes)) ExpectSaveDialog(driver, "");  // the file's own name
    w->ConvertPage()->btnClose->click();
    QVERIFY(driver.Done());
    // Exactly one question, with the session file on the line after it.
    QCOMPARE(env_->Prompter.Questions, std::vector<std::string>{"Save changed session now?\r\n" + file});
    QCOMPARE(w->isVisible(), !closed);
    QVERIFY(ReadAll(file).find("ErrorsToAllow=" + std::to_string(savedErrors)) != std::string::npos);
    if (answer == int(TPromptAnswer::Yes)) {
      // Saving over the file keeps the earlier content, still with 5, in a ".bak" beside it.
      QVERIFY(ReadAll(file + ".bak").find("ErrorsToAllow=5") != std::string::npos);
    }
  }

  // The save dialog stays open on an empty name and on a name whose file cannot be created, and
  // closes only on a usable one.
  void saveDialogKeepsABadName() {
    TSessionSaveDlg dialog;
    TSessionSaveRequest request;
    request.DefaultExt = "ulq";
    request.Description = "Save Session (From : q  To : t)";
    dialog.SetRequest(request);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QString("Save Session"));
    QCOMPARE(dialog.btnSaveAndMakeBatchFile->text(), QString("Save && Make Batch File"));
    // OK with no name shows a message and keeps the dialog open.
    dialog.btnOK->click();
    QCOMPARE(env_->Prompter.Messages, std::vector<std::string>{"Please choose/enter Sessoin file."});
    QVERIFY(dialog.isVisible());
    // A plain file named "plain" makes "plain/q" impossible, because its parent is not a
    // directory.
    std::ofstream(env_->Path("plain")).flush();
    dialog.edtSessionFile->setText(QString::fromStdString(env_->Path("plain/q")));
    dialog.btnOK->click();
    QCOMPARE(env_->Prompter.Messages.back(), "Can not create Session file \"" + env_->Path("plain/q.ulq") +
                                                 "\": Not a directory, please select another file.");
    QVERIFY(dialog.isVisible());
    // The default extension is already added to the name even though the check failed.
    QCOMPARE(dialog.FileName(), env_->Path("plain/q.ulq"));
    dialog.edtSessionFile->setText(QString::fromStdString(env_->Path("q")));
    dialog.btnOK->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.FileName(), env_->Path("q.ulq"));
    QVERIFY(dialog.Choice() == TSessionSaveChoice::Save);
    // The dialog only checks the name; the file itself does not exist yet.
    QVERIFY(!std::filesystem::exists(env_->Path("q.ulq")));  // the save writes it, not the check
  }

  // The start dialog's entries and what each opens.
  void startDialogEntries_data() {
    QTest::addColumn<QString>("entry");     // object name in the dialog
    QTest::addColumn<QString>("wizard");    // the wizard's source page class, "" for none
    QTest::addColumn<QString>("message");   // message shown instead
    // All four rows expect no message, so each passes only if the wizard opens silently.
    QTest::newRow("import from table") << "lnkWizardTableToTable" << "TOpenTableDlg" << "";
    QTest::newRow("import from query") << "lnkWizardQueryToTable" << "TOpenQueryDlg" << "";
    QTest::newRow("import all tables") << "lnkWizardTableSetToTableSet" << "TSelectSourceDBSchemaDlg" << "";
    QTest::newRow("import similar tables") << "lnkWizardTableSetToTable" << "TSelectSourceDBSchemaDlg" << "";
  }
  void startDialogEntries() {
    QFETCH(QString, entry);
    QFETCH(QString, wizard);
    QFETCH(QString, message);
    TMainForm main(source_.get(), dest_.get());
    main.UpdateActions();
    QString seen;
    main.OnWizardShown = [&](TConvertWizard& w) {
      seen = w.SourcePage()->metaObject()->className();
      w.close();
    };
    TModalDriver driver;
    driver.Expect([&](QWidget* widget) {
      auto* start = qobject_cast<TStartTaskDlg*>(widget);
      if (!start) return false;
      // A missing link makes the handler reject the dialog, so no wizard opens and seen stays
      // empty, failing the comparison below.
      auto* link = start->findChild<QCommandLinkButton*>(entry);
      if (link != nullptr) {
        link->click();
      } else {
        start->reject();
      }
      return true;
    });
    main.SelectTask();
    QVERIFY(driver.Done());
    // The class name carries the namespace, so it is stripped before comparing with the row's
    // plain name.
    QCOMPARE(seen.replace("corvane::", ""), wizard);
    if (message.isEmpty()) {
      QVERIFY(env_->Prompter.Messages.empty());
    } else {
      QCOMPARE(env_->Prompter.Messages.size(), size_t(1));
      QVERIFY2(QString::fromStdString(env_->Prompter.Messages[0]).startsWith(message),
               env_->Prompter.Messages[0].c_str());
    }
  }

  void startDialogAtLaunchAndItsSwitch() {
    // With nothing stored yet, the setting reads as shown.
    AppConfig().ShowLaunch = ShowLaunchSetting();
    QVERIFY(AppConfig().ShowLaunch);  // nothing stored yet: shown
    QString seen;
    QString title;
    {
      TMainForm main(source_.get(), dest_.get());
      main.OnWizardShown = [&](TConvertWizard& w) {
        seen = w.SourcePage()->metaObject()->className();
        w.close();
      };
      TModalDriver driver;
      driver.Expect([&](QWidget* widget) {
        auto* start = qobject_cast<TStartTaskDlg*>(widget);
        if (!start) return false;
        title = start->windowTitle();
        // The switch is ticked before the link is chosen, so choosing a task also stores it ("-1"
        // below).
        start->chkNotShowLaunch->setChecked(true);
        start->WizardLinks.at("QueryToTable")->click();
        return true;
      });
      main.show();
      // The start dialog comes up on its own after show(), so the test waits up to 20000 ms for
      // the dialog and the wizard.
      QVERIFY(WaitFor([&] { return driver.Done() && !seen.isEmpty(); }, 20000));
      QCOMPARE(title, QString("Start a task - Corvane"));
      QCOMPARE(seen, QString("corvane::TOpenQueryDlg"));
      QCOMPARE(env_->Settings.Data().GetString(kProductRegistryKey, "NotShowLaunch"),
               std::optional<std::string>("-1"));
    }
    // Switched off: the next start shows no dialog; Select Task still does.
    AppConfig().ShowLaunch = ShowLaunchSetting();
    QVERIFY(!AppConfig().ShowLaunch);
    TMainForm main(source_.get(), dest_.get());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // A few rounds of events give a launch dialog the chance to appear, if one were going to.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    bool wasTicked = false;
    TModalDriver driver;
    driver.Expect([&](QWidget* widget) {
      auto* start = qobject_cast<TStartTaskDlg*>(widget);
      if (!start) return false;
      // The dialog shows the stored switch ticked; unticking it and rejecting stores "0", so even
      // a cancelled dialog saves the switch.
      wasTicked = start->chkNotShowLaunch->isChecked();
      start->chkNotShowLaunch->setChecked(false);
      start->reject();
      return true;
    });
    main.actSelectTask->trigger();
    QVERIFY(driver.Done());
    QVERIFY(wasTicked);
    QCOMPARE(env_->Settings.Data().GetString(kProductRegistryKey, "NotShowLaunch"), std::optional<std::string>("0"));
  }

  void aRecentFileThatHasGoneLeavesTheList() {
    // Neither file is written, yet only the one that failed to open is removed from the list;
    // "kept" stays.
    const std::string gone = env_->Path("gone.uld");
    const std::string kept = env_->Path("kept.uld");
    TMruList list(kTableSessions);
    list.AddFile(kept);
    list.AddFile(gone);
    TMainForm main(source_.get(), dest_.get());
    bool opened = false;
    main.OnWizardShown = [&](TConvertWizard& w) {
      opened = true;
      w.close();
    };
    QVERIFY(!main.OpenSessionFile("TableToTable", gone));
    QVERIFY(!opened);
    QCOMPARE(env_->Prompter.Messages, std::vector<std::string>{"Session file \"" + gone + "\" does not exist."});
    QCOMPARE(list.Items(), std::vector<std::string>{kept});
  }

  // A session file given at start (corvane FILE) opens in its wizard once
  // logged on, instead of the start dialog.
  void sessionFileGivenAtStartOpensInItsWizard() {
    const std::string file = env_->Path("dept.ulq");
    WriteText(file,
              "[Load]\r\nConvertType=QueryToTable\r\nSourceType=Query\r\nDestType=Table\r\n"
              "SQL=SELECT DEPTNO, DNAME FROM DEPT\r\nDestTable=dept\r\nLoadType=0\r\nErrorsToAllow=2\r\n");
    // The destination table named in the session is created first, so the run has a table to load.
    QCOMPARE(SqliteExec(targetFile_, "CREATE TABLE dept (DEPTNO INTEGER, DNAME TEXT)"), std::string());
    // The start dialog is switched on, so the test shows that the session file takes its place.
    AppConfig().ShowLaunch = true;
    TMainForm main(source_.get(), dest_.get());
    main.SetStartupSessionFile(file);
    QString query;
    int errors = -1;
    main.OnWizardShown = [&](TConvertWizard& w) {
      QCOMPARE(w.CurrentPage(), static_cast<TWizardDlg*>(w.SummaryPage()));
      query = qobject_cast<TOpenQueryDlg*>(w.SourcePage())->edtSql->text();
      errors = w.SummaryPage()->edtErrorsToAllow->value();
      w.close();
    };
    main.show();
    // errors becomes non-negative only in the callback, so the wait ends when the wizard opened
    // with the session.
    bool opened = WaitFor([&] { return errors >= 0; }, 20000);
    // On failure, every message and error report shown is joined into the failure text.
    QVERIFY2(opened, (Join(env_->Prompter.Messages, "; ") + Join(env_->ErrorReports, "; ")).c_str());
    QCOMPARE(query, QString("SELECT DEPTNO, DNAME FROM DEPT"));
    QCOMPARE(errors, 2);
    QVERIFY(QApplication::activeModalWidget() == nullptr);  // no start dialog as well
    // Opening the session adds it to the recent list of query sessions.
    QCOMPARE(TMruList(std::string(kProductRegistryKey) + "\\QuerySessions").Items(), std::vector<std::string>{file});
  }
};

// The .moc include after it is needed because the test class with Q_OBJECT is declared in this
// .cpp file.
QTEST_MAIN(SessionFilesTest)
#include "SessionFiles_test.moc"
