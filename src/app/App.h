// The application object: one per process, obtained by the program entry,
// run once and then destroyed. The chain, base first:
//
//   TApp           program name, the two runs, exception log, system info
//   TConvertApp    session object factory, logon batch file creator, session manager
//   TDBConvertApp  the two database sides and their factories
//   TDBToDB        database-to-database sessions, the interactive main window
//   TCorvane       the product: only the singleton getter
//
// The factories, the command-line processor and the main window live in later
// layers. They are reached through AppHooks(), which start-up fills before
// the application object is created; a hook left empty makes its part absent.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class TFileLogAppender;
class TApp;
class TDBObjectFactory;
class TDBConvertObjectFactory;
class TDBLogonOption;
class TLogonBatchFileCreator;
class TSessionManager;
class TSessionObjectFactory;

struct TAppHooks {
  // The database-to-database session object factory.
  std::function<std::shared_ptr<TSessionObjectFactory>()> CreateSessionObjectFactory;
  // A database object factory for a kind ("Oracle", "Sqlite").
  std::function<std::shared_ptr<TDBObjectFactory>(const std::string& kind)> CreateDBObjectFactory;
  // A database convert object factory for a kind, bound to the connection of
  // `database` when that is not null.
  std::function<std::shared_ptr<TDBConvertObjectFactory>(const std::string& kind,
                                                         TDBObjectFactory* database)>
      CreateDBConvertObjectFactory;
  // The logon option of a database object factory's logon.
  std::function<TDBLogonOption*(TDBObjectFactory& database)> LogonOptionOf;
  // The server version text of the factory's connection; nullopt when it is
  // not connected.
  std::function<std::optional<std::string>(TDBObjectFactory& database)> ServerVersionOf;
  std::function<std::shared_ptr<TLogonBatchFileCreator>(TDBLogonOption* source,
                                                        TDBLogonOption* dest)>
      CreateLogonBatchFileCreator;
  std::function<std::shared_ptr<TSessionManager>(TLogonBatchFileCreator* creator)>
      CreateSessionManager;
  // The command-line processor; its result is not used.
  std::function<bool(TApp& app)> RunCommandLine;
  // The interactive run: returns when the main window has closed.
  std::function<void(TApp& app)> RunGUI;
  // The background update check, started before the main window.
  std::function<void()> StartUpdateNotify;
};

TAppHooks& AppHooks();

class TApp {
 public:
  virtual ~TApp();
  TApp(const TApp&) = delete;
  TApp& operator=(const TApp&) = delete;

  // The process's arguments, argv[0] first. Set by the program entry before
  // the application object is created.
  static void SetCommandLine(std::vector<std::string> argv);
  static const std::vector<std::string>& CommandLine();
  // The arguments after the program path.
  static std::vector<std::string> Arguments();

  // The singleton; throws ECorvaneError("TApp not create.") when none exists.
  static TApp* GetInstance();
  static bool HasInstance();
  // Destroys the singleton (releasing what it owns) when one exists.
  static void FreeInstance();
  // True while the interactive run is in progress.
  static bool IsGUI();

  // The executable's file name with the first ".exe" removed.
  const std::string& ProgramName() const { return programName_; }
  // True when the process received at least one argument, known or not.
  virtual bool IsCommandLineRun() const;
  // Logs "Start " + ProgramName, then the command-line or the interactive run.
  virtual void Run();
  virtual bool RunCommandLine();
  virtual void RunGUI() = 0;
  // Lines joined by CR LF.
  virtual void GetSystemInfo(std::string& text);
  std::string GetSystemInfo();

  // The backstop for errors that escape an event handler: logs the message at
  // error level on "Global", shows the error report in the interactive run and
  // clears the exception statistics.
  void HandleException(const std::string& message);
  void ShowError(const std::string& message);

 protected:
  TApp();
  // Releases what the object owns, while its whole class chain still exists.
  virtual void Shutdown() {}
  // Makes `app` the singleton; false when one exists already.
  static bool Adopt(TApp* app);
  static void Disown(TApp* app);

