// The main window.
#include "ui/MainForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/App.h"
#include "app/AppData.h"
#include "app/Config.h"
#include "app/GlobalStores.h"
#include "app/InstallPaths.h"
#include "app/Platform.h"
#include "app/Version.h"
#include "db/DBLogon.h"
#include "db/DBLogonOption.h"
#include "db/access/Connection.h"
#include "engine/LogonBatchFileCreator.h"
#include "model/ConvertSessionObjectFactory.h"
#include "model/ConvertTypeOptions.h"
#include "schema/DBDictionary.h"
#include "schema/DBObjectFactory.h"
#include "ui/ConvertWizard.h"
#include "ui/DBInfoDlg.h"
#include "ui/DBLogonDialog.h"
#include "ui/DBObjectView.h"
#include "ui/DBToDBLogonForm.h"
#include "ui/DialogPrompter.h"
#include "ui/LogViewerForm.h"
#include "ui/MDIFormManager.h"
#include "ui/NotifyUpdateDlg.h"
#include "ui/ScheduledTasksDlg.h"
#include "ui/SlotGuard.h"
#include "ui/SessionSaveDlg.h"
#include "ui/SqlForm.h"
#include "ui/StartTaskDlg.h"
#include "ui/WizardKinds.h"

namespace corvane {

namespace {

// The product's addresses.
constexpr const char* kHomePage = "https://brenlow.example/corvane/";
constexpr const char* kSupportEmail = "mailto:support@brenlow.example";

// An empty name for a null factory, so titles still build before the factories exist.
std::string ProviderOf(TDBObjectFactory* factory) {
  return factory ? factory->GetDictionary().GetProviderName() : std::string();
}

}  // namespace

// Null arguments fall back to the global SourceDBObjectFactory and DestDBObjectFactory; the
// facades, the logon form and both object views share these two factories.
TMainForm::TMainForm(TDBObjectFactory* source, TDBObjectFactory* dest, QWidget* parent)
    : QMainWindow(parent),
      source_(source ? source : SourceDBObjectFactory),
      dest_(dest ? dest : DestDBObjectFactory) {
  setWindowTitle("Corvane");
  sourceFacade_.SetFactory(source_);
  destFacade_.SetFactory(dest_);
  logonForm_ = std::make_unique<TDBToDBLogonForm>(source_, dest_, this);

  auto* splitter = new QSplitter(this);
  dbTabs_ = new QTabWidget(splitter);
  sourceView_ = new TDBObjectView(dbTabs_);
  targetView_ = new TDBObjectView(dbTabs_);
  sourceView_->SetFactory(source_);
  targetView_->SetFactory(dest_);
  dbTabs_->addTab(sourceView_, "Source DB");
  dbTabs_->addTab(targetView_, "Target DB");
  splitter->addWidget(dbTabs_);

  auto* right = new QWidget(splitter);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->setSpacing(0);
  auto* pager = new TMDIPager(right);
  area_ = new QMdiArea(right);
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  rightLayout->addWidget(pager);
  rightLayout->addWidget(area_, 1);
  splitter->addWidget(right);
  splitter->setStretchFactor(0, 0);
  // Only the right side takes extra space on resize; 260 and 740 are the initial widths.
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({260, 740});
  setCentralWidget(splitter);
  forms_ = new TDBConvertFormManager(area_, pager, this);

  // BuildActions creates the actions that BuildMenus places, and BuildMenus creates the menu
  // actions (actImportMenu, actSqlQueryMenu, actOpenSessionMenu, actSessionFileMenu) that
  // UpdateActions enables, so all three run in this order.
  BuildActions();
  BuildMenus();
  connect(forms_, &TDBConvertFormManager::formRunningChanged, this, [this] {
    UpdateActions();
    // When the last running script ends with a close pending from closeEvent, the close is retried
    // on the next pass of the event loop rather than inside the signal handler.
    if (closePending_ && !forms_->AnyRunning()) {
      closePending_ = false;
      QTimer::singleShot(0, this, &QWidget::close);
    }
  });
  // Each tree's data request opens a data window on its own side's connection.
  connect(sourceView_, &TDBObjectView::viewData, this,
          [this](const QString& sql) { Guarded([&] { ViewData(true, sql.toStdString()); }); });
  connect(targetView_, &TDBObjectView::viewData, this,
          [this](const QString& sql) { Guarded([&] { ViewData(false, sql.toStdString()); }); });
  resize(1000, 680);
  UpdateActions();
}

TMainForm::~TMainForm() {
  // Child windows hold queries on the connections: they go first.
  forms_->CloseAll();
  // Deleting the area in the body destroys the child windows before the members, such as the
  // facades and the logon form, are destroyed, which the language does only after this body.
  delete area_;
  area_ = nullptr;
}

void TMainForm::BuildActions() {
  // Every handler runs inside Guarded; the actions are owned by the main window.
  auto make = [this](const char* text, auto fn) {
    auto* action = new QAction(text, this);
    connect(action, &QAction::triggered, this, [this, fn] { Guarded([&] { fn(); }); });
    return action;
  };
  actLogon = make("Logon", [this] { Logon(); });
  actLogoff = make("Logoff", [this] { Logoff(); });
  actExit = make("Exit", [this] { close(); });
  actSourceSqlQuery = make("Source DB Sql Query", [this] { NewSourceSqlQuery(); });
  actTargetSqlQuery = make("Target DB Sql Query", [this] { NewTargetSqlQuery(); });
  actOpenSourceSqlFile = make("Open Source Sql File", [this] { AskOpenSqlFile(true); });
  actOpenTargetSqlFile = make("Open Target Sql File", [this] { AskOpenSqlFile(false); });
  actTableToTable = make("Table To Table", [this] { RunWizard("TableToTable"); });
  actQueryToTable = make("Query To Table", [this] { RunWizard("QueryToTable"); });
  actTablesToTables = make("Tables To Tables", [this] { RunWizard("TableSetToTableSet"); });
  actSimilarTablesTo1Table = make("Similar Tables To 1 Table", [this] { RunWizard("TableSetToTable"); });
  // One action per wizard kind; its object name joins the type, for example TableToTable gives
  // actTableToTableSession.
  for (const TWizardKind& kind : WizardKinds()) {
    std::string type = kind.ConvertType;
    QAction* action = make((kind.Caption + " Session").c_str(), [this, type] { AskOpenSession(type); });
    action->setObjectName(QString::fromStdString("act" + type + "Session"));
    sessionActions.push_back(action);
  }
  actSelectTask = make("Select Task", [this] { SelectTask(); });
  actDBInfo = make("Database Information", [this] { ShowDatabaseInformation(); });
  actShowLog = make("Show Log", [this] { ShowLog(); });
  actOpenExceptionFile = make("Open Exception File", [this] { OpenExceptionFile(); });
  actCreateBatchFile = make("Create Batch File", [this] { CreateBatchFile(); });
  actScheduledTasks = make("Scheduled Tasks", [this] { ShowScheduledTasks(this); });
  actContent = make("Content", [] {
    OpenHelpFile(HelpFolder() + "/index.html");
  });
  actHomepage = make("Homepage", [] { OpenDesktopUrl(QUrl(kHomePage)); });
  actSupportEmail = make("Support Email", [] { OpenDesktopUrl(QUrl(kSupportEmail)); });
  actCheckUpdate = make("Check Update", [this] { CheckUpdate(this); });
  actAbout = make("About Corvane", [this] {
    QMessageBox::about(this, "About Corvane",
                       QString("Corvane %1\nCopies data from Oracle into SQLite.").arg(kVersion));
  });
}

void TMainForm::BuildMenus() {
  QMenu* file = menuBar()->addMenu("File");
  file->addAction(actLogon);
  file->addAction(actLogoff);
  file->addSeparator();
  file->addAction(actTableToTable);
  file->addAction(actQueryToTable);
  file->addAction(actTablesToTables);
  file->addAction(actSimilarTablesTo1Table);
  // The same session actions appear both here and in the toolbar's session menu; the submenu's own
  // action is kept so that UpdateActions can disable the whole submenu.
  QMenu* openSession = file->addMenu("Open Session");
  for (QAction* action : sessionActions) openSession->addAction(action);
  actOpenSessionMenu = openSession->menuAction();
  file->addAction(actSelectTask);
  file->addSeparator();
  file->addAction(actOpenSourceSqlFile);
  file->addAction(actOpenTargetSqlFile);
  file->addSeparator();
  file->addAction(actExit);

  QMenu* database = menuBar()->addMenu("Database");
  database->addAction(actSourceSqlQuery);
  database->addAction(actTargetSqlQuery);
  database->addSeparator();
  database->addAction(actDBInfo);

  QMenu* tools = menuBar()->addMenu("Tools");
  tools->addAction(actShowLog);
  tools->addAction(actOpenExceptionFile);
  tools->addSeparator();
  tools->addAction(actCreateBatchFile);
  tools->addAction(actScheduledTasks);

  QMenu* window = menuBar()->addMenu("Window");
  window->addAction("Arrange", this, [this] { forms_->Arrange(); });
  window->addAction("Cascade", this, [this] { forms_->Cascade(); });
  window->addAction("Close", this, [this] { forms_->CloseActive(); });
  window->addAction("Minimize All", this, [this] { forms_->MinimizeAll(); });
  window->addAction("Tile Horizontally", this, [this] { forms_->TileHorizontally(); });
  window->addAction("Tile Vertically", this, [this] { forms_->TileVertically(); });

  QMenu* help = menuBar()->addMenu("Help");
  help->addAction(actContent);
  help->addAction(actHomepage);
  help->addAction(actSupportEmail);
  help->addAction(actCheckUpdate);
  help->addSeparator();
  help->addAction(actAbout);

  QToolBar* toolbar = addToolBar("Main");
  toolbar->setObjectName("MainToolBar");
  toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  toolbar->addAction(actLogon);
  toolbar->addAction(actLogoff);
  toolbar->addSeparator();
  auto* importMenu = new QMenu(this);
  importMenu->addAction(actTableToTable);
  importMenu->addAction(actQueryToTable);
  importMenu->addAction(actTablesToTables);
  importMenu->addAction(actSimilarTablesTo1Table);
  actImportMenu = new QAction("Import", this);
  actImportMenu->setToolTip("Import");
  actImportMenu->setMenu(importMenu);
  toolbar->addAction(actImportMenu);
  // InstantPopup makes a click open the menu at once, since the menu action has no handler of its
  // own.
  if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(actImportMenu))) {
    button->setPopupMode(QToolButton::InstantPopup);
  }
  auto* sqlMenu = new QMenu(this);
  sqlMenu->addAction(actSourceSqlQuery);
  sqlMenu->addAction(actTargetSqlQuery);
  sqlMenu->addSeparator();
  sqlMenu->addAction(actOpenSourceSqlFile);
  sqlMenu->addAction(actOpenTargetSqlFile);
  actSqlQueryMenu = new QAction("Sql Query", this);
  actSqlQueryMenu->setToolTip("Sql Query");
  actSqlQueryMenu->setMenu(sqlMenu);
  toolbar->addAction(actSqlQueryMenu);
  if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(actSqlQueryMenu))) {
    button->setPopupMode(QToolButton::InstantPopup);
  }
  auto* sessionMenu = new QMenu(this);
  for (QAction* action : sessionActions) sessionMenu->addAction(action);
  actSessionFileMenu = new QAction("Open Session File", this);
  actSessionFileMenu->setToolTip("Open Session File");
  actSessionFileMenu->setMenu(sessionMenu);
  toolbar->addAction(actSessionFileMenu);
  if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(actSessionFileMenu))) {
    button->setPopupMode(QToolButton::InstantPopup);
  }
  toolbar->addAction(actSelectTask);
  toolbar->addSeparator();
  toolbar->addAction(actDBInfo);
  toolbar->addAction(actShowLog);
  // These entries mirror actTableToTable, so they are added only after BuildActions has created
  // it.
  AddWizardEntries(sourceView_, true);
  AddWizardEntries(targetView_, false);
}

