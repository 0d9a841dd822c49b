// Test support: a Node.js test server run as a child process, which prints
// "LISTENING 127.0.0.1:<port>" when it is ready and is stopped with the object.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace corvane::testing {

// True when `program` is an executable file in a folder of PATH.
bool OnPath(const std::string& program);

class NodeServerProcess {
 public:
  // Runs `node script args...` with its stderr in `errFile` and waits up to a
  // minute for the LISTENING line. Throws std::runtime_error starting with
  // `name` and ending with the server's error output when it exits first or
  // does not report in time.
  NodeServerProcess(const std::string& name, const std::string& script, const std::vector<std::string>& args,
                    const std::string& errFile);
  // Stops the server (SIGTERM, then SIGKILL when it lingers).
  ~NodeServerProcess();
  NodeServerProcess(const NodeServerProcess&) = delete;
  NodeServerProcess& operator=(const NodeServerProcess&) = delete;

  int Port() const { return port_; }

 private:
  void Stop();

  pid_t pid_ = -1;
  int out_ = -1;
  int port_ = 0;
};

}  // namespace corvane::testing
