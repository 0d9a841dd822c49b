// The error report and update windows over a loopback HTTP server, driven as a
// user would: sending a report (with and without its screenshot and log), the
// answer page, failures, and the update check on demand and at start-up.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QtTest>
#include <fstream>

#include "app/AppData.h"
#include "app/Config.h"
#include "app/CurlHttpClient.h"
#include "app/Log.h"
#include "app/Settings.h"
#include "ui/DialogPrompter.h"
#include "ui/ExceptionReportDlg.h"
#include "ui/NotifyUpdateDlg.h"
#include "ui/SlotGuard.h"
#include "ui/testing/UiTestSupport.h"
#include "testing/HttpTestServer.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Truncates on every call, so each write replaces the whole file with a [Web] section holding only
// the given lines. The caller ends each line with CR LF.
void WriteConfigIni(const std::string& text) {
  std::ofstream(ConfigIniFileName(), std::ios::trunc) << "[Web]\r\n" << text;
}

}  // namespace

class HttpDialogsTest : public QObject {
  Q_OBJECT

 private:
  // Created fresh for each test in init and released in cleanup, in reverse order.
  std::unique_ptr<TUiTestEnv> env_;
  std::unique_ptr<HttpTestServer> server_;
  std::unique_ptr<TCurlHttpClient> http_;
  // Makes http_ the client the dialogs use while this object lives. cleanup releases it before
  // http_, so it is gone before that client is destroyed.
  std::unique_ptr<TScopedHttpClient> httpScope_;
  // URLs the dialogs asked the desktop to open. The opener set in init records them here instead
  // of opening them.
  std::vector<QUrl> opened_;

  // The last request the server got, as its /last address reports it.
  std::string LastRequest() { return http_->Get(server_->Url("/last")).body; }

  // A 240 by 150 JPEG in one colour at quality 70, saved under the test environment. The report
  // test checks that the leading bytes of this file appear in the sent screenshot part.
  std::string MakeScreenshot() {
    QImage image(240, 150, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    std::string path = env_->Path("screenshot.jpg");
    image.save(Q(path), "JPG", 70);
    return path;
  }

 private slots:
  // Runs once before all tests and clears the proxy variables, so requests to the loopback server
  // go direct.
  void initTestCase() {
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
      ::unsetenv(name);
    }
  }
  // Runs before each test with a new environment, server and client, so the config, settings and
  // prompts of one test do not reach the next.
  void init() {
    QVERIFY2(HttpTestServer::Available(), "Node.js (node) is not on PATH: the HTTP tests need it");
    env_ = std::make_unique<TUiTestEnv>();
    server_ = std::make_unique<HttpTestServer>();
    THttpClientOptions options;
    options.ConnectTimeoutMs = 2000;
    options.TimeoutMs = 3000;
    http_ = std::make_unique<TCurlHttpClient>(options);
    httpScope_ = std::make_unique<TScopedHttpClient>(http_.get());
    opened_.clear();
    // Returning true reports the URL as opened.
    SetDesktopUrlOpener([this](const QUrl& url) {
      opened_.push_back(url);
      return true;
    });
  }
  // Runs after each test. The opener is removed first, then the objects are released in reverse
  // order of creation.
  void cleanup() {
    SetDesktopUrlOpener(nullptr);
    httpScope_.reset();
    http_.reset();
    server_.reset();
    env_.reset();
  }

  void reportIsSentWithScreenshotAndLogAndTheAnswerShown() {
    // The /html/ answer is "<html>" followed by the decoded path, so the answer page will contain
    // "Fixed in 0.2".
    WriteConfigIni("ErrorReportUrl=" + server_->Url("/html/%3Ch2%3EKnown%20problem%3C%2Fh2%3E%3Cp%3EFixed%20in%20"
                                                    "0.2%3C%2Fp%3E") + "\r\n");
    // The debug log is cleared first, so the later check for the SQL line concerns this report
    // only.
    TDebugHelper::Clear();
    TLog::Global().Debug("select * from SCOTT.EMP");
    TExceptionReportDlg dlg("ORA-00942: table or view does not exist", MakeScreenshot());
    dlg.show();
    // What will be sent is on view before anything is.
    QVERIFY(dlg.chkScreenshot->isChecked());
    QVERIFY(dlg.imgScreenshot->isVisible());
    QVERIFY(dlg.memLog->toPlainText().contains("select * from SCOTT.EMP"));
    QVERIFY(SaveScreenshot(&dlg, "ExceptionReportDlg"));

    // WaitFor polls until Sending turns false, which marks the end of the send started by the
    // click.
    QTest::mouseClick(dlg.btnSend, Qt::LeftButton);
    QVERIFY(WaitFor([&] { return !dlg.Sending(); }));
    QCOMPARE(env_->Prompter.Errors, std::vector<std::string>{});
    QCOMPARE(dlg.lblStatus->text(), QString("The report has been sent."));
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.Answer().Html);
    // The debug log that was sent is cleared.
    QVERIFY(TDebugHelper::GetLog().find("select * from SCOTT.EMP") == std::string::npos);