// Each object view's menu gets four wizard entries, named for example actSourceTableToTable. The
// selected table is preset as the wizard's source when the view is the source and as its
// destination otherwise.
void TMainForm::AddWizardEntries(TDBObjectView* view, bool source) {
  view->menu->addSeparator();
  for (auto [caption, type] : {std::pair{"Table To Table", "TableToTable"}, std::pair{"Query To Table", "QueryToTable"},
                               std::pair{"Tables To Tables", "TableSetToTableSet"},
                               std::pair{"Similar Tables To 1 Table", "TableSetToTable"}}) {
    QAction* action = view->menu->addAction(caption);
    action->setObjectName(QString(source ? "actSource" : "actTarget") + QString(type));
    std::string convertType = type;
    connect(action, &QAction::triggered, this, [this, view, source, convertType] {
      Guarded([&] {
        std::string table = view->SelectedTable();
        // From the target view with table X selected, this calls RunWizard(type, "", "X").
        RunWizard(convertType, source ? table : "", source ? "" : table);
      });
    });
    // The entries follow actTableToTable's enabled state, so UpdateActions needs no list of them.
    connect(actTableToTable, &QAction::enabledChanged, action, &QAction::setEnabled);
  }
}

void TMainForm::RunWizard(const std::string& convertType, const std::string& sourceTable,
                          const std::string& destTable) {
  if (!HasWizard(convertType)) {
    Prompter().ShowMessage(NoWizardMessage(convertType));
    return;
  }
  std::unique_ptr<TConvertWizard> wizard = NewWizard(convertType, this);
  if (!sourceTable.empty()) wizard->PreselectSourceTable(sourceTable);
  if (!destTable.empty()) wizard->PreselectDestTable(destTable);
  // With the OnWizardShown hook set, the wizard is shown and handed to the hook; otherwise Execute
  // runs it.
  if (OnWizardShown) {
    wizard->ShowWizard();
    OnWizardShown(*wizard);
  } else {
    wizard->Execute();
  }
  // Focus returns to the main window after the wizard.
  activateWindow();
  raise();
}

