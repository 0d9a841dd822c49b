// The source-and-target logon dialog.
#include "ui/DBToDBLogonForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/Errors.h"
#include "app/InstallPaths.h"
#include "app/Platform.h"
#include "app/StrUtil.h"
#include "db/DBLogon.h"
#include "db/access/Connection.h"
#include "schema/DBDictionary.h"
#include "schema/DBObjectFactory.h"
#include "ui/DBLogonDialog.h"
#include "ui/SlotGuard.h"

namespace corvane {

namespace {

std::string ProviderOf(TDBObjectFactory* factory) {
  // Empty without a factory, so a missing side gets a tab captioned with only its suffix.
  return factory ? factory->GetDictionary().GetProviderName() : std::string();
}

bool IsConnected(TDBObjectFactory* factory) {
  // A missing factory counts as not connected.
  return factory != nullptr && factory->GetConnection().Connected();
}

}  // namespace

TDBToDBLogonForm::TDBToDBLogonForm(TDBObjectFactory* source, TDBObjectFactory* dest,
                                   QWidget* parent)
    : QDialog(parent), sourceFactory_(source), destFactory_(dest) {
  setWindowTitle("Corvane Logon");
  auto* layout = new QVBoxLayout(this);
  pgcDB = new QTabWidget(this);
  pgcDB->setObjectName("pgcDB");
  layout->addWidget(pgcDB);
  // The source tab is added first (index 0) and the target second (index 1); OkClicked relies on
  // these indices.
  source_ = Embed(source, " (Source)");
  dest_ = Embed(dest, " (Target)");

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  btConnect = new QPushButton("Ok", this);
  btConnect->setObjectName("btConnect");
  btConnect->setDefault(true);
  btCancel = new QPushButton("Cancel", this);
  btCancel->setObjectName("btCancel");
  btnHelp = new QPushButton("Help", this);
  btnHelp->setObjectName("btnHelp");
  buttons->addWidget(btConnect);
  buttons->addWidget(btCancel);
  buttons->addWidget(btnHelp);
  layout->addLayout(buttons);
  connect(btConnect, &QPushButton::clicked, this, [this] { Guarded([this] { OkClicked(); }); });
  // Cancel only rejects; ShowAndCheck still reports whether both connections are up.
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this,
          [this] { Guarded([this] { OpenHelpFile(HelpTopic()); }); });
  resize(428, 444);
}

TDBToDBLogonForm::~TDBToDBLogonForm() {
  // The embedded dialogs belong to their logons: hand them back before Qt
  // would delete them with their tab pages.
  for (TDBLogonDialog* form : {source_, dest_}) {
    if (form != nullptr) {
      form->hide();
      form->setParent(nullptr);
    }
  }
}

TDBLogonDialog* TDBToDBLogonForm::Embed(TDBObjectFactory* factory, const char* suffix) {
  auto* page = new QWidget(pgcDB);
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  // The tab is added even for a missing factory, so the tab indices stay fixed.
  pgcDB->addTab(page, QString::fromStdString(ProviderOf(factory) + suffix));
  if (factory == nullptr) return nullptr;
  auto* form = dynamic_cast<TDBLogonDialog*>(&factory->GetDBLogon().GetLogonForm());
  if (form == nullptr) throw ECorvaneError("The logon dialog of " + factory->GetDBType() +
                                           " is not a dialog of this program");
  // The Qt::Widget flag turns the dialog into a plain child widget inside the page instead of a
  // separate top-level window.
  form->setParent(page, Qt::Widget);
  form->SetFormUseMode(TFormUseMode::fumMultiLogon);
  pageLayout->addWidget(form);
  form->show();
  return form;
}

void TDBToDBLogonForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Statuses are refreshed on every show, since a connection may have changed while the form was
  // hidden.
  if (source_) source_->RefreshStatus();
  if (dest_) dest_->RefreshStatus();
}

bool TDBToDBLogonForm::BothConnected() const {
  return IsConnected(sourceFactory_) && IsConnected(destFactory_);
}

bool TDBToDBLogonForm::ShowAndCheck() {
  // The exec result is ignored; only the connection states decide the return value.
  exec();
  return BothConnected();
}

void TDBToDBLogonForm::OkClicked() {
  if (!IsConnected(sourceFactory_)) {
    pgcDB->setCurrentIndex(0);
    Prompter().ShowMessage("Please log on to source " + ProviderOf(sourceFactory_));
    return;
  }
  if (!IsConnected(destFactory_)) {
    pgcDB->setCurrentIndex(1);
    Prompter().ShowMessage("Please log on to target " + ProviderOf(destFactory_));
    return;
  }
  accept();
}

std::string TDBToDBLogonForm::HelpTopic() const {
  // Lower-cases the whole tab caption, suffix included: a tab "Abc (Source)" gives HelpFolder() +
  // "/logon/abc (source)_logon.html".
  return HelpFolder() + "/logon/" +
         LowerCase(pgcDB->tabText(pgcDB->currentIndex()).toStdString()) + "_logon.html";
}

}  // namespace corvane
