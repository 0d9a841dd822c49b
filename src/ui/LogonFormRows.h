// The rows the logon dialogs have in common, built the same way in each: the
// remembered logons, the password with its "Save Password", "Use Unicode",
// and the status line with the connect and help buttons.
#pragma once

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace corvane {

// "Recent Databases": cbbRecentDatabases.
QComboBox* AddRecentDatabasesRow(QWidget* owner, QFormLayout* form);
// "Password": edtPassword, shown as dots.
QLineEdit* AddPasswordRow(QWidget* owner, QFormLayout* form);
// "Save Password": chkSavePassword.
QCheckBox* AddSavePasswordRow(QWidget* owner, QFormLayout* form);
// "Use Unicode": chkUseUnicode, on.
QCheckBox* AddUseUnicodeRow(QWidget* owner, QFormLayout* form);

// lblConnect, btnConnect (the default button) and btnHelp under the rows,
// which a stretch keeps at the top.
struct TConnectButtons {
  QLabel* Status = nullptr;
  QPushButton* Connect = nullptr;
  QPushButton* Help = nullptr;
};
TConnectButtons AddConnectButtons(QWidget* owner, QVBoxLayout* layout);

}  // namespace corvane
