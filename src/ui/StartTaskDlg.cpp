/*
 * Builds the start dialog from WizardKinds(): for each conversion type a wizard link in the
 * "Wizard" group and, in "Open Saved Session", an open link followed by a "..." button whose menu
 * lists that type's recent session files. Every link and menu entry calls Choose, which stores the
 * action, type and file name in choice_ and accepts the dialog, so the caller reads Choice() after
 * exec returns. The "Do not show on start" box is read from the settings store and written back on
 * each toggle, and each write also updates AppConfig().ShowLaunch.
 */
#include "ui/StartTaskDlg.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Config.h"
#include "app/Settings.h"
#include "app/StrUtil.h"
#include "ui/SlotGuard.h"
#include "ui/WizardKinds.h"

namespace corvane {

bool ShowLaunchSetting() {
  auto value = SettingsStore().GetString(kProductRegistryKey, "NotShowLaunch");
  // A missing value counts as shown. Otherwise the dialog shows only when ReadFlagText reads the
  // stored text as false, such as "0".
  return !value || !ReadFlagText(*value);
}

void SetNotShowLaunch(bool notShow) {
  WriteRegString(kProductRegistryKey, "NotShowLaunch", notShow ? "-1" : "0");
  // Updating AppConfig lets the running program follow the tick without reading the settings
  // again.
  AppConfig().ShowLaunch = !notShow;
}

TStartTaskDlg::TStartTaskDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("StartTaskDlg");
  setWindowTitle("Start a task - Corvane");
  auto* layout = new QVBoxLayout(this);

  auto* wizards = new QGroupBox("Wizard", this);
  wizards->setObjectName("grpWizard");
  auto* wizardLayout = new QGridLayout(wizards);
  auto* sessions = new QGroupBox("Open Saved Session", this);
  sessions->setObjectName("grpOpenSession");
  auto* sessionLayout = new QGridLayout(sessions);
  const QIcon wizardIcon = style()->standardIcon(QStyle::SP_FileDialogNewFolder);
  const QIcon sessionIcon = style()->standardIcon(QStyle::SP_DialogOpenButton);

  int index = 0;
  for (const TWizardKind& kind : WizardKinds()) {
    const std::string type = kind.ConvertType;
    const QString caption = QString::fromStdString(kind.StartCaption);
    // Two kinds per row: index 0 → row 0, column 0; index 1 → row 0, column 2; index 2 → row 1,
    // column 0. The session grid uses column and column + 1 for the link and its "..." button. The
    // wizard grid halves this to 0 or 1.
    const int row = index / 2;
    const int column = (index % 2) * 2;
    ++index;

    auto* wizard = new QCommandLinkButton(caption, wizards);
    wizard->setObjectName(QString::fromStdString("lnkWizard" + type));
    wizard->setIcon(wizardIcon);
    wizardLayout->addWidget(wizard, row, column / 2);
    // type is captured by value, so each slot keeps its own kind after the loop variable changes.
    connect(wizard, &QCommandLinkButton::clicked, this, [this, type] { Choose(TStartTaskChoice::NewSession, type); });
    WizardLinks[type] = wizard;

    auto* open = new QCommandLinkButton(caption, sessions);
    open->setObjectName(QString::fromStdString("lnkSession" + type));
    open->setIcon(sessionIcon);
    connect(open, &QCommandLinkButton::clicked, this, [this, type] { Choose(TStartTaskChoice::OpenSession, type); });
    SessionLinks[type] = open;

    auto* recent = new QToolButton(sessions);
    recent->setObjectName(QString::fromStdString("btnRecent" + type));
    recent->setText("...");
    recent->setToolTip("Recent " + caption.toLower() + " sessions");
    recent->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(recent);
    Guarded([&] {
      for (const std::string& file : RecentSessions(type).Items()) {
        QAction* action = menu->addAction(QString::fromStdString(file));
        connect(action, &QAction::triggered, this,
                [this, type, file] { Choose(TStartTaskChoice::OpenFile, type, file); });
      }
    });
    recent->setMenu(menu);
    // An empty recent list leaves the "..." button disabled instead of opening an empty menu.
    recent->setEnabled(!menu->isEmpty());
    RecentButtons[type] = recent;
    sessionLayout->addWidget(open, row, column);
    sessionLayout->addWidget(recent, row, column + 1);
  }
  layout->addWidget(wizards);
  layout->addWidget(sessions);

  chkNotShowLaunch = new QCheckBox("Do not show on start", this);
  chkNotShowLaunch->setObjectName("chkNotShowLaunch");
  // The tick is set before toggled is connected, so loading the setting does not write it back.
  Guarded([this] { chkNotShowLaunch->setChecked(!ShowLaunchSetting()); });
  connect(chkNotShowLaunch, &QCheckBox::toggled, this,
          [](bool checked) { Guarded([checked] { SetNotShowLaunch(checked); }); });
  layout->addWidget(chkNotShowLaunch);
}

void TStartTaskDlg::Choose(TStartTaskChoice::TAction action, const std::string& convertType,
                           const std::string& fileName) {
  // Without a choice, for example when the dialog is closed with Escape, choice_ keeps Action
  // None.
  choice_ = {action, convertType, fileName};
  accept();
}

}  // namespace corvane
