// Starts a Node.js test server as a child process and reads its port from the
// LISTENING line it prints.
#include "testing/NodeServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <thread>

#include "testing/TempDir.h"

namespace corvane::testing {

// PATH is split at ':'; empty entries are skipped, so "/usr/bin::/bin" checks only /usr/bin and
// /bin.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  const std::string dirs = path;
  size_t start = 0;
  // Using <= lets an entry after a trailing colon be visited, and then skipped as empty.
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

NodeServerProcess::NodeServerProcess(const std::string& name, const std::string& script,
                                     const std::vector<std::string>& args, const std::string& errFile) {
  std::vector<std::string> argv = {"node", script};
  argv.insert(argv.end(), args.begin(), args.end());

  int pipeFds[2];
  // O_CLOEXEC keeps the read end out of node; dup2 clears the flag on the copy at stdout.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) ::dup2(err, STDERR_FILENO);
    std::vector<char*> cargs;
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    ::execvp("node", cargs.data());
    _exit(127);
  }
  ::close(pipeFds[1]);
  out_ = pipeFds[0];

  std::string text;
  // The newline is required, so a port whose digits are still arriving is not parsed short.
  const std::regex listening(R"(LISTENING 127\.0\.0\.1:(\d+)\n)");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    std::smatch m;
    // Matching the accumulated text finds the line even when it arrives split across reads.
    if (std::regex_search(text, m, listening)) {
      port_ = std::stoi(m[1]);
      return;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{out_, POLLIN, 0};
    // Once the deadline has passed, r is 0 and the timeout path below is taken.
    const int r = left.count() > 0 ? ::poll(&p, 1, int(left.count())) : 0;
    if (r < 0 && errno == EINTR) continue;
    char buf[256];
    const ssize_t n = r > 0 ? ::read(out_, buf, sizeof buf) : 0;
    // n is 0 or less on timeout, poll error, end of file or read error; only r == 0 is reported as
    // a timeout.
    if (n <= 0) {
      const std::string why = r == 0 ? "did not report LISTENING within 60 s" : "exited before listening";
      // A constructor that throws runs no destructor, so the child is stopped here.
      Stop();
      throw std::runtime_error(name + " " + why + ": " + ReadFileBytes(errFile));
    }
    text.append(buf, size_t(n));
  }
}

NodeServerProcess::~NodeServerProcess() { Stop(); }

// SIGTERM, then up to 100 checks 50 ms apart (5 s) before SIGKILL; ECHILD counts as already
// reaped.
void NodeServerProcess::Stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      gone = r == pid_ || (r < 0 && errno == ECHILD);
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!gone) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    // Resetting pid_ and out_ lets Stop run again, from the destructor, without effect.
    pid_ = -1;
  }
  if (out_ >= 0) {
    ::close(out_);
    out_ = -1;
  }
}

}  // namespace corvane::testing
