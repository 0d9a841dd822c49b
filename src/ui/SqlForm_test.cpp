// The SQL window on a real SQLite file: statements and scripts, the info pane
// texts, substitution variables, the lazily filled grid and its copy modes,
// and the rules that keep a run from being re-entered or torn down.
#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

#include "app/Log.h"
#include "db/DBLogon.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "schema/DBObjectFactory.h"
#include "ui/PanDBGrid.h"
#include "ui/SqlForm.h"
#include "ui/SqlMruList.h"
#include "ui/ViewDataForm.h"
#include "ui/testing/UiTestSupport.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// An idle pump that records the info pane at every call and can act then.
class TRecordingPump : public IIdlePump {
 public:
  // Called on each ProcessMessages, that is, in the middle of a run, so a test can inspect the
  // window and act on it at that point.
  std::function<void()> OnPump;
  int Calls = 0;
  void ProcessMessages() override {
    ++Calls;
    if (OnPump) OnPump();
  }
};

// Splits on '\n' only. "3 Affected\n1.2 seconds. " gives two items, and a trailing newline would
// give an extra empty item.
QStringList Lines(const std::string& text) {
  return QString::fromStdString(text).split('\n');
}

// Every row of a statement, values joined by "|" ("null" for NULL).
QStringList RowsOf(TConnection& c, const std::string& sql) {
  TQuery q(c);
  q.SetSql(sql);
  q.Open();
  QStringList rows;
  for (; !q.Eof(); q.Next()) {
    QStringList values;
    for (int i = 0; i < q.FieldCount(); ++i) values << (q.IsNull(i) ? QString("null") : QString::fromStdString(q.AsString(i)));
    rows << values.join("|");
  }
  return rows;
}

// Reads the first column of the first row as a 64-bit integer; it is meant for a single-row
// statement such as count(*).
int64_t Count(TConnection& c, const std::string& sql) {
  TQuery q(c);
  q.SetSql(sql);
  q.Open();
  return q.AsInt64(0);
}

}  // namespace

class SqlFormTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TUiTestEnv> env_;
  std::unique_ptr<TDBObjectFactory> factory_;
  // init and cleanup create and destroy these for every test function, so no test sees another
  // test's rows.
  std::unique_ptr<TSqlForm> form_;

  TConnection& Db() { return factory_->GetConnection(); }
  QStringList Rows(const std::string& sql) { return RowsOf(Db(), sql); }
  // The whole text replaces the editor's contents, which leaves no selection, so Run executes all
  // of it.
  void RunText(const std::string& text) {
    form_->SetSqlText(text);
    form_->Run();
  }

 private slots:
  void init() {
    env_ = std::make_unique<TUiTestEnv>();
    factory_ = TUiTestEnv::MakeFactory("Sqlite");
    TConnection& c = Db();
    // Each test gets a new SQLite file in the environment's directory, which ForceCreateDatabase
    // creates.
    c.SetDatabase(env_->Path("sql.db"));
    c.SetProviderOption("ForceCreateDatabase", "True");
    c.Connect();
    // Rows need not reach the disk in these tests.
    c.ExecSql("pragma synchronous = off");
    c.ExecSql("pragma journal_mode = memory");
    c.ExecSql("create table t (a integer, b text)");
    // The three rows (1,x), (2,y) and (10,z) are what the counts below are built on; 2,500
    // inserts, for example, give 2,503.
    c.ExecSql("insert into t values (1, 'x'), (2, 'y'), (10, 'z')");
    form_ = std::make_unique<TSqlForm>();
    form_->BindFactory(factory_.get());
  }
  void cleanup() {
    // The form goes first: it holds a raw pointer to the factory and runs on the factory's
    // connection.
    form_.reset();
    factory_.reset();
    env_.reset();
  }

  void updateOfThreeRowsReportsCountAndSeconds() {
    // The update touches all three rows, so the pane holds exactly "3 Affected" and the seconds
    // line.
    RunText("update t set b = b || '!'");
    QStringList lines = Lines(form_->InfoText());
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QString("3 Affected"));
    QVERIFY2(lines[1].endsWith(" seconds. "), qPrintable(lines[1]));
    bool ok = false;
    // chopped(10) removes " seconds. ", which is ten characters, and leaves the locale-formatted
    // number to parse.
    QLocale::system().toDouble(lines[1].chopped(10), &ok);
    QVERIFY2(ok, qPrintable(lines[1]));
    QVERIFY(!form_->InfoIsError());
    QVERIFY(!form_->ResultPaneVisible());
  }

  void scriptStopsAtItsThirdStatement() {
    // The third statement fails, so the pane holds the error, a blank line, "2 Affected" and the
    // seconds line. Rows 20 and 21 are stored, and 22 never is.
    RunText(
        "insert into t values (20, 'a');\n"
        "insert into t values (21, 'b');\n"
        "insert into missing values (1);\n"
        "insert into t values (22, 'c');\n");
    QStringList lines = Lines(form_->InfoText());
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[0].contains("missing"), qPrintable(lines[0]));
    QCOMPARE(lines[1], QString(""));
    QCOMPARE(lines[2], QString("2 Affected"));
    QVERIFY(lines[3].endsWith(" seconds. "));
    QVERIFY(form_->InfoIsError());
    QCOMPARE(Count(Db(), "select count(*) from t where a in (20, 21)"), int64_t(2));
    QCOMPARE(Count(Db(), "select count(*) from t where a = 22"), int64_t(0));
  }

  // While 2,500 inserts run the window repaints at 1,000 and 2,000 rows; a
  // second Run and closing the window meanwhile are held off.
  void longScriptShowsProgressAndCannotBeReentered() {
    std::string script;
    // Values 100 to 2599, one row per statement, so the total reaches 1000 and 2000 but never
    // 3000.
    for (int i = 0; i < 2500; ++i) script += "insert into t values (" + std::to_string(100 + i) + ", 'r');\n";
    form_->SetSqlText(script);
    TRecordingPump pump;
    // The recording pump replaces the idle pump for this test only.
    TScopedIdlePump scope(&pump);
    QStringList seen;
    QPointer<TSqlForm> guard(form_.get());
    form_->show();
    // Runs inside the script at each progress point: Run, Clear and closing must all be held off
    // there.
    pump.OnPump = [&] {
      seen << QString::fromStdString(form_->InfoText());
      QVERIFY(form_->IsRunning());
      QVERIFY(!form_->actRunSql->isEnabled());
      QVERIFY(!form_->actClear->isEnabled());
      form_->Run();    // ignored: a run is in progress
      form_->close();  // deferred until the run ends
      QVERIFY(form_->isVisible());
    };
    form_->Run();
    QCOMPARE(seen, QStringList({"Executing... 1000 Affected", "Executing... 2000 Affected"}));
    // "Executing... 2000 Affected" had no newline, so Run cleared it completely, and "2500
    // Affected" is the first line.
    QCOMPARE(Lines(form_->InfoText())[0], QString("2500 Affected"));
    QCOMPARE(form_->TotalAffected(), int64_t(2500));
    QCOMPARE(Count(Db(), "select count(*) from t"), int64_t(2503));
    // The deferred close happens once the run is over.
    QVERIFY(WaitFor([&] { return !form_->isVisible(); }));
  }

  void selectShowsGridWithRecordCount() {
    // Leading spaces and upper case do not stop the text from being treated as a query.
    RunText("   SELECT * FROM t ORDER BY a");
    QVERIFY(form_->ResultPaneVisible());
    QString status = QString::fromStdString(form_->StatusText());
    QVERIFY2(status.startsWith("3 record(s)  ") && status.endsWith(" second(s)"), qPrintable(status));
    QCOMPARE(form_->SqlGrid->Model()->rowCount(), 3);
    // With ORDER BY a, the third row's first column is 10.
    QCOMPARE(form_->SqlGrid->Model()->CellText(2, 0), std::string("10"));
  }

  void statementsWithoutCountShowSecondsOnly_data() {
    QTest::addColumn<QString>("sql");
    // Each row opens rows, but the status must show only the seconds, without a count.
    QTest::newRow("pivot") << "select a, b PIVOT from t";
    QTest::newRow("pragma") << "pragma table_info(t)";
    // The count statement wraps the text; a trailing comment breaks it, and
    // the result is shown without a count instead of failing.
    QTest::newRow("count fails") << "select * from t -- all rows";
  }
  void statementsWithoutCountShowSecondsOnly() {
    QFETCH(QString, sql);
    RunText(sql.toStdString());
    QVERIFY(form_->ResultPaneVisible());
    QString status = QString::fromStdString(form_->StatusText());
    // No count in the status, yet the grid still has rows, so a failed count does not hide the
    // result.
    QVERIFY2(!status.contains("record(s)") && status.endsWith(" second(s)"), qPrintable(status));
    QVERIFY(form_->SqlGrid->Model()->rowCount() > 0);
  }

  void queryErrorIsShownInRed() {
    // The table is unknown, so the pane is red, names the table, and the grid stays hidden.
    RunText("select x from nowhere");
    QVERIFY(form_->InfoIsError());
    QVERIFY(!form_->ResultPaneVisible());
    QVERIFY2(QString::fromStdString(form_->InfoText()).contains("nowhere"),
             qPrintable(QString::fromStdString(form_->InfoText())));
  }

  void onlyTheSelectionRuns() {
    form_->SetSqlText("delete from t;\nupdate t set b = 'sel' where a = 1");
    form_->edtSql->setSelection(1, 0, 1, 34);
    form_->Run();
    QCOMPARE(Lines(form_->InfoText())[0], QString("1 Affected"));
    QCOMPARE(Count(Db(), "select count(*) from t"), int64_t(3));
  }

  // DEFINE d = 10 defines d=10; &&d and &&D take its value, a later DEFINE
  // does not change it, &&dd is another name and is asked for.
  void defineSubstitutesWholeNames() {
    // One answer is queued for the one expected prompt, the one for "dd".
    env_->Prompter.InputAnswers.push_back(std::string("y"));
    RunText(
        "DEFINE d = 10\n"
        "update t set b = 'hit' where a = &&d;\n"
        "DEFINE d=20\n"
        "update t set b = b || '+' where a = &&D or b = '&&dd';\n");
    QVERIFY2(!form_->InfoIsError(), qPrintable(QString::fromStdString(form_->InfoText())));
    QCOMPARE(env_->Prompter.Inputs.size(), size_t(1));
    QCOMPARE(env_->Prompter.Inputs[0].Caption, std::string("Set Value"));
    QCOMPARE(env_->Prompter.Inputs[0].Prompt, std::string("Enter value for \"dd\""));
    // &&d and &&D both became 10; the answer "y" for &&dd matched row (2,y). So two rows end with
    // '+', and row 1 is untouched.
    QCOMPARE(Count(Db(), "select count(*) from t where a = 10 and b = 'hit+'"), int64_t(1));
    QCOMPARE(Count(Db(), "select count(*) from t where a = 2 and b = 'y+'"), int64_t(1));
    QCOMPARE(Count(Db(), "select count(*) from t where b like '%+'"), int64_t(2));
  }

  void macroInAQueryIsAskedFor() {
    // The answer "2" turns the query into "where a = 2", which returns the single value y.
    env_->Prompter.InputAnswers.push_back(std::string("2"));
    RunText("select b from t where a = &n");
    QCOMPARE(env_->Prompter.Inputs.size(), size_t(1));
    QCOMPARE(env_->Prompter.Inputs[0].Prompt, std::string("Enter value for \"n\""));
    QCOMPARE(form_->SqlGrid->Model()->rowCount(), 1);
    QCOMPARE(form_->SqlGrid->Model()->CellText(0, 0), std::string("y"));
  }

  void gridFetchesInBatches() {
    std::string values;
    for (int i = 0; i < 200; ++i) values += (i ? "," : "") + std::string("(") + std::to_string(1000 + i) + ",'n')";
    Db().ExecSql("insert into t values " + values);
    RunText("select * from t");
    TQueryModel* model = form_->SqlGrid->Model();
    // 203 rows in all (3 from init plus 200). The grid loads 50 at first, 50 more with fetchMore,
    // and the rest with FetchAll.
    QCOMPARE(model->rowCount(), 50);
    QVERIFY(model->canFetchMore(QModelIndex()));
    model->fetchMore(QModelIndex());
    QCOMPARE(model->rowCount(), 100);
    model->FetchAll();
    QCOMPARE(model->rowCount(), 203);
    QVERIFY(!model->canFetchMore(QModelIndex()));
  }

  // The navigator's commands on the rows of one table, each read back with
  // SQL: what the table holds afterwards and what the grid shows.
  void navigatorWritesToTheTable_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("table");  // rows of t after the command, "a|b;" each
    QTest::addColumn<QString>("shown");  // the grid's rows afterwards
    // The stored table and the grid agree in every row except "emptied cell is NULL", where NULL
    // is shown as an empty cell.
    QTest::newRow("edit, post") << "edit" << "1|x;2|two;10|z;" << "1|x;2|two;10|z;";
    QTest::newRow("edit, cancel") << "cancel" << "1|x;2|y;10|z;" << "1|x;2|y;10|z;";
    QTest::newRow("paste, post") << "paste" << "1|x;2|pasted;10|z;" << "1|x;2|pasted;10|z;";
    QTest::newRow("emptied cell is NULL") << "empty" << "1|x;2|null;10|z;" << "1|x;2|;10|z;";
    QTest::newRow("insert, post") << "insert" << "1|x;2|y;10|z;7|new;" << "1|x;2|y;10|z;7|new;";
    QTest::newRow("delete") << "delete" << "1|x;10|z;" << "1|x;10|z;";
  }
  void navigatorWritesToTheTable() {
    QFETCH(QString, command);
    QFETCH(QString, table);
    QFETCH(QString, shown);
    // Ordered by a, grid row 1 is (2,y), and that row is the one edited, pasted into or deleted.
    RunText("select a, b from t order by a");
    TPanDBGrid* grid = form_->SqlGrid;
    TDBNavigator* nav = form_->navSql;
    TQueryModel* model = grid->Model();
    QVERIFY2(grid->CanEdit(), grid->EditReason().c_str());
    // Before any change, Insert and Edit are enabled and Post is not.
    QVERIFY(nav->btnInsert->isEnabled() && nav->btnEdit->isEnabled() && !nav->btnPost->isEnabled());
    // The row identity is read with the rows but is not a visible column.
    QCOMPARE(model->columnCount(), 2);  // the identity is not shown
    grid->SelectCell(1, 1);
    if (command == "edit" || command == "cancel") {
      QVERIFY(model->setData(model->index(1, 1), "two"));
      // Editing a cell puts its row in edit: Post and Cancel are enabled, and moving on to the
      // next row is not.
      QVERIFY(nav->btnPost->isEnabled() && nav->btnCancel->isEnabled() && !nav->btnNext->isEnabled());
      // Only the row in edit takes values until it is posted.
      QVERIFY(!(model->flags(model->index(0, 1)) & Qt::ItemIsEditable));
      (command == "edit" ? nav->btnPost : nav->btnCancel)->click();
    } else if (command == "paste") {
      QApplication::clipboard()->setText("pasted");
      QVERIFY(form_->actPaste->isEnabled());
      form_->actPaste->trigger();
      // Pasting into the current cell starts the edit on row 1.
      QCOMPARE(model->EditRow(), 1);
      nav->btnPost->click();
    } else if (command == "empty") {
      QVERIFY(model->setData(model->index(1, 1), ""));
      nav->btnPost->click();
    } else if (command == "insert") {
      nav->btnInsert->click();
      // The inserted row is appended after the three existing rows, at index 3.
      QCOMPARE(model->EditRow(), 3);
      QVERIFY(model->setData(model->index(3, 0), "7"));
      QVERIFY(model->setData(model->index(3, 1), "new"));
      nav->btnPost->click();
    } else if (command == "delete") {
      nav->btnDelete->click();
      // The delete asks exactly one question through the test prompter.
      QCOMPARE(env_->Prompter.Questions.size(), size_t(1));
    }
    QVERIFY2(!form_->InfoIsError(), form_->InfoText().c_str());
    // After every command no row is left in edit.
    QCOMPARE(model->EditRow(), -1);
    QString stored;
    // Ordered by rowid, the rows come back in insertion order, so the inserted 7 comes last.
    for (const QString& row : Rows("select a, b from t order by rowid")) stored += row + ";";
    QCOMPARE(stored, table);
    QString inGrid;
    for (int r = 0; r < model->rowCount(); ++r) {
      inGrid += QString::fromStdString(model->CellText(r, 0) + "|" + model->CellText(r, 1)) + ";";
    }
    QCOMPARE(inGrid, shown);
  }

  // Results that are not one table's rows are shown read-only, and the
  // navigator's editing buttons say why.
  void otherResultsAreReadOnly_data() {
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("reason");
    // The reason is matched as a prefix, so the database's own error text may follow it, as in the
    // row without rowid.
    QTest::newRow("computed column") << "select a * 2 from t" << "Column a * 2 is computed";
    QTest::newRow("aggregate") << "select count(*) from t" << "Column count(*) is computed";
    QTest::newRow("grouped") << "select b from t group by b" << "Only the rows of one table";
    QTest::newRow("two tables") << "select t.a from t, t u" << "Only the rows of one table";
    QTest::newRow("view without identity") << "select * from tv" << "The rows' identity cannot be read";
    QTest::newRow("table without rowid") << "select * from w" << "The rows' identity cannot be read: no such column";
  }
  void otherResultsAreReadOnly() {
    QFETCH(QString, select);
    QFETCH(QString, reason);
    // The view and the table without rowid are created for each data row, because init starts from
    // a new file every time.
    Db().ExecSql("create view tv as select a, b from t");
    Db().ExecSql("create table w (k integer primary key, v text) without rowid");
    Db().ExecSql("insert into w values (1, 'one')");
    RunText(select.toStdString());
    QVERIFY2(form_->ResultPaneVisible(), form_->InfoText().c_str());
    TPanDBGrid* grid = form_->SqlGrid;
    QVERIFY(!grid->CanEdit());
    QVERIFY2(QString::fromStdString(grid->EditReason()).startsWith(reason), grid->EditReason().c_str());
    TDBNavigator* nav = form_->navSql;
    // Every editing button is disabled, and its tooltip carries the reason; Refresh stays enabled.
    for (QToolButton* b : {nav->btnInsert, nav->btnDelete, nav->btnEdit, nav->btnPost, nav->btnCancel}) {
      QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
      QVERIFY2(b->toolTip().contains(reason), qPrintable(b->toolTip()));
    }
    QVERIFY(nav->btnRefresh->isEnabled());
    QModelIndex cell = grid->Model()->index(0, 0);
    QVERIFY(!(grid->Model()->flags(cell) & Qt::ItemIsEditable));
    grid->SelectCell(0, 0);
    QVERIFY(!form_->actPaste->isEnabled());
    // PasteText returns false on a read-only cell, and the grid is left unchanged.
    QVERIFY(!grid->PasteText("9"));
  }

  // A post the database refuses: the error in red below the rows, the row
  // still in edit with the typed value, the table unchanged; Cancel restores.
  void refusedPostKeepsTheRowInEdit() {
    // CHECK (n > 0) makes a value of 0 or below a refused post.
    Db().ExecSql("create table c (n integer check (n > 0), m text)");
    Db().ExecSql("insert into c values (1, 'one'), (2, 'two')");
    RunText("select n, m from c");
    TPanDBGrid* grid = form_->SqlGrid;
    TQueryModel* model = grid->Model();
    grid->SelectCell(1, 0);
    QVERIFY(model->setData(model->index(1, 1), "deux"));
    // -2 breaks the check, so the post below fails after both cells of row 1 have changed.
    QVERIFY(model->setData(model->index(1, 0), "-2"));
    form_->navSql->btnPost->click();
    QVERIFY(form_->InfoIsError());
    QVERIFY2(form_->InfoText().find("CHECK constraint failed") != std::string::npos, form_->InfoText().c_str());
    // Both panes show: the rows and, below them, the red error.
    QVERIFY(form_->ResultPaneVisible() && form_->InfoPaneVisible());
    QCOMPARE(model->EditRow(), 1);
    QCOMPARE(model->CellText(1, 0), std::string("-2"));
    QCOMPARE(Rows("select n, m from c order by n"), QStringList({"1|one", "2|two"}));
    form_->resize(700, 500);
    form_->show();
    SaveScreenshot(form_.get(), "sql-window-refused-post");
    form_->navSql->btnCancel->click();
    QCOMPARE(model->EditRow(), -1);
    // Cancel brings back the stored values of row 1.
    QCOMPARE(model->CellText(1, 0), std::string("2"));
    QCOMPARE(model->CellText(1, 1), std::string("two"));
  }

  // The data viewer edits the same way; a refused post is a message.
  void viewDataPostsAndReportsRefusals() {
    Db().ExecSql("create table c (n integer check (n > 0), m text)");
    Db().ExecSql("insert into c values (1, 'one')");
    // The data viewer reports a refused post through the prompter's error list, not through an
    // info pane.
    TViewDataForm viewer;
    viewer.BindFactory(factory_.get());
    viewer.ShowQuery("select * from c", false);
    TQueryModel* model = viewer.grid->Model();
    QVERIFY2(viewer.grid->CanEdit(), viewer.grid->EditReason().c_str());
    QVERIFY(model->setData(model->index(0, 1), "uno"));
    viewer.navData->btnPost->click();
    QCOMPARE(Rows("select n, m from c"), QStringList({"1|uno"}));
    // 0 is not greater than 0, so this post is refused and the row stays in edit.
    QVERIFY(model->setData(model->index(0, 0), "0"));
    viewer.navData->btnPost->click();
    QCOMPARE(env_->Prompter.Errors.size(), size_t(1));
    QVERIFY2(env_->Prompter.Errors[0].find("CHECK constraint failed") != std::string::npos, env_->Prompter.Errors[0].c_str());
    QCOMPARE(model->EditRow(), 0);
    QCOMPARE(Rows("select n, m from c"), QStringList({"1|uno"}));
    SaveScreenshot(&viewer, "view-data-edit");
    viewer.navData->btnCancel->click();
    viewer.close();
  }

  // Refresh reads the rows again: a change made elsewhere shows, and the
  // current row keeps its place.
  void refreshReadsTheRowsAgain() {
    RunText("select a, b from t order by a");
    TPanDBGrid* grid = form_->SqlGrid;
    form_->navSql->btnNext->click();
    QCOMPARE(grid->currentIndex().row(), 1);
    Db().ExecSql("update t set b = 'changed' where a = 2");
    // Refresh reads again the row that was changed behind the grid's back, and row 1 stays
    // current.
    form_->navSql->btnRefresh->click();
    QCOMPARE(grid->Model()->CellText(1, 1), std::string("changed"));
    QCOMPARE(grid->currentIndex().row(), 1);
    form_->navSql->btnLast->click();
    QCOMPARE(grid->currentIndex().row(), 2);
    QVERIFY(!form_->navSql->btnNext->isEnabled());
    form_->navSql->btnFirst->click();
    QCOMPARE(grid->currentIndex().row(), 0);
    QVERIFY(!form_->navSql->btnPrior->isEnabled());
  }

  void copyModes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");
    // Values are separated by tabs. All and Column start with the header and end each line with
    // CRLF; Row and Cell have no header and no trailing CRLF.
    QTest::newRow("all") << int(TGridSelectMode::All) << "a\tb\r\n1\tx\r\n2\ty\r\n";
    QTest::newRow("column") << int(TGridSelectMode::Column) << "b\r\nx\r\ny\r\n";
    QTest::newRow("row") << int(TGridSelectMode::Row) << "2\ty";
    QTest::newRow("cell") << int(TGridSelectMode::Cell) << "y";
  }
  void copyModes() {
    QFETCH(int, mode);
    QFETCH(QString, expected);
    RunText("select a, b from t where a <= 2 order by a");
    TPanDBGrid* grid = form_->SqlGrid;
    switch (TGridSelectMode(mode)) {
      case TGridSelectMode::All: grid->SelectAll(); break;
      case TGridSelectMode::Column: grid->SelectColumn(1); break;
      case TGridSelectMode::Row: grid->SelectRow(1); break;
      case TGridSelectMode::Cell: grid->SelectCell(1, 1); break;
      default: break;
    }
    // The clipboard is preset so that a copy which writes nothing would still be noticed.
    QApplication::clipboard()->setText("before");
    form_->actCopy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), expected);
  }

  void copyOfAnEmptyResultLeavesTheClipboard() {
    // No row has a < 0, so the result is empty, and the copy must leave "before" on the clipboard.
    RunText("select a, b from t where a < 0");
    form_->SqlGrid->SelectAll();
    QApplication::clipboard()->setText("before");
    form_->actCopy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QString("before"));
  }

  void wideColumnsAreNarrowedTo200Pixels() {
    // A 300-character value makes column b wider than the limit, so it is cut to exactly 200
    // pixels; column a stays below that.
    Db().ExecSql("insert into t values (5, '" + std::string(300, 'w') + "')");
    RunText("select a, b from t");
    QVERIFY(form_->SqlGrid->columnWidth(0) < 200);
    QCOMPARE(form_->SqlGrid->columnWidth(1), 200);
  }

  void savedFileGoesToTheRecentList() {
    form_->SetSqlText("select 1");
    std::string file = env_->Path("one.sql");
    form_->SaveSqlFile(file);
    QCOMPARE(env_->Prompter.Messages.back(), "Sql File \"" + file + "\" Saved");
    TSqlMruList mru;
    // After 11 files and then the saved file again, the list is capped at 10, newest first, with
    // f10 right after the saved file.
    for (int i = 0; i < 11; ++i) mru.AddFile(env_->Path("f" + std::to_string(i) + ".sql"));
    mru.AddFile(file);
    auto items = mru.Items();
    QCOMPARE(items.size(), size_t(10));
    QCOMPARE(items[0], file);
    QCOMPARE(items[1], env_->Path("f10.sql"));
    form_->SetSqlText("");
    // Loading the saved file reads back exactly what was written.
    form_->LoadSqlFile(file);
    QCOMPARE(form_->SqlText(), std::string("select 1"));
  }

  // An error inside a slot goes to the exception hook and the error report,
  // not through the event loop.
  void errorsInHandlersReachTheExceptionHook() {
    // Without BindFactory there is no factory; the triggered action's error must arrive as one
    // error report.
    TSqlForm unbound;
    unbound.actRunSql->trigger();
    QCOMPARE(env_->ErrorReports.size(), size_t(1));
    QCOMPARE(env_->ErrorReports[0], std::string("The SQL window has no database"));
  }
};

QTEST_MAIN(SqlFormTest)
#include "SqlForm_test.moc"
