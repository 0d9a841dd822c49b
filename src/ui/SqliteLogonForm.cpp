// The SQLite logon dialog.
#include "ui/SqliteLogonForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "app/Errors.h"
#include "app/GlobalStores.h"
#include "app/StrUtil.h"
#include "db/SqliteDBLogonOption.h"
#include "db/access/Connection.h"
#include "schema/DBObjectFactory.h"
#include "ui/LogonFormRows.h"
#include "ui/SlotGuard.h"

namespace corvane {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The reference dynamic_cast throws std::bad_cast for any other option type, so LoadFromOption and
// SaveToOption accept only SQLite options.
TSqliteDBLogonOption& AsSqlite(TDBLogonOption& option) {
  return dynamic_cast<TSqliteDBLogonOption&>(option);
}

// DoConnect tries these in this order, and the first one that connects wins.
const char* const kAlgorithms[] = {"leTripleDES", "leBlowfish", "leAES128", "leAES192",
                                   "leAES256",    "leCast128",  "leRC4"};

}  // namespace

TSqliteLogonForm::TSqliteLogonForm(QWidget* parent) : TDBLogonDialog(parent) {
  setObjectName("SqliteLogonForm");
  setWindowTitle("SQLite Logon");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  layout->addLayout(form);

  cbbRecentDatabases = AddRecentDatabasesRow(this, form);

  auto* fileRow = new QWidget(this);
  auto* fileLayout = new QHBoxLayout(fileRow);
  fileLayout->setContentsMargins(0, 0, 0, 0);
  edtSqliteFile = new QLineEdit(fileRow);
  edtSqliteFile->setObjectName("edtSqliteFile");
  btnBrowse = new QToolButton(fileRow);
  btnBrowse->setText("...");
  btnNew = new QPushButton("New ", fileRow);
  btnNew->setObjectName("btnNew");
  // Stays hidden until InitForConnection finds the dialog on the destination side.
  btnNew->hide();
  fileLayout->addWidget(edtSqliteFile, 1);
  fileLayout->addWidget(btnBrowse);
  fileLayout->addWidget(btnNew);
  form->addRow("Sqlite File", fileRow);

  edtPassword = AddPasswordRow(this, form);
  chkSavePassword = AddSavePasswordRow(this, form);
  chkUseUnicode = AddUseUnicodeRow(this, form);

  TConnectButtons buttons = AddConnectButtons(this, layout);
  lblConnect = buttons.Status;
  btnConnect = buttons.Connect;
  btnHelp = buttons.Help;

  connect(btnBrowse, &QToolButton::clicked, this, [this] { Guarded([this] { BrowseClicked(); }); });
  connect(btnNew, &QPushButton::clicked, this, [this] { Guarded([this] { NewClicked(); }); });
  resize(394, 193);
}

bool TSqliteLogonForm::IsDestination() const {
  // Compares addresses: true only when the dialog's connection is the very object the destination
  // factory holds, and false when there is no destination factory.
  return DestDBObjectFactory != nullptr && Connection() == &DestDBObjectFactory->GetConnection();
}

void TSqliteLogonForm::InitForConnection() {
  InitRecentDatabases();
  btnNew->setVisible(IsDestination());
  update();
}

void TSqliteLogonForm::BrowseClicked() {
  QString file = QFileDialog::getOpenFileName(this, "Sqlite File", edtSqliteFile->text(),
                                              kSqliteFileFilter);
  // A cancelled dialog returns an empty string, which leaves the typed path unchanged.
  if (!file.isEmpty()) edtSqliteFile->setText(file);
}

