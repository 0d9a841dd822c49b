/*
 * Each helper creates one control of the logon layout shared by several dialogs. The control is
 * owned by the given widget, appended to the given layout and returned, so the caller can keep a
 * pointer to it. The object names are fixed, so looking them up by name finds the same control in
 * every dialog. Each call appends, so the order of calls sets the row order.
 */
#include "ui/LogonFormRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

QComboBox* AddRecentDatabasesRow(QWidget* owner, QFormLayout* form) {
  auto* recent = new QComboBox(owner);
  recent->setObjectName("cbbRecentDatabases");
  form->addRow("Recent Databases", recent);
  return recent;
}

QLineEdit* AddPasswordRow(QWidget* owner, QFormLayout* form) {
  auto* password = new QLineEdit(owner);
  password->setObjectName("edtPassword");
  password->setEchoMode(QLineEdit::Password);
  form->addRow("Password", password);
  return password;
}

QCheckBox* AddSavePasswordRow(QWidget* owner, QFormLayout* form) {
  auto* save = new QCheckBox("Save Password", owner);
  save->setObjectName("chkSavePassword");
  // addRow with only a widget makes it span both columns with no label, since the check box shows
  // its own text.
  form->addRow(save);
  return save;
}

QCheckBox* AddUseUnicodeRow(QWidget* owner, QFormLayout* form) {
  auto* unicode = new QCheckBox("Use Unicode", owner);
  unicode->setObjectName("chkUseUnicode");
  unicode->setChecked(true);
  form->addRow(unicode);
  return unicode;
}

TConnectButtons AddConnectButtons(QWidget* owner, QVBoxLayout* layout) {
  TConnectButtons b;
  auto* buttons = new QHBoxLayout();
  b.Status = new QLabel("Not Connected", owner);
  b.Status->setObjectName("lblConnect");
  // Stretch factor 1 lets the status label take the spare width, which pushes the two buttons to
  // the right.
  buttons->addWidget(b.Status, 1);
  b.Connect = new QPushButton("Connect", owner);
  b.Connect->setObjectName("btnConnect");
  b.Connect->setDefault(true);
  b.Help = new QPushButton("Help", owner);
  b.Help->setObjectName("btnHelp");
  buttons->addWidget(b.Connect);
  buttons->addWidget(b.Help);
  // The stretch goes in before the button row, so the rows above stay at the top and the buttons
  // sit at the bottom.
  layout->addStretch(1);
  layout->addLayout(buttons);
  return b;
}

}  // namespace corvane
