// The application object: singleton rules, construction order, the two runs,
// the exception log and the database information texts.
#include "app/App.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include "app/Errors.h"
#include "app/GlobalStores.h"
#include "app/Log.h"
#include "app/Platform.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

// The factories come from later layers; here they are opaque tokens that the
// application object only stores and hands to the hooks.
template <class T>
std::shared_ptr<T> Token(int* slot) {
  // The aliasing constructor with an empty owner stores the pointer but owns nothing and never
  // deletes it, so plain int fields can serve as distinct factory identities.
  return std::shared_ptr<T>(std::shared_ptr<void>(), reinterpret_cast<T*>(slot));
}

// Points XDG_DATA_HOME into a temporary folder so that the exception log lands there, collects
// error reports in reports_ and copies the global log into a memory appender.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("XDG_DATA_HOME");
    if (old) oldDataHome_ = old;
    hadDataHome_ = old != nullptr;
    setenv("XDG_DATA_HOME", dir_.File("share").c_str(), 1);
    // The program path alone means no arguments, so tests take the interactive run unless they set
    // a command line themselves.
    TApp::SetCommandLine({"/opt/corvane/bin/corvane"});
    SetErrorReportHandler([this](const std::string& text) { reports_.push_back(text); });
    TLog::Global().AddAppender(&log_);
  }
  void TearDown() override {
    // The singleton is freed while the appender and the hooks are still in place, since destroying
    // it can still log and can reach the hooks.
    TApp::FreeInstance();
    TLog::Global().RemoveAppender(&log_);
    SetErrorReportHandler(nullptr);
    // Empty hooks make every later-layer part absent for the next test.
    AppHooks() = TAppHooks();
    if (hadDataHome_) {
      setenv("XDG_DATA_HOME", oldDataHome_.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }

  // Hooks that record what they are asked for.
  void RecordingHooks() {
    // Each creation hook appends a label to calls_, so both the order of creation and the
    // arguments passed can be checked.
    TAppHooks& h = AppHooks();
    h.CreateSessionObjectFactory = [this] {
      calls_.push_back("session object factory");
      return Token<TSessionObjectFactory>(&session_);
    };
    h.CreateDBObjectFactory = [this](const std::string& kind) {
      calls_.push_back("database " + kind);
      return Token<TDBObjectFactory>(kind == "Oracle" ? &oracle_ : &sqlite_);
    };
    h.CreateDBConvertObjectFactory = [this](const std::string& kind, TDBObjectFactory* db) {
      // Notes whether the convert factory got a database pointer, which shows that it is bound to
      // the side's connection.
      calls_.push_back("convert " + kind + (db ? " bound" : " unbound"));
      return Token<TDBConvertObjectFactory>(kind == "Oracle" ? &oracleConvert_ : &sqliteConvert_);
    };
    // The Oracle factory maps to oracleLogon_ and any other factory to sqliteLogon_.
    h.LogonOptionOf = [this](TDBObjectFactory& db) {
      return reinterpret_cast<TDBLogonOption*>(&db == reinterpret_cast<TDBObjectFactory*>(&oracle_)
                                                   ? &oracleLogon_
                                                   : &sqliteLogon_);
    };
    h.CreateLogonBatchFileCreator = [this](TDBLogonOption* source, TDBLogonOption* dest) {
      // " source" and " dest" appear only when each logon option came from the matching side, so
      // "batch creator source dest" shows that the sides were not swapped.
      calls_.push_back(std::string("batch creator") +
                       (source == reinterpret_cast<TDBLogonOption*>(&oracleLogon_) ? " source" : "") +
                       (dest == reinterpret_cast<TDBLogonOption*>(&sqliteLogon_) ? " dest" : ""));
      return Token<TLogonBatchFileCreator>(&batch_);
    };
    h.CreateSessionManager = [this](TLogonBatchFileCreator* creator) {
      calls_.push_back(std::string("session manager") +
                       (creator == reinterpret_cast<TLogonBatchFileCreator*>(&batch_) ? " with creator" : ""));
      return Token<TSessionManager>(&manager_);
    };
  }

  TempDir dir_;
  std::string oldDataHome_;
  bool hadDataHome_ = false;
  std::vector<std::string> reports_;
  std::vector<std::string> calls_;
  TMemoryLogAppender log_;
  int session_ = 0, oracle_ = 0, sqlite_ = 0, oracleConvert_ = 0, sqliteConvert_ = 0;
  int oracleLogon_ = 0, sqliteLogon_ = 0, batch_ = 0, manager_ = 0;
};

// With no singleton, each class's getter throws its own message.
TEST_F(AppTest, NoSingletonMessages) {
  struct Case {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[] { TApp::GetInstance(); }, "TApp not create."},
      {[] { TConvertApp::Instance(); }, "TConvertApp not create."},
      {[] { TDBConvertApp::Instance(); }, "TDBConvertApp not create."},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const ECorvaneError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_FALSE(TApp::IsGUI());
}

TEST_F(AppTest, BuildsTheFactoriesInOrderAndPublishesThem) {
  RecordingHooks();
  TCorvane* app = TCorvane::GetInstance();
  EXPECT_EQ(TCorvane::GetInstance(), app);
  EXPECT_EQ(TApp::GetInstance(), app);
  EXPECT_EQ(TDBConvertApp::Instance(), app);
  // Order of creation: session factory, source then dest database, both convert factories bound to
  // their databases, then the batch creator and finally the session manager, which is given that
  // creator.
  EXPECT_EQ(calls_, (std::vector<std::string>{
                        "session object factory", "database Oracle", "database Sqlite",
                        "convert Oracle bound", "convert Sqlite bound",
                        "batch creator source dest", "session manager with creator"}));
  EXPECT_EQ(SessionObjectFactory, reinterpret_cast<TSessionObjectFactory*>(&session_));
  EXPECT_EQ(SourceDBObjectFactory, reinterpret_cast<TDBObjectFactory*>(&oracle_));
  EXPECT_EQ(DestDBObjectFactory, reinterpret_cast<TDBObjectFactory*>(&sqlite_));
  EXPECT_EQ(SourceDBConvertObjectFactory, reinterpret_cast<TDBConvertObjectFactory*>(&oracleConvert_));
  EXPECT_EQ(DestDBConvertObjectFactory, reinterpret_cast<TDBConvertObjectFactory*>(&sqliteConvert_));
  EXPECT_TRUE(FixedDateTimeText);
  EXPECT_EQ(app->SessionManager(), reinterpret_cast<TSessionManager*>(&manager_));
  EXPECT_EQ(app->SourceDBType(), "Oracle");
  EXPECT_EQ(app->DestDBType(), "Sqlite");

  TApp::FreeInstance();
  EXPECT_FALSE(TApp::HasInstance());
  EXPECT_EQ(SessionObjectFactory, nullptr);
  EXPECT_EQ(SourceDBObjectFactory, nullptr);
  EXPECT_EQ(DestDBConvertObjectFactory, nullptr);
}

// The second object ends in EAbort with no error report, and the first object stays the singleton.
TEST_F(AppTest, SecondApplicationObjectAbortsSilently) {
  TCorvane* first = TCorvane::GetInstance();
  EXPECT_THROW(TConvertApp::Create(std::make_unique<TCorvane>()), EAbort);
  EXPECT_EQ(TApp::GetInstance(), first);
  EXPECT_TRUE(reports_.empty());
}

// The first database hook throws, so creation stops at the source side; the message is reported
// once, and no instance or published factory is left.
TEST_F(AppTest, FailureWhileBuildingIsReportedThenAborts) {
  RecordingHooks();
  AppHooks().CreateDBObjectFactory = [](const std::string& kind) -> std::shared_ptr<TDBObjectFactory> {
    throw EDatabaseError("Provider not found: " + kind);
  };
  EXPECT_THROW(TCorvane::GetInstance(), EAbort);
  EXPECT_EQ(reports_, std::vector<std::string>{"Provider not found: Oracle"});
  EXPECT_FALSE(TApp::HasInstance());
  EXPECT_EQ(SessionObjectFactory, nullptr);
}

TEST_F(AppTest, AnyArgumentTakesTheCommandLineRunAndTheObjectIsDestroyed) {
  int processed = 0;
  // The hook throws to show that an error escaping the command-line run is logged at debug level
  // and that Run still destroys the object.
  AppHooks().RunCommandLine = [&](TApp& app) {
    ++processed;
    EXPECT_FALSE(TApp::IsGUI());
    throw ECorvaneError("Session file not found");
    return true;
  };
  AppHooks().RunGUI = [](TApp&) { ADD_FAILURE() << "interactive run in a command-line run"; };
  // "anything=1" is not a known argument, yet any argument at all selects the command-line run.
  TApp::SetCommandLine({"/usr/local/bin/corvane", "anything=1"});
  TCorvane* app = TCorvane::GetInstance();
  EXPECT_TRUE(app->IsCommandLineRun());
  app->Run();
  EXPECT_EQ(processed, 1);
  EXPECT_FALSE(TApp::HasInstance());
  std::string text = log_.GetText();
  // "corvane" is the last part of the path that was set just before the object was created.
  EXPECT_NE(text.find("\t[debug]\tStart corvane\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\t[debug]\tSession file not found\r\n"), std::string::npos) << text;
}

// Directory parts are dropped and only the first ".exe" in the name is removed, with case
// counting: "corvane.exe.exe" keeps one ".exe", "CORVANE.EXE" stays whole, and "tool.exemplar"
// becomes "toolmplar".
TEST_F(AppTest, ProgramNameDropsTheFirstExe) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {{"/opt/corvane", "corvane"},
               {"corvane.exe", "corvane"},
               {"/x/corvane.exe.exe", "corvane.exe"},
               {"/x/a.exe/Corvane", "Corvane"},
               {"/x/CORVANE.EXE", "CORVANE.EXE"},
               {"tool.exemplar", "toolmplar"}};
  for (const auto& c : cases) {
    TApp::SetCommandLine({c.path});
    TCorvane* app = TCorvane::GetInstance();
    EXPECT_EQ(app->ProgramName(), c.name) << c.path;
    EXPECT_FALSE(app->IsCommandLineRun());
    TApp::FreeInstance();
  }
}