void TMainForm::AskOpenSession(const std::string& convertType) {
  // An unknown type does nothing; the dialog's title, filter and default suffix come from the
  // kind.
  const TWizardKind* kind = FindWizardKind(convertType);
  if (kind == nullptr) return;
  QFileDialog dialog(this, QString::fromStdString(kind->Caption + " Session"), QString(),
                     QtFileFilter(kind->OpenFilter));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QString::fromStdString(kind->DefaultExt));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  OpenSessionFile(convertType, dialog.selectedFiles().front().toStdString());
}

bool TMainForm::OpenSessionFile(const std::string& convertType, const std::string& fileName) {
  if (!QFileInfo(QString::fromStdString(fileName)).isFile()) {
    // A missing file is dropped from that type's recent sessions before the message is shown.
    RecentSessions(convertType).Remove(fileName);
    Prompter().ShowMessage("Session file \"" + fileName + "\" does not exist.");
    return false;
  }
  if (!HasWizard(convertType)) {
    Prompter().ShowMessage(NoWizardMessage(convertType));
    return false;
  }
  std::unique_ptr<TConvertWizard> wizard = NewWizard(convertType, this);
  wizard->LoadSession(fileName);
  if (OnWizardShown) {
    wizard->ShowWizard();
    OnWizardShown(*wizard);
  } else {
    wizard->exec();  // on the summary page LoadSession showed
  }
  activateWindow();
  raise();
  return true;
}

