// The update notify window and the background check.
#include "ui/NotifyUpdateDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/Config.h"
#include "app/Log.h"
#include "app/Platform.h"
#include "app/Settings.h"
#include "ui/BackgroundTask.h"
#include "ui/DialogPrompter.h"
#include "ui/SlotGuard.h"

namespace corvane {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The start-up notifier lives in this function-local static. StartUpdateNotify creates it without
// a parent and StopUpdateNotify deletes it, so its lifetime is managed by hand.
TUpdateNotifier*& StartupNotifier() {
  static TUpdateNotifier* notifier = nullptr;
  return notifier;
}

}  // namespace

TNotifyUpdateDlg::TNotifyUpdateDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Upgrade Notify");
  auto* layout = new QVBoxLayout(this);
  lblHeader = new QLabel(this);
  lblHeader->setObjectName("lblHeader");
  QFont bold = lblHeader->font();
  bold.setBold(true);
  lblHeader->setFont(bold);
  layout->addWidget(lblHeader);
  lblNotice = new QLabel(this);
  lblNotice->setObjectName("lblNotice");
  layout->addWidget(lblNotice);
  lblLink = new QLabel(this);
  lblLink->setObjectName("lblLink");
  lblLink->setTextFormat(Qt::RichText);
  lblLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // Qt does not open links by itself; the handler below opens only http and https addresses and
  // ignores any other scheme.
  lblLink->setOpenExternalLinks(false);
  connect(lblLink, &QLabel::linkActivated, this, [](const QString& link) {
    const QUrl url(link);
    const QString scheme = url.scheme().toLower();
    if (scheme == "http" || scheme == "https") OpenDesktopUrl(url);
  });
  layout->addWidget(lblLink);
  layout->addSpacing(8);
  auto* row = new QHBoxLayout;
  chkNotRemind = new QCheckBox("Do not remind me again", this);
  chkNotRemind->setObjectName("chkNotRemind");
  row->addWidget(chkNotRemind);
  row->addStretch();
  btnClose = new QPushButton("Close", this);
  btnClose->setObjectName("btnClose");
  btnClose->setDefault(true);
  row->addWidget(btnClose);
  layout->addLayout(row);
  // The choice is written to the settings as soon as the box is clicked, not when the window
  // closes.
  connect(chkNotRemind, &QCheckBox::clicked, this, [](bool checked) {
    Guarded([&] { TUpdateCheck(SettingsStore(), Clock()).SetNotNotify(checked); });
  });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
  setMinimumWidth(460);
}

void TNotifyUpdateDlg::SetNotice(const TUpdateNotice& notice) {
  setWindowTitle(Q(notice.Caption));
  lblHeader->setText(Q(notice.Header));
  lblNotice->setText(Q(notice.Notice));
  // The link is HTML-escaped before it goes into the anchor, so "a&b" becomes "a&amp;b". An empty
  // link clears the label and hides it.
  const QString link = Q(notice.Link).toHtmlEscaped();
  lblLink->setText(link.isEmpty() ? QString() : QString("<a href=\"%1\">%1</a>").arg(link));
  lblLink->setVisible(!link.isEmpty());
  // The box shows the stored setting each time a notice is shown, including changes made in an
  // earlier showing.
  chkNotRemind->setChecked(TUpdateCheck(SettingsStore(), Clock()).NotNotify());
  adjustSize();
}

// ---- TUpdateNotifier

TUpdateNotifier::TUpdateNotifier(QObject* parent) : QObject(parent) {
  // The task is parented to the notifier, and the destructor deletes it before dialog_ goes.
  task_ = new TBackgroundTask(this);
}

TUpdateNotifier::~TUpdateNotifier() {
  // The thread ends before the window it may show goes.
  delete task_;
  // Deleting a QObject child takes it out of its parent's list, so the base destructor will not
  // delete it a second time.
  task_ = nullptr;
}

bool TUpdateNotifier::Busy() const { return task_->Running(); }

void TUpdateNotifier::StartAutomatic() {
  // Stays silent when the check is not due or no check address is set up.
  if (!TUpdateCheck(SettingsStore(), Clock()).AutomaticCheckDue()) return;
  if (ReadUpdateAddresses().CheckUrl.empty()) return;
  Ask(false);
}

void TUpdateNotifier::CheckNow() {
  // The on-demand check reports a missing address by naming the config file in which it is
  // expected.
  if (ReadUpdateAddresses().CheckUrl.empty()) {
    Prompter().ShowMessage(TUpdateCheck::NoAddressText(ConfigIniFileName()));
    return;
  }
  Ask(true);
}

void TUpdateNotifier::Ask(bool onDemand) {
  const TUpdateAddresses addresses = ReadUpdateAddresses();
  const std::string installed = InstalledVersion();
  // The answer is shared between the background work and the completion step; the work captures
  // only copies of the address and the version, not this.
  auto answer = std::make_shared<TUpdateAnswer>();
  auto work = [answer, url = addresses.CheckUrl, installed] {
    *answer = TUpdateCheck::Ask(HttpClient(), url, installed);
  };
  auto done = [this, answer, addresses, installed, onDemand] {
    // The check is marked as done on every outcome, failures included.
    TUpdateCheck(SettingsStore(), Clock()).MarkChecked();
    if (!answer->Error.empty()) {
      // The automatic check never troubles the user with a network failure.
      TLog::Global().Info(TUpdateCheck::FailureText(answer->Error));
      if (onDemand) Prompter().ShowError(TUpdateCheck::FailureText(answer->Error));
      return;
    }
    auto notice = TUpdateCheck::NoticeFor(*answer, onDemand, addresses, installed);
    // NoticeFor may give nothing (for example, no newer version on an automatic check), and then
    // no window appears.
    if (!notice) return;
    if (!dialog_) {
      // The window's owner is the notifier's parent when that parent is a widget; otherwise
      // qobject_cast gives nullptr and the window has no owner.
      QWidget* owner = qobject_cast<QWidget*>(parent());
      dialog_ = std::make_unique<TNotifyUpdateDlg>(owner);
    }
    // The window is made once and reused, so later checks replace its text and bring it to the
    // front.
    dialog_->SetNotice(*notice);
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
  };
  task_->Start(std::move(work), std::move(done));
}

void StartUpdateNotify() {
  // Repeated calls reuse the one start-up notifier rather than making another.
  if (StartupNotifier() == nullptr) StartupNotifier() = new TUpdateNotifier();
  StartupNotifier()->StartAutomatic();
}

void StopUpdateNotify() {
  delete StartupNotifier();
  StartupNotifier() = nullptr;
}

void CheckUpdate(QWidget* parent) {
  // Only a direct child is looked for, so repeated Help menu checks over the same parent share one
  // notifier and its window.
  auto* notifier = parent->findChild<TUpdateNotifier*>(QString(), Qt::FindDirectChildrenOnly);
  // The new notifier is parented to `parent` and lives as long as it does.
  if (notifier == nullptr) notifier = new TUpdateNotifier(parent);
  notifier->CheckNow();
}

}  // namespace corvane
