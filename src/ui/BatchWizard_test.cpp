// The wizards that convert a set of tables, end to end against the Oracle
// test server, copying into temporary SQLite files: "Tables To Tables" with
// an existing table mapped through "Map Fields" and the others created,
// run again with Replace and with Struct Only; "Similar Tables To 1 Table";
// the item map page's gate; Stop in the middle of a set; and the main
// window's entries. Results are read back with SQL.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <fstream>
#include <functional>

#include "app/GlobalStores.h"
#include "app/Platform.h"
#include "dataflow/ConvertClassInit.h"
#include "dataflow/DBConvertObjectFactory.h"
#include "db/DBLogon.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "engine/ConvertSession.h"
#include "engine/DBToDBSessionObjectFactory.h"
#include "model/ColumnMatcher.h"
#include "schema/DBObjectFactory.h"
#include "testing/OracleTestServer.h"
#include "testing/TempDir.h"
#include "testing/CorvaneProcess.h"
#include "ui/ConvertSessionViewConfiguration.h"
#include "ui/DBObjectView.h"
#include "ui/GridBatchOutputer.h"
#include "ui/ItemMapController.h"
#include "ui/ItemMapDlg.h"
#include "ui/MainForm.h"
#include "ui/NItemConvertSessionExecuteController.h"
#include "ui/NTo1Wizard.h"
#include "ui/NToNWizard.h"
#include "ui/OutputAllDlg.h"
#include "ui/PreviewSummaryDlg.h"
#include "ui/SelectDestDBSchemaDlg.h"
#include "ui/SelectSourceDBSchemaDlg.h"
#include "ui/SetTableDlg.h"
#include "ui/ViewDataForm.h"
#include "ui/testing/UiTestSupport.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// Passed to the test server as its row count. The Stop test copies BIG three times and expects the
// first copy to hold exactly this many rows, so each copy is large enough to need many idle pumps.
constexpr int kBigRows = 200000;

// Runs a check every time the running conversion lets the interface breathe.
class TProbePump : public IIdlePump {
 public:
  // Each call counts first, then runs the probe, then processes pending events so the wizard's
  // widgets stay live while a table is copied.
  void ProcessMessages() override {
    ++Calls;
    if (OnPump) OnPump();
    QCoreApplication::processEvents();
  }
  // The probe for the current test; when empty only the count and event processing happen. init
  // clears it and Calls before each test.
  std::function<void()> OnPump;
  int Calls = 0;
};

// Returns one string per result row, its fields joined with "|" in select order; an empty result
// gives an empty list. For example "SELECT id, name, city FROM dept" yields "10|ACCOUNTING|NEW
// YORK", and the tests expect a NULL as an empty field, as in "7369|SMITH|800|".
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

// Department rows under other column names, in another order: matching by
// position would put the numbers into "name".
const char* kOtherDept = "CREATE TABLE dept (name TEXT, city TEXT, id INTEGER PRIMARY KEY)";

}  // namespace

class BatchWizardTest : public QObject {
  Q_OBJECT

 private:
  // server_ and seedDir_ live for the whole run. env_, the factories and the pump scope are
  // rebuilt for each test in init and released in cleanup.
  std::unique_ptr<TempDir> seedDir_;
  std::unique_ptr<OracleTestServer> server_;
  std::unique_ptr<TUiTestEnv> env_;
  std::unique_ptr<TDBObjectFactory> source_;
  std::unique_ptr<TDBObjectFactory> dest_;
  std::unique_ptr<TDBConvertObjectFactory> sourceConvert_;
  std::unique_ptr<TDBConvertObjectFactory> destConvert_;
  std::unique_ptr<TDBToDBSessionObjectFactory> sessions_;
  TProbePump pump_;
  std::unique_ptr<TScopedIdlePump> pumpScope_;
  // Raised on each NewTarget, so every target gets its own file (target1.db, target2.db, ...),
  // even when one test calls NewTarget after init already did.
  int destNumber_ = 0;

  TConnection& Dest() { return dest_->GetConnection(); }

  // Opens a new SQLite target and makes it the global destination, then runs the setup statements
  // in their given order. The previous target is disconnected first because init has always opened
  // one before a test calls this.
  void NewTarget(const std::vector<std::string>& sql = {}) {
    std::string file = env_->Path("target" + std::to_string(++destNumber_) + ".db");
    if (dest_ && dest_->GetConnection().Connected()) dest_->GetConnection().Disconnect();
    std::ofstream(file).flush();  // an empty file is an empty SQLite database
    dest_ = TUiTestEnv::MakeFactory("Sqlite");
    QVERIFY(dest_->GetDBLogon().LogonByCmdLine(TStringList{"sqlite_database=" + file}));
    destConvert_ = std::make_unique<TDBConvertObjectFactory>(&dest_->GetConnection());
    // The wizards read these globals, so they must point at the new target before any wizard is
    // made.
    DestDBObjectFactory = dest_.get();
    DestDBConvertObjectFactory = destConvert_.get();
    for (const auto& s : sql) Dest().ExecSql(s);
  }

