// The table-to-table wizard driven as a user drives it, offscreen, for
// bench/run's P6: start-up and platform services as in the interactive run,
// log on to both databases, pick SCOTT.BIG on the source page and the
// existing table BIG on the destination page, Next, Next, and let the
// conversion page run it. Prints RESULT {"ok":..., "rows":...}. With a
// session file name the session the wizard ran is saved there, so that the
// command line can run the very same session.
//
//   bench_wizard <oracle port> <sqlite file> [session file]
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/GlobalStores.h"
#include "app/Platform.h"
#include "composition/Startup.h"
#include "db/DBLogon.h"
#include "engine/ConvertSession.h"
#include "schema/DBObjectFactory.h"
#include "ui/ConvertWizard.h"
#include "ui/GuiApp.h"
#include "ui/OpenTableDlg.h"
#include "ui/OutputDlg.h"
#include "ui/PreviewSummaryDlg.h"
#include "ui/SetTableDlg.h"
#include "ui/SlotGuard.h"

namespace {

using namespace corvane;

std::string gPort;
std::string gTarget;
std::string gSessionFile;
int gExit = 1;

// No one answers message boxes here: every text goes to stderr, every
// question is answered Yes.
class TConsolePrompter : public IPrompter {
 public:
  void ShowMessage(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
  void ShowError(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
  TPromptAnswer Confirm(const std::string& text, bool) override {
    std::fprintf(stderr, "question: %s (yes)\n", text.c_str());
    return TPromptAnswer::Yes;
  }
  bool Input(const std::string&, const std::string&, std::string&) override { return false; }
};

bool Choose(QComboBox* list, const char* text) {
  int index = list->findText(text, Qt::MatchFixedString);
  if (index < 0) {
    std::fprintf(stderr, "%s is not in %s\n", text, list->objectName().toUtf8().constData());
    return false;
  }
  list->setCurrentIndex(index);
  return true;
}

void DriveWizard(TApp&) {
  TDBObjectFactory* source = SourceDBObjectFactory;
  TDBObjectFactory* dest = DestDBObjectFactory;
  if (source == nullptr || dest == nullptr) {
    std::fprintf(stderr, "the database factories are missing\n");
    return;
  }
  if (!source->GetDBLogon().LogonByCmdLine(TStringList{
          "oracle_username=scott", "oracle_password=tiger", "oracle_database=127.0.0.1:" + gPort + ":FREEPDB1"}) ||
      !dest->GetDBLogon().LogonByCmdLine(TStringList{"sqlite_database=" + gTarget})) {
    std::fprintf(stderr, "logon failed\n");
    return;
  }
  T1To1Wizard wizard("TableToTable");
  wizard.ShowWizard();
  auto* sourcePage = qobject_cast<TOpenTableDlg*>(wizard.SourcePage());
  if (sourcePage == nullptr || !Choose(sourcePage->cbbSourceTable, "BIG")) return;
  sourcePage->btnNext->click();
  auto* destPage = qobject_cast<TSetTableDlg*>(wizard.DestPage());
  if (wizard.CurrentPage() != destPage || !Choose(destPage->cbbDestTable, "BIG")) return;
  destPage->btnNext->click();
  if (wizard.CurrentPage() != wizard.SummaryPage()) return;
  // Runs the conversion and returns when it has ended.
  wizard.SummaryPage()->btnNext->click();
  const std::string status = wizard.ConvertPage()->lblMessage->text().toStdString();
  const long long rows = std::atoll(status.c_str());
  const bool ok = wizard.CurrentPage() == wizard.ConvertPage() && wizard.LastRunSucceeded();
  if (ok && !gSessionFile.empty()) wizard.Session().SaveToFile(gSessionFile);
  std::printf("RESULT {\"ok\":%s,\"rows\":%lld}\n", ok ? "true" : "false", rows);
  std::fflush(stdout);
  wizard.ConvertPage()->btnClose->click();
  gExit = ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: bench_wizard <oracle port> <sqlite file> [session file]\n");
    return 2;
  }
  gPort = argv[1];
  gTarget = argv[2];
  if (argc == 4) gSessionFile = argv[3];
  qputenv("QT_QPA_PLATFORM", "offscreen");
  try {
    int qargc = 1;
    corvane::TGuardedApplication qapp(qargc, argv);
    corvane::RunStartupSteps();
    corvane::InstallApplicationParts();
    corvane::InstallUserInterface();
    static TConsolePrompter prompter;
    corvane::SetPrompter(&prompter);
    corvane::AppHooks().StartUpdateNotify = nullptr;
    corvane::AppHooks().RunGUI = DriveWizard;
    corvane::TApp::SetCommandLine(std::vector<std::string>{argv[0]});
    corvane::TCorvane::GetInstance()->Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_wizard: %s\n", e.what());
    return 1;
  }
  return gExit;
}
