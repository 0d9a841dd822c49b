// Program entry. Any argument selects the unattended command-line run, which
// never creates a QApplication and so needs no display; no argument starts the
// interactive program.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/CmdLineProcessor.h"
#include "app/Errors.h"
#include "app/InstallPaths.h"
#include "app/StopSignal.h"
#include "app/Version.h"
#include "composition/Startup.h"
#include "model/ConvertTypeOptions.h"

#if CORVANE_HAVE_UI
#include "ui/GuiApp.h"
#include "ui/SlotGuard.h"
#endif

namespace {

void PrintUsage(FILE* out) {
  std::fprintf(out,
               "Usage: corvane [name=value ...]\n"
               "       corvane FILE\n"
               "\n"
               "Without arguments corvane opens its main window; with one session\n"
               "file (FILE) it opens that session in its wizard once logged on.\n"
               "With name=value arguments it runs unattended:\n"
               "  session=FILE     run a saved session (.uld .ulq .uls .ula)\n"
               "  workspace=FILE   run every session file listed in FILE\n"
               "  sql=FILE         run an SQL script (source_sql=, dest_sql= pick the side)\n"
               "  logfile=FILE     write the run's log to FILE\n"
               "  oracle_username=, oracle_database=HOST:PORT:SERVICE\n"
               "  oracle_password_file=FILE  read the Oracle password from the first line of\n"
               "                   FILE (keep it chmod 600); or set CORVANE_ORACLE_PASSWORD.\n"
               "                   oracle_password= works too, but every local user can\n"
               "                   read a command line\n"
               "  sqlite_database=FILE\n"
               "\n"
               "  --help           show this text\n"
               "  --version        show the version\n"
               "\n"
               "Help pages: %s/index.html\n",
               corvane::HelpFolder().c_str());
}

// A desktop file manager starts the program with one session file: that
// is the interactive run with the file opened in its wizard. Anything else
// with arguments is the unattended run.
bool IsSessionFileArgument(int argc, char** argv) {
  if (argc != 2) return false;
  std::string argument = argv[1];
  if (argument.empty() || argument[0] == '-' || argument.find('=') != std::string::npos) return false;
  std::string::size_type dot = argument.rfind('.');
  std::string::size_type slash = argument.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  return !corvane::TConvertTypeOptions::ConvertTypeOfExtension(argument.substr(dot)).empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("corvane %s\n", corvane::kVersion);
    return 0;
  }
  const bool openSessionFile = IsSessionFileArgument(argc, argv);
  if (argc > 1 && !openSessionFile) {
    // The unattended run: start-up, then the application object runs the
    // command-line processor and destroys itself. The details are in the log
    // file; the exit code tells scripts the outcome (0 success, 1 a logon, a
    // file or an item failed, 2 unusable arguments) and a failure also gets
    // one line on stderr. Ctrl-C or SIGTERM stops the conversion after its
    // current row, keeps what was written and exits with 1; a second signal
    // ends the process at once.
    corvane::InstallStopSignalHandlers();
    try {
      corvane::RunStartupSteps();
      corvane::InstallApplicationParts();
      corvane::TApp::SetCommandLine(std::vector<std::string>(argv, argv + argc));
      corvane::TCorvane::GetInstance()->Run();
    } catch (const corvane::EAbort& e) {
      // Construction stopped; nothing ran.
      std::fprintf(stderr, "corvane: start-up stopped: %s\n", e.what());
      return 1;
    } catch (const std::exception& e) {
      // Start-up itself failed (the data folder cannot be created).
      std::fprintf(stderr, "corvane: %s\n", e.what());
      return 1;
    }
    const std::string failure = corvane::TCmdLineProcessor::LastFailureLine();
    if (!failure.empty()) std::fprintf(stderr, "%s\n", failure.c_str());
    return corvane::TCmdLineProcessor::LastExitCode();
  }
#if CORVANE_HAVE_UI
  // The interactive run: the only place a QApplication is created. It lives
  // until the application object has destroyed itself, so every window and
  // dialog goes before it.
  try {
    corvane::TGuardedApplication qapp(argc, argv);
    corvane::RunStartupSteps();
    corvane::InstallApplicationParts();
    corvane::InstallUserInterface();
    // The program path alone, so the application object takes the
    // interactive run; the session file goes to the main window.
    corvane::TApp::SetCommandLine({argv[0]});
    if (openSessionFile) corvane::SetStartupSessionFile(std::filesystem::absolute(argv[1]).string());
    corvane::TCorvane::GetInstance()->Run();
  } catch (const corvane::EAbort&) {
    // Construction stopped; its message has been shown.
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvane: %s\n", e.what());
    return 1;
  }
  return 0;
#else
  if (openSessionFile) {
    std::fprintf(stderr, "corvane: this build has no main window; run the session with corvane session=%s\n",
                 argv[1]);
    return 2;
  }
  PrintUsage(stdout);
  return 0;
#endif
}