  template <class W>
  std::unique_ptr<W> NewWizard() {
    // The result of the exposure wait is ignored; the wizard is returned whether or not it was
    // exposed in time.
    auto wizard = std::make_unique<W>();
    wizard->ShowWizard();
    [[maybe_unused]] bool exposed = QTest::qWaitForWindowExposed(wizard.get());
    return wizard;
  }

  static TSelectSourceDBSchemaDlg* SourcePage(TConvertWizard& w) {
    return qobject_cast<TSelectSourceDBSchemaDlg*>(w.SourcePage());
  }
  static TItemMapDlg* MapPage(TConvertWizard& w) { return qobject_cast<TItemMapDlg*>(w.MapPage()); }
  static TOutputAllDlg* RunPage(TConvertWizard& w) { return qobject_cast<TOutputAllDlg*>(w.ConvertPage()); }
  // A dynamic_cast on a reference throws std::bad_cast when the wizard's item map controller is of
  // another type, so this fits only wizards whose controller is the N-to-N one.
  static TNToNItemMapController& ItemMap(TConvertWizard& w) {
    return dynamic_cast<TNToNItemMapController&>(w.Configuration().ItemMap());
  }

  // Ticks exactly these tables on the source page, as a user does.
  static void Tick(TConvertWizard& w, const QStringList& tables) {
    QTableWidget* grid = SourcePage(w)->grdTableList;
    // Select None comes first because every table starts ticked. Only the listed names are then
    // checked.
    SourcePage(w)->btnSelectNone->click();
    QStringList found;
    for (int r = 0; r < grid->rowCount(); ++r) {
      QString name = grid->item(r, tlTable)->text();
      if (tables.contains(name)) {
        grid->item(r, tlInclude)->setCheckState(Qt::Checked);
        found << name;
      }
    }
    // Fails when a listed name has no row in the grid, for example a table missing from the source
    // schema.
    QCOMPARE(found.size(), tables.size());
  }

  // The item map grid as "source>destination" per row.
  static QStringList Pairs(TConvertWizard& w) {
    // Before a run a pair reads like "DEPT>dept" or "EMP>To Be Created".
    QStringList pairs;
    for (const auto& row : ItemMap(w).GridRows()) {
      pairs << QString::fromStdString(row.SourceItem + ">" + row.DestItem);
    }
    return pairs;
  }

  // Matches the source cell's exact text; -1 when no row has it.
  static int RowOf(TConvertWizard& w, const QString& source) {
    QTableWidget* grid = MapPage(w)->grdTables;
    for (int r = 0; r < grid->rowCount(); ++r) {
      if (grid->item(r, imSource)->text() == source) return r;
    }
    return -1;
  }

  // The result cells of the item map grid: "source:outcome:records".
  static QStringList Results(TConvertWizard& w) {
    // The records cell stays empty for a table that was not run, so a row reads like "BIG_3:Not
    // Run:".
    QTableWidget* grid = MapPage(w)->grdTables;
    QStringList results;
    for (int r = 0; r < grid->rowCount(); ++r) {
      results << grid->item(r, imSource)->text() + ":" + grid->item(r, imResult)->text() + ":" +
                     grid->item(r, imRows)->text();
    }
    return results;
  }

  // Selecting an entry in this list changes the row's destination table.
  static QComboBox* DestList(TConvertWizard& w, int row) {
    return qobject_cast<QComboBox*>(MapPage(w)->grdTables->cellWidget(row, imDest));
  }

  // "Fields" on a row, with `edit` run on the "Map Fields" dialog when it
  // opens (it then presses OK or Cancel itself).
  void MapFields(TConvertWizard& w, int row, const std::function<void(TMapFieldsDlg&)>& edit) {
    // The driver takes the next modal widget. The callback returns false for anything that is not
    // a Map Fields dialog so that widget is not treated as handled. Done then checks that the
    // dialog was seen.
    TModalDriver driver;
    driver.Expect([&](QWidget* widget) {
      auto* dialog = qobject_cast<TMapFieldsDlg*>(widget);
      if (!dialog) return false;
      edit(*dialog);
      return true;
    });
    // The Fields button opens the dialog modally, so the driver must be armed before this click.
    qobject_cast<QPushButton*>(MapPage(w)->grdTables->cellWidget(row, imFields))->click();
    QVERIFY(driver.Done());
  }

  // Selects a destination field by exact text in one dialog row. The gate test passes "" to clear
  // a field, which needs an empty entry in the list; text that is not in the list fails the check.
  static void ChooseField(TMapFieldsDlg& dialog, int row, const QString& field) {
    auto* list = qobject_cast<QComboBox*>(dialog.grdFields->cellWidget(row, fgTableField));
    QVERIFY(list != nullptr);
    int index = list->findText(field, Qt::MatchExactly);
    QVERIFY2(index >= 0, qPrintable(field));
    list->setCurrentIndex(index);
  }

  // From the source page to the conversion page: Next on every page.
  void RunFrom(TConvertWizard& w, TWizardDlg* page) {
    // Each Next must raise no prompter message; on failure the last message is printed. The
    // summary page's Next runs the conversion inside the click, so the run has ended when the loop
    // stops.
    while (w.CurrentPage() == page && page != w.ConvertPage()) {
      page->btnNext->click();
      QVERIFY2(env_->Prompter.Messages.empty(),
               env_->Prompter.Messages.empty() ? "" : env_->Prompter.Messages.back().c_str());
      page = w.CurrentPage();
    }
    QCOMPARE(w.CurrentPage(), static_cast<TWizardDlg*>(w.ConvertPage()));
    QVERIFY(!w.Running());
  }

