// The one-table wizards end to end against the Oracle test server, copying
// into temporary SQLite files: every page filled as a user fills it (with a
// screenshot), the Next gates, New Table, the field map following the
// destination, runs with Append, Update and Upsert, Stop during a long run,
// and the main window's entries. Results are read back with SQL.
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <fstream>
#include <functional>

#include "app/GlobalStores.h"
#include "app/Platform.h"
#include "dataflow/ConvertClassInit.h"
#include "db/DBLogon.h"
#include "schema/DBObjectFactory.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "engine/ConvertSession.h"
#include "dataflow/DBConvertObjectFactory.h"
#include "engine/DBToDBSessionObjectFactory.h"
#include "model/DestSetOptions.h"
#include "model/SourceSetOptions.h"
#include "model/TableDestOptions.h"
#include "testing/OracleTestServer.h"
#include "engine/ProgressConvertOutputer.h"
#include "ui/ConvertSessionExecuteController.h"
#include "ui/ConvertSessionViewConfiguration.h"
#include "ui/ConvertWizard.h"
#include "ui/CreateTableDlg.h"
#include "ui/DBObjectView.h"
#include "ui/FieldMapController.h"
#include "ui/GUIProgressMonitor.h"
#include "ui/PanDBGrid.h"
#include "ui/SqlForm.h"
#include "ui/MainForm.h"
#include "ui/OpenQueryDlg.h"
#include "ui/OpenTableDlg.h"
#include "ui/OutputDlg.h"
#include "ui/PreviewSummaryDlg.h"
#include "ui/SetTableDlg.h"
#include "ui/SqlMessageForm.h"
#include "ui/testing/UiTestSupport.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// Passed to the test server's command line as the value after "--rows".
constexpr int kBigRows = 200000;
// The stop test expects exactly this many rows in the target table after Stop.
constexpr int kStopAtRows = 5500;

// The conversion page's progress display, pressing a button (through
// `atRows`) once the display has counted so many rows.
class TStopAtRows : public TGUIProgressMonitor {
 public:
  TStopAtRows(int64_t rows, std::function<void()> atRows) : rows_(rows), atRows_(std::move(atRows)) {}
  // The base display is updated first. atRows_ is moved out and cleared before it is called, so it
  // fires at most once, even if the press leads to more Progress calls.
  void Progress(int64_t n) override {
    TGUIProgressMonitor::Progress(n);
    if (n >= rows_ && atRows_) {
      auto press = std::move(atRows_);
      atRows_ = nullptr;
      press();
    }
  }

 private:
  int64_t rows_;
  std::function<void()> atRows_;
};

// Runs a check every time the running conversion lets the interface breathe.
class TProbePump : public IIdlePump {
 public:
  // Counts the call before the probe runs, so a probe can act on a given call number; then lets Qt
  // handle pending events so the window keeps updating during a run.
  void ProcessMessages() override {
    ++Calls;
    if (OnPump) OnPump();
    QCoreApplication::processEvents();
  }
  std::function<void()> OnPump;
  int Calls = 0;
};

// Returns each result row as one string with its fields joined by '|'; for instance, the two
// values 7369 and SMITH become "7369|SMITH".
QStringList Column(TConnection& c, const std::string& sql) {
  TQuery q(c);
  q.SetSql(sql);
  q.Open();
  QStringList values;
  while (!q.Eof()) {
    QStringList row;
    for (int i = 0; i < q.FieldCount(); ++i) row << QString::fromStdString(q.AsString(i));
    values << row.join("|");
    q.Next();
  }
  return values;
}

}  // namespace

class ConvertWizardTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<OracleTestServer> server_;
  std::unique_ptr<TUiTestEnv> env_;
  std::unique_ptr<TDBObjectFactory> source_;
  std::unique_ptr<TDBObjectFactory> dest_;
  std::unique_ptr<TDBConvertObjectFactory> sourceConvert_;
  std::unique_ptr<TDBConvertObjectFactory> destConvert_;
  std::unique_ptr<TDBToDBSessionObjectFactory> sessions_;
  TProbePump pump_;
  std::unique_ptr<TScopedIdlePump> pumpScope_;
  int destNumber_ = 0;

  TConnection& Dest() { return dest_->GetConnection(); }

  // A fresh SQLite file as the target, with the statements run on it.
  void NewTarget(const std::vector<std::string>& sql = {}) {
    // The counter never resets, so every NewTarget call in a test writes to a file of its own.
    std::string file = env_->Path("target" + std::to_string(++destNumber_) + ".db");
    // The old connection is closed before the factory that holds it is replaced.
    if (dest_ && dest_->GetConnection().Connected()) dest_->GetConnection().Disconnect();
    std::ofstream(file).flush();  // an empty file is an empty SQLite database
    dest_ = TUiTestEnv::MakeFactory("Sqlite");
    QVERIFY(dest_->GetDBLogon().LogonByCmdLine(TStringList{"sqlite_database=" + file}));
    destConvert_ = std::make_unique<TDBConvertObjectFactory>(&dest_->GetConnection());
    // The wizard finds its destination through these globals, so they must point at the new
    // factory before a wizard is made.
    DestDBObjectFactory = dest_.get();
    DestDBConvertObjectFactory = destConvert_.get();
    for (const auto& s : sql) Dest().ExecSql(s);
  }

  std::unique_ptr<T1To1Wizard> NewWizard(const std::string& type) {
    // Shown without a modal loop so the test can drive it; the result of the exposure wait is
    // ignored.
    auto wizard = std::make_unique<T1To1Wizard>(type);
    wizard->ShowWizard();
    [[maybe_unused]] bool exposed = QTest::qWaitForWindowExposed(wizard.get());
    return wizard;
  }

  static TOpenTableDlg* SourceTablePage(TConvertWizard& w) { return qobject_cast<TOpenTableDlg*>(w.SourcePage()); }
  static TSetTableDlg* DestPage(TConvertWizard& w) { return qobject_cast<TSetTableDlg*>(w.DestPage()); }

  static void Choose(QComboBox* list, const QString& text) {
    // MatchFixedString is case-insensitive, so "dept" finds a "DEPT" entry; a missing text fails
    // the test.
    int index = list->findText(text, Qt::MatchFixedString);
    QVERIFY2(index >= 0, qPrintable(text + " is not in " + list->objectName()));
    list->setCurrentIndex(index);
  }

  // "New Table" on the destination page, accepting the proposed table.
  void CreateTableFromSource(TConvertWizard& w, const std::string& screenshot = "") {
    // The driver answers dialogs in the order they appear: first the New Table dialog, accepted
    // with OK, then the next dialog of any other kind, accepted as well.
    TModalDriver driver;
    driver.Expect([&](QWidget* widget) {
      auto* dialog = qobject_cast<TCreateTableDlg*>(widget);
      if (!dialog) return false;
      if (!screenshot.empty()) SaveScreenshot(dialog, screenshot);
      dialog->OKBtn->click();
      return true;
    });
    driver.Expect([](QWidget* widget) {
      auto* form = qobject_cast<QDialog*>(widget);
      if (!form || qobject_cast<TCreateTableDlg*>(widget)) return false;
      form->accept();
      return true;
    });
    // The click opens the dialogs; Done checks that both expectations were met.
    DestPage(w)->btnNewTable->click();
    QVERIFY(driver.Done());
  }

  // Next on each page until the conversion page has run.
  void Run(TConvertWizard& w) {
    // Works from the destination or summary page. The summary's Next runs the whole conversion
    // before click returns, so the wizard is no longer running afterwards.
    if (w.CurrentPage() == w.DestPage()) w.DestPage()->btnNext->click();
    QCOMPARE(w.CurrentPage(), static_cast<TWizardDlg*>(w.SummaryPage()));
    w.SummaryPage()->btnNext->click();
    QCOMPARE(w.CurrentPage(), static_cast<TWizardDlg*>(w.ConvertPage()));
    QVERIFY(!w.Running());
  }

  QString Output(TConvertWizard& w) { return w.ConvertPage()->memOutput->toPlainText(); }

 private slots:
  void initTestCase() {
    QVERIFY2(TUiTestEnv::OracleAvailable(), "the Oracle provider and dictionary are not registered");
    // One server serves the whole test case; the session factory goes into the global the wizard
    // reads.
    server_ = std::make_unique<OracleTestServer>(std::vector<std::string>{"--rows", std::to_string(kBigRows)});
    RegisterOracleConvertClasses();
    RegisterSqliteConvertClasses();
    InstallConversionEngine();
    sessions_ = std::make_unique<TDBToDBSessionObjectFactory>();
    SessionObjectFactory = sessions_.get();
  }

  void cleanupTestCase() {
    // The globals are cleared, so nothing points at factories destroyed with the test object.
    SessionObjectFactory = nullptr;
    SourceDBObjectFactory = DestDBObjectFactory = nullptr;
    SourceDBConvertObjectFactory = DestDBConvertObjectFactory = nullptr;
  }

  void init() {
    // Each test gets a fresh environment, source logon and target file, and a pump with no probe
    // and a zero call count.
    env_ = std::make_unique<TUiTestEnv>();
    source_ = TUiTestEnv::MakeFactory("Oracle");
    QVERIFY(source_->GetDBLogon().LogonByCmdLine(
        TStringList{"oracle_username=scott", "oracle_password=tiger",
                    "oracle_database=" + server_->HostPortName()}));
    sourceConvert_ = std::make_unique<TDBConvertObjectFactory>(&source_->GetConnection());
    SourceDBObjectFactory = source_.get();
    SourceDBConvertObjectFactory = sourceConvert_.get();
    NewTarget();
    pump_.OnPump = nullptr;
    pump_.Calls = 0;
    pumpScope_ = std::make_unique<TScopedIdlePump>(&pump_);
  }

  void cleanup() {
    // The pump scope is dropped and deferred deletes are flushed while the factories still exist.
    pumpScope_.reset();
    FlushDeletes();
    sourceConvert_.reset();
    destConvert_.reset();
    source_.reset();
    dest_.reset();
    env_.reset();
  }

  void tableToTableIntoANewTable() {
    auto w = NewWizard("TableToTable");
    TOpenTableDlg* page = SourceTablePage(*w);
    QVERIFY(page != nullptr);
    // The window title is the caption of the page shown.
    QCOMPARE(w->windowTitle(), QString("Source"));
    QVERIFY(page->btnBack->isHidden());
    QCOMPARE(page->cbbSourceSchema->currentText().toUpper(), QString("SCOTT"));
    Choose(page->cbbSourceTable, "EMP");
    QCOMPARE(page->grdData->columnCount(), 8);
    QCOMPARE(page->grdData->rowCount(), 10);
    QCOMPARE(page->grdData->horizontalHeaderItem(1)->text(), QString("ENAME"));
    SaveScreenshot(w.get(), "wizard-source-table");
    page->btnNext->click();

    TSetTableDlg* dest = DestPage(*w);
    QCOMPARE(w->CurrentPage(), static_cast<TWizardDlg*>(dest));
    QCOMPARE(w->windowTitle(), QString("Target"));
    // The schema label is hidden for the SQLite target.
    QVERIFY(dest->lblDestSchema->isHidden());  // SQLite has no schemas
    QCOMPARE(dest->cbbDestTable->count(), 0);
    CreateTableFromSource(*w, "wizard-new-table");
    // New Table proposes a table named after the source table, with one field per source column.
    QCOMPARE(dest->cbbDestTable->currentText().toUpper(), QString("EMP"));
    QCOMPARE(dest->grdFields->rowCount(), 8);
    auto* map = dynamic_cast<TTableFieldMapController*>(&w->Configuration().FieldMap());
    TFieldMapRows rows = map->GridRows();
    // Each proposed destination field carries the source field's name, compared without case.
    for (const auto& row : rows) QCOMPARE(QString::fromStdString(row.DestField).toUpper(), QString::fromStdString(row.SourceField));
    QCOMPARE(rows[4].SourceField, std::string("HIREDATE"));
    QVERIFY2(!rows[4].Format.empty(), "HIREDATE has a date format suggestion");
    QCOMPARE(rows[1].Format, std::string());
    SaveScreenshot(w.get(), "wizard-dest-table");
    dest->btnNext->click();

    TSummaryDlg* summary = w->SummaryPage();
    QCOMPARE(w->CurrentPage(), static_cast<TWizardDlg*>(summary));
    QVERIFY(summary->memSummary->toPlainText().startsWith("From : "));
    QVERIFY(summary->memSummary->toPlainText().contains("To : "));
    QCOMPARE(summary->grdPreview->horizontalHeaderItem(4)->text().toUpper(), QString("HIREDATE"));
    QCOMPARE(summary->cbbConvertRows->currentText(), QString("All"));
    QVERIFY(summary->edtConvertRows->isHidden() && summary->lblSkipRows->isHidden());
    QCOMPARE(summary->edtErrorsToAllow->value(), 0);
    QVERIFY(summary->edtLogFile->text().endsWith(".log"));
    SaveScreenshot(w.get(), "wizard-summary");

    // During the run only Stop works.
    bool checked = false;
    // The probe runs on every idle call during the run, and checked proves it ran at least once.
    pump_.OnPump = [&] {
      TConvertDlg* run = w->ConvertPage();
      checked = true;
      QVERIFY(run->btnStop->isEnabled());
      QVERIFY(!run->btnBack->isEnabled() && !run->btnClose->isEnabled() && !run->btnView->isEnabled());
      QVERIFY(w->Running());
    };
    // click returns only when the run has finished.
    summary->btnNext->click();
    pump_.OnPump = nullptr;
    QVERIFY(checked);
    TConvertDlg* run = w->ConvertPage();
    QCOMPARE(w->CurrentPage(), static_cast<TWizardDlg*>(run));
    QVERIFY2(w->LastRunSucceeded(), qPrintable(Output(*w)));
    QCOMPARE(run->lblPercent->text(), QString("100 %"));
    QVERIFY(Output(*w).startsWith("Converting..."));
    QVERIFY(run->lblMessage->text().startsWith("14 records,"));
    QVERIFY(run->btnClose->isEnabled() && run->btnBack->isEnabled() && !run->btnStop->isEnabled());
    SaveScreenshot(w.get(), "wizard-convert");

    // The target must hold every source row, with values read back through SQL.
    QCOMPARE(Column(Dest(), "SELECT COUNT(*) FROM EMP"), QStringList({"14"}));
    QCOMPARE(Column(Dest(), "SELECT EMPNO, ENAME, JOB, MGR, SAL, COMM, DEPTNO FROM EMP WHERE EMPNO IN (7369, 7654) ORDER BY EMPNO"),
             QStringList({"7369|SMITH|CLERK|7902|800||20", "7654|MARTIN|SALESMAN|7698|1250|1400|30"}));
    QStringList hired = Column(Dest(), "SELECT HIREDATE FROM EMP WHERE EMPNO = 7369");
    QVERIFY2(hired.size() == 1 && hired[0].startsWith("1980-12-17"), qPrintable(hired.join(",")));

    // View: the destination rows, in a grid that edits them.
    TModalDriver viewer;
    int viewedRows = -1;
    QString viewedColumn, editReason = "not shown";
    viewer.Expect([&](QWidget* widget) {
      auto* form = qobject_cast<TSqlForm*>(widget);
      if (!form) return false;
      viewedRows = form->SqlGrid->Model()->rowCount();
      viewedColumn = QString::fromStdString(form->SqlGrid->Model()->Fields().at(1).Name).toUpper();
      editReason = QString::fromStdString(form->SqlGrid->EditReason());
      form->close();
      return true;
    });
    // The view opens a SQL form; the driver reads it, closes it, and the checks follow.
    run->btnView->click();
    QVERIFY(viewer.Done());
    QCOMPARE(viewedRows, 14);
    QCOMPARE(viewedColumn, QString("ENAME"));
    QCOMPARE(editReason, QString());

    // After a finished run, Close is enabled and hides the wizard.
    run->btnClose->click();
    QVERIFY(!w->isVisible());
  }

  void queryToTableAppendsUpdatesAndUpserts() {
    NewTarget({"CREATE TABLE pay (EMPNO INTEGER PRIMARY KEY, ENAME TEXT, TOTAL REAL)"});
    auto w = NewWizard("QueryToTable");
    auto* page = qobject_cast<TOpenQueryDlg*>(w->SourcePage());
    QVERIFY(page != nullptr);
    // Next with no query is a gate: one message appears and the source page stays.
    page->btnNext->click();
    QCOMPARE(env_->Prompter.Messages, std::vector<std::string>{"Please input query."});
    QCOMPARE(w->CurrentPage(), w->SourcePage());
    page->edtSql->setText("SELECT EMPNO, ENAME, SAL * 2 AS TOTAL\nFROM EMP\nWHERE DEPTNO = 30");
    page->btnGetFields->click();
    QCOMPARE(page->grdData->columnCount(), 3);
    QCOMPARE(page->grdData->rowCount(), 6);
    SaveScreenshot(w.get(), "wizard-source-query");
    page->btnNext->click();
    TSetTableDlg* dest = DestPage(*w);
    Choose(dest->cbbDestTable, "pay");
    auto* map = dynamic_cast<TTableFieldMapController*>(&w->Configuration().FieldMap());
    TFieldMapRows rows = map->GridRows();
    QCOMPARE(rows.size(), size_t(3));
    QCOMPARE(rows[2].DestField, std::string("TOTAL"));
    Run(*w);
    QVERIFY2(w->LastRunSucceeded(), qPrintable(Output(*w)));
    // Department 30 gives six rows, and 18800 is twice their salary total, so those salaries sum
    // to 9400.
    QCOMPARE(Column(Dest(), "SELECT COUNT(*), CAST(SUM(TOTAL) AS INTEGER) FROM pay"), QStringList({"6|18800"}));

    // Back to the query: triple the pay, and write it by key.
    w->ConvertPage()->btnBack->click();
    w->SummaryPage()->btnBack->click();
    dest->btnBack->click();
    QCOMPARE(w->CurrentPage(), w->SourcePage());
    page->edtSql->setText("SELECT EMPNO, ENAME, SAL * 3 AS TOTAL FROM EMP WHERE DEPTNO = 30");
    page->btnGetFields->click();
    page->btnNext->click();
    // Update needs a key; choosing Update shows the key list, led by EMPNO.
    Choose(dest->cbbLoadType, "Update");
    QVERIFY(dest->cbbUpdateKey->isVisible() && dest->lblUpdateKey->isVisible());
    QCOMPARE(dest->cbbUpdateKey->itemText(0), QString("EMPNO"));
    Choose(dest->cbbUpdateKey, "EMPNO");
    SaveScreenshot(w.get(), "wizard-dest-update-key");
    Run(*w);
    QVERIFY2(w->LastRunSucceeded(), qPrintable(Output(*w)));
    // The same six rows are updated in place: 9400 * 3 = 28200, and the count stays 6.
    QCOMPARE(Column(Dest(), "SELECT COUNT(*), CAST(SUM(TOTAL) AS INTEGER) FROM pay"), QStringList({"6|28200"}));

    // Upsert: departments 20 and 30, the five of 20 are new.
    w->ConvertPage()->btnBack->click();
    w->SummaryPage()->btnBack->click();
    dest->btnBack->click();
    page->edtSql->setText("SELECT EMPNO, ENAME, SAL AS TOTAL FROM EMP WHERE DEPTNO IN (20, 30)");
    page->btnGetFields->click();
    page->btnNext->click();
    Choose(dest->cbbLoadType, "Upsert");
    Choose(dest->cbbUpdateKey, "EMPNO");
    Run(*w);
    QVERIFY2(w->LastRunSucceeded(), qPrintable(Output(*w)));
    // Upsert rewrites department 30's six rows to plain salary (9400) and inserts the five rows of
    // department 20, giving 11 rows; 20275 - 9400 = 10875 is department 20's total.
    QCOMPARE(Column(Dest(), "SELECT COUNT(*), CAST(SUM(TOTAL) AS INTEGER) FROM pay"), QStringList({"11|20275"}));
    // An inserted row keeps its plain salary.
    QCOMPARE(Column(Dest(), "SELECT ENAME, CAST(TOTAL AS INTEGER) FROM pay WHERE EMPNO = 7369"), QStringList({"SMITH|800"}));
  }

  void stopEndsALongRun() {
    auto w = NewWizard("TableToTable");
    Choose(SourceTablePage(*w)->cbbSourceTable, "BIG");
    w->SourcePage()->btnNext->click();
    CreateTableFromSource(*w);
    w->DestPage()->btnNext->click();
    TConvertDlg* run = w->ConvertPage();
    bool refused = false;
    pump_.OnPump = [&] {
      // By the second idle call the run is under way; every way out is tried, and the wizard must
      // still show the running convert page.
      if (pump_.Calls == 2) {
        // Neither closing nor Escape nor Back ends a running conversion.
        w->close();
        QTest::keyClick(w.get(), Qt::Key_Escape);
        run->btnBack->click();
        refused = w->isVisible() && w->CurrentPage() == run && w->Running();
      }
    };
    // Stop is pressed once several commits of 1,000 rows are in the file:
    // from the progress display, when it shows the row count.
    bool stopPressed = false;
    auto monitor = std::make_unique<TStopAtRows>(kStopAtRows, [&] {
      QVERIFY(run->btnStop->isEnabled());
      run->btnStop->click();
      stopPressed = true;
    });
    // The monitor takes the convert page's progress controls in place of the outputer's own
    // display; the output callback clears the box on null and appends every other line.
    monitor->SetControls(run->pbConvert, run->lblMessage, run->lblPercent, run->lblNotify);
    QPlainTextEdit* box = run->memOutput;
    w->Configuration().Convert().Outputer().SetControls(std::move(monitor), [box](const std::string* line) {
      if (line == nullptr) {
        box->clear();
      } else {
        box->appendPlainText(QString::fromStdString(*line));
      }
    });
    // Returns only after the stopped run has ended.
    w->SummaryPage()->btnNext->click();
    pump_.OnPump = nullptr;
    QVERIFY(refused);
    QVERIFY(stopPressed);
    QVERIFY(!w->Running());
    QString output = Output(*w);
    QVERIFY2(output.count("Stopped") >= 1, qPrintable(output));
    QCOMPARE(QApplication::applicationDisplayName(), QString("CorvaneConvert Stop"));
    // The row in hand when Stop came is the last one written.
    QStringList count = Column(Dest(), "SELECT COUNT(*) FROM BIG");
    int copied = count.value(0).toInt();
    QCOMPARE(copied, kStopAtRows);
    QVERIFY2(run->lblMessage->text().startsWith(QString::number(copied) + " records,"),
             qPrintable(run->lblMessage->text() + " / " + count.join(",")));
    SaveScreenshot(w.get(), "wizard-convert-stopped");
    QVERIFY(run->btnClose->isEnabled());
    run->btnClose->click();
    QVERIFY(!w->isVisible());
  }

  // Each gate: what the page holds, the message shown and the page that stays.
  void nextGates_data() {
    // Each row drives one pass of nextGates: source table, destination choice, load type, update
    // key, one grid edit, and the message and page expected.
    QTest::addColumn<QString>("table");      // source table
    QTest::addColumn<QString>("destTable");  // "" leaves none chosen
    QTest::addColumn<QString>("loadType");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("edit");       // grid edit: "untick:all", "field:r=NAME", "untick:r"
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("page");       // "source", "dest", "summary"
    QTest::newRow("no source table") << "" << "" << "Append" << "" << "" << "choice or input table name" << "source";
    QTest::newRow("no destination table") << "DEPT" << "" << "Append" << "" << "" << "select table name" << "dest";
    QTest::newRow("update without key") << "DEPT" << "dept" << "Update" << "" << "" << "select update key" << "dest";
    QTest::newRow("nothing ticked") << "DEPT" << "dept" << "Append" << "" << "untick:all"
                                    << "please select table fields." << "dest";
    // "field:2=" empties row 2's destination field; row numbers in edit strings count from 1.
    QTest::newRow("row without field") << "DEPT" << "dept" << "Append" << "" << "field:2="
                                       << "please config field #2" << "dest";
    QTest::newRow("field twice") << "DEPT" << "dept" << "Append" << "" << "field:3=DNAME"
                                 << "field #3 should not same as field #2 please change it." << "dest";
    // Unticking row 1 leaves the DEPTNO key without a mapped field.
    QTest::newRow("key not mapped") << "DEPT" << "dept" << "Upsert" << "DEPTNO" << "untick:1"
                                    << "Please check Update Key: DEPTNO" << "dest";
    QTest::newRow("all set") << "DEPT" << "dept" << "Upsert" << "DEPTNO" << "" << "" << "summary";
  }
  void nextGates() {
    QFETCH(QString, table);
    QFETCH(QString, destTable);
    QFETCH(QString, loadType);
    QFETCH(QString, key);
    QFETCH(QString, edit);
    QFETCH(QString, message);
    QFETCH(QString, page);
    NewTarget({"CREATE TABLE dept (DEPTNO INTEGER PRIMARY KEY, DNAME TEXT, LOC TEXT)"});
    auto w = NewWizard("TableToTable");
    if (!table.isEmpty()) Choose(SourceTablePage(*w)->cbbSourceTable, table);
    w->SourcePage()->btnNext->click();
    if (page != "source") {
      TSetTableDlg* dest = DestPage(*w);
      QCOMPARE(w->CurrentPage(), static_cast<TWizardDlg*>(dest));
      // The same-named destination table is chosen for the source table.
      QCOMPARE(dest->cbbDestTable->currentText(), QString("dept"));
      // Index -1 clears the choice.
      if (destTable.isEmpty()) dest->cbbDestTable->setCurrentIndex(-1);
      Choose(dest->cbbLoadType, loadType);
      if (!key.isEmpty()) Choose(dest->cbbUpdateKey, key);
      auto* map = dynamic_cast<TTableFieldMapController*>(&w->Configuration().FieldMap());
      if (edit == "untick:all") dest->btnSelectNone->click();
      if (edit.startsWith("untick:") && edit != "untick:all") {
        // The edit string counts rows from 1, and the grid from 0.
        dest->grdFields->item(edit.mid(7).toInt() - 1, fgInclude)->setCheckState(Qt::Unchecked);
      }
      if (edit.startsWith("field:")) {
        QStringList p = edit.mid(6).split('=');
        map->ChooseField(p[0].toInt() - 1, p[1].toStdString());
      }
      dest->btnNext->click();
    }
    // A gate that passes must leave the prompter empty; a failing gate must leave exactly one
    // message.
    if (message.isEmpty()) {
      QVERIFY(env_->Prompter.Messages.empty());
    } else {
      QCOMPARE(env_->Prompter.Messages, std::vector<std::string>{message.toStdString()});
    }
    TWizardDlg* expected = page == "source" ? w->SourcePage() : page == "dest" ? w->DestPage() : w->SummaryPage();
    QCOMPARE(w->CurrentPage(), expected);
    // A field error also moves the grid to the named row: field #2 is grid row 1.
    if (page == "dest" && message.startsWith("please config")) {
      QCOMPARE(DestPage(*w)->grdFields->currentRow(), 1);
    }
  }

  void anotherDestinationDropsTheFieldMap() {
    NewTarget({"CREATE TABLE emp (EMPNO INTEGER, ENAME TEXT, JOB TEXT, MGR INTEGER, HIREDATE DATE, SAL REAL, "
               "COMM REAL, DEPTNO INTEGER)",
               "CREATE TABLE names (ENAME TEXT, EMPNO INTEGER)"});
    auto w = NewWizard("TableToTable");
    Choose(SourceTablePage(*w)->cbbSourceTable, "EMP");
    w->SourcePage()->btnNext->click();
    TSetTableDlg* dest = DestPage(*w);
    QCOMPARE(dest->cbbDestTable->currentText(), QString("emp"));
    auto* map = dynamic_cast<TTableFieldMapController*>(&w->Configuration().FieldMap());
    // Unticks JOB and swaps SAL and COMM, leaving seven of eight rows selected, which is what the
    // options hold after ViewToOptions.
    dest->grdFields->item(2, fgInclude)->setCheckState(Qt::Unchecked);
    map->ChooseField(5, "COMM");
    map->ChooseField(6, "SAL");
    auto& destOptions = w->Session().DestSet().DestOptions();
    map->ViewToOptions();
    QCOMPARE(destOptions.FieldNames.Count(), size_t(7));

    // A new destination table drops the stored field names and rebuilds the map: only same-named
    // fields stay mapped, and every row is selected again.
    Choose(dest->cbbDestTable, "names");
    QVERIFY(destOptions.FieldNames.Empty());
    TFieldMapRows rows = map->GridRows();
    QCOMPARE(rows.size(), size_t(8));
    QStringList mapped;
    for (const auto& row : rows) mapped << QString::fromStdString((row.Selected ? "" : "-") + row.SourceField + ">" + row.DestField);
    QCOMPARE(mapped.join(","), QString("EMPNO>EMPNO,ENAME>ENAME,JOB>,MGR>,HIREDATE>,SAL>,COMM>,DEPTNO>"));
    // Only the new table's fields are offered.
    auto* fieldList = qobject_cast<QComboBox*>(dest->grdFields->cellWidget(0, fgTableField));
    QStringList offered;
    for (int i = 0; i < fieldList->count(); ++i) offered << fieldList->itemText(i);
    // The offered list starts with an empty entry and follows the new table's column order, not
    // the source's.
    QCOMPARE(offered, QStringList({"", "ENAME", "EMPNO"}));
  }

  void mainWindowStartsTheWizardsWithTheClickedTable() {
    TMainForm main(source_.get(), dest_.get());
    main.UpdateActions();
    QVERIFY(main.LoggedOn());
    QVERIFY(main.actTableToTable->isEnabled() && main.actQueryToTable->isEnabled());
    QVERIFY(main.actImportMenu->isEnabled());
    main.SourceView()->Fill();
    QVERIFY(main.SourceView()->SelectObject("EMP"));
    QString seen;
    // The hook runs once the wizard is shown; it records the preselected source table and closes
    // the wizard.
    main.OnWizardShown = [&](TConvertWizard& w) {
      seen = SourceTablePage(w)->cbbSourceTable->currentText();
      w.close();
    };
    QAction* entry = nullptr;
    for (QAction* a : main.SourceView()->menu->actions()) {
      if (a->objectName() == "actSourceTableToTable") entry = a;
    }
    QVERIFY(entry != nullptr && entry->isEnabled());
    // The source view's menu entry starts the wizard for the object selected in the view.
    entry->trigger();
    QCOMPARE(seen, QString("EMP"));
    // After logoff, the wizard actions are disabled again.
    QVERIFY(main.Logoff());
    QVERIFY(!main.actTableToTable->isEnabled());
  }
};

QTEST_MAIN(ConvertWizardTest)
#include "ConvertWizard_test.moc"
