// The conversion wizards. A wizard is made for a conversion type: it asks
// the session object factory for its session, builds its pages and control
// sets, binds them to the session through the view configuration, and leads
// the user from page to page. Next on a page is a gate (the page's checks
// must pass); Next on the summary page runs the conversion on the last page.
// The pages are stacked in one window; the window's caption is the step of
// the page shown.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "ui/WizardDlg.h"

class QStackedWidget;

namespace corvane {

class ISessionFormMapper;
class TConvertDlg;
class TConvertSession;
class TConvertSessionSaveLoadAgent;
class TConvertSessionObjectFactory;
class TConvertSessionViewConfiguration;
class TConvertTypeOptions;
class TConvertUIPackage;
class TSummaryDlg;

// The page of a kind ("Source", "Dest", "Summary", "Convert") for an item
// type; "Error ItemType/DlgType: ..." for a pair without one.
std::unique_ptr<TWizardDlg> NewDialog(const std::string& itemType, const std::string& dlgType);

class TConvertWizard : public QDialog {
  Q_OBJECT
 public:
  ~TConvertWizard() override;

  // Shows the first page modally; returns when the wizard is closed.
  int Execute();
  // Shows the wizard without waiting (tests, and the main window's caller
  // when it drives the wizard itself).
  void ShowWizard();
  // The session in the file, copied into every page; the summary page first.
  void LoadSession(const std::string& fileName);
  // "Save Session": every page checked and stored, then the save dialog.
  // True when the session's file exists afterwards.
  bool SaveSession();
  // The conversion page's Close: offers to save a changed session; true
  // when the wizard may close.
  bool CanClose();

  TConvertSession& Session() const { return *session_; }
  TConvertSessionViewConfiguration& Configuration() const { return *config_; }
  TConvertSessionSaveLoadAgent& Agent() const { return *agent_; }
  TConvertUIPackage& Packages() const { return *packages_; }
  const TWizardSteps& Steps() const { return steps_; }
  const std::vector<TWizardDlg*>& Pages() const { return pages_; }
  TWizardDlg* SourcePage() const { return pages_.front(); }
  TWizardDlg* DestPage() const { return destPage_; }
  // The item map page; null for wizards without one.
  TWizardDlg* MapPage() const { return mapPage_; }
  TSummaryDlg* SummaryPage() const { return summaryPage_; }
  TConvertDlg* ConvertPage() const { return convertPage_; }
  TWizardDlg* CurrentPage() const;
  bool Running() const { return running_; }
  // The result of the last run.
  bool LastRunSucceeded() const { return lastRun_; }

  // Navigation as the buttons do it.
  void Next();
  void Back();
  void StartConversion();
  void StopConversion();

  // Pre-selects a source table (when the source page lists tables) or a
  // destination table, as a click in a tree does.
  bool PreselectSourceTable(const std::string& name);
  bool PreselectDestTable(const std::string& name);

 protected:
  explicit TConvertWizard(const std::string& convertType, QWidget* parent);
  // Builds everything; subclasses call it from their constructors.
  void Build();

  virtual void CreateSourcePages() = 0;
  virtual void CreateMapPage() {}
  virtual void FillSteps() = 0;
  virtual void BindControlSets() = 0;
  virtual void AfterSessionCreated() {}
  virtual void AfterControlSetsCreated() {}
  virtual void DestNext();
  // Next on the item map page.
  virtual void MapNext();
  virtual void ShowLoadedSession();

  void AddPage(std::unique_ptr<TWizardDlg> page);
  void ShowPage(TWizardDlg* page);
  TConvertSessionObjectFactory& Factory() const { return *factory_; }

  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  std::string convertType_;
  std::unique_ptr<TConvertTypeOptions> typeOptions_;
  TConvertSessionObjectFactory* factory_ = nullptr;
  std::shared_ptr<TConvertSession> session_;
  std::unique_ptr<TConvertUIPackage> packages_;
  std::unique_ptr<TConvertSessionViewConfiguration> config_;
  std::unique_ptr<ISessionFormMapper> mapper_;
  std::unique_ptr<TConvertSessionSaveLoadAgent> agent_;
  TWizardSteps steps_;
  std::vector<TWizardDlg*> pages_;
  TWizardDlg* destPage_ = nullptr;
  TWizardDlg* mapPage_ = nullptr;
  TSummaryDlg* summaryPage_ = nullptr;
  TConvertDlg* convertPage_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  bool running_ = false;
  bool lastRun_ = false;
};

// The wizard of the one-to-one kinds: "TableToTable" and "QueryToTable".
class T1To1Wizard : public TConvertWizard {
  Q_OBJECT
 public:
  explicit T1To1Wizard(const std::string& convertType, QWidget* parent = nullptr);

 protected:
  void CreateSourcePages() override;
  void FillSteps() override;
  void BindControlSets() override;
};

// Registers the control sets and controllers the factory creates by name.
void RegisterWizardClasses();

}  // namespace corvane
