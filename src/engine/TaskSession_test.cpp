// ctest-label: session
// Session files from the program's side: the recent lists, the save
// dialog's file name rules, saves that replace the file in one step with
// one backup generation and private files for passwords, the changed-session
// question, the wizard agent's close and save answers, and the template dump.
#include "engine/TaskSession.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <algorithm>
#include <deque>
#include <filesystem>

#include "app/Config.h"
#include "app/Errors.h"
#include "app/FileDescriptor.h"
#include "app/StrUtil.h"
#include "app/Log.h"
#include "app/Settings.h"
#include "engine/ConvertSession.h"
#include "engine/ConvertSessionExecutor.h"
#include "engine/ConvertSessionSaveLoadAgent.h"
#include "engine/SessionManager.h"
#include "model/TableDestOptions.h"
#include "model/TableSourceOptions.h"
#include "testing/SessionTestSupport.h"

namespace corvane {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

// The recent-list key of the table session kind, under which EmpSession's saves and loads are
// listed.
const std::string kTableSessions = std::string(kProductRegistryKey) + "\\TableSessions";

mode_t ModeOf(const std::string& file) {
  struct stat st {};
  // Only the permission bits are returned; when stat fails the result is 0, so a missing file
  // compares as mode 0.
  return ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  // Names are sorted so that a whole folder listing can be compared with a fixed vector.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class TRecordingPrompter : public IPrompter {
 public:
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  void ShowError(const std::string& text) override { Errors.push_back(text); }
  // Records each question and answers from the front of the queue; an empty queue answers No.
  // Every question asked in these tests must offer Cancel.
  TPromptAnswer Confirm(const std::string& text, bool withCancel) override {
    Questions.push_back(text);
    EXPECT_TRUE(withCancel);
    if (Answers.empty()) return TPromptAnswer::No;
    TPromptAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  // Always reports that nothing was entered.
  bool Input(const std::string&, const std::string&, std::string&) override { return false; }

  std::vector<std::string> Messages, Errors, Questions;
  std::deque<TPromptAnswer> Answers;
};

// Answers the save dialog with a fixed name, or cancels.
class TFixedSaveDialog : public ISessionSaveDialog {
 public:
  // Records every request, including one that is cancelled. An empty FileName cancels; otherwise
  // the name is written into the request and the choice is Save.
  TSessionSaveChoice Execute(TSessionSaveRequest& request) override {
    Requests.push_back(request);
    if (FileName.empty()) return TSessionSaveChoice::Cancel;
    request.FileName = FileName;
    return TSessionSaveChoice::Save;
  }
  std::string FileName;
  std::vector<TSessionSaveRequest> Requests;
};

class TFakeMapper : public ISessionFormMapper {
 public:
  void LoadAll() override { ++Loads; }
  // OnSave lets a test change the session at the moment the pages are stored.
  void SaveAll() override {
    ++Saves;
    if (OnSave) OnSave();
  }
  // Valid stands for the pages accepting their input.
  bool ValidateAll() override { return Valid; }
  bool Valid = true;
  int Loads = 0;
  int Saves = 0;
  std::function<void()> OnSave;
};

class TaskSessionTest : public ::testing::Test {
 protected:
  // The in-memory store, installed by the scoped member, backs the recent lists, as the first test
  // shows by reading it directly.
  void SetUp() override {
    TLog::Init();
    InstallConversionEngine();
    db.Open(testing::SampleSourceSql(), testing::SampleDestSql());
  }

  // A table-to-table session from EMP into emp.
  std::shared_ptr<TConvertSession> EmpSession() {
    auto session = db.factory.NewSession(TConvertTypeOptions::CreateFromConvertType("TableToTable"));
    auto& source = dynamic_cast<TTableSourceOptions&>(session->SourceSet().SourceOptions());
    source.SetItemName("EMP");
    auto& dest = dynamic_cast<TTableDestOptions&>(session->DestSet().DestOptions());
    dest.SetDestTable("emp");
    dest.FieldNames.Add("EMPNO");
    dest.FieldNames.Add("ENAME");
    dest.Refresh();
    // The value 3 gives the save tests a known key to look for in the file text.
    session->Misc().ErrorsToAllow = 3;
    return session;
  }

  std::vector<std::string> Recent() { return TMruList(kTableSessions).Items(); }

  testing::SessionTestDatabases db;
  TMemorySettingsStore store;
  TScopedSettingsStore storeScope{&store};
  TRecordingPrompter prompter;
  TScopedPrompter prompterScope{&prompter};
};

TEST_F(TaskSessionTest, RecentListKeepsTheTenNewestFirstAndLeavesOtherValues) {
  store.Data().WriteString(kTableSessions, "Other", "kept");
  TMruList list(kTableSessions);
  // Eleven files, 0 to 10, are added. The list keeps ten, so "/s/0.uld" falls off and "/s/10.uld"
  // comes first.
  for (int i = 0; i <= 10; ++i) list.AddFile("/s/" + std::to_string(i) + ".uld");
  std::vector<std::string> expected;
  for (int i = 10; i >= 1; --i) expected.push_back("/s/" + std::to_string(i) + ".uld");
  EXPECT_EQ(list.Items(), expected);
  // Adding a listed name moves it to the front without a second entry.
  list.AddFile("/s/4.uld");
  std::vector<std::string> items = list.Items();
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items[0], "/s/4.uld");
  EXPECT_EQ(std::count(items.begin(), items.end(), "/s/4.uld"), 1);
  // Moving "/s/4.uld" to the front pushes the rest down by one, so the newest of them is now
  // second.
  EXPECT_EQ(items[1], "/s/10.uld");
  list.Remove("/s/10.uld");
  EXPECT_EQ(list.Items().size(), 9u);
  // A value that is not a list entry survives both the trimming and the removal.
  EXPECT_EQ(store.Data().GetString(kTableSessions, "Other"), std::optional<std::string>("kept"));
}

TEST_F(TaskSessionTest, SavesAndLoadsListTheFileUnderItsKindOnly) {
  auto session = EmpSession();
  const std::string first = db.File("first.uld");
  const std::string second = db.File("second.uld");
  session->SaveToFile(first);
  // second is saved last, so it heads the list.
  session->SaveToFile(second);
  EXPECT_EQ(Recent(), (std::vector<std::string>{second, first}));
  // A load, as the command line and the main window do it, lists the file too.
  auto loaded = db.factory.LoadSession(first);
  EXPECT_EQ(loaded->FileName(), first);
  // Loading first moves it back to the front.
  EXPECT_EQ(Recent(), (std::vector<std::string>{first, second}));
  // The files of one kind never show in another kind's list.
  EXPECT_TRUE(TMruList(std::string(kProductRegistryKey) + "\\QuerySessions").Items().empty());
  // A file that cannot be read is still listed: the user sees what failed.
  const std::string broken = db.File("broken.uld");
  // A folder in place of the file makes the read fail.
  std::filesystem::create_directory(broken);
  auto failed = EmpSession();
  // The name is set and listed before the models are read, so both remain after the error.
  EXPECT_THROW(failed->LoadFromFile(broken), ECorvaneError);
  EXPECT_EQ(failed->FileName(), broken);
  EXPECT_EQ(Recent().front(), broken);
}

TEST_F(TaskSessionTest, SaveKeepsOneBackupGenerationAndTheFileSOtherSections) {
  const std::string file = db.File("emp.uld");
  WriteFileBytes(file, "[Notes]\r\nWho=me\r\n");
  auto session = EmpSession();
  session->SaveToFile(file);
  const std::string firstSave = ReadFileBytes(file);
  // The first save's backup holds the file as it was before, here only a foreign [Notes] section.
  EXPECT_EQ(ReadFileBytes(file + ".bak"), "[Notes]\r\nWho=me\r\n");
  // The foreign section stays in the saved file, because the rewrite starts from the old text.
  EXPECT_NE(firstSave.find("[Notes]"), std::string::npos);
  EXPECT_NE(firstSave.find("ErrorsToAllow=3"), std::string::npos);

  session->Misc().ErrorsToAllow = 7;
  session->SaveToFile(file);
  // The second save backs up the first save's text, so only one generation is kept.
  EXPECT_EQ(ReadFileBytes(file + ".bak"), firstSave);
  EXPECT_NE(ReadFileBytes(file).find("ErrorsToAllow=7"), std::string::npos);
  // Only the file and its backup: no work files left beside them.
  for (const std::string& name : FolderEntries(db.File(""))) EXPECT_NE(name[0], '.') << name;
}

TEST_F(TaskSessionTest, SavedFilesArePrivateWhenTheyHoldAPassword) {
  struct TCase {
    const char* name;
    const char* before;  // "" for no file
    mode_t modeBefore;
    mode_t modeAfter;
  };
  // A new file gets the default mode, for example 0644 under a umask of 022.
  const mode_t fresh = 0666 & ~CurrentUmask();
  const TCase cases[] = {
      {"new file", "", 0, fresh},
      {"plain file keeps its mode", "[Notes]\r\nA=1\r\n", 0640, 0640},
      {"source password", "[SourceDB]\r\nUsername=scott\r\nPassword=tiger\r\n", 0644, 0600},
      {"scrambled target password", "[TargetDB]\r\nPassword=0F1E2D\r\nEncrypted=-1\r\n", 0664, 0600},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = db.File(std::string(c.name) + ".uld");
    // An empty `before` means that no file exists beforehand.
    if (*c.before != '\0') {
      WriteFileBytes(file, c.before);
      ::chmod(file.c_str(), c.modeBefore);
    }
    EmpSession()->SaveToFile(file);
    EXPECT_EQ(ModeOf(file), c.modeAfter);
    if (*c.before != '\0') {
      // The backup has the same mode as the new file: either the old bits or 0600 when a password
      // is present.
      EXPECT_EQ(ModeOf(file + ".bak"), c.modeAfter);
      // The logon section stays in the saved file.
      EXPECT_NE(ReadFileBytes(file).find(std::string(c.before).substr(0, 10)), std::string::npos);
    }
  }
}

TEST_F(TaskSessionTest, AFailedSaveLeavesTheOldFileWhole) {
  const std::string file = db.File("emp.uld");
  auto session = EmpSession();
  session->SaveToFile(file);
  const std::string saved = ReadFileBytes(file);
  // A value with a line break is refused while the keys are written.
  session->Misc().LogFile = "run\n[SourceDB]";
  // The line break makes writing the keys into the work file fail, after the backup has already
  // been made.
  EXPECT_THROW(session->SaveToFile(file), EConfigError);
  EXPECT_EQ(ReadFileBytes(file), saved);
  // The backup holds the old file's text, so the file and its backup are equal.
  EXPECT_EQ(ReadFileBytes(file + ".bak"), saved);
  // No hidden work file is left; the listing shows only the two databases, the file and its
  // backup.
  EXPECT_EQ(FolderEntries(db.File("")), (std::vector<std::string>{"dest.db", "emp.uld", "emp.uld.bak", "source.db"}));

  // A folder that cannot take the file: nothing appears.
  WriteFileBytes(db.File("plain"), "x");
  session->Misc().LogFile = "run.log";
  // "plain" is a file, so no work file can be created inside it, and the existing file stays
  // untouched.
  EXPECT_THROW(session->SaveToFile(db.File("plain/emp.uld")), EFileError);
  EXPECT_EQ(ReadFileBytes(db.File("plain")), "x");
}

struct TNameCase {
  const char* row;
  const char* name;  // $DIR: a folder of the test; $FILE: a file in it
  const char* ext;
  bool passed;
  const char* fileName;  // $DOCS: the documents "Corvane" folder
  const char* message;
};

TEST_F(TaskSessionTest, SaveDialogFileNameRules) {
  const std::string dir = db.File("names");
  std::filesystem::create_directory(dir);
  WriteFileBytes(dir + "/old.uld", "[Load]\r\n");
  WriteFileBytes(dir + "/plain", "x");
  const std::string docs = db.File("docs") + "/";
  // Bare names go into the documents folder with outer blanks trimmed and inner blanks turned into
  // underscores. A name with a folder keeps its blanks. The default extension is added only to
  // names without one, and a bare "nightly.ulq" shows that any extension counts.
  const TNameCase cases[] = {
      {"empty", "", "uld", false, "", "Please choose/enter Sessoin file."},
      {"blanks only", "   ", "uld", false, "", "Please choose/enter Sessoin file."},
      {"bare name with blanks", " my emp copy ", "uld", true, "$DOCSmy_emp_copy.uld", ""},
      {"bare name keeps its extension", "nightly.ulq", "uld", true, "$DOCSnightly.ulq", ""},
      {"path gets the default extension", "$DIR/emp", "ula", true, "$DIR/emp.ula", ""},
      {"blanks stay in a path", "$DIR/my emp.uld", "uld", true, "$DIR/my emp.uld", ""},
      {"existing file", "$DIR/old.uld", "uld", true, "$DIR/old.uld", ""},
      {"missing folder", "$DIR/none/emp.uld", "uld", false, "$DIR/none/emp.uld",
       "Can not create Session file \"$DIR/none/emp.uld\": No such file or directory, please select another file."},
      {"folder is a file", "$DIR/plain/emp", "uld", false, "$DIR/plain/emp.uld",
       "Can not create Session file \"$DIR/plain/emp.uld\": Not a directory, please select another file."},
      {"a folder", "$DIR/sub.uld", "uld", false, "$DIR/sub.uld",
       "Can not create Session file \"$DIR/sub.uld\": Is a directory, please select another file."},
  };
  // The folder is created so that the "a folder" row finds a directory under a session file name.
  std::filesystem::create_directory(dir + "/sub.uld");
  auto expand = [&](std::string text) {
    text = ReplaceAll(text, "$DIR", dir);
    return ReplaceAll(text, "$DOCS", docs);
  };
  for (const TNameCase& c : cases) {
    SCOPED_TRACE(c.row);
    const auto before = FolderEntries(dir);
    // The callback stands for the documents folder and creates it on demand.
    TSessionFileNameCheck check = CheckSessionFileName(expand(c.name), c.ext, [&] {
      std::filesystem::create_directories(docs);
      return docs;
    });
    EXPECT_EQ(check.Passed, c.passed);
    EXPECT_EQ(check.FileName, expand(c.fileName));
    EXPECT_EQ(check.Message, expand(c.message));
    // The test of a new name leaves nothing behind.
    EXPECT_EQ(FolderEntries(dir), before);
  }
  // A documents folder that cannot be made is reported like a file.
  TSessionFileNameCheck check = CheckSessionFileName("emp", "uld", []() -> std::string {
    // The thrown text ends up inside the usual refusal message.
    throw EFileError("Cannot create \"/nowhere/Corvane/\"");
  });
  EXPECT_FALSE(check.Passed);
  EXPECT_EQ(check.Message,
            "Can not create Session file \"emp\": Cannot create \"/nowhere/Corvane/\", please select another file.");
}

TEST_F(TaskSessionTest, ChangedSessionQuestion) {
  TSessionManager manager;
  // A new session has no file: changed, named by its description.
  auto session = EmpSession();
  EXPECT_TRUE(session->IsChanged());
  // Yes, No and Cancel map in turn to Save, Discard and Cancel.
  prompter.Answers = {TPromptAnswer::Yes, TPromptAnswer::No, TPromptAnswer::Cancel};
  EXPECT_EQ(manager.AskSaveChanged(*session), TSaveChangedAnswer::Save);
  EXPECT_EQ(manager.AskSaveChanged(*session), TSaveChangedAnswer::Discard);
  EXPECT_EQ(manager.AskSaveChanged(*session), TSaveChangedAnswer::Cancel);
  std::string describe;
  session->Describe(describe);
  EXPECT_EQ(session->DisplayName(), describe);
  // Without a file, the question names the session by its Describe text, after a CRLF.
  EXPECT_EQ(prompter.Questions.front(), "Save changed session now?\r\n" + describe);

  // Saved, then loaded: the same as its file until an option changes.
  const std::string file = db.File("emp.uld");
  session->SaveToFile(file);
  auto loaded = db.factory.LoadSession(file);
  prompter.Questions.clear();
  // A freshly loaded session equals its file, so no question is asked and the answer is Discard.
  EXPECT_FALSE(loaded->IsChanged());
  EXPECT_EQ(manager.AskSaveChanged(*loaded), TSaveChangedAnswer::Discard);
  EXPECT_TRUE(prompter.Questions.empty());
  // Changing one option is enough to make IsChanged true.
  loaded->RowsSelect().SkipRows = 4;
  EXPECT_TRUE(loaded->IsChanged());
  prompter.Answers = {TPromptAnswer::No};
  EXPECT_EQ(manager.AskSaveChanged(*loaded), TSaveChangedAnswer::Discard);
  // Once the session has a file, the question names that file.
  EXPECT_EQ(prompter.Questions, std::vector<std::string>{"Save changed session now?\r\n" + file});
}

// The wizard's close question and save command, as the agent answers them.
TEST_F(TaskSessionTest, AgentAnswersTheCloseQuestion) {
  struct TCase {
    const char* row;
    TPromptAnswer answer;
    bool pagesValid;
    const char* saveTo;  // "" cancels the save dialog
    bool mayClose;
    bool saved;
    bool errorShown;
  };
  // Cancelling the dialog after Yes still allows the wizard to close. A refusing page or a failed
  // save keeps it open.
  const TCase cases[] = {
      {"yes saves", TPromptAnswer::Yes, true, "emp.uld", true, true, false},
      {"yes then cancelling the save dialog closes", TPromptAnswer::Yes, true, "", true, false, false},
      {"no discards", TPromptAnswer::No, true, "emp.uld", true, false, false},
      {"cancel keeps the wizard", TPromptAnswer::Cancel, true, "emp.uld", false, false, false},
      {"a page that refuses keeps the wizard", TPromptAnswer::Yes, false, "emp.uld", false, false, false},
      {"a failed save is shown and keeps the wizard", TPromptAnswer::Yes, true, "plain/emp.uld", false, false,
       true},
  };
  // The plain file "plain" makes the last row's save fail.
  WriteFileBytes(db.File("plain"), "x");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.row);
    // Each row starts without emp.uld, so `saved` shows whether this row wrote the file.
    std::filesystem::remove(db.File("emp.uld"));
    // A fresh prompter for each row drops the errors and questions of earlier rows.
    prompter = TRecordingPrompter();
    prompter.Answers = {c.answer};
    TFixedSaveDialog dialog;
    dialog.FileName = *c.saveTo ? db.File(c.saveTo) : "";
    TScopedSessionSaveDialog dialogScope(&dialog);
    auto session = EmpSession();
    TFakeMapper mapper;
    mapper.Valid = c.pagesValid;
    TSessionManager manager;
    TConvertSessionSaveLoadAgent agent(*session, mapper, manager);
    EXPECT_EQ(agent.SaveIfChanged(), c.mayClose);
    // In every row, whatever the answer, the pages are stored exactly once.
    EXPECT_EQ(mapper.Saves, 1);
    EXPECT_EQ(std::filesystem::exists(db.File("emp.uld")), c.saved);
    EXPECT_EQ(prompter.Errors.size(), c.errorShown ? 1u : 0u);
    if (c.errorShown) {
      EXPECT_NE(prompter.Errors[0].find("plain/emp.uld"), std::string::npos) << prompter.Errors[0];
    }
  }
}

