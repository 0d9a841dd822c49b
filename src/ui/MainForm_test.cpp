// The main window end to end: logon through the pair dialog to SQLite files
// (and to the Oracle test server), the object trees, the enable matrix, data
// windows, create and drop table from the tree, tabs, logoff. Screenshots of
// the main windows and dialogs go to <build>/screenshots/.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QPushButton>
#include <QtTest>

#include "app/GlobalStores.h"
#include "db/OracleDBLogonOption.h"
#include "db/access/Connection.h"
#include "schema/DBDictionary.h"
#include "schema/DBObjectFactory.h"
#include "testing/OracleTestServer.h"
#include "testing/Scoped.h"
#include "ui/CreateTableDlg.h"
#include "ui/DBObjectView.h"
#include "ui/DBToDBLogonForm.h"
#include "ui/DialogPrompter.h"
#include "ui/MDIFormManager.h"
#include "ui/MainForm.h"
#include "ui/OracleLogonForm.h"
#include "ui/PanDBGrid.h"
#include "ui/SqlForm.h"
#include "ui/SqlMessageForm.h"
#include "ui/SqliteLogonForm.h"
#include "ui/testing/UiTestSupport.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// Builds the SQLite source used below: DEPT with 4 rows, EMP with 3 rows, and the view EMP_DEPT.
// The tree, row count and data window checks all depend on these contents. The provider option is
// set before Connect, because connecting is when it applies.
void MakeSourceDatabase(const std::string& path) {
  TConnection c("SQLite");
  c.SetDatabase(path);
  c.SetProviderOption("ForceCreateDatabase", "True");
  c.Connect();
  c.ExecSql("create table DEPT (DEPTNO integer primary key, DNAME text, LOC text)");
  c.ExecSql("create table EMP (EMPNO integer primary key, ENAME text, DEPTNO integer)");
  c.ExecSql("insert into DEPT values (10, 'ACCOUNTING', 'NEW YORK'), (20, 'RESEARCH', 'DALLAS'),"
            " (30, 'SALES', 'CHICAGO'), (40, 'OPERATIONS', 'BOSTON')");
  c.ExecSql("insert into EMP values (7369, 'SMITH', 20), (7499, 'ALLEN', 30), (7839, 'KING', 10)");
  c.ExecSql("create view EMP_DEPT as select ENAME, DNAME from EMP join DEPT using (DEPTNO)");
  c.Disconnect();
}

// Converts to a QStringList so that QCOMPARE prints both lists on a mismatch; the order is kept,
// so comparisons also check the tree's order.
QStringList Names(const std::vector<std::string>& names) {
  QStringList list;
  for (const auto& n : names) list << QString::fromStdString(n);
  return list;
}

}  // namespace

class MainFormTest : public QObject {
  Q_OBJECT

 private:
  // Created fresh for each test by init and destroyed by cleanup.
  std::unique_ptr<TUiTestEnv> env_;

  // Logs on through the pair dialog that the window opens when it is shown.
  bool ShowAndLogOn(TMainForm& main, const std::function<void(TDBToDBLogonForm*)>& fill) {
    // The handler returns false for any widget that is not the pair dialog, so other modal windows
    // are not taken for it.
    TModalDriver driver;
    driver.Expect([&](QWidget* w) {
      auto* pair = qobject_cast<TDBToDBLogonForm*>(w);
      if (pair == nullptr) return false;
      fill(pair);
      pair->OkClicked();
      return true;
    });
    // Showing the window opens the logon dialog, which the driver then fills and confirms.
    main.show();
    // The wait ends when the dialog has been handled, the window is logged on and the dialog is
    // hidden; the 20-second limit leaves room for a slow server logon.
    return WaitFor([&] { return driver.Done() && main.LoggedOn() && !main.LogonForm()->isVisible(); },
                   20000);
  }

 private slots:
  void init() { env_ = std::make_unique<TUiTestEnv>(); }
  void cleanup() {
    // Deferred deletions are processed first, while the test environment still exists.
    FlushDeletes();
    env_.reset();
  }