bool TMainForm::OpenSessionFile(const std::string& fileName) {
  std::string convertType;
  // An existing file is asked for its type; otherwise the type comes from the extension. Without a
  // TConvertSessionObjectFactory no type is found, and the FindWizardKind check rejects the file.
  if (auto* factory = dynamic_cast<TConvertSessionObjectFactory*>(SessionObjectFactory)) {
    if (QFileInfo(QString::fromStdString(fileName)).isFile()) {
      convertType = factory->ConvertTypeOfFile(fileName)->ConvertType;
    } else {
      // suffix() has no dot, so prepend adds one: "a.xyz" gives ".xyz".
      convertType = factory->GetConvertTypeByExt(QFileInfo(QString::fromStdString(fileName)).suffix().prepend('.').toStdString());
    }
  }
  if (FindWizardKind(convertType) == nullptr) {
    Prompter().ShowMessage("\"" + fileName + "\" is not a session file.");
    return false;
  }
  return OpenSessionFile(convertType, fileName);
}

void TMainForm::SelectTask() {
  TStartTaskDlg dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  const TStartTaskChoice& choice = dialog.Choice();
  switch (choice.Action) {
    case TStartTaskChoice::NewSession:
      RunWizard(choice.ConvertType);
      break;
    case TStartTaskChoice::OpenSession:
      AskOpenSession(choice.ConvertType);
      break;
    case TStartTaskChoice::OpenFile:
      OpenSessionFile(choice.ConvertType, choice.FileName);
      break;
    case TStartTaskChoice::None:
      break;
  }
}

