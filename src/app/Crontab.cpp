#include "app/Crontab.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/FileDescriptor.h"

namespace corvane {

namespace {

ICrontab* current = nullptr;

// The program's full path from PATH (and the system folders, which a
// minimal PATH may lack); "" when it is not there.
std::string FindCrontab() {
  std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  path += ":/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    if (!dir.empty()) {
      std::string file = dir + "/crontab";
      if (::access(file.c_str(), X_OK) == 0) return file;
    }
    start = end + 1;
  }
  return "";
}

struct TRunResult {
  int Status = -1;
  std::string Out;
  std::string Err;
};

std::string ReadFd(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Runs the program with no input; its output and errors are collected (the
// error output after the output, which is fine for crontab's small texts).
TRunResult Run(const std::vector<std::string>& argv) {
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw ECrontabError(std::string("Cannot run crontab: ") + std::strerror(errno));
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    throw ECrontabError(std::string("Cannot run crontab: ") + std::strerror(errno));
  }
  TFileDescriptor outRead(out[0]), outWrite(out[1]), errRead(err[0]), errWrite(err[1]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) throw ECrontabError(std::string("Cannot run crontab: ") + std::strerror(errno));
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, STDIN_FILENO);
    ::dup2(outWrite.Get(), STDOUT_FILENO);
    ::dup2(errWrite.Get(), STDERR_FILENO);
    ::execv(args[0], args.data());
    _exit(127);
  }
  outWrite.Reset();
  errWrite.Reset();
  TRunResult result;
  result.Out = ReadFd(outRead.Get());
  result.Err = ReadFd(errRead.Get());
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

bool TCrontabProgram::Available() { return !FindCrontab().empty(); }

std::string TCrontabProgram::Read() {
  const std::string program = FindCrontab();
  if (program.empty()) throw ECrontabError(kCrontabMissing);
  std::vector<std::string> argv = {program};
  if (!user_.empty()) argv.insert(argv.end(), {"-u", user_});
  argv.push_back("-l");
  TRunResult result = Run(argv);
  if (result.Status == 0) return result.Out;
  // Without a crontab the program says so and fails; that is an empty one.
  if (result.Err.find("no crontab for") != std::string::npos) return "";
  throw ECrontabError("Cannot read the crontab: " + Trimmed(result.Err.empty() ? result.Out : result.Err));
}

void TCrontabProgram::Write(const std::string& text) {
  const std::string program = FindCrontab();
  if (program.empty()) throw ECrontabError(kCrontabMissing);
  const char* tmp = std::getenv("TMPDIR");
  std::string file = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/corvane-crontab.XXXXXX";
  TFileDescriptor fd(::mkstemp(file.data()));
  if (!fd.IsOpen()) throw ECrontabError(std::string("Cannot change the crontab: ") + std::strerror(errno));
  struct TRemove {
    const std::string& name;
    ~TRemove() { ::unlink(name.c_str()); }
  } remove{file};
  if (!WriteAll(fd.Get(), text) || !fd.Close())
    throw ECrontabError(std::string("Cannot change the crontab: ") + std::strerror(errno));
  // crontab reads the file as the caller; root's -u reads it as root too.
  std::vector<std::string> argv = {program};
  if (!user_.empty()) argv.insert(argv.end(), {"-u", user_});
  argv.push_back(file);
  TRunResult result = Run(argv);
  if (result.Status != 0)
    throw ECrontabError("Cannot change the crontab: " + Trimmed(result.Err.empty() ? result.Out : result.Err));
}

ICrontab& Crontab() {
  static TCrontabProgram own;
  return current != nullptr ? *current : own;
}

ICrontab* SetCrontab(ICrontab* crontab) {
  ICrontab* previous = current;
  current = crontab;
  return previous;
}

}  // namespace corvane