  void sqliteSession() {
    std::string sourceFile = env_->Path("scott.db");
    std::string targetFile = env_->Path("target.db");
    MakeSourceDatabase(sourceFile);
    auto source = TUiTestEnv::MakeFactory("Sqlite");
    auto dest = TUiTestEnv::MakeFactory("Sqlite");
    TScopedFactories scope(source.get(), dest.get());
    std::vector<std::string> opened;
    // URLs are recorded instead of being opened on the desktop; returning true reports success.
    // The opener is cleared again at the end, because the lambda captures a local.
    SetDesktopUrlOpener([&](const QUrl& url) {
      opened.push_back(url.toString().toStdString());
      return true;
    });

    // The window is not yet shown, so no logon has happened and the enable matrix reflects the
    // logged-off state.
    TMainForm main(source.get(), dest.get());
    QCOMPARE(main.windowTitle(), QString("Corvane"));
    // Not logged on: only what needs no database.
    QVERIFY(main.actLogon->isEnabled());
    // Commands that need a database are disabled before logon.
    for (QAction* a : {main.actLogoff, main.actSourceSqlQuery, main.actTargetSqlQuery,
                       main.actOpenSourceSqlFile, main.actOpenTargetSqlFile}) {
      QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    }
    // Commands that need no database stay enabled.
    for (QAction* a : {main.actExit, main.actDBInfo, main.actShowLog, main.actOpenExceptionFile,
                       main.actContent, main.actAbout}) {
      QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    }

    // The screenshot can only be taken inside the callback, while the dialog exists; the result is
    // checked after the logon.
    bool shot = false;
    QVERIFY(ShowAndLogOn(main, [&](TDBToDBLogonForm* pair) {
      auto* s = dynamic_cast<TSqliteLogonForm*>(pair->SourceForm());
      auto* t = dynamic_cast<TSqliteLogonForm*>(pair->DestForm());
      s->edtSqliteFile->setText(QString::fromStdString(sourceFile));
      // Each side connects on its own before the callback returns and OkClicked is pressed.
      s->TestOrConnect();
      t->edtSqliteFile->setText(QString::fromStdString(targetFile));
      t->TestOrConnect();
      shot = SaveScreenshot(pair, "logon-dialog");
    }));
    QVERIFY(shot);

    // The caption separates the two sides with two spaces.
    QCOMPARE(main.windowTitle().toStdString(),
             "Corvane -- Source SQLite: " + sourceFile + "  Target SQLite: " + targetFile);
    QCOMPARE(main.DBTabs()->tabText(0), QString("SQLite (Source)"));
    QCOMPARE(main.DBTabs()->tabText(1), QString("SQLite (Target)"));
    QVERIFY(!main.actLogon->isEnabled());
    QVERIFY(main.actLogoff->isEnabled());
    QVERIFY(main.actSourceSqlQuery->isEnabled());

    TDBObjectView* tree = main.SourceView();
    // SQLite has no schemas: the schema list is hidden and each tree's root shows the file path.
    QVERIFY(!tree->SchemaListVisible());
    QCOMPARE(tree->RootText(), sourceFile);
    QCOMPARE(Names(tree->Tables()), QStringList({"DEPT", "EMP"}));
    QCOMPARE(Names(tree->Views()), QStringList({"EMP_DEPT"}));
    QVERIFY(!main.TargetView()->SchemaListVisible());
    QCOMPARE(main.TargetView()->RootText(), targetFile);
    QVERIFY(main.TargetView()->Tables().empty());

    // "View Table Data" without a table or view selected.
    tree->tree->setCurrentItem(tree->tree->topLevelItem(0)->child(0));
    QVERIFY(!tree->actDropTable->isEnabled());
    tree->actViewData->trigger();
    QCOMPARE(env_->Prompter.Messages.back(), std::string("Please select a SQLite table or view."));

    // A data window on the selected table runs its SELECT at once.
    QVERIFY(tree->SelectObject("DEPT"));
    QVERIFY(tree->actDropTable->isEnabled());
    QCOMPARE(source->GetDictionary().SelectedTable, std::string("DEPT"));
    tree->actViewData->trigger();
    TDBConvertFormManager* forms = main.FormManager();
    QCOMPARE(forms->Count(), 1);
    // The tab is named after the side, the provider and the dictionary's SELECT for DEPT with an
    // empty schema.
    QCOMPARE(forms->TabText(0), "Source SQLite: " + source->GetDictionary().GetSelectSql("", "DEPT"));
    auto* data = qobject_cast<TSqlForm*>(forms->Form(0));
    QVERIFY(data != nullptr);
    QVERIFY(data->ResultPaneVisible());
    // DEPT holds 4 rows from MakeSourceDatabase.
    QCOMPARE(data->SqlGrid->Model()->rowCount(), 4);
    // The condition is never true, so this simply runs the event loop for 100 ms.
    WaitFor([] { return false; }, 100);  // let the window lay itself out
    QVERIFY(SaveScreenshot(&main, "main-window"));

    // An SQL window on the target with a result.
    TSqlForm* sql = main.NewTargetSqlQuery();
    QVERIFY(sql != nullptr);
    QCOMPARE(QString::fromStdString(forms->TabText(1)), QString("Target SQLite: Query"));
    // Three statements in one run; only the final SELECT fills the grid, with the 2 rows just
    // inserted.
    sql->SetSqlText("create table NOTES (ID integer, TXT text);\n"
                    "insert into NOTES values (1, 'first'), (2, 'second');\n"
                    "select * from NOTES");
    sql->Run();
    QVERIFY(sql->ResultPaneVisible());
    QCOMPARE(sql->SqlGrid->Model()->rowCount(), 2);
    QVERIFY(SaveScreenshot(&main, "sql-window"));

    // Create a table from the target tree: the dialog, then the outcome.
    TDBObjectView* target = main.TargetView();
    // NOTES was made through the SQL window, so the tree shows it only after a refresh.
    target->actRefresh->trigger();
    QCOMPARE(Names(target->Tables()), QStringList({"NOTES"}));
    // The two expectations are handled in order: first the create dialog, then the message that
    // reports the outcome.
    TModalDriver driver;
    std::string outcome;
    driver.Expect([&](QWidget* w) {
      auto* dlg = qobject_cast<TCreateTableDlg*>(w);
      if (dlg == nullptr) return false;
      dlg->edtTableName->setText("CUSTOMER");
      dlg->AddColumnRow("ID", "INTEGER", "", true, true);
      dlg->AddColumnRow("NAME", "TEXT", "");
      dlg->AddIndexRow("IX_CUSTOMER_NAME", "NAME", "NON_UNIQUE");
      SaveScreenshot(dlg, "create-table-dialog");
      dlg->OKBtn->click();
      return true;
    });
    driver.Expect([&](QWidget* w) {
      auto* message = qobject_cast<TSqlMessageForm*>(w);
      if (message == nullptr) return false;
      outcome = message->Message();
      message->btnClose->click();
      return true;
    });
    // The trigger returns only after both modal windows have been handled, so outcome is already
    // set.
    target->actCreateTable->trigger();
    QCOMPARE(outcome, std::string("Table created."));
    QCOMPARE(Names(target->Tables()), QStringList({"CUSTOMER", "NOTES"}));

    // View Table Struct shows it read-only.
    QVERIFY(target->SelectObject("CUSTOMER"));
    // These start at values that make the checks fail if the dialog never appears.
    int rows = -1;
    bool viewOnly = false;
    driver.Expect([&](QWidget* w) {
      auto* dlg = qobject_cast<TCreateTableDlg*>(w);
      if (dlg == nullptr) return false;
      rows = dlg->grdColumns->rowCount();
      viewOnly = dlg->ViewOnly();
      dlg->OKBtn->click();
      return true;
    });
    target->actViewStruct->trigger();
    // The dialog shows the 2 columns just created, ID and NAME.
    QCOMPARE(rows, 2);
    QVERIFY(viewOnly);

    // Drop it: the question names the table; "No" keeps it.
    env_->Prompter.ConfirmAnswers = {TPromptAnswer::No, TPromptAnswer::Yes};
    target->actDropTable->trigger();
    QCOMPARE(env_->Prompter.Questions.back(), std::string("Drop table CUSTOMER?"));
    QCOMPARE(Names(target->Tables()), QStringList({"CUSTOMER", "NOTES"}));
    target->actDropTable->trigger();
    QCOMPARE(Names(target->Tables()), QStringList({"NOTES"}));

    // Tabs: three windows; rename; closing the first activates the last.
    main.NewSourceSqlQuery();
    QCOMPARE(forms->Count(), 3);
    // The whitespace-only answer leaves the tab name unchanged; the second answer renames it.
    env_->Prompter.InputAnswers = {std::string("   "), std::string("Mine")};
    forms->AskRename(1);
    QCOMPARE(env_->Prompter.Inputs.back().Caption, std::string("Rename Tab Name"));
    // The rename prompt is prefilled with the current tab name.
    QCOMPARE(env_->Prompter.Inputs.back().Value, std::string("Target SQLite: Query"));
    QCOMPARE(QString::fromStdString(forms->TabText(1)), QString("Target SQLite: Query"));
    forms->AskRename(1);
    QCOMPARE(QString::fromStdString(forms->TabText(1)), QString("Mine"));
    // Renaming also sets the window title.
    QCOMPARE(forms->Form(1)->windowTitle(), QString("Mine"));
    forms->Activate(0);
    // Closing tab 0 while it is active moves activation to the last tab; the source query moves
    // from index 2 to index 1.
    forms->Close(0);
    // The closed window is deleted later; processing deletions first makes the count exact.
    FlushDeletes();
    QCOMPARE(forms->Count(), 2);
    QCOMPARE(forms->ActiveIndex(), 1);
    QCOMPARE(QString::fromStdString(forms->TabText(1)), QString("Source SQLite: Query"));
    QCOMPARE(main.FormManager()->Area()->activeSubWindow()->widget(), forms->Form(1));

    // Database information and the exception file.
    main.actOpenExceptionFile->trigger();
    QVERIFY(QString::fromStdString(env_->Prompter.Messages.back()).contains("exception.log"));
    WriteFileBytes(TMainForm::ExceptionFileName(), "[x] [error]\tboom\r\n");
    main.actOpenExceptionFile->trigger();
    QCOMPARE(opened.back(), "file://" + TMainForm::ExceptionFileName());
    QVERIFY(QString::fromStdString(TMainForm::ExceptionFileName()).endsWith("/Corvane/exception.log"));

    // Logoff: windows closed, trees empty, caption, commands.
    QVERIFY(main.Logoff());
    FlushDeletes();
    QCOMPARE(forms->Count(), 0);
    QVERIFY(forms->Pager()->isHidden());
    QCOMPARE(main.windowTitle(), QString("Corvane -- Not Logged On"));
    QVERIFY(main.SourceView()->Tables().empty());
    QVERIFY(!main.SourceView()->actRefresh->isEnabled());
    QVERIFY(main.actLogon->isEnabled());
    QVERIFY(!main.actSourceSqlQuery->isEnabled());
    // Logoff also disconnects the source connection.
    QVERIFY(!source->GetConnection().Connected());
    SetDesktopUrlOpener(nullptr);
  }