TEST_F(TaskSessionTest, AgentSaveChecksThePagesFirst) {
  TFixedSaveDialog dialog;
  dialog.FileName = db.File("emp.uld");
  TScopedSessionSaveDialog dialogScope(&dialog);
  auto session = EmpSession();
  TFakeMapper mapper;
  TSessionManager manager;
  TConvertSessionSaveLoadAgent agent(*session, mapper, manager);
  mapper.Valid = false;
  // Pages that refuse stop the save before the dialog opens and before the pages are stored.
  EXPECT_FALSE(agent.Save());
  EXPECT_TRUE(dialog.Requests.empty());
  EXPECT_EQ(mapper.Saves, 0);

  mapper.Valid = true;
  // The pages are stored before the dialog: a change made on a page is saved.
  mapper.OnSave = [&] { session->Misc().ErrorsToAllow = 9; };
  EXPECT_TRUE(agent.Save());
  ASSERT_EQ(dialog.Requests.size(), 1u);
  std::string describe;
  session->Describe(describe);
  // The description puts the Describe text on one line, with each CRLF replaced by two blanks.
  EXPECT_EQ(dialog.Requests[0].Description, "Save Session (" + ReplaceAll(describe, "\r\n", "  ") + ")");
  EXPECT_EQ(dialog.Requests[0].DefaultExt, "uld");
  // A session without a file offers no name in the dialog.
  EXPECT_EQ(dialog.Requests[0].FileName, "");
  EXPECT_NE(ReadFileBytes(db.File("emp.uld")).find("ErrorsToAllow=9"), std::string::npos);
  // The next save starts from the session's file.
  EXPECT_TRUE(agent.Save());
  EXPECT_EQ(dialog.Requests[1].FileName, db.File("emp.uld"));
  // Once the session is saved, the description shows the file name instead.
  EXPECT_EQ(dialog.Requests[1].Description, "Save Session (" + db.File("emp.uld") + ")");

  // Load: the session from the file, then every page from the session.
  auto other = EmpSession();
  TFakeMapper otherMapper;
  TConvertSessionSaveLoadAgent otherAgent(*other, otherMapper, manager);
  otherAgent.Load(db.File("emp.uld"));
  // The value set by OnSave during the save arrives through the file.
  EXPECT_EQ(other->Misc().ErrorsToAllow, 9);
  EXPECT_EQ(otherMapper.Loads, 1);
}

TEST_F(TaskSessionTest, TemplateDumpWritesTheLastRunIntoTheDataFolder) {
  const std::string data = db.File("data");
  const char* oldData = std::getenv("XDG_DATA_HOME");
  // The old value is kept so the variable can be restored at the end.
  std::string saved = oldData ? oldData : "";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  auto session = EmpSession();
  DumpSessionTemplate(*session);
  const std::string dump = data + "/Corvane/recent.uld";
  auto loaded = db.factory.LoadSession(dump);
  // The dump loads back as an equal session.
  EXPECT_TRUE(loaded->SameAs(*session));
  // Each run rewrites it.
  session->Misc().ErrorsToAllow = 5;
  DumpSessionTemplate(*session);
  EXPECT_NE(ReadFileBytes(dump).find("ErrorsToAllow=5"), std::string::npos);
  // A dump that cannot be written never stops the run.
  std::filesystem::remove(dump);
  // A folder at the dump's path makes the write fail.
  std::filesystem::create_directory(dump);
  EXPECT_NO_THROW(DumpSessionTemplate(*session));
  if (oldData) {
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace corvane