// For the length of the interactive run the exception log receives only error entries; the handled
// error also clears the exception statistics.
TEST_F(AppTest, InteractiveRunInstallsTheExceptionLogForItsDuration) {
  bool ran = false;
  AppHooks().RunGUI = [&](TApp& app) {
    ran = true;
    EXPECT_TRUE(TApp::IsGUI());
    TLog::Global().Info("not an error");
    app.HandleException("Access violation");
    EXPECT_FALSE(TExceptionStat::HasErrors()) << "the handled error is not reported again";
  };
  TApp::SetCommandLine({"/usr/bin/corvane-dev"});
  TCorvane::GetInstance()->Run();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(TApp::HasInstance());
  EXPECT_FALSE(TApp::IsGUI());
  EXPECT_EQ(reports_, std::vector<std::string>{"Access violation"});
  // The log's folder is named after the program name, under XDG_DATA_HOME.
  std::string exceptionLog = ReadFileBytes(dir_.File("share/corvane-dev/exception.log"));
  EXPECT_NE(exceptionLog.find("] [error]\tAccess violation\r\n"), std::string::npos) << exceptionLog;
  EXPECT_EQ(exceptionLog.find("not an error"), std::string::npos);
  // The log is removed when the run ends, so an error logged afterwards leaves the file unchanged.
  TLog::Global().Error("after the run");
  EXPECT_EQ(ReadFileBytes(dir_.File("share/corvane-dev/exception.log")), exceptionLog);
}

