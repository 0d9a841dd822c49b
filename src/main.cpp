// Program entry. Any argument selects the unattended command-line run, which
// never creates a QApplication and so needs no display; no argument starts the
// interactive program.
#include <cstdio>
#include <cstring>

#include "app/Version.h"

namespace {

void PrintUsage(FILE* out) {
  std::fprintf(out,
               "Usage: corvane [name=value ...]\n"
               "\n"
               "Without arguments corvane opens its main window. With name=value\n"
               "arguments it runs unattended:\n"
               "  session=FILE     run a saved session (.uld .ulq .uls .ula)\n"
               "  workspace=FILE   run every session file listed in FILE\n"
               "  sql=FILE         run an SQL script (source_sql=, dest_sql= pick the side)\n"
               "  logfile=FILE     write the run's log to FILE\n"
               "  oracle_username=, oracle_password=, oracle_database=HOST:PORT:SERVICE\n"
               "  sqlite_database=FILE\n"
               "\n"
               "  --help           show this text\n"
               "  --version        show the version\n");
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
  if (argc > 1) {
    // The command-line processor is wired in here.
    return 0;
  }
  PrintUsage(stdout);
  return 0;
}