  // While a script runs in a tab, Logoff is disabled and closing the main
  // window waits for the end of the run.
  void runningScriptHoldsLogoffAndClose() {
    std::string sourceFile = env_->Path("a.db");
    MakeSourceDatabase(sourceFile);
    auto source = TUiTestEnv::MakeFactory("Sqlite");
    auto dest = TUiTestEnv::MakeFactory("Sqlite");
    TScopedFactories scope(source.get(), dest.get());
    // Held in a unique_ptr so that the window can be destroyed explicitly once it has hidden.
    auto main = std::make_unique<TMainForm>(source.get(), dest.get());
    QVERIFY(ShowAndLogOn(*main, [&](TDBToDBLogonForm* pair) {
      dynamic_cast<TSqliteLogonForm*>(pair->SourceForm())->edtSqliteFile->setText(QString::fromStdString(sourceFile));
      pair->SourceForm()->TestOrConnect();
      dynamic_cast<TSqliteLogonForm*>(pair->DestForm())->edtSqliteFile->setText(QString::fromStdString(env_->Path("b.db")));
      pair->DestForm()->TestOrConnect();
    }));
    TSqlForm* sql = main->NewSourceSqlQuery();
    std::string script = "create table BIG (N integer);\n";
    for (int i = 0; i < 1000; ++i) script += "insert into BIG values (" + std::to_string(i) + ");\n";
    sql->SetSqlText(script);
    struct TPump : IIdlePump {
      std::function<void()> fn;
      void ProcessMessages() override { fn(); }
    } pump;
    TScopedIdlePump scopePump(&pump);
    bool checked = false;
    // Runs inside the script run: Logoff must be disabled, and close must leave the window
    // visible.
    pump.fn = [&] {
      checked = true;
      QVERIFY(!main->actLogoff->isEnabled());
      main->close();
      QVERIFY(main->isVisible());
    };
    sql->Run();
    // Proves that the pump ran at least once during the run.
    QVERIFY(checked);
    // The close that was held back completes after the run, and the window hides.
    QVERIFY(WaitFor([&] { return !main->isVisible(); }));
    main.reset();
  }