// Outside the interactive run the error is only logged, and no report is shown.
TEST_F(AppTest, HandledErrorOutsideTheInteractiveRunShowsNoDialog) {
  TCorvane* app = TCorvane::GetInstance();
  app->HandleException("late error");
  EXPECT_TRUE(reports_.empty());
  EXPECT_NE(log_.GetText().find("[error]\tlate error"), std::string::npos);
}

TEST_F(AppTest, DatabaseInformationTexts) {
  RecordingHooks();
  // Only the source is connected; the dest returns nullopt, so its info text is empty and the
  // system info gets no dest version line.
  AppHooks().ServerVersionOf = [this](TDBObjectFactory& db) -> std::optional<std::string> {
    if (&db == reinterpret_cast<TDBObjectFactory*>(&oracle_)) return std::string("19.3.0.0.0");
    return std::nullopt;  // not connected
  };
  TCorvane* app = TCorvane::GetInstance();
  EXPECT_EQ(app->GetSourceDBInfo(), "DB Type: Oracle\r\nVersion: 19.3.0.0.0");
  EXPECT_EQ(app->GetDestDBInfo(), "");
  std::string info = app->GetSystemInfo();
  EXPECT_NE(info.find("\r\nSystem Language: "), std::string::npos);
  EXPECT_NE(info.find("\r\nSource DB Version: 19.3.0.0.0"), std::string::npos);
  EXPECT_EQ(info.find("Dest DB Version"), std::string::npos);
}

// With no hooks set, every factory and logon option is null, both info texts are empty and the
// command-line run returns false.
TEST_F(AppTest, WithoutFactoriesTheSidesAreAbsent) {
  TCorvane* app = TCorvane::GetInstance();
  EXPECT_EQ(app->SessionObjectFactory(), nullptr);
  EXPECT_EQ(app->GetSourceLogonOption(), nullptr);
  EXPECT_EQ(app->GetSourceDBInfo(), "");
  EXPECT_FALSE(app->RunCommandLine());
}

}  // namespace
}  // namespace corvane
