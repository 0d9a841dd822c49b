// The SQLite logon dialog: the database file (created on the destination side
// when it does not exist yet), the password and the Unicode switch. This
// engine does not encrypt; a password is refused with the engine's message
// instead of opening the file with a wrong key.
#pragma once

#include "ui/DBLogonDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace corvane {

inline constexpr const char* kSqliteFileFilter =
    "SQLite DB Files (*.db *.db3 *.sqlite)";

class TSqliteLogonForm : public TDBLogonDialog {
  Q_OBJECT
 public:
  explicit TSqliteLogonForm(QWidget* parent = nullptr);
  std::string ClassName() const override { return "TSqliteLogonForm"; }

  void InitForConnection() override;
  // Without a password: no encryption. With one: each encryption algorithm in
  // turn; the last failure is raised when none connects.
  void DoConnect() override;
  bool ValidateInput() override;
  // Creates the file when it does not exist and this is the destination.
  void BeforeConnect() override;
  // "  Sqlite file: " + the path.
  std::string GetFailureHint() const override;
  void LoadFromOption(TDBLogonOption& option) override;
  void SaveToOption(TDBLogonOption& option) override;

  // True when the dialog's connection is the destination factory's.
  bool IsDestination() const;
  // Opens and closes the connection on the path in edtSqliteFile with
  // "ForceCreateDatabase", which leaves a new empty database file.
  void CreateDatabaseFile();
  // "New ": asks for a file name (save dialog "New SQLite File"), then
  // creates the file.
  void NewClicked();

  QLineEdit* edtSqliteFile = nullptr;
  QToolButton* btnBrowse = nullptr;
  QPushButton* btnNew = nullptr;
  QLineEdit* edtPassword = nullptr;
  QCheckBox* chkSavePassword = nullptr;
  QCheckBox* chkUseUnicode = nullptr;
  QPushButton* btnConnect = nullptr;
  QPushButton* btnHelp = nullptr;
  QLabel* lblConnect = nullptr;
  QComboBox* RecentDatabases() const { return cbbRecentDatabases; }

 private:
  void BrowseClicked();
};

}  // namespace corvane