  void oracleLogonShowsScottsTables() {
    // Fails instead of skipping when the Oracle provider is not registered.
    QVERIFY2(TUiTestEnv::OracleAvailable(), "the Oracle provider and dictionary are not registered");
    std::unique_ptr<OracleTestServer> started;
    // A server that cannot start fails the test with its own message; the unique_ptr keeps the
    // server alive until the test ends.
    try {
      started = std::make_unique<OracleTestServer>();
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    OracleTestServer& server = *started;
    auto source = TUiTestEnv::MakeFactory("Oracle");
    auto dest = TUiTestEnv::MakeFactory("Sqlite");
    TScopedFactories scope(source.get(), dest.get());
    TMainForm main(source.get(), dest.get());
    QVERIFY(ShowAndLogOn(main, [&](TDBToDBLogonForm* pair) {
      auto* o = dynamic_cast<TOracleLogonForm*>(pair->SourceForm());
      // Connects over TCP/IP to the local test server on its own port, to service FREEPDB1 as
      // scott.
      o->SetProtocol(kTcpIpConnect);
      o->edtServer->setText("127.0.0.1");
      o->edtPort->setText(QString::number(server.Port()));
      o->edtDatabase->setText("FREEPDB1");
      o->edtUsername->setText("scott");
      o->edtPassword->setText("tiger");
      o->TestOrConnect();
      SaveScreenshot(pair, "logon-dialog-oracle");
      auto* t = dynamic_cast<TSqliteLogonForm*>(pair->DestForm());
      t->edtSqliteFile->setText(QString::fromStdString(env_->Path("ora-target.db")));
      t->TestOrConnect();
    }));
    TDBObjectView* tree = main.SourceView();
    // Oracle has schemas, so the list is visible; the current schema is compared in upper case.
    QVERIFY(tree->SchemaListVisible());
    QCOMPARE(tree->cbbSchema->currentText().toUpper(), QString("SCOTT"));
    QStringList tables = Names(tree->Tables());
    // Checked with contains, because the schema may hold more tables than these two.
    QVERIFY2(tables.contains("EMP") && tables.contains("DEPT"), qPrintable(tables.join(",")));
    QCOMPARE(main.DBTabs()->tabText(0), QString("Oracle (Source)"));
    QVERIFY(tree->SelectObject("EMP"));
    tree->actViewData->trigger();
    auto* data = qobject_cast<TSqlForm*>(main.FormManager()->Form(0));
    QVERIFY(data != nullptr);
    // Only the columns are checked, since the Oracle table's row count is not fixed here.
    QCOMPARE(data->SqlGrid->Model()->columnCount() > 0, true);
    QVERIFY(data->ResultPaneVisible());
    SaveScreenshot(&main, "main-window-oracle");
    QVERIFY(main.Logoff());
  }
};

QTEST_MAIN(MainFormTest)
#include "MainForm_test.moc"
