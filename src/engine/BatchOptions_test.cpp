// ctest-label: batch
// Batch scripts: the script text for awkward paths, what /bin/sh really
// passes to the program from it, the names derived from a session file, the
// hidden password, and what "Create Batch File" writes into the session file.
#include "engine/BatchOptions.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Errors.h"
#include "app/IniFile.h"
#include "db/OracleDBLogonOption.h"
#include "db/SqliteDBLogonOption.h"
#include "testing/CorvaneProcess.h"
#include "testing/OracleTestServer.h"
#include "testing/SessionTexts.h"
#include "testing/SshServer.h"
#include "testing/TempDir.h"
#include "testing/TestPaths.h"

namespace corvane {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteText;

// Keeps only the permission and special bits so results compare with 0700 or 0600; a missing file
// gives 0, which no expectation matches.
mode_t ModeOf(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// Splits the NUL-terminated arguments the stub program recorded.
std::vector<std::string> SplitArgs(const std::string& bytes) {
  // A trailing piece without a final NUL would be dropped; the stub ends every argument with NUL,
  // so none is lost.
  std::vector<std::string> args;
  std::string current;
  for (char c : bytes) {
    if (c == '\0') {
      args.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return args;
}

struct ScriptCase {
  const char* name;
  std::string session;
  std::string log;
  // The command line of the script between "#!/bin/sh\n<program> " and "\nexit $?\n".
  std::string arguments;
};

// Each generated script is run by /bin/sh against a stub in a folder whose
// own name needs quoting; the stub records its argv and exits 3, which the
// script must hand back.
TEST(BatchScript, TextAndTheArgumentsTheShellPasses) {
  TempDir dir;
  // The folder name holds a blank, a single quote and $x, so the program path itself needs
  // ShellQuote.
  const std::string stubFolder = dir.File("stub dir's $x");
  std::filesystem::create_directories(stubFolder);
  const std::string stub = stubFolder + "/corvane";
  const std::string argvFile = dir.File("argv");
  // The stub writes $0 and every argument, each ending with NUL, to argvFile and exits 3, so the
  // script's exit $? can be seen.
  WriteText(stub, "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\0' \"$a\"; done > '" + argvFile + "'\nexit 3\n");
  ::chmod(stub.c_str(), 0700);

  // Each arguments text is the ShellQuote form: a single quote becomes '\'' and everything else,
  // including $, backquotes, globs and backslashes, stays literal inside the quotes.
  const std::vector<ScriptCase> cases = {
      {"plain", "/data/sales.uld", "/data/sales.log", "session='/data/sales.uld' logfile='/data/sales.log'"},
      {"blanks", "/my data/a b.uld", "/my data/a b.log", "session='/my data/a b.uld' logfile='/my data/a b.log'"},
      {"single quotes", "/o'neil/it's.uld", "/o'neil/x.log",
       "session='/o'\\''neil/it'\\''s.uld' logfile='/o'\\''neil/x.log'"},
      {"double quotes", "/d/\"q\".uld", "/d/\"q\".log", "session='/d/\"q\".uld' logfile='/d/\"q\".log'"},
      {"dollar home", "$HOME/s.uld", "${HOME}/s.log", "session='$HOME/s.uld' logfile='${HOME}/s.log'"},
      {"backquotes and subshell", "/d/`touch pwned`.uld", "/d/$(touch pwned).log",
       "session='/d/`touch pwned`.uld' logfile='/d/$(touch pwned).log'"},
      {"unicode", "/données/süß 表.uld", "/données/süß 表.log", "session='/données/süß 表.uld' logfile='/données/süß 表.log'"},
      {"glob and separators", "/d/*; rm -rf x & |.uld", "/d/[a]?.log",
       "session='/d/*; rm -rf x & |.uld' logfile='/d/[a]?.log'"},
      {"backslashes and percent", "/d/a\\nb%.uld", "/d/\\'.log", "session='/d/a\\nb%.uld' logfile='/d/\\'\\''.log'"},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = BatchScriptText(stub, "session", c.session, c.log);
    // The expected program part is built from the folder path split at its single quote, with '\''
    // between the halves, as ShellQuote writes it.
    EXPECT_EQ(text, "#!/bin/sh\n'" + stubFolder.substr(0, stubFolder.find('\'')) + "'\\''" +
                        stubFolder.substr(stubFolder.find('\'') + 1) + "/corvane' " + c.arguments + "\nexit $?\n");

    TBatchOptions options;
    options.ProgramFile = stub;
    options.SessionFile = c.session;
    options.LogFile = c.log;
    options.BatchFile = dir.File("run.sh");
    // Validate passes for every case because none of these paths holds a line break.
    ASSERT_TRUE(options.Validate()) << options.Message;
    options.CreateBatchFile();
    EXPECT_EQ(ReadFileBytes(options.BatchFile), text);
    EXPECT_EQ(ModeOf(options.BatchFile), 0700u);

    // Removing the record first keeps the previous case's argv from being read as this one's.
    std::filesystem::remove(argvFile);
    std::string output;
    // Exit code 3 shows the script handed back the stub's code through exit $?.
    EXPECT_EQ(RunProgram({"/bin/sh", options.BatchFile}, "", &output), 3) << output;
    EXPECT_EQ(SplitArgs(ReadFileBytes(argvFile)),
              (std::vector<std::string>{stub, "session=" + c.session, "logfile=" + c.log}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));
  }
}

TEST(BatchScript, NamesDerivedFromTheSessionFile) {
  struct Case {
    const char* name;
    std::string session;
    std::string log;
    std::string script;
  };
  // The cases trace ChangeFileExtension: dots in the folders x.uld and d.x stay, only the last dot
  // of the file name is replaced, and the hidden name .sales gets the extension appended.
  const std::vector<Case> cases = {
      {"beside the session", "/home/u/sales.uld", "/home/u/sales.log", "/home/u/sales.sh"},
      {"extension also in a folder", "/home/u/x.uld/sales.uld", "/home/u/x.uld/sales.log", "/home/u/x.uld/sales.sh"},
      {"two dots", "/d/a.b.ulq", "/d/a.b.log", "/d/a.b.sh"},
      {"no extension", "/d.x/sales", "/d.x/sales.log", "/d.x/sales.sh"},
      {"hidden file", "/d/.sales", "/d/.sales.log", "/d/.sales.sh"},
      {"relative", "sales.uls", "sales.log", "sales.sh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBatchOptions options;
    options.SetSessionFile(c.session);
    EXPECT_EQ(options.SessionFile, c.session);
    EXPECT_EQ(options.LogFile, c.log);
    EXPECT_EQ(options.BatchFile, c.script);
  }
}

TEST(BatchScript, PasswordHiddenInTheShownParameters) {
  struct Case {
    const char* name;
    std::string params;
    std::string shown;
  };
  // In the quote-inside case, the quote after a is followed by b and does not close the value. The
  // quote after c is followed by a blank and oracle_database=", so the mask covers a"b c. kKey
  // needs the opening double quote, so password=x stays.
  const std::vector<Case> cases = {
      {"oracle", " oracle_username=\"scott\" oracle_password=\"tiger\" oracle_database=\"db\"",
       " oracle_username=\"scott\" oracle_password=\"******\" oracle_database=\"db\""},
      {"empty password", " sqlite_database=\"/a.db\" sqlite_password=\"\" sqlite_unicode=\"False\"",
       " sqlite_database=\"/a.db\" sqlite_password=\"******\" sqlite_unicode=\"False\""},
      {"the wallet's too", " oracle_password=\"x\" oracle_wallet=\"/w\" oracle_wallet_password=\"y\"",
       " oracle_password=\"******\" oracle_wallet=\"/w\" oracle_wallet_password=\"******\""},
      {"a quote inside", " oracle_password=\"a\"b c\" oracle_database=\"db\"",
       " oracle_password=\"******\" oracle_database=\"db\""},
      {"none", " sqlite_database=\"/a.db\"", " sqlite_database=\"/a.db\""},
      {"unquoted is not a password value", " password=x", " password=x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HidePasswordParam(c.params), c.shown);
  }
}

// Oracle is the source and SQLite the destination, and the SQLite database path lies in the test's
// temporary folder.
class LogonBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oracle_.Username = "scott";
    oracle_.Password = "tiger";
    oracle_.Protocol = kTcpIpConnect;
    oracle_.Server = "127.0.0.1";
    oracle_.Port = "1521";
    oracle_.Database = "FREEPDB1";
    sqlite_.Database = dir_.File("out.db");
  }

  // With ProgramFile set, CreateBatchFile does not read /proc/self/exe. The returned options hold
  // only pointers to the fixture's logon options.
  TLogonBatchOptions Options() {
    TLogonBatchOptions options(&oracle_, &sqlite_);
    options.SetSessionFile(dir_.File("sales.uld"));
    options.ProgramFile = "/usr/bin/true";
    return options;
  }

  TempDir dir_;
  TOracleDBLogonOption oracle_;
  TSqliteDBLogonOption sqlite_;
};

TEST_F(LogonBatchTest, DialogTextsShowKindsAndHideThePassword) {
  TLogonBatchOptions options = Options();
  EXPECT_EQ(options.SourceCaption(), "Oracle (Source DB)");
  EXPECT_EQ(options.DestCaption(), "Sqlite (Target DB)");
  EXPECT_NE(options.SourceParams().find("oracle_password=\"******\""), std::string::npos) << options.SourceParams();
  EXPECT_EQ(options.SourceParams().find("tiger"), std::string::npos);
  // With no options, the captions and parameter texts are empty.
  TLogonBatchOptions none(nullptr, nullptr);
  EXPECT_EQ(none.SourceCaption(), "");
  EXPECT_EQ(none.DestParams(), "");
}

// The logon sections join the session's own section in a file only its owner
// can read; the password is stored scrambled.
TEST_F(LogonBatchTest, CreateWritesLogonSectionsPrivatelyAndKeepsTheSession) {
  TLogonBatchOptions options = Options();
  const std::string session = testing::TableSession("EMP", "emp");
  WriteFileBytes(options.SessionFile, session);
  ::chmod(options.SessionFile.c_str(), 0644);
  options.CreateBatchFile();

  EXPECT_EQ(ModeOf(options.SessionFile), 0600u);
  EXPECT_EQ(ModeOf(options.BatchFile), 0700u);
  const std::string text = ReadFileBytes(options.SessionFile);
  EXPECT_EQ(text.find("tiger"), std::string::npos) << text;
  TIniFile ini = TIniFile::FromText(text);
  // The session's own Load section survives the rewrite beside the new SourceDB and TargetDB
  // sections.
  EXPECT_EQ(ini.ReadString("Load", "SourceTable"), "EMP");
  EXPECT_EQ(ini.ReadString("SourceDB", "Username"), "scott");
  EXPECT_EQ(ini.ReadString("TargetDB", "Database"), sqlite_.Database);
  // No work file is left beside it.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    (void)entry;
    ++files;
  }
  // Only the session file and the script should exist: CreateBatchFile creates neither the log nor
  // the SQLite database.
  EXPECT_EQ(files, 2);
}

TEST_F(LogonBatchTest, UnwritableScriptFolderRaisesAFileError) {
  TLogonBatchOptions options = Options();
  // The missing folder makes the save fail, and the throw must leave no script behind.
  options.BatchFile = dir_.File("missing/sales.sh");
  EXPECT_THROW(options.CreateBatchFile(), EFileError);
  EXPECT_FALSE(std::filesystem::exists(options.BatchFile));
}

// A script made the way the dialog makes it runs the session for real: exit
// code 0 and the rows copied, then 1 when the password is wrong.
TEST_F(LogonBatchTest, GeneratedScriptRunsTheSessionAgainstTheServer) {
  testing::OracleTestServer server;
  oracle_.Port = std::to_string(server.Port());
  const std::string home = dir_.File("home");
  // Constructed for the home folders it makes; the script then runs with HOME and the XDG folders
  // pointing there.
  testing::CorvaneProcess prepare(home);  // makes the home folders
  const std::string program = testing::BinaryDir() + "/corvane";
  ASSERT_TRUE(std::filesystem::exists(program)) << program << " is not built";

  // First the right password, expecting exit 0 and EMP's 14 rows copied, then a wrong one,
  // expecting exit 1 and an empty table.
  for (const auto& [password, exitCode] : std::vector<std::pair<std::string, int>>{{"tiger", 0}, {"wrong", 1}}) {
    SCOPED_TRACE(password);
    // The table is recreated each round, so the count reflects only this run.
    std::filesystem::remove(sqlite_.Database);
    ASSERT_EQ(testing::SqliteExec(sqlite_.Database, "CREATE TABLE emp (EMPNO INTEGER PRIMARY KEY, ENAME VARCHAR(10), JOB VARCHAR(9), MGR INTEGER,"
                                                            " HIREDATE TIMESTAMP, SAL NUMERIC(7,2), COMM NUMERIC(7,2), DEPTNO INTEGER)"), "");
    oracle_.Password = password;
    TLogonBatchOptions options(&oracle_, &sqlite_);
    // The session name holds a blank, so this run also relies on the quoting of real paths.
    options.SetSessionFile(dir_.File("nightly run.uld"));
    options.ProgramFile = program;
    WriteText(options.SessionFile, testing::TableSession("EMP", "emp"));
    ASSERT_TRUE(options.Validate()) << options.Message;
    options.CreateBatchFile();

    std::string output;
    // env removes DISPLAY and WAYLAND_DISPLAY and sets the home folders before /bin/sh runs the
    // script, so the program runs without a display.
    const int code = RunProgram({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "HOME=" + home,
                                 "XDG_CONFIG_HOME=" + home + "/.config", "XDG_DATA_HOME=" + home + "/.local/share",
                                 "/bin/sh", options.BatchFile},
                                "", &output);
    // On a mismatch the program's output and the log file are printed.
    EXPECT_EQ(code, exitCode) << output << ReadFileBytes(options.LogFile);
    const std::vector<std::string> rows = testing::SqliteQuery(sqlite_.Database, "select count(*) from emp");
    EXPECT_EQ(rows, std::vector<std::string>{exitCode == 0 ? "14" : "0"});
  }
}

}  // namespace
}  // namespace corvane
