// The interactive run.
#include "ui/GuiApp.h"

#include <QApplication>
#include <QIcon>
#include <memory>

#include "app/App.h"
#include "app/CurlHttpClient.h"
#include "app/GlobalStores.h"
#include "app/Log.h"
#include "app/Platform.h"
#include "app/RttiUtil.h"
#include "schema/DBObjectFactory.h"
#include "ui/CreateTableDlg.h"
#include "ui/DialogPrompter.h"
#include "ui/ExceptionReportDlg.h"
#include "ui/LogonBatchFileDlg.h"
#include "ui/MainForm.h"
#include "ui/NotifyUpdateDlg.h"
#include "ui/OracleLogonForm.h"
#include "ui/SessionSaveDlg.h"
#include "ui/SlotGuard.h"
#include "ui/SqliteLogonForm.h"

namespace corvane {

namespace {

std::string& StartupSessionFile() {
  static std::string fileName;
  return fileName;
}

}  // namespace

void SetStartupSessionFile(const std::string& fileName) { StartupSessionFile() = fileName; }

void RegisterLogonForms() {
  TRttiUtil::RegisterClass<TOracleLogonForm>(QualifiedClassName("OracleLogonForm"));
  TRttiUtil::RegisterClass<TSqliteLogonForm>(QualifiedClassName("SqliteLogonForm"));
}

void InstallUserInterface() {
  static TDialogPrompter prompter;
  static TQtIdlePump pump;
  static TCurlHttpClient http;
  static TDialogSessionSaveDialog saveDialog;
  static TDialogLogonBatchFileDialog batchFileDialog;
  RegisterLogonForms();
  InstallCreateTableDialog();
  SetPrompter(&prompter);
  SetIdlePump(&pump);
  SetHttpClient(&http);
  SetSessionSaveDialog(&saveDialog);
  SetLogonBatchFileDialog(&batchFileDialog);
  SetErrorReportHandler(ShowExceptionReport);
  AppHooks().RunGUI = RunMainWindow;
  AppHooks().StartUpdateNotify = StartUpdateNotify;
}

void RunMainWindow(TApp& app) {
  QApplication::setApplicationName("Corvane");
  QApplication::setApplicationDisplayName("Corvane");
  // The installed menu entry and icon (share/applications/corvane.desktop and
  // the hicolor theme's "corvane"); a program run from its build folder has
  // no themed icon and keeps the default one.
  QGuiApplication::setDesktopFileName("corvane");
  QApplication::setWindowIcon(QIcon::fromTheme("corvane"));
  // The application object makes the database factories at construction; a
  // start-up that has not connected that step gets them made here, for the
  // length of the run.
  std::shared_ptr<TDBObjectFactory> ownSource;
  std::shared_ptr<TDBObjectFactory> ownDest;
  TDBObjectFactory* source = SourceDBObjectFactory;
  TDBObjectFactory* dest = DestDBObjectFactory;
  if (source == nullptr || dest == nullptr) {
    auto* db = dynamic_cast<TDBConvertApp*>(&app);
    bool ok = Guarded([&] {
      if (source == nullptr) {
        ownSource = std::make_shared<TDBObjectFactory>(db ? db->SourceDBType() : "Oracle");
        source = ownSource.get();
      }
      if (dest == nullptr) {
        ownDest = std::make_shared<TDBObjectFactory>(db ? db->DestDBType() : "Sqlite");
        dest = ownDest.get();
      }
    });
    if (!ok) return;
    SourceDBObjectFactory = source;
    DestDBObjectFactory = dest;
  }
  {
    TMainForm form(source, dest);
    form.SetStartupSessionFile(StartupSessionFile());
    form.show();
    QApplication::exec();
    StopUpdateNotify();
  }
  if (ownSource || ownDest) {
    if (SourceDBObjectFactory == ownSource.get()) SourceDBObjectFactory = nullptr;
    if (DestDBObjectFactory == ownDest.get()) DestDBObjectFactory = nullptr;
  }
}

}  // namespace corvane
