// Tabbed child windows.
#include "ui/MDIFormManager.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>

#include "app/Platform.h"
#include "app/StrUtil.h"
#include "ui/SlotGuard.h"
#include "ui/SqlForm.h"

namespace corvane {

// The strip starts hidden; AddForm shows it with the first tab and WindowGone hides it again when
// the last window goes. The custom context menu policy makes a right click emit
// customContextMenuRequested, which the manager turns into its tab menu.
TMDIPager::TMDIPager(QWidget* parent) : QTabBar(parent) {
  setExpanding(false);
  setDocumentMode(true);
  setContextMenuPolicy(Qt::CustomContextMenu);
  hide();
}

// Both menu actions act on menuTab_, which TabMenu sets from the clicked position just before the
// menu pops up. Tab changes go to Activate, and area activations go back to setCurrentIndex; each
// side changes the other only when the value differs, so the round trip stops after one step
// instead of looping.
TMDIFormManager::TMDIFormManager(QMdiArea* area, TMDIPager* pager, QObject* parent)
    : QObject(parent), area_(area), pager_(pager), tabMenu_(new QMenu(pager)) {
  QAction* close = tabMenu_->addAction("Close");
  QAction* rename = tabMenu_->addAction("Rename");
  connect(close, &QAction::triggered, this, [this] { Guarded([this] { Close(menuTab_); }); });
  connect(rename, &QAction::triggered, this, [this] { Guarded([this] { AskRename(menuTab_); }); });
  connect(pager_, &QTabBar::tabBarClicked, this, [this](int index) { Activate(index); });
  connect(pager_, &QTabBar::currentChanged, this, [this](int index) { Activate(index); });
  connect(pager_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { TabMenu(at); });
  connect(area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
    // While a window closes the area activates another; the tab strip picks
    // its own successor when the window is gone.
    if (closing_ != nullptr) return;
    // IndexOf gives -1 for a null window (no active window) or one not added through AddForm, and
    // those leave the strip alone.
    int index = IndexOf(window);
    if (index >= 0 && pager_->currentIndex() != index) pager_->setCurrentIndex(index);
  });
}

// A tab's index equals its window's position in windows_, because push_back and addTab both
// append; every index-based method relies on this pairing. With WA_DeleteOnClose an accepted close
// deletes the window, and its destroyed signal then removes the entry and the tab in WindowGone.
QMdiSubWindow* TMDIFormManager::AddForm(QWidget* form, const std::string& title) {
  form->setWindowTitle(QString::fromStdString(title));
  QMdiSubWindow* window = area_->addSubWindow(form);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(QString::fromStdString(title));
  windows_.push_back(window);
  // The filter lets eventFilter see the Close event before deletion and note whether this window's
  // tab was current.
  window->installEventFilter(this);
  connect(window, &QObject::destroyed, this, [this](QObject* gone) { WindowGone(gone); });
  // The index is looked up on each change because closing an earlier window shifts this one's
  // position.
  connect(form, &QWidget::windowTitleChanged, this, [this, window](const QString& text) {
    int index = IndexOf(window);
    if (index >= 0) pager_->setTabText(index, text);
  });
  pager_->addTab(QString::fromStdString(title));
  pager_->show();
  window->showMaximized();
  // The new tab is the last one: with two windows already open, the third gets index 2.
  Activate(Count() - 1);
  return window;
}

int TMDIFormManager::IndexOf(QObject* window) const {
  for (size_t i = 0; i < windows_.size(); ++i) {
    if (windows_[i] == window) return static_cast<int>(i);
  }
  return -1;
}

QWidget* TMDIFormManager::Form(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return windows_[index]->widget();
}

std::string TMDIFormManager::TabText(int index) const {
  return pager_->tabText(index).toStdString();
}

int TMDIFormManager::ActiveIndex() const { return pager_->currentIndex(); }

// closing_ also suppresses the area-activation handler, so the area's reactivation during the
// close cannot move the tab strip.
bool TMDIFormManager::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && IndexOf(watched) >= 0) {
    closing_ = watched;
    closingWasActive_ = IndexOf(watched) == pager_->currentIndex();
    // A window that refuses to close (busy) keeps its place.
    QTimer::singleShot(0, this, [this, watched] {
      if (closing_ == watched && IndexOf(watched) >= 0 &&
          static_cast<QWidget*>(watched)->isVisible()) {
        closing_ = nullptr;
      }
    });
  }
  // The event is never consumed, so the window still decides whether to accept the close.
  return QObject::eventFilter(watched, event);
}

void TMDIFormManager::Activate(int index) {
  if (index < 0 || index >= Count()) return;
  if (pager_->currentIndex() != index) pager_->setCurrentIndex(index);
  QMdiSubWindow* window = windows_[index];
  // A window that the area does not list gets only its tab selected.
  if (!area_->subWindowList().contains(window)) return;
  if (area_->activeSubWindow() != window) area_->setActiveSubWindow(window);
  window->raise();
}

void TMDIFormManager::Close(int index) {
  if (index < 0 || index >= Count()) return;
  // The window may refuse; entries are removed only when the window is destroyed, in WindowGone.
  windows_[index]->close();
}

