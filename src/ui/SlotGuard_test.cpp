// The interactive run's backstops and small windows: an error thrown inside
// an event handler reaches the exception hook (error line on "Global", which
// is what exception.log receives, and the error report) instead of crashing
// through the event loop; the log viewer, the database information text, the
// data viewer and the hexadecimal view of binary cells.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>
#include <fstream>
#include <sstream>

#include "app/Errors.h"
#include "app/Log.h"
#include "db/access/Connection.h"
#include "schema/DBObjectFactory.h"
#include "ui/DBInfoDlg.h"
#include "ui/ExceptionReportDlg.h"
#include "ui/LogViewerForm.h"
#include "ui/PanDBGrid.h"
#include "ui/SlotGuard.h"
#include "ui/TextViewerForm.h"
#include "ui/ViewDataForm.h"
#include "ui/testing/UiTestSupport.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

class TThrowingWidget : public QWidget {
 protected:
  void mousePressEvent(QMouseEvent*) override { throw EDatabaseError("ORA-00942: table or view does not exist"); }
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

class SlotGuardTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TUiTestEnv> env_;

 private slots:
  void init() { env_ = std::make_unique<TUiTestEnv>(); }
  void cleanup() { env_.reset(); }

  void errorInAnEventHandlerReachesTheHook() {
    std::string logFile = env_->Path("exception.log");
    TFileLogAppender exceptionLog(logFile, llError);
    TLog::Global().AddAppender(&exceptionLog);
    TThrowingWidget widget;
    widget.resize(50, 50);
    widget.show();
    // Delivered through QApplication::notify, as a click would be.
    QTest::mouseClick(&widget, Qt::LeftButton);
    TLog::Global().RemoveAppender(&exceptionLog);
    QCOMPARE(env_->ErrorReports, std::vector<std::string>({"ORA-00942: table or view does not exist"}));
    std::string logged = ReadText(logFile);
    QVERIFY2(logged.find("[error]\tORA-00942: table or view does not exist") != std::string::npos,
             logged.c_str());
    // A silent abort is neither logged nor shown.
    QVERIFY(!Guarded([] { throw EAbort(); }));
    QCOMPARE(env_->ErrorReports.size(), size_t(1));
  }

  void errorReportShortTexts_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("access violation") << "Access violation at address 0040" << "Memory Error";
    QTest::newRow("assertion") << "Assertion failure in x" << "Assertion failure";
    QTest::newRow("plain") << "Cannot open file" << "Cannot open file";
  }
  void errorReportShortTexts() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(TExceptionReportDlg::ShortText(message.toStdString())), shown);
    TExceptionReportDlg dlg(message.toStdString(), "");
    auto fields = dlg.ReportFields();
    QCOMPARE(fields.front().first, std::string("app_name"));
    bool hasMsg = false;
    for (auto& f : fields) hasMsg |= f.first == "msg" && f.second == message.toStdString();
    QVERIFY(hasMsg);
    // Without a screenshot the box is unticked and nothing of it is sent.
    QVERIFY(!dlg.chkScreenshot->isChecked());
    dlg.chkLog->setChecked(false);
    for (auto& f : dlg.ReportFields()) QVERIFY(f.first != "screenshot" && f.first != "log");
  }

  void logViewerShowsTheDebugLog() {
    TLog::Global().Debug("select 42 from dual");
    TLogViewerForm viewer;
    QVERIFY(viewer.memLog->toPlainText().contains("select 42 from dual"));
    QVERIFY(viewer.memLog->isReadOnly());
  }

  void databaseInformationText() {
    QCOMPARE(TDBInfoDlg::BuildText("DB Type: Oracle\r\nVersion: 19", "DB Type: Sqlite\r\nVersion: 3"),
             std::string("[Source DB]\r\nDB Type: Oracle\r\nVersion: 19\r\n\r\n"
                         "[Target DB]\r\nDB Type: Sqlite\r\nVersion: 3\r\n\r\n"));
    QCOMPARE(TDBInfoDlg::BuildText("", "DB Type: Sqlite"), std::string("[Target DB]\r\nDB Type: Sqlite\r\n\r\n"));
  }

  void dataViewerCountsAndShowsBinaryAsHex() {
    auto factory = TUiTestEnv::MakeFactory("Sqlite");
    TConnection& c = factory->GetConnection();
    c.SetDatabase(env_->Path("view.db"));
    c.SetProviderOption("ForceCreateDatabase", "True");
    c.Connect();
    c.ExecSql("create table b (id integer, data blob)");
    c.ExecSql("insert into b values (1, x'00FF10'), (2, x'ABCD')");
    TViewDataForm viewer;
    viewer.BindFactory(factory.get());
    viewer.ShowQuery("select * from b order by id", false);
    QCOMPARE(viewer.CountText(), std::string("2 Records"));
    QCOMPARE(viewer.windowTitle(), QString("View Data"));
    TQueryModel* model = viewer.grid->Model();
    QCOMPARE(model->rowCount(), 2);
    // A double-click on a binary cell shows its bytes in the text viewer.
    TModalDriver driver;
    QString text;
    driver.Expect([&](QWidget* w) {
      auto* form = qobject_cast<TTextViewerForm*>(w);
      if (form == nullptr) return false;
      text = form->memText->toPlainText();
      form->accept();
      return true;
    });
    emit viewer.grid->doubleClicked(model->index(0, 1));
    QCOMPARE(text, QString("00FF10"));
    QCOMPARE(HexText(std::string("\x01\xab", 2)), std::string("01AB"));
    viewer.close();
  }
};

// The program's own application class, whose event delivery is guarded.
int main(int argc, char** argv) {
  TGuardedApplication app(argc, argv);
  SlotGuardTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "SlotGuard_test.moc"