 private:
  void InstallExceptionLog();
  void RemoveExceptionLog();

  std::string programName_;
  bool gui_ = false;
  std::unique_ptr<TFileLogAppender> exceptionLog_;
};

class TConvertApp : public TApp {
 public:
  // The singleton as a TConvertApp; throws ECorvaneError("TConvertApp not
  // create.") when there is none (or it is of another class).
  static TConvertApp* Instance();
  // Builds `app` and makes it the singleton: the session object factory, the
  // databases, the logon batch file creator and the session manager, and the
  // global stores. A second application object, or a failure while building
  // (its message shown in the error report first), ends in EAbort.
  static TConvertApp* Create(std::unique_ptr<TConvertApp> app);

  // The inherited run, then the singleton is destroyed: `this` is gone when
  // Run returns.
  void Run() override;

  TSessionObjectFactory* SessionObjectFactory() const { return sessionObjectFactory_.get(); }
  TSessionManager* SessionManager() const { return sessionManager_.get(); }
  TLogonBatchFileCreator* LogonBatchFileCreator() const { return logonBatchFileCreator_.get(); }

  virtual void InitDatabases() = 0;
  virtual void DoneDatabases() = 0;
  virtual std::shared_ptr<TSessionObjectFactory> CreateSessionObjectFactory() = 0;
  virtual bool UsesFixedDateTimeText() const { return false; }
  virtual TDBLogonOption* GetSourceLogonOption() = 0;
  virtual TDBLogonOption* GetDestLogonOption() = 0;

  ~TConvertApp() override;

 protected:
  TConvertApp() = default;
  void Shutdown() override;

 private:
  void Build();

  std::shared_ptr<TSessionObjectFactory> sessionObjectFactory_;
  std::shared_ptr<TLogonBatchFileCreator> logonBatchFileCreator_;
  std::shared_ptr<TSessionManager> sessionManager_;
};

class TDBConvertApp : public TConvertApp {
 public:
  // Throws ECorvaneError("TDBConvertApp not create.") without one.
  static TDBConvertApp* Instance();
  ~TDBConvertApp() override;

  bool RunCommandLine() override;
  void GetSystemInfo(std::string& text) override;
  using TApp::GetSystemInfo;

  void InitDatabases() override;
  void DoneDatabases() override;
  TDBLogonOption* GetSourceLogonOption() override;
  TDBLogonOption* GetDestLogonOption() override;
  virtual std::string GetSourceDBType() const { return "Oracle"; }
  virtual std::string GetDestDBType() const { return "Sqlite"; }
  virtual bool IsSameDB() const { return false; }

  // "DB Type: " + kind + CR LF + "Version: " + server version when the side's
  // factory exists and is connected; "" otherwise.
  std::string GetSourceDBInfo();
  std::string GetDestDBInfo();

  // The expanded kind names (after InitDatabases).
  const std::string& SourceDBType() const { return sourceDBType_; }
  const std::string& DestDBType() const { return destDBType_; }

 private:
  std::string DBInfo(const std::shared_ptr<TDBObjectFactory>& factory, const std::string& kind);

  std::string sourceDBType_;
  std::string destDBType_;
  std::shared_ptr<TDBObjectFactory> sourceDBObjectFactory_;
  std::shared_ptr<TDBObjectFactory> destDBObjectFactory_;
  std::shared_ptr<TDBConvertObjectFactory> sourceDBConvertObjectFactory_;
  std::shared_ptr<TDBConvertObjectFactory> destDBConvertObjectFactory_;
};

class TDBToDB : public TDBConvertApp {
 public:
  std::shared_ptr<TSessionObjectFactory> CreateSessionObjectFactory() override;
  bool UsesFixedDateTimeText() const override { return true; }
  void RunGUI() override;
};

class TCorvane : public TDBToDB {
 public:
  // The singleton, created on first call.
  static TCorvane* GetInstance();
};

}  // namespace corvane