    // Fragments are matched rather than the whole body: the msg part with its headers, the start
    // of the screenshot bytes, and the logged SQL line.
    std::string sent = LastRequest();
    QVERIFY(sent.find("multipart/form-data; boundary=") != std::string::npos);
    QVERIFY(sent.find("name=\"msg\"\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: "
                      "8bit\r\n\r\nORA-00942: table or view does not exist\r\n") != std::string::npos);
    QVERIFY(sent.find("name=\"screenshot\"; filename=\"screenshot.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n\xff\xd8") !=
            std::string::npos);
    QVERIFY(sent.find("select * from SCOTT.EMP") != std::string::npos);

    TWebBrowserDlg browser(dlg.Answer());
    browser.show();
    QVERIFY(browser.browser->toPlainText().contains("Fixed in 0.2"));
    QVERIFY(SaveScreenshot(&browser, "WebBrowserDlg"));
  }

  void partsLeftOutAreNotSentAndTheLogStays() {
    WriteConfigIni("ErrorReportUrl=" + server_->Url("/text/thanks") + "\r\n");
    TLog::Global().Debug("kept in the log");
    TExceptionReportDlg dlg("Cannot open file", MakeScreenshot());
    dlg.chkScreenshot->setChecked(false);
    dlg.chkLog->setChecked(false);
    QVERIFY(!dlg.imgScreenshot->isVisible());
    // With both boxes unchecked only msg is sent. Because the log was not sent, it is not cleared.
    dlg.SendReport(false);
    QVERIFY(WaitFor([&] { return !dlg.Sending(); }));
    std::string sent = LastRequest();
    QVERIFY(sent.find("name=\"msg\"") != std::string::npos);
    QVERIFY(sent.find("name=\"screenshot\"") == std::string::npos);
    QVERIFY(sent.find("name=\"log\"") == std::string::npos);
    QVERIFY(TDebugHelper::GetLog().find("kept in the log") != std::string::npos);
    // A text answer stays text.
    QVERIFY(!dlg.Answer().Html);
    QCOMPARE(dlg.Answer().Text, std::string("thanks"));
  }

  void clickingTheNoticeSendsAndCloses() {
    WriteConfigIni("ErrorReportUrl=" + server_->Url("/text/thanks") + "\r\n");
    // An empty screenshot path.
    TExceptionReportDlg dlg("Cannot open file", "");
    dlg.show();
    QTest::mouseClick(dlg.lblNotice, Qt::LeftButton);
    // A click on the notice sends the report and closes the dialog as Accepted once the send has
    // finished.
    QVERIFY(WaitFor([&] { return !dlg.isVisible(); }));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(LastRequest().find("name=\"msg\"\r\n") != std::string::npos);
  }

  void clickingTheImageOpensTheScreenshot() {
    std::string shot = MakeScreenshot();
    TExceptionReportDlg dlg("Cannot open file", shot);
    dlg.show();
    // The opener receives a local-file URL for the screenshot path; no request is made.
    QTest::mouseClick(dlg.imgScreenshot, Qt::LeftButton);
    QCOMPARE(opened_.size(), size_t(1));
    QCOMPARE(opened_[0], QUrl::fromLocalFile(Q(shot)));
  }

  void failuresAreShownAndTheDialogStays() {
    TExceptionReportDlg dlg("Cannot open file", "");
    dlg.show();
    // No address: said, nothing sent.
    QTest::mouseClick(dlg.btnSend, Qt::LeftButton);
    // No ErrorReportUrl is configured yet in this test's environment, so the click shows one
    // message naming the [Web] section and sends nothing.
    QCOMPARE(env_->Prompter.Messages.size(), size_t(1));
    QVERIFY(env_->Prompter.Messages[0].rfind(
                "No error report address is configured: set ErrorReportUrl in the [Web] section of ", 0) == 0);
    QVERIFY(!dlg.Sending());

    TLog::Global().Debug("still here");
    WriteConfigIni("ErrorReportUrl=" + server_->Url("/status/500") + "\r\n");
    // The notice click sends as well. On a 500 the error goes to the prompter, the dialog stays
    // open with Send enabled, and the log is kept because nothing was delivered.
    QTest::mouseClick(dlg.lblNotice, Qt::LeftButton);
    QVERIFY(WaitFor([&] { return !dlg.Sending(); }));
    QCOMPARE(env_->Prompter.Errors,
             std::vector<std::string>{"The error report address answered with HTTP status 500"});
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.btnSend->isEnabled());
    QVERIFY(TDebugHelper::GetLog().find("still here") != std::string::npos);
  }

  void answerPageLoadsNothingAndOpensOnlyWebLinks() {
    TErrorReportAnswer answer;
    answer.Html = true;
    // The page mixes a script, links of three schemes, a file image and unclosed tags.
    answer.Text =
        "<html><script>document.write('run')</script><p>See <a href=\"https://help.example/x\">help</a>"
        " <a href=\"file:///etc/passwd\">file</a> <a href=\"javascript:alert(1)\">js</a>"
        "<img src=\"file:///etc/hostname\"><table><tr><td>unclosed";
    TWebBrowserDlg dlg(answer);
    dlg.show();
    QVERIFY(dlg.browser->toPlainText().contains("unclosed"));
    QVERIFY(!dlg.browser->toPlainText().contains("run"));
    // Loading the file image as a resource returns an invalid value, so no local file is read.
    QVERIFY(!dlg.browser->loadResource(QTextDocument::ImageResource, QUrl("file:///etc/hostname")).isValid());
    // The signals are emitted directly. Only the https link reaches the opener.
    emit dlg.browser->anchorClicked(QUrl("file:///etc/passwd"));
    emit dlg.browser->anchorClicked(QUrl("javascript:alert(1)"));
    emit dlg.browser->anchorClicked(QUrl("https://help.example/x"));
    QCOMPARE(opened_, std::vector<QUrl>{QUrl("https://help.example/x")});
  }

  void checkUpdateReportsANewerVersion() {
    WriteConfigIni("UpdateCheckUrl=" + server_->Url("/text/0.10.0") + "\r\n");
    QWidget mainWindow;
    // CheckUpdate creates a TUpdateNotifier as a child of the window and asks in the background.
    // The dialog appears once the answer has arrived.
    CheckUpdate(&mainWindow);
    auto* notifier = mainWindow.findChild<TUpdateNotifier*>();
    QVERIFY(notifier != nullptr);
    QVERIFY(WaitFor([&] { return notifier->Dialog() != nullptr && notifier->Dialog()->isVisible(); }));
    TNotifyUpdateDlg* dlg = notifier->Dialog();
    QCOMPARE(dlg->windowTitle(), QString("Check Update"));
    QCOMPARE(dlg->lblHeader->text(), QString("Updates are available for Corvane, version 0.10.0"));
    QCOMPARE(dlg->lblNotice->text(), QString("Please download and install latest version from "));
    QVERIFY(dlg->lblLink->text().contains(Q(server_->Url("/"))));
    QVERIFY(SaveScreenshot(dlg, "NotifyUpdateDlg"));
    QVERIFY(LastRequest().find("GET /text/0.10.0?product=Corvane&version=") == 0);
    // The check stores its date in the settings as an 8-character value.
    QVERIFY(env_->Settings.GetString(kProductRegistryKey, "CheckUpdateDate").value_or("").size() == 8);

    emit dlg->lblLink->linkActivated(Q(server_->Url("/")));
    QCOMPARE(opened_, std::vector<QUrl>{QUrl(Q(server_->Url("/")))});
    QTest::mouseClick(dlg->chkNotRemind, Qt::LeftButton);
    // Ticking the box stores "-1" under NotNotifyUpdate at once.
    QCOMPARE(env_->Settings.GetString(kProductRegistryKey, "NotNotifyUpdate"), std::optional<std::string>("-1"));
    QTest::mouseClick(dlg->btnClose, Qt::LeftButton);
    QVERIFY(!dlg->isVisible());
  }

  void checkUpdateSaysWhenCurrentOrWhenItCannotTell() {
    QWidget mainWindow;
    // No address.
    CheckUpdate(&mainWindow);
    // With no UpdateCheckUrl configured, one message names the [Web] section.
    QCOMPARE(env_->Prompter.Messages.size(), size_t(1));
    QVERIFY(env_->Prompter.Messages[0].rfind(
                "No update check address is configured: set UpdateCheckUrl in the [Web] section of ", 0) == 0);

    // When the answer is the same version, the dialog shows the news link from UpdateNewsUrl
    // instead of a download link.
    WriteConfigIni("UpdateCheckUrl=" + server_->Url("/text/0.1") + "\r\nUpdateNewsUrl=https://news.example/\r\n");
    CheckUpdate(&mainWindow);
    // The same notifier is found under the window and is reused by the later call.
    auto* notifier = mainWindow.findChild<TUpdateNotifier*>();
    QVERIFY(WaitFor([&] { return notifier->Dialog() != nullptr && notifier->Dialog()->isVisible(); }));
    QCOMPARE(notifier->Dialog()->lblHeader->text(), QString("This is the latest version (0.1) of Corvane"));
    QCOMPARE(notifier->Dialog()->lblNotice->text(), QString("You can see update news on this page: "));
    QVERIFY(notifier->Dialog()->lblLink->text().contains("https://news.example/"));
    QVERIFY(SaveScreenshot(notifier->Dialog(), "NotifyUpdateDlg-latest"));
    // Closed here so the 503 check can show that the dialog is not opened again.
    notifier->Dialog()->close();

    // A failure is a failure, never "this is the latest version".
    WriteConfigIni("UpdateCheckUrl=" + server_->Url("/status/503") + "\r\n");
    CheckUpdate(&mainWindow);
    // On failure no dialog appears. The error goes to the prompter with a "Cannot check for
    // updates:" prefix, and Busy turns false.
    QVERIFY(WaitFor([&] { return !notifier->Busy(); }));
    QCOMPARE(env_->Prompter.Errors,
             std::vector<std::string>{"Cannot check for updates: The update check address answered with HTTP status 503"});
    QVERIFY(!notifier->Dialog()->isVisible());
  }

  void automaticCheckAtStartUp() {
    WriteConfigIni("UpdateCheckUrl=" + server_->Url("/text/0.10.0") + "\r\n");
    // A fixed clock makes "the same day" depend on the time set here and not on the real time.
    TFixedClock clock(TLocalTime{2026, 3, 5, 9, 0, 0, 0});
    TScopedClock clockScope(&clock);
    {
      // The first run asks and shows a newer version.
      TUpdateNotifier notifier;
      notifier.StartAutomatic();
      // Busy right after StartAutomatic shows that the request runs in the background.
      QVERIFY(notifier.Busy());
      QVERIFY(WaitFor([&] { return notifier.Dialog() != nullptr && notifier.Dialog()->isVisible(); }));
      QCOMPARE(notifier.Dialog()->windowTitle(), QString("Upgrade Notify"));
    }
    {
      // Again the same day: no request.
      TUpdateNotifier notifier;
      notifier.StartAutomatic();
      // A second notifier on the same day makes no request, because of the date the first run
      // saved.
      QVERIFY(!notifier.Busy());
    }
    {
      // A failure at start-up stays in the log.
      clock.Set(TLocalTime{2026, 3, 7, 9, 0, 0, 0});
      // Two days later the check is due again, and /slow keeps it waiting.
      WriteConfigIni("UpdateCheckUrl=" + server_->Url("/slow") + "\r\n");
      TUpdateNotifier notifier;
      notifier.StartAutomatic();
      // The notifier goes out of scope while still Busy, so its destruction has to end the
      // request.
      QVERIFY(notifier.Busy());
      // Closing the program while it waits ends the request at once.
    }
    // Neither the first automatic check nor the one cut short by the destruction shows any prompt.
    QVERIFY(env_->Prompter.Errors.empty());
    QVERIFY(env_->Prompter.Messages.empty());
  }
};

int main(int argc, char** argv) {
  TGuardedApplication app(argc, argv);
  HttpDialogsTest test;
  // qExec runs each private slot as a test, calling init before it and cleanup after it.
  return QTest::qExec(&test, argc, argv);
}
#include "HttpDialogs_test.moc"