  // The conversion page's log text, printed as failure detail by the run checks.
  QString Output(TConvertWizard& w) { return w.ConvertPage()->memOutput->toPlainText(); }

  // Up to the item map page of a tables-to-tables wizard over the tables.
  std::unique_ptr<TNToNWizard> ToMapPage(const QStringList& tables) {
    auto w = NewWizard<TNToNWizard>();
    Tick(*w, tables);
    w->SourcePage()->btnNext->click();
    w->DestPage()->btnNext->click();
    // nullptr when Next on the source or destination page did not lead to the map page; callers
    // check it with QVERIFY.
    if (w->CurrentPage() != w->MapPage()) return nullptr;
    return w;
  }

 private slots:
  // Runs once: it needs the Oracle provider, seeds EMP_OLD, starts the server with kBigRows rows,
  // registers both conversion class sets and installs the global session factory.
  void initTestCase() {
    QVERIFY2(TUiTestEnv::OracleAvailable(), "the Oracle provider and dictionary are not registered");
    // EMP_OLD: three former employees, shaped like EMP.
    seedDir_ = std::make_unique<TempDir>();
    std::string seed = seedDir_->File("seed.sql");
    // EMPNO is shifted by 1000, so KING 7839 reappears as 8839 and the similar-tables test can
    // count the seeded rows as those above 8000.
    WriteText(seed,
              "CREATE TABLE EMP_OLD AS SELECT EMPNO + 1000 AS EMPNO, ENAME, JOB, MGR, HIREDATE, SAL, COMM, DEPTNO "
              "FROM EMP WHERE DEPTNO = 10;\n");
    server_ = std::make_unique<OracleTestServer>(
        std::vector<std::string>{"--rows", std::to_string(kBigRows), "--seed", seed});
    RegisterOracleConvertClasses();
    RegisterSqliteConvertClasses();
    InstallConversionEngine();
    sessions_ = std::make_unique<TDBToDBSessionObjectFactory>();
    SessionObjectFactory = sessions_.get();
  }

  // Clears every global factory pointer so none is left pointing at a freed object after the run.
  void cleanupTestCase() {
    SessionObjectFactory = nullptr;
    SourceDBObjectFactory = DestDBObjectFactory = nullptr;
    SourceDBConvertObjectFactory = DestDBConvertObjectFactory = nullptr;
  }

