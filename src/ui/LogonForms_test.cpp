// The logon dialogs: validation order and messages with the focus on the
// control to fill, the SQLite file rules (created on the destination side
// only, no encryption), remembered logons, the failure hints, and the pair
// dialog's "Ok".
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "app/GlobalStores.h"
#include "db/DBLogon.h"
#include "db/OracleDBLogonOption.h"
#include "db/SSHTunnel.h"
#include "db/access/Connection.h"
#include "schema/DBObjectFactory.h"
#include "testing/OracleTestServer.h"
#include "testing/Scoped.h"
#include "testing/TestCertificates.h"
#include "ui/DBToDBLogonForm.h"
#include "ui/OracleLogonForm.h"
#include "ui/SqliteLogonForm.h"
#include "ui/testing/UiTestSupport.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// Runs fn and returns the message of any std::exception it throws, or an empty string when nothing
// is thrown. Exceptions of other types are not caught.
std::string ErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// An Oracle form for a TCP/IP logon through the given connection, option and
// tunnel, as the logon of one side binds it.
void BindTcpIpForm(TOracleLogonForm& form, TConnection& connection, TOracleDBLogonOption& option,
                   TSSHTunnel& tunnel) {
  // Binds the tunnel, option and connection that each caller declares before the form, then sets
  // multi-logon mode and the TCP/IP protocol.
  form.SetSSHTunnel(&tunnel);
  form.SetLogonOption(&option);
  form.SetConnection(&connection);
  form.SetFormUseMode(TFormUseMode::fumMultiLogon);
  form.SetProtocol(kTcpIpConnect);
}

}  // namespace

class LogonFormsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TUiTestEnv> env_;

 private slots:
  // Each test gets a fresh environment. Its Prompter records the messages the forms would show,
  // and the tests compare against them.
  void init() { env_ = std::make_unique<TUiTestEnv>(); }
  void cleanup() { env_.reset(); }

  void oracleValidationOrder_data() {
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QStringList>("values");  // username, password, server, port, database
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("control");
    // In each row, every field that comes before the one being tested is filled. The expected
    // message therefore names the first empty field in check order: username, password, server,
    // port, database. For example, the "server" row fills everything except the server.
    QTest::newRow("username first") << kTcpIpConnect << QStringList({"", "", "", "", ""})
                                    << "Please input Username" << "edtUsername";
    QTest::newRow("password") << kTcpIpConnect << QStringList({"scott", "", "", "", ""})
                              << "Please input Password" << "edtPassword";
    QTest::newRow("server") << kTcpIpConnect << QStringList({"scott", "tiger", "", "1521", "ORCL"})
                            << "Please input Server IP" << "edtServer";
    QTest::newRow("empty port") << kTcpIpConnect << QStringList({"scott", "tiger", "db", "", "ORCL"})
                                << "Please input Port" << "edtPort";
    QTest::newRow("database") << kTcpIpConnect << QStringList({"scott", "tiger", "db", "1521", ""})
                              << "Please input Database" << "edtDatabase";
    // With OCI Connect the server and port edits are not checked. The alias combo is checked
    // instead, and it gets the same fifth value as edtDatabase.
    QTest::newRow("alias") << kOciConnect << QStringList({"scott", "tiger", "", "", ""})
                           << "Please select or input Database" << "cbbAliases";
    // Texts count as they stand: a blank password is a password.
    QTest::newRow("untrimmed") << kTcpIpConnect << QStringList({"scott", " ", "db", "1521", "X"}) << ""
                               << "";
  }
  void oracleValidationOrder() {
    QFETCH(QString, protocol);
    QFETCH(QStringList, values);
    QFETCH(QString, message);
    QFETCH(QString, control);
    TOracleLogonForm form;
    // The form is shown and made active because the focus checks need an active window. Without
    // one, QApplication::focusWidget() is null.
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.SetProtocol(protocol.toStdString());
    form.edtUsername->setText(values[0]);
    form.edtPassword->setText(values[1]);
    form.edtServer->setText(values[2]);
    form.edtPort->setText(values[3]);
    form.edtDatabase->setText(values[4]);
    // The fifth value goes into both the database edit and the alias combo, so one table serves
    // both protocols.
    form.cbbAliases->setEditText(values[4]);
    bool ok = form.ValidateInput();
    // An empty expected message means validation must pass and show nothing.
    if (message.isEmpty()) {
      QVERIFY(ok);
      QVERIFY(env_->Prompter.Messages.empty());
      return;
    }
    QVERIFY(!ok);
    QCOMPARE(env_->Prompter.Messages, std::vector<std::string>({message.toStdString()}));
    QVERIFY(QApplication::focusWidget() != nullptr);
    QWidget* focused = QApplication::focusWidget();
    // An editable combo box hands its focus to its line edit.
    if (focused->objectName().isEmpty() && focused->parentWidget()) focused = focused->parentWidget();
    QCOMPARE(focused->objectName(), control);
  }

  // An alias that is not in tnsnames fails under OCI Connect. The error ends with a hint to try
  // TCP/IP, and the status label says "Cannot Connect.".
  void oracleOciWithoutClientHintsAtTcpIp() {
    TConnection connection("Oracle");
    TOracleDBLogonOption option;
    TOracleLogonForm form;
    form.SetLogonOption(&option);
    form.SetConnection(&connection);
    form.SetFormUseMode(TFormUseMode::fumMultiLogon);
    form.SetProtocol(kOciConnect);
    form.edtUsername->setText("scott");
    form.edtPassword->setText("tiger");
    form.cbbAliases->setEditText("NOT_IN_TNSNAMES");
    // TestOrConnect throws on the failed connection, and ErrorOf turns that into the text compared
    // below.
    std::string error = ErrorOf([&] { form.TestOrConnect(); });
    QVERIFY2(QString::fromStdString(error).endsWith(
                 "\r\nCan not connect with protocol \"OCI Connect\", please try with protocol "
                 "\"TCP/IP Connect\"."),
             error.c_str());
    QCOMPARE(form.lblConnect->text(), QString("Cannot Connect."));
    // The typed alias is what the option holds; nothing was remembered.
    QCOMPARE(option.Database, std::string("NOT_IN_TNSNAMES"));
    TStringList recent;
    option.GetRecentEntries(recent);
    QVERIFY(recent.Empty());
  }

  void oracleLoadsModeAndProtocolFromTheOption() {
    TConnection connection("Oracle");
    TOracleDBLogonOption option;
    option.Username = "scott";
    option.Protocol = kTcpIpConnect;
    option.Server = "db1";
    // A port of "x" comes back as 1521 in the form, "sysdba" shows as "SYSDBA", and "false" is
    // saved back as "False", as the checks below expect.
    option.Port = "x";
    option.Database = "ORCL";
    option.Mode = "sysdba";
    option.UseUnicode = "false";
    TOracleLogonForm form;
    form.LoadFromOption(option);
    QVERIFY(form.rbTcpIp->isChecked());
    QVERIFY(!form.edtServer->isHidden());
    QVERIFY(form.cbbAliases->isHidden());
    QCOMPARE(form.edtPort->text(), QString("1521"));
    QCOMPARE(form.cbbConnectAs->currentText(), QString("SYSDBA"));
    QVERIFY(!form.chkUseUnicode->isChecked());
    TOracleDBLogonOption back;
    form.SaveToOption(back);
    QCOMPARE(back.Mode, std::string("SYSDBA"));
    QCOMPARE(back.Database, std::string("ORCL"));
    QCOMPARE(back.UseUnicode, std::string("False"));
  }

  // Through the SSH tunnel the connection goes to the tunnel's local end; the
  // tunnel forwards to the database port of the server text.
  void sshTunnelCarriesTheConnection() {
    // The fake tunnel only counts calls to Open and reports itself active after the first one. No
    // SSH connection is made.
    struct TFakeTunnel : TSSHTunnel {
      int Opened = 0;
      void Open() override { ++Opened; }
      bool IsActive() const override { return Opened > 0; }
    } tunnel;
    // QVERIFY2 fails the test, rather than skipping it, when the Oracle provider is not
    // registered.
    QVERIFY2(TUiTestEnv::OracleAvailable(), "the Oracle provider and dictionary are not registered");
    std::unique_ptr<OracleTestServer> server;
    try {
      server = std::make_unique<OracleTestServer>();
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    // The test server stands in for the far end of the tunnel.
    tunnel.LocalPort = server->Port();
    TConnection connection("Oracle");
    TOracleDBLogonOption option;
    TOracleLogonForm form;
    BindTcpIpForm(form, connection, option, tunnel);
    form.edtServer->setText("db.internal");
    form.edtPort->setText("1522");
    form.edtDatabase->setText("FREEPDB1");
    form.edtUsername->setText("scott");
    form.edtPassword->setText("tiger");
    form.grpSSH->setChecked(true);
    // With the SSH group checked and no host, validation stops at the SSH host and shows its
    // message last.
    QVERIFY(!form.ValidateInput());
    QCOMPARE(env_->Prompter.Messages.back(), std::string("Please input SSH Host"));
    form.edtSSHHost->setText("jump.internal");
    form.edtSSHPort->setText("2222");
    form.edtSSHUserName->setText("me");
    form.edtSSHPassword->setText("pw");
    std::string error = ErrorOf([&] { form.TestOrConnect(); });
    QCOMPARE(tunnel.Opened, 1);
    QCOMPARE(tunnel.Host, std::string("jump.internal"));
    QCOMPARE(tunnel.HostPort, 2222);
    QCOMPARE(tunnel.UserName, std::string("me"));
    QCOMPARE(tunnel.DestPort, 1522);
    QCOMPARE(connection.Server(), "127.0.0.1:" + std::to_string(tunnel.LocalPort) + ":FREEPDB1");
    QVERIFY2(error.empty(), error.c_str());
    QVERIFY(connection.Connected());
    // Remembered under the database behind the tunnel, with its SSH settings.
    TOracleDBLogonOption again;
    // Loading a fresh option by the connection's description shows that the logon was stored with
    // its SSH host and the real server.
    again.LoadFromRegistry(option.GetConnectionDescription(connection));
    QVERIFY(again.UseSSH);
    QCOMPARE(again.SSHOption.SSHHost, std::string("jump.internal"));
    QCOMPARE(again.Server, std::string("db.internal"));
    TOracleLogonForm shown;
    shown.LoadFromOption(again);
    QVERIFY(shown.grpSSH->isChecked());
    QCOMPARE(shown.edtSSHPort->text(), QString("2222"));
    connection.Disconnect();
  }

  // The dialog and an unattended logon from a session file share the tunnel
  // rule: a server text with an empty port goes to the listener's 1521.
  void sshTunnelTargetIsTheSameFromTheDialogAndFromAFile() {
    struct TFakeTunnel : TSSHTunnel {
      int Opened = 0;
      void Open() override { ++Opened; }
    };
    // The database text holds an empty port between the two colons. Both the dialog and the
    // session-file logon must turn that into a DestPort of 1521.
    const std::string database = "db.internal::FREEPDB1";

    TFakeTunnel dialogTunnel;
    // Only the tunnel fields and the server string are compared here. ErrorOf swallows the result
    // of the connection attempt itself.
    dialogTunnel.LocalPort = 1;
    TConnection connection("Oracle");
    TOracleDBLogonOption option;
    TOracleLogonForm form;
    BindTcpIpForm(form, connection, option, dialogTunnel);
    form.edtServer->setText("db.internal");
    form.edtDatabase->setText(QString::fromStdString(database));
    form.edtUsername->setText("scott");
    form.edtPassword->setText("tiger");
    form.grpSSH->setChecked(true);
    form.edtSSHHost->setText("jump.internal");
    form.edtSSHUserName->setText("me");
    ErrorOf([&] { form.TestOrConnect(); });

    TFakeTunnel* fileTunnel = nullptr;
    // Each tunnel the factory makes is a fake with local port 1, and fileTunnel keeps a pointer to
    // it. The factory is reset to nullptr right after the logon is built.
    SetSSHTunnelFactory([&] {
      auto t = std::make_unique<TFakeTunnel>();
      t->LocalPort = 1;
      fileTunnel = t.get();
      return t;
    });
    TDBLogon logon("Oracle");
    SetSSHTunnelFactory(nullptr);
    std::string session = env_->Path("tunnel.uld");
    {
      std::ofstream out(session, std::ios::binary);
      // The session section is written in INI form with CRLF line ends. Binary mode keeps "\r\n"
      // exactly as written.
      out << "[SourceDB]\r\nUsername=scott\r\nPassword=tiger\r\nProtocol=TCP/IP Connect\r\n"
             "Server=db.internal\r\nDatabase=" << database << "\r\nUseSSH=1\r\n"
             "SSHHost=jump.internal\r\nSSHUserName=me\r\n";
    }
    ErrorOf([&] { logon.LogonByFile(session, "SourceDB"); });

    QVERIFY(fileTunnel != nullptr);
    QCOMPARE(dialogTunnel.Opened, 1);
    QCOMPARE(fileTunnel->Opened, 1);
    QCOMPARE(dialogTunnel.DestPort, 1521);
    QCOMPARE(fileTunnel->DestPort, 1521);
    QCOMPARE(connection.Server(), std::string("127.0.0.1:1:FREEPDB1"));
    QCOMPARE(logon.Connection().Server(), connection.Server());
  }

  // TLS from the dialog, through the SSH tunnel: the certificate (made for
  // db.example.test only) is checked against the host typed in the dialog,
  // not the tunnel's local end; the logon is remembered with its TLS
  // settings and shown again with them.
  void tlsThroughTheTunnelChecksTheRealHost() {
    struct TFakeTunnel : TSSHTunnel {
      int Opened = 0;
      void Open() override { ++Opened; }
      bool IsActive() const override { return Opened > 0; }
    } tunnel;
    QVERIFY2(TUiTestEnv::OracleAvailable(), "the Oracle provider and dictionary are not registered");
    std::unique_ptr<TestCertificates> certs;
    std::unique_ptr<OracleTestServer> server;
    try {
      certs = std::make_unique<TestCertificates>();
      server = std::make_unique<OracleTestServer>(certs->ServerArgs("wrong-host"));
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    tunnel.LocalPort = server->Port();
    TConnection connection("Oracle");
    TOracleDBLogonOption option;
    TOracleLogonForm form;
    BindTcpIpForm(form, connection, option, tunnel);
    // In TCP/IP mode under multi-logon, the TLS switch is visible.
    QVERIFY(!form.chkUseTls->isHidden());
    form.edtServer->setText("db.example.test");
    form.edtPort->setText("2484");
    form.edtDatabase->setText("FREEPDB1");
    form.edtUsername->setText("scott");
    form.edtPassword->setText("tiger");
    form.chkUseTls->setChecked(true);
    form.edtWalletFolder->setText(QString::fromStdString(certs->File("wallet")));
    form.grpSSH->setChecked(true);
    form.edtSSHHost->setText("jump.internal");
    form.edtSSHUserName->setText("me");
    form.show();
    SaveScreenshot(&form, "logon-dialog-oracle-tls");
    std::string error = ErrorOf([&] { form.TestOrConnect(); });
    QVERIFY2(error.empty(), error.c_str());
    QCOMPARE(tunnel.DestPort, 2484);
    QCOMPARE(connection.Server(), "tcps://127.0.0.1:" + std::to_string(tunnel.LocalPort) + "/FREEPDB1");
    QVERIFY(connection.Connected());
    connection.Disconnect();

    TOracleDBLogonOption again;
    again.LoadFromRegistry(option.GetConnectionDescription(connection));
    TOracleLogonForm shown;
    shown.LoadFromOption(again);
    QVERIFY(shown.rbTcpIp->isChecked());
    QVERIFY(shown.chkUseTls->isChecked());
    QCOMPARE(shown.edtServer->text(), QString("db.example.test"));
    QCOMPARE(shown.edtWalletFolder->text(), QString::fromStdString(certs->File("wallet")));
    // OCI Connect hides the TLS switch; the wallet folder stays for aliases.
    shown.SetProtocol(kOciConnect);
    QVERIFY(shown.chkUseTls->isHidden());
    QVERIFY(!shown.edtWalletFolder->isHidden());
    TOracleDBLogonOption alias;
    shown.SaveToOption(alias);
    QVERIFY(!alias.UseTls);
    QCOMPARE(alias.WalletFolder, certs->File("wallet"));
  }

  void sqliteValidation() {
    auto factory = TUiTestEnv::MakeFactory("Sqlite");
    // The form comes from the factory's logon. dynamic_cast to a reference throws std::bad_cast if
    // the form is of another type.
    auto& form = dynamic_cast<TSqliteLogonForm&>(factory->GetDBLogon().GetLogonForm());
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Clears the file name, so validation must refuse with the SQLite message and move the focus
    // to that edit.
    form.edtSqliteFile->clear();
    QVERIFY(!form.ValidateInput());
    QCOMPARE(env_->Prompter.Messages, std::vector<std::string>({"Please input Sqlite file name."}));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.edtSqliteFile));
    form.hide();
  }

  // A missing file is created on the destination side only; the logon is
  // remembered and offered again.
  void sqliteFileCreatedOnTheDestinationSideOnly() {
    auto source = TUiTestEnv::MakeFactory("Sqlite");
    auto dest = TUiTestEnv::MakeFactory("Sqlite");
    TScopedFactories scope(source.get(), dest.get());
    auto& sourceForm = dynamic_cast<TSqliteLogonForm&>(source->GetDBLogon().GetLogonForm());
    auto& destForm = dynamic_cast<TSqliteLogonForm&>(dest->GetDBLogon().GetLogonForm());
    sourceForm.SetFormUseMode(TFormUseMode::fumMultiLogon);
    destForm.SetFormUseMode(TFormUseMode::fumMultiLogon);
    // The New button is visible only on the destination side, which matches the rule that only
    // that side creates a missing file.
    QVERIFY(sourceForm.btnNew->isHidden());
    QVERIFY(!destForm.btnNew->isHidden());

    std::string sourceFile = env_->Path("nosuch-source.db");
    sourceForm.edtSqliteFile->setText(QString::fromStdString(sourceFile));
    std::string error = ErrorOf([&] { sourceForm.TestOrConnect(); });
    // The source side does not create the file. Its error ends with two spaces and the file path,
    // and the file still does not exist afterwards.
    QVERIFY2(QString::fromStdString(error).endsWith("  Sqlite file: " + QString::fromStdString(sourceFile)),
             error.c_str());
    QVERIFY(!std::filesystem::exists(sourceFile));
    QCOMPARE(sourceForm.lblConnect->text(), QString("Cannot Connect."));

    std::string destFile = env_->Path("new-dest.db");
    destForm.edtSqliteFile->setText(QString::fromStdString(destFile));
    QCOMPARE(ErrorOf([&] { destForm.TestOrConnect(); }), std::string());
    QVERIFY(std::filesystem::exists(destFile));
    QVERIFY(dest->GetConnection().Connected());
    QCOMPARE(destForm.lblConnect->text(), QString("Connected."));

    // A new dialog of the destination logon offers the remembered file.
    auto again = TUiTestEnv::MakeFactory("Sqlite");
    TScopedFactories scope2(source.get(), again.get());
    auto& againForm = dynamic_cast<TSqliteLogonForm&>(again->GetDBLogon().GetLogonForm());
    QCOMPARE(againForm.RecentDatabases()->currentText().toStdString(), destFile);
    QCOMPARE(againForm.edtSqliteFile->text().toStdString(), destFile);
  }

  // This engine cannot encrypt: a password is refused with the engine's
  // message, and a password of blanks connects without encryption.
  void sqlitePasswordsSayWhatTheEngineCannotDo() {
    auto dest = TUiTestEnv::MakeFactory("Sqlite");
    TScopedFactories scope(nullptr, dest.get());
    auto& form = dynamic_cast<TSqliteLogonForm&>(dest->GetDBLogon().GetLogonForm());
    form.SetFormUseMode(TFormUseMode::fumMultiLogon);
    form.edtSqliteFile->setText(QString::fromStdString(env_->Path("plain.db")));
    form.edtPassword->setText("secret");
    std::string error = ErrorOf([&] { form.TestOrConnect(); });
    QVERIFY2(error.find("not supported") != std::string::npos, error.c_str());
    QVERIFY(!dest->GetConnection().Connected());
    QCOMPARE(form.lblConnect->text(), QString("Cannot Connect."));
    // Unlike the Oracle check, where a blank password counts as a password, a password of only
    // blanks here connects without encryption.
    form.edtPassword->setText("   ");
    QCOMPARE(ErrorOf([&] { form.TestOrConnect(); }), std::string());
    QVERIFY(dest->GetConnection().Connected());
  }

  void pairDialogOkNamesTheSideToLogOnTo() {
    auto source = TUiTestEnv::MakeFactory("Sqlite");
    auto dest = TUiTestEnv::MakeFactory("Sqlite");
    TScopedFactories scope(source.get(), dest.get());
    TDBToDBLogonForm pair(source.get(), dest.get());
    QCOMPARE(pair.windowTitle(), QString("Corvane Logon"));
    QCOMPARE(pair.pgcDB->tabText(0), QString("SQLite (Source)"));
    QCOMPARE(pair.pgcDB->tabText(1), QString("SQLite (Target)"));
    // With the target tab current and neither side connected, OK asks for the source first and
    // switches back to tab 0.
    pair.pgcDB->setCurrentIndex(1);
    pair.OkClicked();
    QCOMPARE(env_->Prompter.Messages.back(), std::string("Please log on to source SQLite"));
    QCOMPARE(pair.pgcDB->currentIndex(), 0);

    auto* sourceForm = dynamic_cast<TSqliteLogonForm*>(pair.SourceForm());
    std::string file = env_->Path("pair.db");
    // The probe creates the SQLite file first with ForceCreateDatabase, because the source form
    // will not create a missing file.
    TConnection probe("SQLite");
    probe.SetDatabase(file);
    probe.SetProviderOption("ForceCreateDatabase", "True");
    probe.Connect();
    probe.Disconnect();
    sourceForm->edtSqliteFile->setText(QString::fromStdString(file));
    sourceForm->TestOrConnect();
    // Now that the source is connected, OK asks for the target and switches to tab 1.
    pair.OkClicked();
    QCOMPARE(env_->Prompter.Messages.back(), std::string("Please log on to target SQLite"));
    QCOMPARE(pair.pgcDB->currentIndex(), 1);
    QVERIFY(!pair.BothConnected());
    QVERIFY(pair.HelpTopic().size() > 0);
    // The help topic ends with the target tab's text in lower case, "sqlite (target)", followed by
    // "_logon.html".
    QVERIFY(QString::fromStdString(pair.HelpTopic()).endsWith("/logon/sqlite (target)_logon.html"));
  }

  void missingControlIsNamed() {
    class TBareForm : public TSqliteLogonForm {
     public:
      // Deletes the status label the base constructor created. SetFormUseMode looks it up by name
      // and throws an error that names both the control and the form.
      TBareForm() { delete findChild<QLabel*>("lblConnect"); }
    } form;
    form.setObjectName("BareForm");
    QCOMPARE(ErrorOf([&] { form.SetFormUseMode(TFormUseMode::fumMultiLogon); }),
             std::string("Can not find 'lblConnect' in 'BareForm'"));
  }
};

// QTEST_MAIN creates the application and runs each private slot as a test, calling init before
// each one and cleanup after it.
QTEST_MAIN(LogonFormsTest)
#include "LogonForms_test.moc"
