// The main window: logs on to the source and target databases, shows their
// objects in two trees, opens SQL and data windows as tabs, and gives access
// to database information, the log and help. Commands that need both
// databases are enabled only while logged on.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "schema/DBFacade.h"

class QAction;
class QMdiArea;
class QMenu;
class QTabWidget;
class QUrl;

namespace corvane {

class TDBConvertFormManager;
class TDBObjectFactory;
class TDBObjectView;
class TDBToDBLogonForm;
class TSqlForm;

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  // The factories of the two databases (not owned); null takes the
  // process-wide ones.
  explicit TMainForm(TDBObjectFactory* source = nullptr, TDBObjectFactory* dest = nullptr,
                     QWidget* parent = nullptr);
  ~TMainForm() override;

  // Shows the logon dialog; on success enables the commands, fills the trees
  // and sets the caption. False when the dialog was cancelled unconnected.
  bool Logon();
  // Closes the child windows, logs both databases off and disables the
  // commands. False (still logged on) when a window would not close or a
  // logoff failed.
  bool Logoff();
  bool LoggedOn() const;

  // The SQL windows of the commands; null when the window could not be made.
  TSqlForm* NewSourceSqlQuery();
  TSqlForm* NewTargetSqlQuery();
  TSqlForm* OpenSqlFile(bool source, const std::string& fileName);
  // A data window on a side's connection that runs the statement at once.
  TSqlForm* ViewData(bool source, const std::string& selectSql);
  // The wizard of a conversion type, modal; the tables named are
  // pre-selected on the source and destination pages of a one-table wizard.
  void RunWizard(const std::string& convertType, const std::string& sourceTable = "",
                 const std::string& destTable = "");
  // Tests take the wizard over here instead of waiting for it to close.
  std::function<void(class TConvertWizard&)> OnWizardShown;
  // A "... Session" command: the open dialog with the kind's filter, then
  // the chosen file in its wizard.
  void AskOpenSession(const std::string& convertType);
  // The session file in the wizard of its kind, on the summary page. False
  // (with a message) when the file is gone (it leaves the recent list) or
  // the kind has no wizard yet.
  bool OpenSessionFile(const std::string& convertType, const std::string& fileName);
  // The same with the kind the file names (its ConvertType, else its extension).
  bool OpenSessionFile(const std::string& fileName);
  // The start dialog ("Select Task"), then what was chosen in it.
  void SelectTask();
  // A session file to open once logged on, instead of the start dialog
  // (a session file given on the command line).
  void SetStartupSessionFile(const std::string& fileName) { startupSessionFile_ = fileName; }
  void ShowDatabaseInformation();
  void ShowLog();
  void OpenExceptionFile();
  // "Create Batch File": the batch file dialog for the logged-on databases.
  void CreateBatchFile();
  // "<data folder>/Corvane/exception.log".
  static std::string ExceptionFileName();

  // Enables and disables the commands for the current state.
  void UpdateActions();

  TDBToDBLogonForm* LogonForm() const { return logonForm_.get(); }
  TDBConvertFormManager* FormManager() const { return forms_; }
  TDBObjectView* SourceView() const { return sourceView_; }
  TDBObjectView* TargetView() const { return targetView_; }
  QTabWidget* DBTabs() const { return dbTabs_; }

  QAction* actLogon = nullptr;
  QAction* actLogoff = nullptr;
  QAction* actExit = nullptr;
  QAction* actSourceSqlQuery = nullptr;
  QAction* actTargetSqlQuery = nullptr;
  QAction* actOpenSourceSqlFile = nullptr;
  QAction* actOpenTargetSqlFile = nullptr;
  QAction* actDBInfo = nullptr;
  QAction* actShowLog = nullptr;
  QAction* actOpenExceptionFile = nullptr;
  QAction* actCreateBatchFile = nullptr;
  QAction* actScheduledTasks = nullptr;
  QAction* actContent = nullptr;
  QAction* actHomepage = nullptr;
  QAction* actSupportEmail = nullptr;
  QAction* actCheckUpdate = nullptr;
  QAction* actAbout = nullptr;
  QAction* actSqlQueryMenu = nullptr;
  QAction* actTableToTable = nullptr;
  QAction* actQueryToTable = nullptr;
  QAction* actTablesToTables = nullptr;
  QAction* actSimilarTablesTo1Table = nullptr;
  QAction* actImportMenu = nullptr;
  // "Table To Table Session" ... "Similar Tables To 1 Table Session", in
  // menu order; the "Open Session" submenu and the "Open Session File"
  // toolbar drop-down hold them.
  std::vector<QAction*> sessionActions;
  QAction* actOpenSessionMenu = nullptr;
  QAction* actSessionFileMenu = nullptr;
  QAction* actSelectTask = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildActions();
  void BuildMenus();
  TSqlForm* NewSqlForm(bool source, const std::string& suffix);
  std::string SideTitle(bool source) const;
  void AskOpenSqlFile(bool source);
  // The wizard entries after a tree's own menu items.
  void AddWizardEntries(TDBObjectView* view, bool source);

  TDBObjectFactory* source_;
  TDBObjectFactory* dest_;
  TDBFacade sourceFacade_;
  TDBFacade destFacade_;
  std::unique_ptr<TDBToDBLogonForm> logonForm_;
  TDBConvertFormManager* forms_ = nullptr;
  QMdiArea* area_ = nullptr;
  QTabWidget* dbTabs_ = nullptr;
  TDBObjectView* sourceView_ = nullptr;
  TDBObjectView* targetView_ = nullptr;
  bool shown_ = false;
  bool launchShown_ = false;
  std::string startupSessionFile_;
  bool closePending_ = false;
};

}  // namespace corvane
