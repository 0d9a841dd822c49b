// The connect cycle shared by the logon dialogs.
#include "ui/DBLogonDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "app/Errors.h"
#include "app/GlobalStores.h"
#include "app/InstallPaths.h"
#include "app/Log.h"
#include "app/Platform.h"
#include "app/StrUtil.h"
#include "db/DBLogon.h"
#include "db/DBLogonOption.h"
#include "db/SSHTunnel.h"
#include "db/access/Connection.h"
#include "schema/DBObjectFactory.h"
#include "ui/DialogPrompter.h"
#include "ui/SlotGuard.h"

namespace corvane {

namespace {

// Restores the cursor however the connect attempt ends.
struct TWaitCursor {
  // Built in TestOrConnect after validation; the destructor restores the cursor even when an
  // exception leaves the attempt.
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TDBLogonDialog::TDBLogonDialog(QWidget* parent) : QDialog(parent) {}

TDBLogonDialog::~TDBLogonDialog() = default;

void TDBLogonDialog::SetConnection(TConnection* connection) {
  connection_ = connection;
  InitForConnection();
}

// Searches by object name among all descendants; the error names the form by its own objectName.
QWidget* TDBLogonDialog::FindControl(const char* name) {
  auto* control = findChild<QWidget*>(name);
  if (control == nullptr) {
    throw ECorvaneError("Can not find '" + std::string(name) + "' in '" +
                        objectName().toStdString() + "'");
  }
  return control;
}

void TDBLogonDialog::SetFormUseMode(TFormUseMode mode) {
  status_ = qobject_cast<QLabel*>(FindControl("lblConnect"));
  auto* connectButton = qobject_cast<QPushButton*>(FindControl("btnConnect"));
  auto* helpButton = qobject_cast<QPushButton*>(FindControl("btnHelp"));
  // Rebinds only when the button object has changed, so calling SetFormUseMode again does not add
  // a second handler that would connect twice.
  if (connectButton != connect_) {
    connect_ = connectButton;
    connect(connect_, &QPushButton::clicked, this, [this] { ConnectClicked(); });
  }
  if (helpButton != help_) {
    help_ = helpButton;
    connect(help_, &QPushButton::clicked, this, [this] { Guarded([this] { HelpClicked(); }); });
  }
  mode_ = mode;
  switch (mode) {
    case TFormUseMode::fumConfig:
      // Uses the size hint of the current text, before the label becomes "Test Connection" further
      // down.
      connect_->setMinimumWidth(connect_->sizeHint().width() + 16);
      break;
    case TFormUseMode::fumSingleLogon:
      setWindowTitle("Logon - Corvane");
      break;
    case TFormUseMode::fumSwitchLogon:
      connect_->hide();
      help_->hide();
      status_->hide();
      break;
    case TFormUseMode::fumMultiLogon:
      break;
  }
  // Runs after mode_ is stored because ShowStatus reads it: in config mode "not connected" shows
  // an empty status.
  ShowStatus(TConnectStatus::NotConnected);
  connect_->setText(mode == TFormUseMode::fumConfig ? "Test Connection" : "Connect");
}

void TDBLogonDialog::ShowStatus(TConnectStatus status) {
  // Before SetFormUseMode there is no status label, so this does nothing.
  if (status_ == nullptr) return;
  bool config = mode_ == TFormUseMode::fumConfig;
  QString text;
  QString colour;
  switch (status) {
    case TConnectStatus::Connecting:
      text = "Connecting ...";
      break;
    case TConnectStatus::Connected:
      text = config ? "Successful!" : "Connected.";
      colour = "green";
      break;
    case TConnectStatus::NotConnected:
      text = config ? "" : "Not Connected.";
      break;
    case TConnectStatus::Failed:
      text = "Cannot Connect.";
      colour = "red";
      break;
  }
  status_->setText(text);
  // An empty colour clears the style sheet so an earlier red or green does not linger.
  status_->setStyleSheet(colour.isEmpty() ? QString() : "color: " + colour + ";");
  // Forces "Connecting ..." to paint at once, since the connect that follows runs on this thread
  // before control returns to the event loop.
  if (status == TConnectStatus::Connecting) status_->repaint();
}

void TDBLogonDialog::RefreshStatus() {
  ShowStatus(connection_ != nullptr && connection_->Connected() ? TConnectStatus::Connected
                                                                 : TConnectStatus::NotConnected);
}

// "" when either factory is missing or both are one object; otherwise any connection other than
// the source factory's, including none, counts as "Dest".
std::string TDBLogonDialog::Role() const {
  if (SourceDBObjectFactory == nullptr || DestDBObjectFactory == nullptr ||
      SourceDBObjectFactory == DestDBObjectFactory) {
    return "";
  }
  return connection_ == &SourceDBObjectFactory->GetConnection() ? "Source" : "Dest";
}

void TDBLogonDialog::TestOrConnect() {
  // A validation failure returns before the cursor or status changes, and no connectFinished is
  // emitted.
  if (!ValidateInput()) return;
  TWaitCursor wait;
  ShowStatus(TConnectStatus::Connecting);
  // Outside the try, so its exception skips the Failed status, the signal and the hint.
  BeforeConnect();
  try {
    if (option_ == nullptr || connection_ == nullptr) {
      throw ECorvaneError("The logon dialog has no connection");
    }
    // Saving first means the connection is configured from what is on screen.
    SaveToOption(*option_);
    if (tunnel_ != nullptr) {
      option_->ApplyToLogon(*connection_, *tunnel_);
    } else {
      option_->ApplyToConnection(*connection_);
    }
    DoConnect();
    // Only a logon that ended connected is remembered: saved under its description and marked as
    // the last entry for this role.
    if (connection_->Connected()) {
      std::string entry = option_->GetConnectionDescription(*connection_);
      option_->SaveToRegistry(entry);
      option_->SetLastEntry(entry, Role());
      TLog::Global().Debug(option_->GetDescription());
    }
    ShowStatus(TConnectStatus::Connected);
  } catch (const std::exception& e) {
    ShowStatus(TConnectStatus::Failed);
    emit connectFinished(false);
    // Status and signal are set first because the throw leaves the method; the hint is appended to
    // the error's message.
    throw ECorvaneError(std::string(e.what()) + GetFailureHint());
  }
  emit connectFinished(true);
}

void TDBLogonDialog::DoConnect() {
  // The tunnel is used only when the option asks for SSH and a tunnel was given.
  if (option_->UseSSH && tunnel_ != nullptr) RouteThroughTunnel(*connection_, *tunnel_);
  connection_->Connect();
}

void TDBLogonDialog::ConnectClicked() {
  // The message box of a failed connect comes from the exception hook, which
  // shows the access layer's message and the hint.
  Guarded([this] {
    TestOrConnect();
    // An exception from TestOrConnect skips accept, so the single-logon form stays open after a
    // failure.
    if (mode_ == TFormUseMode::fumSingleLogon && connection_ && connection_->Connected()) accept();
  });
}

std::string TDBLogonDialog::HelpTopic() const {
  std::string name = connection_ ? LowerCase(connection_->ProviderName()) : std::string();
  // Example: provider "SQL Server" becomes "sql server", then "mssql", giving "<help
  // folder>/logon/mssql_logon.html".
  name = ReplaceAll(name, "sql server", "mssql");
  return HelpFolder() + "/logon/" + name + "_logon.html";
}

void TDBLogonDialog::HelpClicked() { OpenHelpFile(HelpTopic()); }

void TDBLogonDialog::InitRecentDatabases() {
  if (cbbRecentDatabases == nullptr || option_ == nullptr) return;
  // A dynamic property marks the combo box as bound, so repeated calls do not attach another
  // handler.
  static const char* kBound = "corvaneRecentBound";
  if (!cbbRecentDatabases->property(kBound).toBool()) {
    cbbRecentDatabases->setProperty(kBound, true);
    connect(cbbRecentDatabases, &QComboBox::currentTextChanged, this, [this](const QString& text) {
      if (!loadingRecent_) Guarded([&] { LoadRecentEntry(text); });
    });
  }
  TStringList entries;
  option_->GetRecentEntries(entries);
  // The flag mutes the change handler while the list is refilled and selected; the chosen entry is
  // then loaded exactly once below.
  loadingRecent_ = true;
  cbbRecentDatabases->clear();
  for (const auto& entry : entries) cbbRecentDatabases->addItem(QString::fromStdString(entry));
  loadingRecent_ = false;
  if (entries.Empty()) return;
  // If this role's last entry is not in the list, findText gives -1 and the first item is chosen.
  int index = cbbRecentDatabases->findText(QString::fromStdString(option_->GetLastEntry(Role())));
  loadingRecent_ = true;
  cbbRecentDatabases->setCurrentIndex(index >= 0 ? index : 0);
  loadingRecent_ = false;
  LoadRecentEntry(cbbRecentDatabases->currentText());
}

void TDBLogonDialog::LoadRecentEntry(const QString& entry) {
  // An empty text, as left by a cleared list, loads nothing.
  if (option_ == nullptr || entry.isEmpty()) return;
  option_->LoadFromRegistry(entry.toStdString());
  LoadFromOption(*option_);
}

// Returns false so a validator can end with "return Fail(...)".
bool TDBLogonDialog::Fail(QWidget* control, const std::string& message) {
  Prompter().ShowMessage(message);
  control->setFocus();
  return false;
}

void OpenHelpFile(const std::string& path) {
  QFileInfo file(QString::fromStdString(path));
  // A missing page is reported instead of being handed to the browser.
  if (!file.exists()) {
    Prompter().ShowMessage("Cannot find the help file " + path);
    return;
  }
  OpenDesktopUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

}  // namespace corvane
