// The create-table dialog with the SQLite table creator: validation messages
// and the cell or control they point at, unique display names, the editing
// rule, the SQL preview and a table really created.
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QComboBox>
#include <QToolButton>
#include <QtTest>

#include "app/StrUtil.h"
#include "db/UniSqlExecutor.h"
#include "db/access/Connection.h"
#include "schema/DBDictionary.h"
#include "schema/DBObjectFactory.h"
#include "schema/TableCreator.h"
#include "ui/CreateTableDlg.h"
#include "ui/SqlMessageForm.h"
#include "ui/testing/UiTestSupport.h"

using namespace corvane;
using namespace corvane::testing;

// Each test builds a fresh environment, a SQLite database file inside it, a SQLite table creator
// that runs statements through that connection's SQL executor, and a shown, active dialog; cleanup
// tears them all down again.
class CreateTableDlgTest : public QObject {
  Q_OBJECT

 private:
  // Cleanup resets these in reverse order, dialog first, because the dialog is handed raw pointers
  // to the creator and to the factory's dictionary, and the creator is handed the factory's
  // executor.
  std::unique_ptr<TUiTestEnv> env_;
  std::unique_ptr<TDBObjectFactory> factory_;
  std::unique_ptr<TTableCreator> creator_;
  std::unique_ptr<TCreateTableDlg> dlg_;

 private slots:
  void init() {
    env_ = std::make_unique<TUiTestEnv>();
    factory_ = TUiTestEnv::MakeFactory("Sqlite");
    TConnection& c = factory_->GetConnection();
    c.SetDatabase(env_->Path("create.db"));
    c.SetProviderOption("ForceCreateDatabase", "True");
    c.Connect();
    creator_ = TDBObjectFactory::CreateTableCreator("Sqlite");
    creator_->SetSqlExecutor(&factory_->GetSqlExecutor());
    dlg_ = std::make_unique<TCreateTableDlg>();
    dlg_->SetTableCreator(creator_.get());
    dlg_->SetDictionary(&factory_->GetDictionary());
    dlg_->show();
    dlg_->activateWindow();
    // Waiting for activation matters: the validation test compares QApplication::focusWidget,
    // which only reports a widget while the window is active.
    QVERIFY(QTest::qWaitForWindowActive(dlg_.get()));
  }
  void cleanup() {
    dlg_.reset();
    creator_.reset();
    factory_.reset();
    env_.reset();
  }

  void featuresFollowTheCreator() {
    // SQLite: no schema list; the grid columns the creator supports.
    QVERIFY(dlg_->cbbSchema->isHidden());
    // The expected visibility comes from the creator's Supports* answers, so the test holds
    // whatever features the SQLite creator reports.
    QCOMPARE(dlg_->grdColumns->isColumnHidden(gcAutoInc), !creator_->SupportsAutoIncrement());
    QCOMPARE(dlg_->grdColumns->isColumnHidden(gcDefault), !creator_->SupportsDefaultValue());
    // Tab 1 is the index page, visible exactly when the creator supports indexes.
    QCOMPARE(dlg_->pcTable->isTabVisible(1), creator_->SupportsIndexes());
  }

