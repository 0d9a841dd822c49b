// Start-up, in order. Every step is an explicit call: nothing registers itself
// from a static initialiser, so the order is the one written here.
#include "composition/Startup.h"

#include <memory>
#include <string>

#include "app/App.h"
#include "app/Config.h"
#include "app/GlobalStores.h"
#include "app/Log.h"
#include "app/RttiUtil.h"
#include "app/Settings.h"
#include "dataflow/ConvertClassInit.h"
#include "dataflow/DBConvertObjectFactory.h"
#include "db/DBLogon.h"
#include "db/DBLogonOption.h"
#include "db/PasswordScrambler.h"
#include "db/SSHConnection.h"
#include "engine/ConvertSession.h"
#include "engine/DBConvertCmdLineProcessor.h"
#include "engine/DBToDBSessionObjectFactory.h"
#include "engine/LogonBatchFileCreator.h"
#include "engine/SessionManager.h"
#include "schema/DBClassInit.h"
#include "schema/DBObjectFactory.h"

namespace corvane {

namespace {

// The database kinds the program knows. A new kind is one row here, and its
// logon form in RegisterLogonForms (ui/GuiApp.cpp), which the user interface
// registers for itself:
//  - RegisterDBClasses (schema/DBClassInit): its provider component, logon
//    option, table creator, dialect helper and dictionary;
//  - RegisterConvertClasses (dataflow/ConvertClassInit): its writer and date
//    format parser.
// Everything is registered under composed class names, which session files
// and the per-kind factories look up. Tests register the kinds they use
// through the same calls.
struct TDatabaseKind {
  const char* Name;
  void (*RegisterDBClasses)();
  void (*RegisterConvertClasses)();
};

constexpr TDatabaseKind kDatabaseKinds[] = {
    {"Oracle", RegisterOracleDBClasses, RegisterOracleConvertClasses},
    {"Sqlite", RegisterSqliteDBClasses, RegisterSqliteConvertClasses},
};

}  // namespace

void RunStartupSteps() {
  // 1. The logger registry.
  TLog::Init();
  // 2. The debug memory log (debug level, 524,288 characters) on "Global".
  TDebugHelper::Init();
  // 3. and 4. DefaultFieldType and ReadBuffer (and CommitSeconds) from
  // config.ini in the product data folder.
  TAppConfig& config = AppConfig();
  LoadConfigIni(config, ConfigIniFileName());
  // The key text of stored passwords ([Logon] PasswordKey of the same file).
  LoadPasswordKeyText(ConfigIniFileName());
  // 5. ShowLaunch from "NotShowLaunch" under Software\Brenlow\Corvane.
  LoadShowLaunch(config, SettingsStore());
  // 6. The per-database classes, kind by kind (the table above).
  for (const TDatabaseKind& kind : kDatabaseKinds) {
    kind.RegisterDBClasses();
    kind.RegisterConvertClasses();
  }
  // Database logons tunnel through SSH with the libssh client.
  InstallSSHConnection();
}

void InstallApplicationParts() {
  // The conversion engine's session, executor and log makers.
  InstallConversionEngine();
  // The factories the application object asks for, and the unattended run.
  // The user interface sets RunGUI and StartUpdateNotify from the program
  // entry (InstallUserInterface).
  TAppHooks& hooks = AppHooks();
  hooks.CreateSessionObjectFactory = [] { return std::make_shared<TDBToDBSessionObjectFactory>(); };
  hooks.CreateDBObjectFactory = [](const std::string& kind) { return std::make_shared<TDBObjectFactory>(kind); };
  hooks.CreateDBConvertObjectFactory = [](const std::string& kind, TDBObjectFactory* database) {
    return std::make_shared<TDBConvertObjectFactory>(database != nullptr ? &database->GetConnection() : nullptr);
  };
  if (!hooks.LogonOptionOf)
    hooks.LogonOptionOf = [](TDBObjectFactory& database) { return &database.GetDBLogon().GetLogonOption(); };
  hooks.RunCommandLine = [](TApp& app) {
    TConvertApp* convertApp = dynamic_cast<TConvertApp*>(&app);
    TDBConvertCmdLineProcessor processor(TApp::Arguments(),
                                         convertApp != nullptr ? convertApp->SessionObjectFactory() : nullptr,
                                         SourceDBObjectFactory, DestDBObjectFactory, SourceDBConvertObjectFactory,
                                         DestDBConvertObjectFactory);
    return processor.Run();
  };
  // Saving sessions from the wizards and the "Save changed session now?" question.
  // "Save && Make Batch File" goes on to the batch file dialog with the file
  // just saved.
  hooks.CreateLogonBatchFileCreator = [](TDBLogonOption* source, TDBLogonOption* dest) {
    return std::make_shared<TLogonBatchFileCreator>(source, dest);
  };
  hooks.CreateSessionManager = [](TLogonBatchFileCreator* creator) {
    auto manager = std::make_shared<TSessionManager>(creator);
    manager->MakeBatchFile = [](TLogonBatchFileCreator* batchFileCreator, const std::string& sessionFile) {
      if (batchFileCreator != nullptr) batchFileCreator->ShowFor(sessionFile);
    };
    return manager;
  };
  // ServerVersionOf is left unset: nothing in this program provides it.
}

}  // namespace corvane
