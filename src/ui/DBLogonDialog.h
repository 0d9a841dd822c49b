// What the per-kind logon dialogs share: the connect cycle with its status
// line, the help button and the list of recent databases. A dialog edits the
// logon option of its kind: it loads the option into its controls, saves them
// back, lets the option configure the connection (and tunnel), connects, and
// remembers a successful logon in the settings store.
//
// The logon machinery knows a dialog as TDBLogonForm (db/DBLogonForm.h); this
// class is the Qt side of that interface.
#pragma once

#include <QDialog>
#include <string>

#include "db/DBLogonForm.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace corvane {

class TConnection;
class TDBLogonOption;
class TSSHTunnel;

enum class TFormUseMode { fumConfig, fumSingleLogon, fumMultiLogon, fumSwitchLogon };

enum class TConnectStatus { Connecting, Connected, NotConnected, Failed };

class TDBLogonDialog : public QDialog, public TDBLogonForm {
  Q_OBJECT
 public:
  explicit TDBLogonDialog(QWidget* parent = nullptr);
  ~TDBLogonDialog() override;

  // TDBLogonForm
  void SetSSHTunnel(TSSHTunnel* tunnel) override { tunnel_ = tunnel; }
  void SetLogonOption(TDBLogonOption* option) override { option_ = option; }
  // Stores the connection and runs InitForConnection.
  void SetConnection(TConnection* connection) override;

  TConnection* Connection() const { return connection_; }
  TSSHTunnel* SSHConnection() const { return tunnel_; }
  TDBLogonOption* DBLogonOption() const { return option_; }

  // Looks up lblConnect, btnConnect and btnHelp ("Can not find '<name>' in
  // '<form>'" when one is missing), binds the buttons and shows the
  // not-connected status.
  void SetFormUseMode(TFormUseMode mode);
  TFormUseMode FormUseMode() const { return mode_; }

  // The connect button: validate, save the controls into the option, let the
  // option configure the connection, connect, remember the logon. A failure
  // shows "Cannot Connect." and raises the error's message followed by
  // GetFailureHint; an error of BeforeConnect arrives unchanged.
  void TestOrConnect();
  // The status from the connection's state.
  void RefreshStatus();
  void ShowStatus(TConnectStatus status);
  // "Source", "Dest" or "" (one shared factory).
  std::string Role() const;
  // The help topic path of this dialog ("<help folder>/logon/<name>_logon.html").
  std::string HelpTopic() const;

  virtual void InitForConnection() = 0;
  virtual void DoConnect();
  // False when a control is empty; the message is shown and the control focused.
  virtual bool ValidateInput() = 0;
  virtual void BeforeConnect() {}
  virtual std::string GetFailureHint() const { return ""; }
  virtual void LoadFromOption(TDBLogonOption& option) = 0;
  virtual void SaveToOption(TDBLogonOption& option) = 0;

 signals:
  // After every connect attempt (successful or not).
  void connectFinished(bool connected);

 protected:
  // Fills cbbRecentDatabases with the remembered logons and loads the last
  // one used in this dialog's role (else the first).
  void InitRecentDatabases();
  // Loads the remembered logon named by the list's current text.
  void LoadRecentEntry(const QString& entry);
  // Shows a validation message and focuses the control.
  bool Fail(QWidget* control, const std::string& message);
  // The connect action: TestOrConnect, errors to the exception hook; in
  // fumSingleLogon the form closes once connected.
  void ConnectClicked();
  void HelpClicked();

  QComboBox* cbbRecentDatabases = nullptr;

 private:
  QWidget* FindControl(const char* name);

  TFormUseMode mode_ = TFormUseMode::fumMultiLogon;
  TConnection* connection_ = nullptr;
  TSSHTunnel* tunnel_ = nullptr;
  TDBLogonOption* option_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* connect_ = nullptr;
  QPushButton* help_ = nullptr;
  bool loadingRecent_ = false;
};

// Opens a help page (a local HTML file) with the desktop's browser; a missing
// file is reported.
void OpenHelpFile(const std::string& path);

}  // namespace corvane
