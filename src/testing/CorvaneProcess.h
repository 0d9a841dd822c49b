// Test support: the corvane executable run as a user would run it, with its
// per-user folders inside a temporary home, and small helpers to read and
// write the SQLite files it produces.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "testing/TempDir.h"
#include "testing/TestPaths.h"

namespace corvane::testing {

std::string ReadAll(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

// Rows of a query as "a|b|c" lines (NULL as "<null>"); a failure to open or
// prepare is a test failure and gives no rows.
std::vector<std::string> SqliteQuery(const std::string& file, const std::string& sql);
// Runs statements; returns the error text, "" on success.
std::string SqliteExec(const std::string& file, const std::string& sql);

struct CorvaneResult {
  int exitCode = -1;  // 128 + signal when killed
  std::string err;    // what the process wrote to stderr
};

class CorvaneProcess {
 public:
  // `home` is created with .config, .local/share and Documents below it.
  // `exe` defaults to the corvane of this build.
  explicit CorvaneProcess(std::string home, std::string exe = BinaryDir() + "/corvane");

  // Runs corvane with `args` to its end; stdout goes to /dev/null, stderr is
  // captured. No display variables reach it.
  CorvaneResult Run(const std::vector<std::string>& args) const;

  // Starts corvane without waiting; Wait() collects it. Signal() sends a
  // signal to the running process.
  void Start(const std::vector<std::string>& args);
  void Signal(int sig) const;
  bool Running() const;
  CorvaneResult Wait();

  const std::string& Home() const { return home_; }

 private:
  pid_t Spawn(const std::vector<std::string>& args) const;
  CorvaneResult Collect(pid_t pid) const;

  std::string home_;
  std::string exe_;
  std::string errFile_;
  pid_t pid_ = -1;
};

}  // namespace corvane::testing