  // Each row: what the grids hold, then the message and where the focus or
  // the selected cell ends up.
  void validationStopsAtTheFirstFailure_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");  // "name|type|pk" per row
    QTest::addColumn<QStringList>("indexes");  // "name|columns" per row
    QTest::addColumn<QString>("message");
    // A "c:" prefix means the column grid and "i:" the index grid, followed by the zero-based row
    // and column; empty means validation must pass.
    QTest::addColumn<QString>("focus");  // "table", "grid", "c:r,c" or "i:r,c"
    QStringList good = {"ID|INTEGER|", "NAME|TEXT|"};
    // A name of spaces only counts as missing.
    QTest::newRow("no table name") << "  " << good << QStringList() << "Please input Table Name" << "table";
    // "#table" is a marker; the test body swaps in the creator's own message for the trimmed name.
    QTest::newRow("bad table name") << "a'b(c" << good << QStringList() << "#table" << "table";
    QTest::newRow("no columns") << "T1" << QStringList() << QStringList() << "No Field, Please add" << "grid";
    // Messages count rows from 1 while cells count from 0: the blank name in the second row gives
    // "Row: 2" and cell (1,0).
    QTest::newRow("empty field name") << "T1" << QStringList({"ID|INTEGER|", " |TEXT|"}) << QStringList()
                                      << "Please input Field Name, Row: 2" << "c:1,0";
    QTest::newRow("no data type") << "T1" << QStringList({"ID||"}) << QStringList()
                                  << "Please select Data Type, Row: 1" << "c:0,1";
    // Column 4 is gcPrimaryKey, and the message quotes the type as typed, in lowercase.
    QTest::newRow("key on a large object") << "T1" << QStringList({"ID|INTEGER|", "DATA|blob|pk"})
                                           << QStringList() << "can not set primary key to data type blob"
                                           << "c:1,4";
    // " ID " is trimmed before comparing, so the third row clashes with the first: "row 1 and row
    // 3", cell (2,0).
    QTest::newRow("duplicate column") << "T1" << QStringList({"ID|INTEGER|", "NAME|TEXT|", " ID |TEXT|"})
                                      << QStringList()
                                      << "Duplicate column name \"ID\" at row 1 and row 3" << "c:2,0";
    QTest::newRow("index without name") << "T1" << good << QStringList({" |ID"})
                                        << "Please input Index Name, Row: 1" << "i:0,0";
    QTest::newRow("index without columns") << "T1" << good << QStringList({"IX1|"})
                                           << "Please input Columns, Row: 1" << "i:0,0";
    QTest::newRow("duplicate index") << "T1" << good << QStringList({"IX1|ID", "IX2|NAME", "IX1|NAME"})
                                     << "Duplicate index name \"IX1\" at row 1 and row 3" << "i:2,0";
    // Validation treats names differing only in letter case as distinct; it must pass and show
    // nothing.
    QTest::newRow("case differs: valid") << "T1" << QStringList({"ID|INTEGER|", "id|TEXT|"})
                                         << QStringList() << "" << "";
  }
  void validationStopsAtTheFirstFailure() {
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, indexes);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    dlg_->edtTableName->setText(table);
    for (const QString& row : columns) {
      QStringList p = row.split('|');
      // The third part "pk" ticks the key box; every row gets an empty default and Not Null off. A
      // trailing '|' still gives three parts, so p[2] exists.
      dlg_->AddColumnRow(p[0].toStdString(), p[1].toStdString(), "", false, p[2] == "pk");
    }
    for (const QString& row : indexes) {
      QStringList p = row.split('|');
      // Every index row gets type "UNIQUE".
      dlg_->AddIndexRow(p[0].toStdString(), p[1].toStdString(), "UNIQUE");
    }
    if (message == "#table") {
      // Asking the creator keeps the test free of a SQLite-specific wording; the non-empty check
      // proves the name really is rejected.
      message = QString::fromStdString(creator_->ValidateTableName(Trim(table.toStdString())));
      QVERIFY(!message.isEmpty());
    }
    bool ok = dlg_->Validate();
    // Records every message the dialog showed, in order.
    auto& shown = env_->Prompter.Messages;
    if (message.isEmpty()) {
      QVERIFY2(ok && shown.empty(), shown.empty() ? "" : shown[0].c_str());
      return;
    }
    QVERIFY(!ok);
    // Exactly one message proves validation stopped at the first failure.
    QCOMPARE(shown.size(), size_t(1));
    QCOMPARE(QString::fromStdString(shown[0]), message);
    QWidget* focused = QApplication::focusWidget();
    if (focus == "table") {
      QCOMPARE(focused, static_cast<QWidget*>(dlg_->edtTableName));
    } else if (focus == "grid") {
      QCOMPARE(dlg_->pcTable->currentWidget(), dlg_->tsColumns);
      QCOMPARE(focused, static_cast<QWidget*>(dlg_->grdColumns));
    } else {
      QTableWidget* grid = focus.startsWith("c:") ? dlg_->grdColumns : dlg_->grdIndexes;
      QStringList rc = focus.mid(2).split(',');
      // The tab holding the failing cell must have been brought to the front.
      QCOMPARE(dlg_->pcTable->currentWidget(), focus.startsWith("c:") ? dlg_->tsColumns : dlg_->tsIndexes);
      QCOMPARE(grid->currentRow(), rc[0].toInt());
      QCOMPARE(grid->currentColumn(), rc[1].toInt());
    }
  }

  void loadedNamesAreMadeUnique() {
    TTableInfo info;
    info.TableName = "EMP";
    // Trace: "id" repeats "ID" ignoring case, giving "id_001"; the second "ID" gives "ID_001",
    // which repeats "id_001", so it becomes "ID_001_001".
    for (const char* name : {"ID", "id", "ID", "NAME"}) info.FieldNames.Add(name);
    // Only NAME has a type; the rest must fall back to the creator's default type.
    info.FieldTypes.SetValue("NAME", "TEXT");
    info.IndexColumns.SetValue("PK_EMP", "ID");
    // The lowercase kind "unique" must show as "UNIQUE" in the index grid.
    info.IndexKinds.SetValue("PK_EMP", "unique");
    dlg_->LoadTableInfo(info);
    QStringList names;
    for (int r = 0; r < dlg_->grdColumns->rowCount(); ++r) names << dlg_->grdColumns->item(r, gcName)->text();
    QCOMPARE(names, QStringList({"ID", "id_001", "ID_001_001", "NAME"}));
    // A column without a type gets the creator's default type.
    QCOMPARE(dlg_->grdColumns->item(0, gcType)->text().toStdString(), creator_->DefaultType());
    QCOMPARE(dlg_->grdIndexes->item(0, gcIndexType)->text(), QString("UNIQUE"));
    QCOMPARE(dlg_->pcTable->currentWidget(), dlg_->tsColumns);
  }

  void numberedNameKeepsTheLengthLimit() {
    TStringList placed;
    // 26 letters plus "_001" is 30 characters.
    std::string longName = std::string(26, 'N') + "_001";
    int limit = creator_->MaxFieldNameLength();
    // With a 30 limit, repeating the 30-character name gives "…_002" and stays at 30, instead of
    // growing to 34 with a further "_001".
    if (limit != 30) {
      // The rule in general: a name ending in _n past the prefix counts on.
      std::string name = std::string(limit - 4, 'N') + "_007";
      placed.Add(name);
      QCOMPARE(dlg_->UniqueDisplayName(name, placed), std::string(limit - 4, 'N') + "_008");
    } else {
      placed.Add(longName);
      QCOMPARE(dlg_->UniqueDisplayName(longName, placed), std::string(26, 'N') + "_002");
    }
  }

  void clearingNotNullClearsKeyAndAutoIncrement() {
    // The row starts with Not Null, key and auto-increment all ticked.
    int row = dlg_->AddColumnRow("ID", "INTEGER", "", true, true, true);
    dlg_->SetChecked(row, gcPrimaryKey, true);
    dlg_->SetChecked(row, gcNotNull, false);
    QVERIFY(!dlg_->Checked(row, gcPrimaryKey));
    QVERIFY(!dlg_->Checked(row, gcAutoInc));
    // Ticking a key alone does not tick Not Null.
    dlg_->SetChecked(row, gcPrimaryKey, true);
    QVERIFY(!dlg_->Checked(row, gcNotNull));
  }

  void insertAndDeleteRows() {
    // Deleting from an empty grid is silently ignored.
    dlg_->DeleteRow(dlg_->grdColumns);  // empty grid: nothing
    QVERIFY(env_->Prompter.Messages.empty());
    dlg_->InsertRow(dlg_->grdColumns);
    dlg_->AddColumnRow("B", "TEXT");
    dlg_->grdColumns->setCurrentCell(0, 0);
    // Rows are 0 (blank) and 1 ("B"); from current row 0 the new row lands at index 1 and becomes
    // current, so insertion goes below the current row.
    dlg_->InsertRow(dlg_->grdColumns);
    QCOMPARE(dlg_->grdColumns->rowCount(), 3);
    QCOMPARE(dlg_->grdColumns->currentRow(), 1);
    dlg_->grdColumns->setCurrentCell(-1, -1);
    // With no current cell, delete asks for a selection, naming the grid's kind (COLUMN or INDEX).
    dlg_->DeleteRow(dlg_->grdColumns);
    QCOMPARE(env_->Prompter.Messages.back(), std::string("Please select the COLUMN you want to delete."));
    dlg_->InsertRow(dlg_->grdIndexes);
    // A newly inserted index row defaults to "UNIQUE".
    QCOMPARE(dlg_->grdIndexes->item(0, gcIndexType)->text(), QString("UNIQUE"));
    dlg_->grdIndexes->setCurrentCell(-1, -1);
    dlg_->DeleteRow(dlg_->grdIndexes);
    QCOMPARE(env_->Prompter.Messages.back(), std::string("Please select the INDEX you want to delete."));
  }

  void sqlPreviewNeedsNoValidation() {
    dlg_->edtTableName->setText("HALF");
    dlg_->AddColumnRow("ID", "INTEGER", "", true, true);
    // This blank row would fail Validate, yet the preview must still build SQL and show no
    // message.
    dlg_->AddColumnRow("", "");
    dlg_->ShowSqlView();
    QCOMPARE(dlg_->btnChangeView->text(), QString("View SQL"));
    QVERIFY(dlg_->pnlDesign->isHidden());
    QVERIFY(dlg_->synSql->text().contains("HALF"));
    QVERIFY(env_->Prompter.Messages.empty());
    dlg_->ShowFormView();
    QVERIFY(!dlg_->pnlDesign->isHidden());
  }

  void okCreatesTheTable() {
    // The final check uses GetTableName, not the typed text, so it holds whatever form the name
    // takes in the dialog.
    dlg_->edtTableName->setText("people list");
    dlg_->SetTableName("people list");
    dlg_->AddColumnRow("ID", "INTEGER", "", true, true);
    dlg_->AddColumnRow("NAME", "TEXT", "none");
    dlg_->AddIndexRow("IX_NAME", "NAME", "NON_UNIQUE");
    TModalDriver driver;
    std::string message;
    // The driver answers the modal message form: other widgets are declined, and the form's text
    // is recorded before accept lets OKBtnClick return.
    driver.Expect([&](QWidget* w) {
      auto* form = qobject_cast<TSqlMessageForm*>(w);
      if (form == nullptr) return false;
      message = form->Message();
      form->accept();
      return true;
    });
    dlg_->OKBtnClick();
    QCOMPARE(message, std::string("Table created."));
    QVERIFY(dlg_->Created());
    TStringList tables = factory_->GetDictionary().GetTables("");
    QVERIFY2(tables.Contains(dlg_->GetTableName()), dlg_->GetTableName().c_str());
  }

  void viewOnlyOkOnlyCloses() {
    dlg_->SetViewOnly();
    QVERIFY(dlg_->btnInsertColumn->isHidden());
    // In view-only mode OK only closes: nothing is created and no message is shown.
    dlg_->OKBtnClick();
    QVERIFY(!dlg_->Created());
    QVERIFY(env_->Prompter.Messages.empty());
  }
};

QTEST_MAIN(CreateTableDlgTest)
#include "CreateTableDlg_test.moc"
