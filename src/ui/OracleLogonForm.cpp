// The Oracle logon dialog.
#include "ui/OracleLogonForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/StrUtil.h"
#include "db/OracleDBLogonOption.h"
#include "db/OracleEnv.h"
#include "ui/LogonFormRows.h"

namespace corvane {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// A reference dynamic_cast throws std::bad_cast when the option is not an Oracle one.
TOracleDBLogonOption& AsOracle(TDBLogonOption& option) {
  return dynamic_cast<TOracleDBLogonOption&>(option);
}

}  // namespace

TOracleLogonForm::TOracleLogonForm(QWidget* parent) : TDBLogonDialog(parent) {
  setObjectName("OracleLogonForm");
  setWindowTitle("Oracle Logon");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  layout->addLayout(form);

  cbbRecentDatabases = AddRecentDatabasesRow(this, form);

  auto* protocol = new QGroupBox("Connect Protocol", this);
  protocol->setObjectName("rgProtocol");
  auto* protocolLayout = new QHBoxLayout(protocol);
  rbOci = new QRadioButton(kOciConnect, protocol);
  rbTcpIp = new QRadioButton(kTcpIpConnect, protocol);
  protocolLayout->addWidget(rbOci);
  protocolLayout->addWidget(rbTcpIp);
  // The group makes the two radio buttons exclusive. OCI starts checked, so Protocol() is never
  // empty for a freshly built form.
  auto* group = new QButtonGroup(this);
  group->addButton(rbOci);
  group->addButton(rbTcpIp);
  rbOci->setChecked(true);
  protocol->setToolTip("\"OCI Connect\" need Oracle client.\n\"TCP/IP Connect\" not need.");
  form->addRow(protocol);
  auto* hint = new QLabel("\"OCI Connect\" need Oracle client.\n\"TCP/IP Connect\" not need.", this);
  hint->setEnabled(false);
  form->addRow(hint);

  edtServer = new QLineEdit("127.0.0.1", this);
  edtServer->setObjectName("edtServer");
  edtServer->setToolTip("Server hostname or IP");
  lblServer_ = new QLabel("Server", this);
  form->addRow(lblServer_, edtServer);
  edtPort = new QLineEdit("1521", this);
  edtPort->setObjectName("edtPort");
  // The validator limits the port to whole numbers from 1 to 65535; the SSH port below uses the
  // same range.
  edtPort->setValidator(new QIntValidator(1, 65535, edtPort));
  lblPort_ = new QLabel("Port", this);
  form->addRow(lblPort_, edtPort);

  // The alias list and the SID field share one row, and ProtocolChanged shows only one of them at
  // a time.
  auto* databaseRow = new QWidget(this);
  auto* databaseLayout = new QHBoxLayout(databaseRow);
  databaseLayout->setContentsMargins(0, 0, 0, 0);
  cbbAliases = new QComboBox(databaseRow);
  cbbAliases->setObjectName("cbbAliases");
  cbbAliases->setEditable(true);
  edtDatabase = new QLineEdit(databaseRow);
  edtDatabase->setObjectName("edtDatabase");
  edtDatabase->setToolTip("SID");
  databaseLayout->addWidget(cbbAliases);
  databaseLayout->addWidget(edtDatabase);
  form->addRow("Database", databaseRow);

  chkUseTls = new QCheckBox("Use TLS (TCPS)", this);
  chkUseTls->setObjectName("chkUseTls");
  chkUseTls->setToolTip("Connect over TLS; the wallet folder holds ewallet.pem with the trusted certificates");
  form->addRow(chkUseTls);
  edtWalletFolder = new QLineEdit(this);
  edtWalletFolder->setObjectName("edtWalletFolder");
  edtWalletFolder->setToolTip("Folder holding ewallet.pem (PEM wallet); empty: the system's CA certificates");
  form->addRow("Wallet Folder", edtWalletFolder);
  edtWalletPassword = new QLineEdit(this);
  edtWalletPassword->setObjectName("edtWalletPassword");
  edtWalletPassword->setEchoMode(QLineEdit::Password);
  edtWalletPassword->setToolTip("Only for a wallet whose private key is encrypted");
  form->addRow("Wallet Password", edtWalletPassword);

  edtUsername = new QLineEdit(this);
  edtUsername->setObjectName("edtUsername");
  form->addRow("Username", edtUsername);
  edtPassword = AddPasswordRow(this, form);
  chkSavePassword = AddSavePasswordRow(this, form);
  cbbConnectAs = new QComboBox(this);
  cbbConnectAs->setObjectName("cbbConnectAs");
  cbbConnectAs->addItems({"Normal", "SYSDBA", "SYSOPER"});
  form->addRow("Connect as", cbbConnectAs);
  chkUseUnicode = AddUseUnicodeRow(this, form);

  grpSSH = new QGroupBox("Use SSH Tunnel", this);
  grpSSH->setObjectName("grpSSH");
  // Unchecking the group disables the SSH fields inside it, and ValidateInput checks them only
  // while it is checked.
  grpSSH->setCheckable(true);
  grpSSH->setChecked(false);
  auto* ssh = new QFormLayout(grpSSH);
  edtSSHHost = new QLineEdit(grpSSH);
  edtSSHHost->setObjectName("edtSSHHost");
  edtSSHPort = new QLineEdit("22", grpSSH);
  edtSSHPort->setObjectName("edtSSHPort");
  edtSSHPort->setValidator(new QIntValidator(1, 65535, edtSSHPort));
  auto* hostRow = new QHBoxLayout();
  hostRow->addWidget(edtSSHHost, 1);
  hostRow->addWidget(new QLabel("Port", grpSSH));
  hostRow->addWidget(edtSSHPort);
  edtSSHPort->setMaximumWidth(70);
  ssh->addRow("SSH Host", hostRow);
  edtSSHUserName = new QLineEdit(grpSSH);
  edtSSHUserName->setObjectName("edtSSHUserName");
  ssh->addRow("SSH User", edtSSHUserName);
  edtSSHPassword = new QLineEdit(grpSSH);
  edtSSHPassword->setObjectName("edtSSHPassword");
  edtSSHPassword->setEchoMode(QLineEdit::Password);
  chkSSHSavePassword = new QCheckBox("Save", grpSSH);
  auto* passwordRow = new QHBoxLayout();
  passwordRow->addWidget(edtSSHPassword, 1);
  passwordRow->addWidget(chkSSHSavePassword);
  ssh->addRow("SSH Password", passwordRow);
  edtSSHKeyFile = new QLineEdit(grpSSH);
  edtSSHKeyFile->setObjectName("edtSSHKeyFile");
  edtSSHKeyFile->setToolTip("Private key file; the password is then its passphrase");
  ssh->addRow("Key File", edtSSHKeyFile);
  layout->addWidget(grpSSH);

  TConnectButtons buttons = AddConnectButtons(this, layout);
  lblConnect = buttons.Status;
  btnConnect = buttons.Connect;
  btnHelp = buttons.Help;

  // toggled fires when OCI turns either on or off, so this one connection covers both directions;
  // the call just after sets the starting visibility.
  connect(rbOci, &QRadioButton::toggled, this, [this] { ProtocolChanged(); });
  ProtocolChanged();
  resize(394, 540);
}

