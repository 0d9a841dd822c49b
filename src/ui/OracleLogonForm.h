// The Oracle logon dialog: "TCP/IP Connect" with host, port and service name
// or SID, or "OCI Connect" with a net service alias of the installed client's
// tnsnames.ora; TLS (TCPS) for the TCP/IP route and the wallet folder (with
// the password of an encrypted key) for any route; user, password, connect
// mode and Unicode switch, and the SSH tunnel the connection may go through.
#pragma once

#include "ui/DBLogonDialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace corvane {

class TOracleLogonForm : public TDBLogonDialog {
  Q_OBJECT
 public:
  explicit TOracleLogonForm(QWidget* parent = nullptr);
  std::string ClassName() const override { return "TOracleLogonForm"; }

  void InitForConnection() override;
  bool ValidateInput() override;
  // With "OCI Connect" and no Oracle client: CR LF and the advice to use
  // "TCP/IP Connect"; otherwise "".
  std::string GetFailureHint() const override;
  void LoadFromOption(TDBLogonOption& option) override;
  void SaveToOption(TDBLogonOption& option) override;

  // The selected protocol item ("OCI Connect" or "TCP/IP Connect").
  std::string Protocol() const;
  // Selects the protocol item equal to text (none when it is neither) and
  // shows the controls of that protocol.
  void SetProtocol(const std::string& text);

  QRadioButton* rbOci = nullptr;
  QRadioButton* rbTcpIp = nullptr;
  QLineEdit* edtServer = nullptr;
  QLineEdit* edtPort = nullptr;
  QComboBox* cbbAliases = nullptr;
  QLineEdit* edtDatabase = nullptr;
  // "Use TLS (TCPS)", shown with TCP/IP Connect.
  QCheckBox* chkUseTls = nullptr;
  QLineEdit* edtWalletFolder = nullptr;
  QLineEdit* edtWalletPassword = nullptr;
  QLineEdit* edtUsername = nullptr;
  QLineEdit* edtPassword = nullptr;
  QCheckBox* chkSavePassword = nullptr;
  QComboBox* cbbConnectAs = nullptr;
  QCheckBox* chkUseUnicode = nullptr;
  // The SSH tunnel: a checkable group ("Use SSH Tunnel") with the SSH
  // server, port, user, password (or key passphrase) and key file.
  QGroupBox* grpSSH = nullptr;
  QLineEdit* edtSSHHost = nullptr;
  QLineEdit* edtSSHPort = nullptr;
  QLineEdit* edtSSHUserName = nullptr;
  QLineEdit* edtSSHPassword = nullptr;
  QCheckBox* chkSSHSavePassword = nullptr;
  QLineEdit* edtSSHKeyFile = nullptr;
  QPushButton* btnConnect = nullptr;
  QPushButton* btnHelp = nullptr;
  QLabel* lblConnect = nullptr;
  QComboBox* RecentDatabases() const { return cbbRecentDatabases; }

 private:
  void ProtocolChanged();
  void FillAliases();

  QLabel* lblServer_ = nullptr;
  QLabel* lblPort_ = nullptr;
};

}  // namespace corvane