bool TMDIFormManager::CloseAll() {
  // Copy: closing removes entries.
  std::vector<QMdiSubWindow*> windows = windows_;
  for (QMdiSubWindow* window : windows) window->close();
  // Windows that accepted the close can stay in windows_ until their deferred deletion runs, so a
  // hidden window counts as closed; only a visible one means a refusal.
  return windows_.empty() || [&] {
    for (QMdiSubWindow* window : windows_) {
      if (window->isVisible()) return false;
    }
    return true;
  }();
}

void TMDIFormManager::WindowGone(QObject* window) {
  int index = IndexOf(window);
  if (index < 0) return;
  // Erasing first makes Count() match the tabs that remain once removeTab runs.
  windows_.erase(windows_.begin() + index);
  bool wasCurrent = closing_ == window ? closingWasActive_ : pager_->currentIndex() == index;
  if (closing_ == window) closing_ = nullptr;
  {
    // Blocking keeps the tab bar's own choice of successor from reaching Activate; the successor
    // is chosen below.
    QSignalBlocker block(pager_);
    pager_->removeTab(index);
  }
  if (windows_.empty()) {
    pager_->hide();
    return;
  }
  if (wasCurrent) {
    // With tabs A B C and B current, closing B selects index 0 (A); closing A at index 0 leaves B
    // C and selects Count() - 1 = 1 (C).
    int next = index == 0 ? Count() - 1 : index - 1;
    QSignalBlocker block(pager_);
    pager_->setCurrentIndex(next);
  }
  // Runs whether or not the closed tab was current, so the window of the selected tab is brought
  // to the front.
  Activate(pager_->currentIndex());
}

void TMDIFormManager::Rename(int index, const std::string& name) {
  if (index < 0 || index >= Count()) return;
  if (Trim(name).empty()) return;
  QString text = QString::fromStdString(name);
  pager_->setTabText(index, text);
  // Tab, sub window and form all get the name; the form's title change then sets the same tab text
  // again.
  windows_[index]->setWindowTitle(text);
  if (QWidget* form = windows_[index]->widget()) form->setWindowTitle(text);
}

void TMDIFormManager::AskRename(int index) {
  if (index < 0 || index >= Count()) return;
  std::string current = TabText(index);
  std::string name = current;
  // Input returns false when cancelled, which leaves the name unchanged.
  if (!Prompter().Input("Rename Tab Name", current, name)) return;
  Rename(index, name);
}

void TMDIFormManager::TabMenu(const QPoint& at) {
  // tabAt gives -1 for a click beside the tabs, and then no menu is shown.
  menuTab_ = pager_->tabAt(at);
  if (menuTab_ < 0) return;
  tabMenu_->popup(pager_->mapToGlobal(at));
}

void TMDIFormManager::Cascade() { area_->cascadeSubWindows(); }

void TMDIFormManager::Arrange() { area_->tileSubWindows(); }

void TMDIFormManager::TileHorizontally() {
  QRect r = area_->viewport()->rect();
  if (windows_.empty()) return;
  // A 600-pixel-high viewport with 3 windows gives h = 200 at y 0, 200 and 400; any remainder of
  // the division stays uncovered.
  int h = r.height() / Count();
  for (int i = 0; i < Count(); ++i) {
    // showNormal comes first so that the geometry applies to a window that is not maximised.
    windows_[i]->showNormal();
    windows_[i]->setGeometry(0, i * h, r.width(), h);
  }
}

void TMDIFormManager::TileVertically() {
  QRect r = area_->viewport()->rect();
  if (windows_.empty()) return;
  // Same split across the width: 900 pixels and 4 windows give columns 225 wide at x 0, 225, 450
  // and 675.
  int w = r.width() / Count();
  for (int i = 0; i < Count(); ++i) {
    windows_[i]->showNormal();
    windows_[i]->setGeometry(i * w, 0, w, r.height());
  }
}

void TMDIFormManager::MinimizeAll() {
  for (QMdiSubWindow* window : windows_) window->showMinimized();
}

void TMDIFormManager::CloseActive() {
  if (QMdiSubWindow* window = area_->activeSubWindow()) window->close();
}

// ---- TDBConvertFormManager

TSqlForm* TDBConvertFormManager::NewSqlForm(TDBObjectFactory* factory, const std::string& title) {
  try {
    // Any std::exception from creating, binding or adding the form is reported in the catch below,
    // and no window is returned.
    auto* form = new TSqlForm();
    form->BindFactory(factory);
    // Relayed so that the main window can update its actions and finish a close that waited for a
    // running script.
    connect(form, &TSqlForm::runningChanged, this, [this] { emit formRunningChanged(); });
    AddForm(form, title);
    return form;
  } catch (const std::exception& e) {
    Prompter().ShowError(std::string("System Error: the window could not be created: ") + e.what() +
                         "\r\nPlease report this failure to support.");
    return nullptr;
  }
}

std::vector<TSqlForm*> TDBConvertFormManager::SqlForms() const {
  std::vector<TSqlForm*> forms;
  for (int i = 0; i < Count(); ++i) {
    // qobject_cast drops forms that are not SQL windows; the result follows tab order.
    if (auto* form = qobject_cast<TSqlForm*>(Form(i))) forms.push_back(form);
  }
  return forms;
}

bool TDBConvertFormManager::AnyRunning() const {
  for (TSqlForm* form : SqlForms()) {
    if (form->IsRunning()) return true;
  }
  return false;
}

}  // namespace corvane