std::string TOracleLogonForm::Protocol() const {
  if (rbOci->isChecked()) return kOciConnect;
  if (rbTcpIp->isChecked()) return kTcpIpConnect;
  // Gives an empty string only when neither button is checked.
  return "";
}

void TOracleLogonForm::SetProtocol(const std::string& text) {
  // Text that is neither protocol leaves the buttons as they are, but the visibility is still
  // refreshed.
  if (text == kOciConnect) {
    rbOci->setChecked(true);
  } else if (text == kTcpIpConnect) {
    rbTcpIp->setChecked(true);
  }
  ProtocolChanged();
}

void TOracleLogonForm::ProtocolChanged() {
  // TCP/IP shows server, port, SID and TLS. OCI shows the TNS alias list instead and refills it.
  bool tcp = rbTcpIp->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(edtServer), static_cast<QWidget*>(edtPort),
                     static_cast<QWidget*>(lblServer_), static_cast<QWidget*>(lblPort_),
                     static_cast<QWidget*>(edtDatabase), static_cast<QWidget*>(chkUseTls)}) {
    w->setVisible(tcp);
  }
  cbbAliases->setVisible(!tcp);
  if (!tcp) FillAliases();
}

void TOracleLogonForm::FillAliases() {
  // clear() would drop typed text, so the text is saved first and restored afterwards, even when
  // it is not among the refreshed aliases.
  QString text = cbbAliases->currentText();
  TStringList aliases;
  GetTnsAliases(aliases);
  cbbAliases->clear();
  for (const auto& alias : aliases) cbbAliases->addItem(Q(alias));
  cbbAliases->setCurrentText(text);
}

void TOracleLogonForm::InitForConnection() {
  FillAliases();
  InitRecentDatabases();
  update();
}

bool TOracleLogonForm::ValidateInput() {
  // The checks follow the form's order and stop at the first empty field. The password is required
  // for both protocols.
  if (edtUsername->text().isEmpty()) return Fail(edtUsername, "Please input Username");
  if (edtPassword->text().isEmpty()) return Fail(edtPassword, "Please input Password");
  if (Protocol() == kTcpIpConnect) {
    if (edtServer->text().isEmpty()) return Fail(edtServer, "Please input Server IP");
    if (edtPort->text().isEmpty()) return Fail(edtPort, "Please input Port");
    if (edtDatabase->text().isEmpty()) return Fail(edtDatabase, "Please input Database");
  } else if (cbbAliases->currentText().isEmpty()) {
    return Fail(cbbAliases, "Please select or input Database");
  }
  if (grpSSH->isChecked()) {
    if (edtSSHHost->text().isEmpty()) return Fail(edtSSHHost, "Please input SSH Host");
    if (edtSSHPort->text().isEmpty()) return Fail(edtSSHPort, "Please input SSH Port");
    if (edtSSHUserName->text().isEmpty()) return Fail(edtSSHUserName, "Please input SSH User");
  }
  return true;
}