bool TMainForm::LoggedOn() const { return sourceFacade_.IsConnected() && destFacade_.IsConnected(); }

// Logon and logoff also wait until no script runs; the other actions depend only on both sides
// being connected.
void TMainForm::UpdateActions() {
  bool logged = LoggedOn();
  bool busy = forms_ != nullptr && forms_->AnyRunning();
  actLogon->setEnabled(!logged && !busy);
  actLogoff->setEnabled(logged && !busy);
  for (QAction* a : {actSourceSqlQuery, actTargetSqlQuery, actOpenSourceSqlFile,
                     actOpenTargetSqlFile, actSqlQueryMenu, actTableToTable, actQueryToTable, actTablesToTables,
                     actSimilarTablesTo1Table, actImportMenu,
                     actOpenSessionMenu, actSessionFileMenu, actSelectTask, actCreateBatchFile}) {
    a->setEnabled(logged);
  }
  for (QAction* a : sessionActions) a->setEnabled(logged);
}

std::string TMainForm::SideTitle(bool source) const {
  // A source provider named P gives "Source P:".
  return std::string(source ? "Source " : "Target ") + ProviderOf(source ? source_ : dest_) + ":";
}

bool TMainForm::Logon() {
  // A cancelled or failed logon leaves the trees, tab texts and title unchanged.
  if (!logonForm_->ShowAndCheck()) return false;
  UpdateActions();
  sourceView_->Fill();
  targetView_->Fill();
  dbTabs_->setTabText(0, QString::fromStdString(ProviderOf(source_) + " (Source)"));
  dbTabs_->setTabText(1, QString::fromStdString(ProviderOf(dest_) + " (Target)"));
  std::string caption = "Corvane -- Source " + ProviderOf(source_) + ": " +
                        sourceFacade_.GetDatabaseDescription() + "  Target " + ProviderOf(dest_) +
                        ": " + destFacade_.GetDatabaseDescription();
  setWindowTitle(QString::fromStdString(caption));
  return true;
}

bool TMainForm::Logoff() {
  // Child windows hold queries on the connections; a running one keeps the
  // databases logged on.
  if (!forms_->CloseAll()) return false;
  // The destination is logged off only when the source logoff succeeded; on failure the actions
  // are refreshed but the trees and the title stay.
  if (!sourceFacade_.Logoff() || !destFacade_.Logoff()) {
    UpdateActions();
    return false;
  }
  UpdateActions();
  sourceView_->Clear();
  targetView_->Clear();
  setWindowTitle("Corvane -- Not Logged On");
  return true;
}

TSqlForm* TMainForm::NewSqlForm(bool source, const std::string& suffix) {
  // With SideTitle "Source P:" and "Query", the title is "Source P: Query".
  return forms_->NewSqlForm(source ? source_ : dest_, SideTitle(source) + " " + suffix);
}

TSqlForm* TMainForm::NewSourceSqlQuery() { return NewSqlForm(true, "Query"); }

TSqlForm* TMainForm::NewTargetSqlQuery() { return NewSqlForm(false, "Query"); }