void TSqliteLogonForm::NewClicked() {
  QFileDialog dialog(this, "New SQLite File", QString(), kSqliteFileFilter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("db");
  // setDefaultSuffix appends "db" when the chosen name has no suffix, so "orders" becomes
  // "orders.db". Cancelling returns before the edit box or the connection is touched.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  edtSqliteFile->setText(dialog.selectedFiles().first());
  CreateDatabaseFile();
}

void TSqliteLogonForm::CreateDatabaseFile() {
  TConnection* connection = Connection();
  if (connection == nullptr) throw ECorvaneError("The logon dialog has no connection");
  // Disconnects before changing the database and the provider options, since they are set for the
  // next Connect.
  connection->Disconnect();
  connection->SetDatabase(S(edtSqliteFile->text()));
  connection->SetPassword("");
  connection->SetProviderOption("ForceCreateDatabase", "True");
  connection->SetProviderOption("Direct", "True");
  try {
    connection->Connect();
  } catch (...) {
    connection->SetProviderOption("ForceCreateDatabase", "");
    throw;
  }
  // Leaves the connection closed, so the regular logon then opens the new file with the dialog's
  // own password and options.
  connection->Disconnect();
  connection->SetProviderOption("ForceCreateDatabase", "");
}

void TSqliteLogonForm::BeforeConnect() {
  std::error_code ec;
  std::string path = S(edtSqliteFile->text());
  // The error_code overload does not throw and returns false when the check fails, so an
  // unreadable path is also treated as missing. On the source side a missing file is left for
  // Connect to report.
  if (!std::filesystem::exists(path, ec) && IsDestination()) CreateDatabaseFile();
}

void TSqliteLogonForm::DoConnect() {
  // Expects Connection() to be set; it is dereferenced directly.
  TConnection& connection = *Connection();
  std::string password = S(edtPassword->text());
  // Trim makes a password of only spaces count as empty.
  if (Trim(password).empty()) {
    // A password of blanks only means no encryption.
    connection.SetPassword("");
    connection.SetProviderOption("EncryptionAlgorithm", "");
    connection.SetProviderOption("EncryptionKey", "");
    connection.Connect();
    return;
  }
  std::string lastError;
  // Each algorithm is tried with the password as the key. A successful Connect returns with that
  // algorithm left on the connection. Only the message of the last failure is kept, so when all
  // seven fail the leRC4 error is reported.
  for (const char* algorithm : kAlgorithms) {
    connection.SetProviderOption("EncryptionAlgorithm", algorithm);
    connection.SetProviderOption("EncryptionKey", password);
    try {
      connection.Connect();
      return;
    } catch (const std::exception& e) {
      lastError = e.what();
    }
  }
  // Nothing of the attempts stays on the connection for the next logon.
  connection.SetProviderOption("EncryptionAlgorithm", "");
  connection.SetProviderOption("EncryptionKey", "");
  throw EDatabaseError(lastError);
}

bool TSqliteLogonForm::ValidateInput() {
  if (edtSqliteFile->text().isEmpty()) return Fail(edtSqliteFile, "Please input Sqlite file name.");
  return true;
}

std::string TSqliteLogonForm::GetFailureHint() const {
  return "  Sqlite file: " + S(edtSqliteFile->text());
}

void TSqliteLogonForm::LoadFromOption(TDBLogonOption& base) {
  TSqliteDBLogonOption& option = AsSqlite(base);
  edtSqliteFile->setText(Q(option.Database));
  // The Unicode flag is stored as text; ReadFlagText turns it into the tick, and SaveToOption
  // writes "True" or "False".
  chkUseUnicode->setChecked(ReadFlagText(option.UseUnicode));
  edtPassword->setText(Q(option.Password));
  chkSavePassword->setChecked(option.SavePassword);
}

void TSqliteLogonForm::SaveToOption(TDBLogonOption& base) {
  TSqliteDBLogonOption& option = AsSqlite(base);
  option.Database = S(edtSqliteFile->text());
  // The password is copied whether or not Save Password is ticked, and the tick is stored beside
  // it.
  option.Password = S(edtPassword->text());
  option.SavePassword = chkSavePassword->isChecked();
  option.UseUnicode = chkUseUnicode->isChecked() ? "True" : "False";
}

}  // namespace corvane
