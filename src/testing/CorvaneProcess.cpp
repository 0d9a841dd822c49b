/*
 * Runs the program under test in a child process whose HOME and XDG folders point inside a given
 * home, with stdout discarded and stderr sent to a file in that home, and gives helpers to read
 * and write files and SQLite databases. Run spawns and collects in one call. Start keeps the
 * child's pid in pid_ so Signal, Running and Wait can act on it later, and Wait clears it again.
 * Spawn and Collect share errFile_: each spawn truncates it, and Collect reads it only after the
 * child has been reaped.
 */
#include "testing/CorvaneProcess.h"

#include <sys/stat.h>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace corvane::testing {

// A missing or unreadable file gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteText(const std::string& path, const std::string& text) {
  {
    // The inner block closes and flushes the file before its mode is changed.
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  // Session files written here often hold logons: like a careful user's, they
  // are readable by their owner only, so runs do not warn about them. A test
  // of that warning sets the mode itself.
  ::chmod(path.c_str(), 0600);
}

std::vector<std::string> SqliteQuery(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::vector<std::string> rows;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed here; closing a
    // null handle does nothing.
    sqlite3_close(db);
    ADD_FAILURE() << "cannot open " << file;
    return rows;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db) << ": " << sql;
    sqlite3_close(db);
    return rows;
  }
  // Stepping stops at SQLITE_DONE or at any error, returning the rows read so far; a row with
  // columns 1 and NULL becomes "1|<null>".
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      if (i) row += "|";
      const unsigned char* t = sqlite3_column_text(st, i);
      row += t ? reinterpret_cast<const char*>(t) : "<null>";
    }
    rows.push_back(row);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

std::string SqliteExec(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // Unlike SqliteQuery, this opens read-write and creates the file when it is missing.
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
    std::string msg = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    return msg;
  }
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  std::string msg = rc == SQLITE_OK ? "" : (err ? err : "error");
  // The message from sqlite3_exec must be released with sqlite3_free; freeing null does nothing.
  sqlite3_free(err);
  sqlite3_close(db);
  return msg;
}

CorvaneProcess::CorvaneProcess(std::string home, std::string exe)
    : home_(std::move(home)), exe_(std::move(exe)), errFile_(home_ + "/stderr.txt") {
  // These are the folders Spawn points HOME, XDG_CONFIG_HOME and XDG_DATA_HOME at.
  for (const char* sub : {"/.config", "/.local/share", "/Documents"})
    std::filesystem::create_directories(home_ + sub);
}

pid_t CorvaneProcess::Spawn(const std::vector<std::string>& args) const {
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ + "/.local/share").c_str(), 1);
    // With both unset, the program sees no graphical session.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::vector<char*> argv;
    // execv takes non-const char*, so the executable and arguments are copied into strings whose
    // buffers can be written.
    std::string exe = exe_;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    // Reached only when execv fails; Collect then reports 127. _exit skips the exit handlers and
    // stdio buffers copied from the parent.
    _exit(127);
  }
  return pid;
}

CorvaneResult CorvaneProcess::Collect(pid_t pid) const {
  int status = 0;
  // Retried when a signal interrupts the wait, so the status is always the child's.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  CorvaneResult r;
  // A child killed by signal 9 gives 128 + 9 = 137.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.err = ReadAll(errFile_);
  return r;
}

CorvaneResult CorvaneProcess::Run(const std::vector<std::string>& args) const { return Collect(Spawn(args)); }

void CorvaneProcess::Start(const std::vector<std::string>& args) { pid_ = Spawn(args); }

void CorvaneProcess::Signal(int sig) const {
  // kill with pid 0 or -1 would signal whole process groups, so only a started child is signalled.
  if (pid_ > 0) ::kill(pid_, sig);
}

bool CorvaneProcess::Running() const {
  if (pid_ <= 0) return false;
  // waitid, not waitpid: only waitid takes WNOWAIT, which leaves an ended
  // process to be collected by Wait.
  siginfo_t info = {};
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  // Under WNOHANG, waitid leaves si_pid at 0 while the child is still running; the zeroed info
  // makes that test hold.
  return info.si_pid == 0;
}

CorvaneResult CorvaneProcess::Wait() {
  CorvaneResult r = Collect(pid_);
  // After this, Signal and Running do nothing until the next Start.
  pid_ = -1;
  return r;
}

}  // namespace corvane::testing