  // For each test: a fresh environment, an Oracle source logged on as scott to the test server, an
  // empty SQLite target and a cleared probe. The pump scope installs pump_ until cleanup resets
  // it.
  void init() {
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

  // The pump scope goes first and pending deletes are flushed. Each convert factory holds a
  // pointer to its database factory's connection, so the convert factories are released before the
  // database factories.
  void cleanup() {
    pumpScope_.reset();
    FlushDeletes();
    sourceConvert_.reset();
    destConvert_.reset();
    source_.reset();
    dest_.reset();
    env_.reset();
  }

  void tablesToTablesMapsOneTableAndCreatesTheOthers() {
    // The target's dept has other column names in another order, so DEPT maps into an existing
    // table and needs its fields set by hand.
    NewTarget({kOtherDept});
    auto w = NewWizard<TNToNWizard>();
    TSelectSourceDBSchemaDlg* source = SourcePage(*w);
    QVERIFY(source != nullptr);
    QCOMPARE(w->windowTitle(), QString("Open Source"));
    QVERIFY(source->btnBack->isHidden());
    QCOMPARE(source->cbbSourceSchema->currentText().toUpper(), QString("SCOTT"));
    // Every table of the schema is listed and ticked.
    QTableWidget* tables = source->grdTableList;
    QVERIFY(tables->rowCount() >= 6);
    for (int r = 0; r < tables->rowCount(); ++r) QCOMPARE(tables->item(r, tlInclude)->checkState(), Qt::Checked);
    Tick(*w, {"EMP", "DEPT", "BONUS", "ALL_TYPES"});
    SaveScreenshot(w.get(), "wizard-source-set");
    source->btnNext->click();

    auto* dest = qobject_cast<TSelectDestDBSchemaDlg*>(w->DestPage());
    QCOMPARE(w->CurrentPage(), static_cast<TWizardDlg*>(dest));
    QCOMPARE(w->windowTitle(), QString("Target"));
    QVERIFY(dest->lblDestSchema->isHidden());  // SQLite has no schemas
    // Only dept exists in the target at this point.
    QCOMPARE(dest->grdTableList->rowCount(), 1);
    QCOMPARE(dest->grdTableList->item(0, 0)->text(), QString("dept"));
    QVERIFY(dest->rbReplace->isChecked());
    SaveScreenshot(w.get(), "wizard-dest-set");
    dest->btnNext->click();

    TItemMapDlg* map = MapPage(*w);
    QCOMPARE(w->CurrentPage(), static_cast<TWizardDlg*>(map));
    QCOMPARE(w->windowTitle(), QString("Map"));
    QCOMPARE(Pairs(*w), QStringList({"ALL_TYPES>To Be Created", "BONUS>To Be Created", "DEPT>dept",
                                     "EMP>To Be Created"}));
    // The pair into an existing table has its matcher's field map already.
    QVERIFY(!ItemMap(*w).FieldsMaps().Value("DEPT").empty());
    QVERIFY(ItemMap(*w).FieldsMaps().Value("EMP").empty());
    SaveScreenshot(w.get(), "wizard-item-map");

    // "..." shows the source table's rows.
    {
      TModalDriver driver;
      QString count;
      driver.Expect([&](QWidget* widget) {
        auto* form = qobject_cast<TViewDataForm*>(widget);
        if (!form) return false;
        count = QString::fromStdString(form->CountText());
        form->btnClose->click();
        return true;
      });
      // The "..." button in the DEPT source cell opens the data view; the driver reads its count
      // and closes it.
      map->grdTables->cellWidget(RowOf(*w, "DEPT"), imSource)->findChild<QToolButton*>()->click();
      QVERIFY(driver.Done());
      QCOMPARE(count, QString("4 Records"));
    }
    // BONUS still has "To Be Created" as its destination, so Fields shows this one message instead
    // of a dialog. The message is cleared so the later empty checks start clean.
    qobject_cast<QPushButton*>(map->grdTables->cellWidget(RowOf(*w, "BONUS"), imFields))->click();
    QCOMPARE(env_->Prompter.Messages,
             std::vector<std::string>{"You need choice a destination item before config fields."});
    env_->Prompter.Messages.clear();

    // Row 0 is DEPTNO and goes to id; rows 1 and 2 go to name and city.
    MapFields(*w, RowOf(*w, "DEPT"), [&](TMapFieldsDlg& dialog) {
      QCOMPARE(dialog.windowTitle(), QString("Map Fields"));
      QCOMPARE(dialog.grdFields->rowCount(), 3);
      QCOMPARE(dialog.grdFields->item(0, fgFileColumn)->text(), QString("DEPTNO"));
      ChooseField(dialog, 0, "id");
      ChooseField(dialog, 1, "name");
      ChooseField(dialog, 2, "city");
      SaveScreenshot(&dialog, "wizard-map-fields");
      dialog.btnOK->click();
    });
    TFieldMapRows fields = FieldMapRowsFromText(ItemMap(*w).FieldsMaps().Value("DEPT"));
    QCOMPARE(fields.size(), size_t(3));
    // The stored map keeps the dialog's row order: id, name, city.
    QCOMPARE(fields[0].DestField + "," + fields[1].DestField + "," + fields[2].DestField, std::string("id,name,city"));
    map->btnNext->click();
    QVERIFY(env_->Prompter.Messages.empty());
    QCOMPARE(w->CurrentPage(), static_cast<TWizardDlg*>(w->SummaryPage()));
    // A set conversion's summary page has no preview grid.
    QVERIFY(w->SummaryPage()->grdPreview == nullptr);
    QVERIFY(w->SummaryPage()->memSummary->toPlainText().startsWith("From : "));
    SaveScreenshot(w.get(), "wizard-summary-set");
    w->SummaryPage()->btnNext->click();

    TOutputAllDlg* run = RunPage(*w);
    QVERIFY(run != nullptr);
    // The conversion runs inside the summary page's Next click, so its result is known here.
    QVERIFY2(w->LastRunSucceeded(), qPrintable(Output(*w)));
    QCOMPARE(run->btnView->text(), QString("View Last"));
    // One batch step per ticked table, four in all.
    QCOMPARE(run->pbBatch->maximum(), 4);
    QCOMPARE(run->pbBatch->value(), 4);
    // 23 is 5 ALL_TYPES rows, plus 0 BONUS, plus 4 DEPT, plus 14 EMP.
    QVERIFY2(run->lblBatchMessage->text().contains("Total Records: 23"), qPrintable(run->lblBatchMessage->text()));
    SaveScreenshot(w.get(), "wizard-convert-set");
    QCOMPARE(Results(*w), QStringList({"ALL_TYPES:Success:5", "BONUS:Success:0", "DEPT:Success:4", "EMP:Success:14"}));
    // A successful table's result cell is painted green.
    QCOMPARE(map->grdTables->item(RowOf(*w, "EMP"), imResult)->foreground().color(), QColor(0, 128, 0));
    // The created tables' names replace "To Be Created".
    QCOMPARE(Pairs(*w), QStringList({"ALL_TYPES>ALL_TYPES", "BONUS>BONUS", "DEPT>dept", "EMP>EMP"}));

    // One string "EMP/dept/BONUS/ALL_TYPES" of row counts, so both runs can be compared in one
    // check.
    auto counts = [&] {
      return Column(Dest(), "SELECT (SELECT COUNT(*) FROM EMP) || '/' || (SELECT COUNT(*) FROM dept) || '/' || "
                            "(SELECT COUNT(*) FROM BONUS) || '/' || (SELECT COUNT(*) FROM ALL_TYPES)");
    };
    QCOMPARE(counts(), QStringList({"14/4/0/5"}));
    QCOMPARE(Column(Dest(), "SELECT id, name, city FROM dept ORDER BY id"),
             QStringList({"10|ACCOUNTING|NEW YORK", "20|RESEARCH|DALLAS", "30|SALES|CHICAGO", "40|OPERATIONS|BOSTON"}));
    QCOMPARE(Column(Dest(), "SELECT EMPNO, ENAME, SAL, COMM FROM EMP WHERE EMPNO IN (7369, 7654) ORDER BY EMPNO"),
             QStringList({"7369|SMITH|800|", "7654|MARTIN|1250|1400"}));
    // C_DATE is cut to 19 characters to compare whole seconds, and the binary columns are compared
    // as hex.
    QCOMPARE(Column(Dest(), "SELECT ID, typeof(C_NUMBER), C_NUMBER, C_NUMBER_12_2, C_VARCHAR2, C_NVARCHAR2, "
                            "substr(C_DATE, 1, 19), hex(C_RAW), C_CLOB, hex(C_BLOB) FROM ALL_TYPES WHERE ID = 1"),
             QStringList({"1|real|123.45|-9876543.21|hello|grüße|2024-02-29 13:45:07|DEADBEEF|clob text|010203"}));
    QCOMPARE(Column(Dest(), "SELECT COUNT(*) FROM ALL_TYPES WHERE ID = 5 AND C_NUMBER IS NULL AND C_VARCHAR2 IS NULL"),
             QStringList({"1"}));

    // Again with Replace, through the item map page: the created pairs pass
    // its gate, the same tables are refilled and none is created twice.
    run->btnBack->click();
    w->SummaryPage()->btnBack->click();
    QCOMPARE(w->CurrentPage(), static_cast<TWizardDlg*>(map));
    SaveScreenshot(w.get(), "wizard-item-map-results");
    // Replace is still the destination option, as checked earlier, so the second run refills the
    // tables without creating new ones.
    RunFrom(*w, map);
    QVERIFY2(w->LastRunSucceeded(), qPrintable(Output(*w)));
    QCOMPARE(counts(), QStringList({"14/4/0/5"}));
    // Still four tables: the created pairs now name existing tables and none is made again.
    QCOMPARE(Column(Dest(), "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"), QStringList({"4"}));
    QCOMPARE(Results(*w), QStringList({"ALL_TYPES:Success:5", "BONUS:Success:0", "DEPT:Success:4", "EMP:Success:14"}));
    run->btnClose->click();
    // Close ends the wizard and hides it.
    QVERIFY(!w->isVisible());
  }

  void structOnlyCreatesEmptyTables() {
    auto w = NewWizard<TNToNWizard>();
    Tick(*w, {"EMP", "DEPT"});
    w->SourcePage()->btnNext->click();
    auto* dest = qobject_cast<TSelectDestDBSchemaDlg*>(w->DestPage());
    // With Struct Only the tables are created under the source names and no rows are copied.
    dest->rbStructOnly->setChecked(true);
    RunFrom(*w, dest);
    QVERIFY2(w->LastRunSucceeded(), qPrintable(Output(*w)));
    QCOMPARE(Column(Dest(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
             QStringList({"DEPT", "EMP"}));
    QCOMPARE(Column(Dest(), "SELECT (SELECT COUNT(*) FROM EMP) + (SELECT COUNT(*) FROM DEPT)"), QStringList({"0"}));
  }

  void similarTablesIntoOneTable() {
    // staff has EMP's eight columns in order, so the field map built from EMP lines up with it.
    NewTarget({"CREATE TABLE staff (EMPNO INTEGER, ENAME TEXT, JOB TEXT, MGR INTEGER, HIREDATE DATE, SAL REAL, "
               "COMM REAL, DEPTNO INTEGER)"});
    auto w = NewWizard<TNTo1Wizard>();
    QVERIFY(SourcePage(*w) != nullptr);
    // Four steps in all: this wizard has no item map page.
    QCOMPARE(w->Steps().size(), size_t(4));
    Tick(*w, {"EMP", "EMP_OLD"});
    w->SourcePage()->btnNext->click();
    auto* dest = qobject_cast<TSetTableDlg*>(w->DestPage());
    QVERIFY(dest != nullptr);
    QCOMPARE(w->CurrentPage(), static_cast<TWizardDlg*>(dest));
    QVERIFY(w->Session().DestSet().DestOptions().InSetMode);
    // The field map is built from the first chosen table.
    QCOMPARE(dest->grdFields->rowCount(), 8);
    dest->cbbDestTable->setCurrentIndex(dest->cbbDestTable->findText("staff"));
    SaveScreenshot(w.get(), "wizard-similar-dest");
    RunFrom(*w, dest);
    QVERIFY2(w->LastRunSucceeded(), qPrintable(Output(*w)));
    QCOMPARE(RunPage(*w)->pbBatch->value(), 2);
    // 17 is 14 EMP rows plus 3 EMP_OLD rows; SUM(EMPNO > 8000) counts the shifted EMP_OLD rows, so
    // 3.
    QCOMPARE(Column(Dest(), "SELECT COUNT(*), SUM(EMPNO > 8000) FROM staff"), QStringList({"17|3"}));
    QCOMPARE(Column(Dest(), "SELECT ENAME FROM staff WHERE EMPNO IN (7839, 8839) ORDER BY EMPNO"),
             QStringList({"KING", "KING"}));
  }

  // What is done on the item map page, the message Next shows, and whether
  // the page stays.
  void itemMapGate_data() {
    // edit holds ";"-separated steps of the form "verb:TABLE=value"; an empty message means Next
    // must pass to the summary page.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("row");  // the row selected with the message
    QTest::newRow("as matched") << "" << "" << -1;
    // Picking dept2 by hand leaves DEPT without a field map, so Next refuses and selects DEPT's
    // row, row 0.
    QTest::newRow("DEPT into another table by hand") << "dest:DEPT=dept2" << "please config table #1 DEPT fields" << 0;
    QTest::newRow("by hand, then mapped") << "dest:DEPT=dept2;fields:DEPT" << "" << -1;
    // "clear:DEPT=2" empties the second field row, DNAME, and presses OK.
    QTest::newRow("a ticked field without destination")
        << "clear:DEPT=2" << "please config table #1 DEPT field #2 DNAME" << 0;
    // Cancelling keeps the matched map, so Next passes.
    QTest::newRow("the dialog cancelled") << "cancel:DEPT=2" << "" << -1;
    // emp_short has no JOB column, so after mapping EMP's third field has no destination; EMP is
    // row 1.
    QTest::newRow("into a table lacking columns") << "dest:EMP=emp_short;fields:EMP"
                                                  << "please config table #2 EMP field #3 JOB" << 1;
    // A table to be created needs no field map, so Next passes.
    QTest::newRow("an existing table made new") << "dest:EMP=To Be Created" << "" << -1;
  }
  void itemMapGate() {
    QFETCH(QString, edit);
    QFETCH(QString, message);
    QFETCH(int, row);
    // dept, dept2, emp and emp_short give DEPT and EMP existing matches and other tables to be
    // pointed at.
    NewTarget({kOtherDept, "CREATE TABLE dept2 (DEPTNO INTEGER, DNAME TEXT, LOC TEXT)",
               "CREATE TABLE emp (EMPNO INTEGER, ENAME TEXT, JOB TEXT, MGR INTEGER, HIREDATE DATE, SAL REAL, "
               "COMM REAL, DEPTNO INTEGER)",
               "CREATE TABLE emp_short (EMPNO INTEGER, ENAME TEXT)"});
    auto w = ToMapPage({"EMP", "DEPT"});
    QVERIFY(w != nullptr);
    QCOMPARE(Pairs(*w), QStringList({"DEPT>dept", "EMP>emp"}));
    // For "clear:DEPT=2" this gives verb "clear", table "DEPT" and value "2". "fields:DEPT" has no
    // "=", so its value is empty.
    for (const QString& step : edit.split(';', Qt::SkipEmptyParts)) {
      QString verb = step.section(':', 0, 0);
      QString table = step.section(':', 1).section('=', 0, 0);
      QString value = step.section('=', 1);
      int at = RowOf(*w, table);
      if (verb == "dest") {
        QComboBox* list = DestList(*w, at);
        int index = list->findText(value);
        QVERIFY(index >= 0);
        list->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt emits only for user choices, so it is
        // emitted by hand to make the page react as to a pick.
        emit list->activated(index);
      } else if (verb == "fields") {
        MapFields(*w, at, [](TMapFieldsDlg& dialog) { dialog.btnOK->click(); });
      } else if (verb == "clear" || verb == "cancel") {
        MapFields(*w, at, [&](TMapFieldsDlg& dialog) {
          // value is 1-based: "2" selects dialog row 1.
          ChooseField(dialog, value.toInt() - 1, "");
          (verb == "clear" ? dialog.btnOK : dialog.btnCancel)->click();
        });
      }
    }
    MapPage(*w)->btnNext->click();
    if (message.isEmpty()) {
      QVERIFY2(env_->Prompter.Messages.empty(), env_->Prompter.Messages.empty() ? "" : env_->Prompter.Messages[0].c_str());
      QCOMPARE(w->CurrentPage(), static_cast<TWizardDlg*>(w->SummaryPage()));
    } else {
      // Exactly one message, and the page stays on the item map.
      QCOMPARE(env_->Prompter.Messages, std::vector<std::string>{message.toStdString()});
      QCOMPARE(w->CurrentPage(), w->MapPage());
      QCOMPARE(MapPage(*w)->grdTables->currentRow(), row);
    }
  }

  void stopEndsTheSetAfterTheCurrentTable() {
    // Three copies of BIG on the source; each takes many idle pumps to copy.
    for (const char* name : {"BIG_1", "BIG_2", "BIG_3"}) {
      source_->GetConnection().ExecSql(std::string("CREATE TABLE ") + name + " AS SELECT * FROM BIG");
    }
    auto w = NewWizard<TNToNWizard>();
    Tick(*w, {"BIG_1", "BIG_2", "BIG_3"});
    w->SourcePage()->btnNext->click();
    w->DestPage()->btnNext->click();
    w->MapPage()->btnNext->click();
    QTableWidget* grid = MapPage(*w)->grdTables;
    int pumpsIntoSecond = 0;
    // Pumps are ignored while BIG_1's result cell (row 0) is empty. Stop is clicked on the third
    // pump after that, while BIG_2 is being copied.
    pump_.OnPump = [&] {
      if (grid->item(0, imResult)->text().isEmpty()) return;
      if (++pumpsIntoSecond == 3) RunPage(*w)->btnStop->click();
    };
    // The whole run, including the Stop, happens inside this click.
    w->SummaryPage()->btnNext->click();
    pump_.OnPump = nullptr;
    QVERIFY(!w->Running());
    QVERIFY2(pumpsIntoSecond >= 3, qPrintable(Output(*w)));
    QStringList copied = Column(Dest(), "SELECT (SELECT COUNT(*) FROM BIG_1) || '/' || (SELECT COUNT(*) FROM BIG_2)");
    QStringList parts = copied.value(0).split('/');
    // BIG_1 finished before Stop, so it holds every row.
    QCOMPARE(parts.value(0).toInt(), kBigRows);
    int second = parts.value(1).toInt();
    // BIG_2 was cut off: it holds some rows, but fewer than kBigRows.
    QVERIFY2(second > 0 && second < kBigRows, qPrintable(copied.join(",")));
    // BIG_3 was never started, so no table was made for it.
    QCOMPARE(Column(Dest(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'BIG_3'"), QStringList({"0"}));
    // The stopped table is reported as "Partly" with the rows copied, and the skipped one as "Not
    // Run" with no count.
    QCOMPARE(Results(*w), QStringList({"BIG_1:Success:" + QString::number(kBigRows),
                                       "BIG_2:Partly:" + QString::number(second), "BIG_3:Not Run:"}));
    QString output = Output(*w);
    QVERIFY2(output.contains("Stopped") && output.contains("Not run tables:\nBIG_3"), qPrintable(output));
    auto& convert = dynamic_cast<TNItemConvertSessionExecuteController&>(w->Configuration().Convert());
    QCOMPARE(convert.NotRun(), std::vector<std::string>{"BIG_3"});
    SaveScreenshot(w.get(), "wizard-convert-set-stopped");
  }

  // A saved all-tables session opens on its summary page with every page
  // filled from the file, its stored pairs shown against today's tables.
  void savedSessionFillsEveryPage() {
    NewTarget({kOtherDept, "CREATE TABLE EMP (EMPNO INTEGER, ENAME TEXT, JOB TEXT, MGR INTEGER, HIREDATE DATE, "
                           "SAL REAL, COMM REAL, DEPTNO INTEGER)"});
    std::string file = env_->Path("scott.ula");
    // Struct Only with three stored pairs: EMP into a new table, DEPT into dept, and BONUS into
    // "gone", which the target does not have.
    WriteText(file,
              "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
              "SourceSchema=SCOTT\nSelectedItems=EMP,DEPT,BONUS\nMapColumns=0\nDestSchema=\n"
              "LoadType=Struct Only\nTableMaps=-1;EMP;To Be Created|-1;DEPT;dept|-1;BONUS;gone\n");
    auto w = NewWizard<TNToNWizard>();
    w->LoadSession(file);
    QCOMPARE(w->CurrentPage(), static_cast<TWizardDlg*>(w->SummaryPage()));
    QVERIFY(qobject_cast<TSelectDestDBSchemaDlg*>(w->DestPage())->rbStructOnly->isChecked());
    QStringList ticked;
    QTableWidget* tables = SourcePage(*w)->grdTableList;
    for (int r = 0; r < tables->rowCount(); ++r) {
      if (tables->item(r, tlInclude)->checkState() == Qt::Checked) ticked << tables->item(r, tlTable)->text();
    }
    QCOMPARE(ticked, QStringList({"BONUS", "DEPT", "EMP"}));
    // EMP exists now; the table BONUS went to is gone.
    QCOMPARE(Pairs(*w), QStringList({"EMP>EMP", "DEPT>dept", "BONUS>To Be Created"}));
    // The pairs into existing tables got the matcher's field maps.
    QVERIFY(!ItemMap(*w).FieldsMaps().Value("EMP").empty());
    QVERIFY(!ItemMap(*w).FieldsMaps().Value("DEPT").empty());
    // The session opened on its summary page, so one Next runs it.
    RunFrom(*w, w->SummaryPage());
    QVERIFY2(w->LastRunSucceeded(), qPrintable(Output(*w)));
    QCOMPARE(Column(Dest(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
             QStringList({"BONUS", "EMP", "dept"}));
    // Struct Only: the existing EMP and dept stay empty.
    QCOMPARE(Column(Dest(), "SELECT (SELECT COUNT(*) FROM EMP) + (SELECT COUNT(*) FROM dept)"), QStringList({"0"}));
  }

  // The item bar counts the tables that did not fail; the grid finds a
  // table's row whatever the letter case the run reports it in, and a
  // destination list learns a name it did not have.
  void batchOutputersShowEachTable() {
    // A progress outputer on a conversion page and a grid outputer on an item map grid;
    // TBatchOutputers passes each call to both.
    TOutputAllDlg page;
    TProgressBatchOutputer progress;
    progress.SetControls(page.pbBatch, page.lblBatchMessage, page.lblBatchPercent, page.lblBatchNotify, "tables");
    TItemMapDlg map;
    QTableWidget* grid = map.grdTables;
    // Two grid rows, EMP and DEPT. Only DEPT gets a destination list, which holds just "To Be
    // Created".
    grid->setRowCount(2);
    grid->setItem(0, imSource, new QTableWidgetItem("EMP"));
    grid->setItem(1, imSource, new QTableWidgetItem("DEPT"));
    auto* list = new QComboBox(grid);
    list->addItems({"To Be Created"});
    grid->setCellWidget(1, imDest, list);
    TGridBatchOutputer cells;
    cells.SetGrid(grid, imSource, imResult, imRows, imDest);
    TBatchOutputers both;
    both.Add(&progress);
    both.Add(&cells);
    both.BeginBatch();
    both.SetItemCount(4);
    struct Item {
      const char* source;
      const char* outcome;
      const char* dest;
    } items[] = {{"emp", "Success", "EMP"}, {"dept", "Failed", "dept_2"}, {"X", "Partly", "X"}, {"Y", "Success", "Y"}};
    for (const Item& item : items) {
      both.SetSourceName(item.source);
      both.SetOutcome(item.outcome);
      // A failed item gets no record count, so the total passed to FinishBatch is 3 × 7 = 21.
      if (std::string(item.outcome) != "Failed") both.SetRecordCount(7);
      both.SetDestName(item.dest);
    }
    both.FinishBatch(21);
    QCOMPARE(page.pbBatch->maximum(), 4);
    // 3 of 4: the failed item is not counted.
    QCOMPARE(page.pbBatch->value(), 3);
    QVERIFY2(page.lblBatchMessage->text().startsWith("3 tables / 4 tables") &&
                 page.lblBatchMessage->text().endsWith("Total Records: 21"),
             qPrintable(page.lblBatchMessage->text()));
    QCOMPARE(grid->item(0, imResult)->text() + "/" + grid->item(0, imRows)->text(), QString("Success/7"));
    // X and Y have no rows: DEPT keeps its own outcome.
    QCOMPARE(grid->item(1, imResult)->text(), QString("Failed"));
    QCOMPARE(grid->item(1, imResult)->foreground().color(), QColor(255, 0, 0));
    // "dept_2" is added to DEPT's list and selected, so the list now has two entries.
    QCOMPARE(list->currentText(), QString("dept_2"));
    QCOMPARE(list->count(), 2);
    // Every source name is kept in call order, including those with no grid row.
    QCOMPARE(both.Reported(), (std::vector<std::string>{"emp", "dept", "X", "Y"}));
    // A new batch empties the results.
    both.BeginBatch();
    QCOMPARE(grid->item(0, imResult)->text(), QString());
  }

  void mainWindowOffersBothSetWizards() {
    // The main form is built over the test's source and target factories; UpdateActions sets which
    // actions are enabled.
    TMainForm main(source_.get(), dest_.get());
    main.UpdateActions();
    QVERIFY(main.actTablesToTables->isEnabled() && main.actSimilarTablesTo1Table->isEnabled());
    QVERIFY(main.actImportMenu->menu()->actions().contains(main.actTablesToTables));
    QVERIFY(main.actImportMenu->menu()->actions().contains(main.actSimilarTablesTo1Table));
    QStringList fileMenu;
    for (QAction* a : main.menuBar()->actions()) {
      // "&" is removed so a mnemonic in the menu title does not stop the match.
      if (a->text().remove('&') == "File") {
        for (QAction* entry : a->menu()->actions()) fileMenu << entry->text();
      }
    }
    QVERIFY2(fileMenu.contains("Tables To Tables") && fileMenu.contains("Similar Tables To 1 Table"),
             qPrintable(fileMenu.join(",")));
    main.SourceView()->Fill();
    struct Case {
      const char* entry;
      bool manyToMany;
    } cases[] = {{"actSourceTableSetToTableSet", true}, {"actTargetTableSetToTable", false}};
    for (const Case& c : cases) {
      bool seen = false;
      // The hook closes the wizard at once. seen is true only when the wizard's type matches the
      // case: TNToNWizard for the many-to-many entry, TNTo1Wizard otherwise.
      main.OnWizardShown = [&](TConvertWizard& w) {
        seen = (qobject_cast<TNToNWizard*>(&w) != nullptr) == c.manyToMany &&
               (qobject_cast<TNTo1Wizard*>(&w) != nullptr) == !c.manyToMany;
        w.close();
      };
      QAction* entry = nullptr;
      // The entry is looked up by object name in the menus of both the source and the target view.
      for (TDBObjectView* view : {main.SourceView(), main.TargetView()}) {
        for (QAction* a : view->menu->actions()) {
          if (a->objectName() == c.entry) entry = a;
        }
      }
      QVERIFY2(entry != nullptr && entry->isEnabled(), c.entry);
      entry->trigger();
      QVERIFY2(seen, c.entry);
    }
    // After Logoff the tables-to-tables action is disabled.
    QVERIFY(main.Logoff());
    QVERIFY(!main.actTablesToTables->isEnabled());
  }
};

QTEST_MAIN(BatchWizardTest)
#include "BatchWizard_test.moc"
