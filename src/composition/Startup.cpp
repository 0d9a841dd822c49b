// Start-up, in order. Every step is an explicit call: nothing registers itself
// from a static initialiser, so the order is the one written here.
#include "composition/Startup.h"

#include "app/App.h"
#include "app/Config.h"
#include "app/Log.h"
#include "app/RttiUtil.h"
#include "app/Settings.h"
#include "dataflow/ConvertClassInit.h"
#include "db/PasswordScrambler.h"
#include "db/SSHConnection.h"
#include "engine/DBConvertCmdLineProcessor.h"
#include "schema/DBClassInit.h"

namespace corvane {

void RunStartupSteps() {
  // 1. The logger registry.
  TLog::Init();
  // 2. The debug memory log (debug level, 524,288 characters) on "Global".
  TDebugHelper::Init();
  // 3. and 4. DefaultFieldType and ReadBuffer from config.ini in the product
  // data folder.
  TAppConfig& config = AppConfig();
  LoadConfigIni(config, ConfigIniFileName());
  // The key text of stored passwords ([Logon] PasswordKey of the same file).
  LoadPasswordKeyText(ConfigIniFileName());
  // 5. ShowLaunch from "NotShowLaunch" under Software\Brenlow\Corvane.
  LoadShowLaunch(config, SettingsStore());
  // 6. The per-database classes, in this order:
  //    UOracleDBClassInit      (TOracleUniProvider, TOracleLogonForm, TOracleDBLogonOption,
  //                             TOracleTableCreator, TOracleDBHelper, TOracleDBDictionary)
  //    UOracleConvertClassInit (TOracleWriter, TOracleDateFormatParser)
  //    USqliteDBClassInit      (TSQLiteUniProvider, TSqliteLogonForm, TSqliteDBLogonOption,
  //                             TSqliteTableCreator, TSqliteDBHelper, TSqliteDBDictionary)
  //    USqliteConvertClassInit (TSqliteWriter, TSqliteDateFormatParser)
  // ---- per-database class registration: add the calls below, in the order above ----
  RegisterOracleDBClasses();
  RegisterOracleConvertClasses();
  RegisterSqliteDBClasses();
  RegisterSqliteConvertClasses();

  // ---- end of per-database class registration ----
  // Database logons tunnel through SSH with the libssh client.
  InstallSSHConnection();
}

void InstallApplicationParts() {
  TAppHooks& hooks = AppHooks();
  (void)hooks;
  // ---- application parts: set the AppHooks() makers here ----
  // The session, database and convert object factories, the conversion
  // engine and the command-line processor.
  InstallConversionApplicationParts();
  //   hooks.CreateSessionObjectFactory, CreateDBObjectFactory,
  //   CreateDBConvertObjectFactory, LogonOptionOf, ServerVersionOf,
  //   CreateLogonBatchFileCreator, CreateSessionManager, RunCommandLine.
  // The user interface sets RunGUI and StartUpdateNotify from the program entry.
  // ---- end of application parts ----
}

}  // namespace corvane
