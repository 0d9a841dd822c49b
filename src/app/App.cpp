// The application object chain.
#include "app/App.h"

#include "app/AppData.h"
#include "app/Errors.h"
#include "app/GlobalStores.h"
#include "app/Log.h"
#include "app/Platform.h"
#include "app/RttiUtil.h"
#include "app/SystemInfo.h"

namespace corvane {

namespace {

TApp*& Singleton() {
  static TApp* app = nullptr;
  return app;
}

std::vector<std::string>& CommandLineStore() {
  static std::vector<std::string> argv;
  return argv;
}

std::string ProgramNameFrom(const std::string& path) {
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  size_t exe = name.find(".exe");
  if (exe != std::string::npos) name.erase(exe, 4);
  return name;
}

}  // namespace

TAppHooks& AppHooks() {
  static TAppHooks hooks;
  return hooks;
}

// ---- TApp

TApp::TApp() {
  const auto& argv = CommandLineStore();
  programName_ = ProgramNameFrom(argv.empty() ? std::string("corvane") : argv[0]);
}

TApp::~TApp() {
  RemoveExceptionLog();
  Disown(this);
}

void TApp::SetCommandLine(std::vector<std::string> argv) { CommandLineStore() = std::move(argv); }

const std::vector<std::string>& TApp::CommandLine() { return CommandLineStore(); }

std::vector<std::string> TApp::Arguments() {
  const auto& argv = CommandLineStore();
  return argv.size() > 1 ? std::vector<std::string>(argv.begin() + 1, argv.end())
                         : std::vector<std::string>();
}

TApp* TApp::GetInstance() {
  if (Singleton() == nullptr) throw ECorvaneError("TApp not create.");
  return Singleton();
}

bool TApp::HasInstance() { return Singleton() != nullptr; }

void TApp::FreeInstance() {
  TApp* app = Singleton();
  if (app == nullptr) return;
  app->Shutdown();
  delete app;
}

bool TApp::IsGUI() { return Singleton() != nullptr && Singleton()->gui_; }

bool TApp::Adopt(TApp* app) {
  if (Singleton() != nullptr) return false;
  Singleton() = app;
  return true;
}

void TApp::Disown(TApp* app) {
  if (Singleton() == app) Singleton() = nullptr;
}

bool TApp::IsCommandLineRun() const { return CommandLineStore().size() > 1; }

bool TApp::RunCommandLine() { return false; }

void TApp::Run() {
  TLog::Global().Debug("Start " + ProgramName());
  if (IsCommandLineRun()) {
    try {
      RunCommandLine();
    } catch (const std::exception& e) {
      TLog::Global().Debug(e.what());
    }
    return;
  }
  if (AppHooks().StartUpdateNotify) AppHooks().StartUpdateNotify();
  gui_ = true;
  struct TEndOfRun {
    TApp* app;
    ~TEndOfRun() {
      app->RemoveExceptionLog();
      app->gui_ = false;
    }
  } endOfRun{this};
  InstallExceptionLog();
  RunGUI();
}

void TApp::InstallExceptionLog() {
  // Named after the executable, so a renamed executable logs to its own folder.
  exceptionLog_ = std::make_unique<TFileLogAppender>(
      GetAppDataFolder(ProgramName()) + "exception.log", llError);
  TLog::Global().AddAppender(exceptionLog_.get());
  TExceptionStat::Install();
}

void TApp::RemoveExceptionLog() {
  if (exceptionLog_) {
    TLog::Global().RemoveAppender(exceptionLog_.get());
    exceptionLog_.reset();
    TExceptionStat::Uninstall();
  }
}

void TApp::GetSystemInfo(std::string& text) { text = GetSystemInfoText(); }

std::string TApp::GetSystemInfo() {
  std::string text;
  GetSystemInfo(text);
  return text;
}

void TApp::HandleException(const std::string& message) {
  TLog::Global().Error(message);
  ShowError(message);
  TExceptionStat::Clear();
}

void TApp::ShowError(const std::string& message) {
  if (gui_) ShowErrorReport(message);
}

// ---- TConvertApp

TConvertApp* TConvertApp::Instance() {
  auto* app = dynamic_cast<TConvertApp*>(Singleton());
  if (app == nullptr) throw ECorvaneError("TConvertApp not create.");
  return app;
}

TConvertApp* TConvertApp::Create(std::unique_ptr<TConvertApp> app) {
  // A second application object stops here and leaves the first untouched.
  if (!Adopt(app.get())) throw EAbort();
  try {
    app->Build();
  } catch (const std::exception& e) {
    // Shown whatever the run: the GUI flag is not set yet.
    ShowErrorReport(e.what());
    app->Shutdown();
    app.reset();
    throw EAbort();
  }
  return app.release();
}

void TConvertApp::Build() {
  sessionObjectFactory_ = CreateSessionObjectFactory();
  InitDatabases();
  corvane::SessionObjectFactory = sessionObjectFactory_.get();
  FixedDateTimeText = UsesFixedDateTimeText();
  if (AppHooks().CreateLogonBatchFileCreator) {
    logonBatchFileCreator_ =
        AppHooks().CreateLogonBatchFileCreator(GetSourceLogonOption(), GetDestLogonOption());
  }
  if (AppHooks().CreateSessionManager) {
    sessionManager_ = AppHooks().CreateSessionManager(logonBatchFileCreator_.get());
  }
}

TConvertApp::~TConvertApp() {
  if (corvane::SessionObjectFactory == sessionObjectFactory_.get()) {
    corvane::SessionObjectFactory = nullptr;
  }
}

void TConvertApp::Shutdown() {
  if (corvane::SessionObjectFactory == sessionObjectFactory_.get()) {
    corvane::SessionObjectFactory = nullptr;
  }
  sessionObjectFactory_.reset();
  DoneDatabases();
  sessionManager_.reset();
  logonBatchFileCreator_.reset();
}

void TConvertApp::Run() {
  struct TDestroyAfterRun {
    ~TDestroyAfterRun() { TApp::FreeInstance(); }
  } destroy;
  TApp::Run();
}

// ---- TDBConvertApp

TDBConvertApp* TDBConvertApp::Instance() {
  auto* app = dynamic_cast<TDBConvertApp*>(Singleton());
  if (app == nullptr) throw ECorvaneError("TDBConvertApp not create.");
  return app;
}

TDBConvertApp::~TDBConvertApp() { TDBConvertApp::DoneDatabases(); }

bool TDBConvertApp::RunCommandLine() {
  if (!AppHooks().RunCommandLine) return false;
  return AppHooks().RunCommandLine(*this);
}

void TDBConvertApp::InitDatabases() {
  sourceDBType_ = ExpandDBType(GetSourceDBType());
  destDBType_ = ExpandDBType(GetDestDBType());
  const TAppHooks& hooks = AppHooks();
  if (!sourceDBType_.empty() && hooks.CreateDBObjectFactory) {
    sourceDBObjectFactory_ = hooks.CreateDBObjectFactory(sourceDBType_);
  }
  if (IsSameDB()) {
    destDBObjectFactory_ = sourceDBObjectFactory_;
  } else if (!destDBType_.empty() && hooks.CreateDBObjectFactory) {
    destDBObjectFactory_ = hooks.CreateDBObjectFactory(destDBType_);
  }
  if (hooks.CreateDBConvertObjectFactory) {
    sourceDBConvertObjectFactory_ =
        hooks.CreateDBConvertObjectFactory(sourceDBType_, sourceDBObjectFactory_.get());
    destDBConvertObjectFactory_ =
        hooks.CreateDBConvertObjectFactory(destDBType_, destDBObjectFactory_.get());
  }
  corvane::SourceDBObjectFactory = sourceDBObjectFactory_.get();
  corvane::DestDBObjectFactory = destDBObjectFactory_.get();
  corvane::SourceDBConvertObjectFactory = sourceDBConvertObjectFactory_.get();
  corvane::DestDBConvertObjectFactory = destDBConvertObjectFactory_.get();
}

void TDBConvertApp::DoneDatabases() {
  corvane::SourceDBObjectFactory = nullptr;
  sourceDBObjectFactory_.reset();
  corvane::DestDBObjectFactory = nullptr;
  destDBObjectFactory_.reset();
  corvane::SourceDBConvertObjectFactory = nullptr;
  corvane::DestDBConvertObjectFactory = nullptr;
  sourceDBConvertObjectFactory_.reset();
  destDBConvertObjectFactory_.reset();
}

TDBLogonOption* TDBConvertApp::GetSourceLogonOption() {
  if (!sourceDBObjectFactory_ || !AppHooks().LogonOptionOf) return nullptr;
  return AppHooks().LogonOptionOf(*sourceDBObjectFactory_);
}

TDBLogonOption* TDBConvertApp::GetDestLogonOption() {
  if (!destDBObjectFactory_ || !AppHooks().LogonOptionOf) return nullptr;
  return AppHooks().LogonOptionOf(*destDBObjectFactory_);
}

void TDBConvertApp::GetSystemInfo(std::string& text) {
  TApp::GetSystemInfo(text);
  const auto& versionOf = AppHooks().ServerVersionOf;
  if (!versionOf) return;
  if (sourceDBObjectFactory_) {
    if (auto version = versionOf(*sourceDBObjectFactory_)) {
      text += "\r\nSource DB Version: " + *version;
    }
  }
  if (destDBObjectFactory_) {
    if (auto version = versionOf(*destDBObjectFactory_)) text += "\r\nDest DB Version: " + *version;
  }
}

std::string TDBConvertApp::DBInfo(const std::shared_ptr<TDBObjectFactory>& factory,
                                  const std::string& kind) {
  if (!factory || !AppHooks().ServerVersionOf) return "";
  auto version = AppHooks().ServerVersionOf(*factory);
  if (!version) return "";
  return "DB Type: " + kind + "\r\nVersion: " + *version;
}

std::string TDBConvertApp::GetSourceDBInfo() { return DBInfo(sourceDBObjectFactory_, sourceDBType_); }

std::string TDBConvertApp::GetDestDBInfo() { return DBInfo(destDBObjectFactory_, destDBType_); }

// ---- TDBToDB

std::shared_ptr<TSessionObjectFactory> TDBToDB::CreateSessionObjectFactory() {
  if (!AppHooks().CreateSessionObjectFactory) return nullptr;
  return AppHooks().CreateSessionObjectFactory();
}

void TDBToDB::RunGUI() {
  if (AppHooks().RunGUI) AppHooks().RunGUI(*this);
}

// ---- TCorvane

TCorvane* TCorvane::GetInstance() {
  if (!HasInstance()) Create(std::make_unique<TCorvane>());
  auto* app = dynamic_cast<TCorvane*>(TApp::GetInstance());
  if (app == nullptr) throw ECorvaneError("TApp not create.");
  return app;
}

}  // namespace corvane