std::string TOracleLogonForm::GetFailureHint() const {
  // The hint is given only for OCI when no Oracle home is found. The leading line break lets it
  // follow the error text on a new line.
  if (Protocol() == kOciConnect && GetOracleHome().empty()) {
    return "\r\nCan not connect with protocol \"OCI Connect\", please try with protocol "
           "\"TCP/IP Connect\".";
  }
  return "";
}

void TOracleLogonForm::LoadFromOption(TDBLogonOption& base) {
  TOracleDBLogonOption& option = AsOracle(base);
  edtUsername->setText(Q(option.Username));
  // The protocol is set first. With OCI, this refills the alias list, so the alias lookup below
  // searches the current TNS names.
  SetProtocol(option.Protocol);
  edtServer->setText(Q(option.Server));
  int port = 0;
  // A port that does not parse, such as "" or "abc", falls back to 1521.
  edtPort->setText(QString::number(TryStrToInt(option.Port, &port) ? port : 1521));
  edtPassword->setText(Q(option.Password));
  chkSavePassword->setChecked(option.SavePassword);
  chkUseTls->setChecked(option.UseTls);
  edtWalletFolder->setText(Q(option.WalletFolder));
  edtWalletPassword->setText(Q(option.WalletPassword));
  if (option.Protocol != kOciConnect) {
    edtDatabase->setText(Q(option.Database));
  } else {
    // The alias is found case-insensitively. A stored alias that is not among the TNS names leaves
    // no selection and an empty edit text.
    int index = cbbAliases->findText(Q(option.Database), Qt::MatchFixedString);
    cbbAliases->setCurrentIndex(index);
    if (index < 0) cbbAliases->setEditText("");
  }
  // An unknown mode gives index -1 and no selection; SaveToOption then stores an empty mode.
  cbbConnectAs->setCurrentIndex(cbbConnectAs->findText(Q(option.Mode), Qt::MatchFixedString));
  chkUseUnicode->setChecked(ReadFlagText(option.UseUnicode));
  grpSSH->setChecked(option.UseSSH);
  edtSSHHost->setText(Q(option.SSHOption.SSHHost));
  edtSSHPort->setText(QString::number(option.SSHOption.SSHPort));
  edtSSHUserName->setText(Q(option.SSHOption.SSHUserName));
  edtSSHPassword->setText(Q(option.SSHOption.SSHPassword));
  chkSSHSavePassword->setChecked(option.SSHOption.SSHSavePassword);
  edtSSHKeyFile->setText(Q(option.SSHOption.SSHKeyFile));
}

void TOracleLogonForm::SaveToOption(TDBLogonOption& base) {
  TOracleDBLogonOption& option = AsOracle(base);
  option.Username = S(edtUsername->text());
  option.Password = S(edtPassword->text());
  option.SavePassword = chkSavePassword->isChecked();
  option.Protocol = Protocol();
  option.Server = S(edtServer->text());
  option.Port = S(edtPort->text());
  // The database comes from whichever widget the protocol shows. Any protocol other than OCI, an
  // empty one included, reads the SID field.
  option.Database = option.Protocol != kOciConnect ? S(edtDatabase->text())
                                                   : S(cbbAliases->currentText());
  option.Mode = cbbConnectAs->currentIndex() >= 0 ? S(cbbConnectAs->currentText()) : "";
  // TLS is stored as on only for TCP/IP, whatever the box shows.
  option.UseTls = option.Protocol == kTcpIpConnect && chkUseTls->isChecked();
  option.WalletFolder = Trim(S(edtWalletFolder->text()));
  option.WalletPassword = S(edtWalletPassword->text());
  // The flag is stored as the text "True" or "False", which LoadFromOption reads back through
  // ReadFlagText.
  option.UseUnicode = chkUseUnicode->isChecked() ? "True" : "False";
  option.UseSSH = grpSSH->isChecked();
  option.SSHOption.SSHHost = S(edtSSHHost->text());
  int sshPort = 22;
  // An SSH port that does not parse, such as "", is stored as 22.
  option.SSHOption.SSHPort = TryStrToInt(S(edtSSHPort->text()), &sshPort) ? sshPort : 22;
  option.SSHOption.SSHUserName = S(edtSSHUserName->text());
  option.SSHOption.SSHPassword = S(edtSSHPassword->text());
  option.SSHOption.SSHSavePassword = chkSSHSavePassword->isChecked();
  option.SSHOption.SSHKeyFile = S(edtSSHKeyFile->text());
}

}  // namespace corvane