TSqlForm* TMainForm::OpenSqlFile(bool source, const std::string& fileName) {
  // Only the file name goes into the title: "/x/a.sql" gives "Source P: a.sql".
  TSqlForm* form =
      NewSqlForm(source, QFileInfo(QString::fromStdString(fileName)).fileName().toStdString());
  if (form != nullptr) form->LoadSqlFile(fileName);
  return form;
}

void TMainForm::AskOpenSqlFile(bool source) {
  QString file = QFileDialog::getOpenFileName(this, "Open Sql File", QString(), "Sql File (*.sql)");
  if (!file.isEmpty()) OpenSqlFile(source, file.toStdString());
}

TSqlForm* TMainForm::ViewData(bool source, const std::string& selectSql) {
  // The SELECT text serves as the title and is run at once.
  TSqlForm* form = NewSqlForm(source, selectSql);
  if (form == nullptr) return nullptr;
  form->SetSqlText(selectSql);
  form->Run();
  return form;
}

void TMainForm::ShowDatabaseInformation() {
  std::string source;
  std::string target;
  // Text from the application is preferred; each side that got none falls back to its factory, and
  // an unconnected factory gives empty text.
  if (TApp::HasInstance()) {
    if (auto* app = dynamic_cast<TDBConvertApp*>(TApp::GetInstance())) {
      source = app->GetSourceDBInfo();
      target = app->GetDestDBInfo();
    }
  }
  auto info = [](TDBObjectFactory* factory) -> std::string {
    if (factory == nullptr || !factory->GetConnection().Connected()) return "";
    return "DB Type: " + factory->GetDBType() + "\r\nVersion: " +
           factory->GetConnection().ServerVersion();
  };
  if (source.empty()) source = info(source_);
  if (target.empty()) target = info(dest_);
  TDBInfoDlg dialog(this);
  dialog.SetText(TDBInfoDlg::BuildText(source, target));
  dialog.exec();
}

void TMainForm::ShowLog() {
  TLogViewerForm viewer(this);
  viewer.exec();
}

std::string TMainForm::ExceptionFileName() { return GetAppDataFolder("Corvane") + "exception.log"; }

void TMainForm::CreateBatchFile() {
  // The application's creator; a window made without one (tests) uses the
  // logons of its own databases.
  if (TApp::HasInstance()) {
    if (auto* app = dynamic_cast<TConvertApp*>(TApp::GetInstance()); app && app->LogonBatchFileCreator()) {
      app->LogonBatchFileCreator()->Show();
      return;
    }
  }
  // Each side passes its logon options, or a null pointer when it has no factory.
  TLogonBatchFileCreator creator(source_ ? &source_->GetDBLogon().GetLogonOption() : nullptr,
                                 dest_ ? &dest_->GetDBLogon().GetLogonOption() : nullptr);
  creator.Show();
}

void TMainForm::OpenExceptionFile() {
  std::string path = ExceptionFileName();
  if (!QFileInfo::exists(QString::fromStdString(path))) {
    Prompter().ShowMessage("No error has been logged yet: \"" + path + "\" does not exist.");
    return;
  }
  OpenDesktopUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // showEvent runs on every show; shown_ limits the start-up sequence to the first.
  if (shown_) return;
  shown_ = true;
  // Once the window is on screen: log on unless both databases are connected,
  // then the session file given at start, else (once, unless switched off)
  // the start dialog.
  QTimer::singleShot(0, this, [this] {
    Guarded([this] {
      if (!LoggedOn()) Logon();
      // When the logon fails or is cancelled, nothing further happens.
      if (!LoggedOn() || launchShown_) return;
      launchShown_ = true;
      if (!startupSessionFile_.empty()) {
        OpenSessionFile(startupSessionFile_);
      } else if (AppConfig().ShowLaunch) {
        SelectTask();
      }
    });
  });
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // The formRunningChanged handler finishes this close once no script runs.
  if (forms_->AnyRunning()) {
    // A script is running in a child window: close when it has ended.
    closePending_ = true;
    event->ignore();
    return;
  }
  // A child window that refuses to close keeps the main window open.
  if (!forms_->CloseAll()) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace corvane
