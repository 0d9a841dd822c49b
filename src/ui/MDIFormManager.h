// Tabbed child windows inside the main window. Each SQL or data window opens
// maximised in the window area and gets a tab with its title; a tab click
// brings its window to the front, the tab's menu closes or renames it, and
// closing a window removes its tab and activates the tab before it (the last
// one when the first was closed). The tab strip is hidden with no tab left.
#pragma once

#include <QObject>
#include <QTabBar>
#include <string>
#include <vector>

class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace corvane {

class TDBObjectFactory;
class TSqlForm;

// The tab strip over the child windows.
class TMDIPager : public QTabBar {
  Q_OBJECT
 public:
  explicit TMDIPager(QWidget* parent = nullptr);
};

class TMDIFormManager : public QObject {
  Q_OBJECT
 public:
  TMDIFormManager(QMdiArea* area, TMDIPager* pager, QObject* parent = nullptr);

  // Adds a child window (owned from now on), maximised, with a tab.
  QMdiSubWindow* AddForm(QWidget* form, const std::string& title);
  int Count() const { return static_cast<int>(windows_.size()); }
  QWidget* Form(int index) const;
  std::string TabText(int index) const;
  int ActiveIndex() const;
  void Activate(int index);
  // Asks the window to close (it may defer while it is busy).
  void Close(int index);
  // Closes every window; false when one refused.
  bool CloseAll();
  // A name that is not empty after trimming becomes the tab's and the
  // window's caption; anything else changes nothing.
  void Rename(int index, const std::string& name);
  // "Rename Tab Name": asks for the new name, prefilled with the current one.
  void AskRename(int index);

  // The window menu's commands.
  void Cascade();
  void TileHorizontally();
  void TileVertically();
  void Arrange();
  void MinimizeAll();
  void CloseActive();

  TMDIPager* Pager() const { return pager_; }
  QMdiArea* Area() const { return area_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WindowGone(QObject* window);
  void TabMenu(const QPoint& at);
  int IndexOf(QObject* window) const;

  QMdiArea* area_;
  TMDIPager* pager_;
  QMenu* tabMenu_;
  int menuTab_ = -1;
  std::vector<QMdiSubWindow*> windows_;
  // The window whose close is under way and whether its tab was the active one.
  QObject* closing_ = nullptr;
  bool closingWasActive_ = false;
};

// The main window's child windows: SQL windows and data windows on a
// database's connection.
class TDBConvertFormManager : public TMDIFormManager {
  Q_OBJECT
 public:
  using TMDIFormManager::TMDIFormManager;

  // An SQL window bound to the factory, titled `title`; null when it could
  // not be created (reported in a "System Error" box).
  TSqlForm* NewSqlForm(TDBObjectFactory* factory, const std::string& title);
  // Every open SQL window.
  std::vector<TSqlForm*> SqlForms() const;
  // True while one of them runs.
  bool AnyRunning() const;

 signals:
  void formRunningChanged();
};

}  // namespace corvane
