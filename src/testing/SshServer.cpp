// Starts sshd as a child process with a configuration of its own and stops
// it, and the session processes it forked, by process id.
#include "testing/SshServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace corvane::testing {
namespace {

// A fixed path, not searched on PATH; the constructor checks that it can be run.
constexpr const char* kSshd = "/usr/sbin/sshd";

// The program's path: found on PATH, else in the system folders (useradd
// and sshd live in /usr/sbin, which a user's PATH may lack); "" when missing.
std::string FindProgram(const std::string& program) {
  // A name holding a slash is returned as given, without checking that it exists.
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  // The PATH entries come first, then the system folders; empty entries are skipped.
  std::stringstream dirs(std::string(path ? path : "") + ":/usr/sbin:/usr/bin:/sbin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0)
      return dir + "/" + program;
  }
  return "";
}

bool OnPath(const std::string& program) { return !FindProgram(program).empty(); }

// A port of 127.0.0.1 that nothing listens on right now.
int FreeLoopbackPort() {
  // Binding port 0 makes the kernel pick a free port, which is read back and then released by
  // close, so another process can take it before sshd binds it.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("no free port on 127.0.0.1");
  }
  ::close(fd);
  return ntohs(addr.sin_port);
}

// A connect that succeeds means something is listening on the port.
bool Accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(uint16_t(port));
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// Every process whose parent is `pid`, and theirs, deepest first.
void Descendants(pid_t pid, std::vector<pid_t>& out) {
  // With the error_code, a missing or unreadable /proc gives no entries instead of throwing.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    // Only folders whose names are all digits are processes.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...; comm may hold blanks and parentheses.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    // Parsing starts after the last ')', so a comm such as "a) b" is skipped whole: for "12 (a) b)
    // S 7 ..." the state is S and the parent is 7.
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == pid) {
      const pid_t child = pid_t(std::stol(name));
      // Recursing before push_back puts grandchildren ahead of their parent in out.
      Descendants(child, out);
      out.push_back(child);
    }
  }
}

void WaitGone(pid_t pid) {
  // Polls for up to 100 × 20 ms = 2 s. ECHILD means the process was already reaped or is not our
  // child, so there is nothing to wait for; otherwise it is killed and waited for.
  for (int i = 0; i < 100; ++i) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

std::string RandomText(size_t length) {
  // The letters leave out l, I, O, 0 and 1.
  static const char kLetters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::random_device device;
  // sizeof counts the terminating NUL, so the last letter is at sizeof - 2.
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
  std::string s;
  for (size_t i = 0; i < length; ++i) s += kLetters[pick(device)];
  return s;
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv, const std::string& stdinText,
               std::string* output) {
  // at(0) throws std::out_of_range when argv is empty.
  const std::string program = FindProgram(argv.at(0));
  if (program.empty()) throw std::runtime_error(argv[0] + " not found");
  int in[2], out[2];
  // O_CLOEXEC keeps stray copies of these pipe ends out of other programs; the dup2 copies in the
  // child do not keep the flag, so they survive execv.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(program.c_str(), args.data());
    // Only reached when execv fails; 127 is the exit status seen then.
    _exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  size_t done = 0;
  // Stops at the first failed write; closing in[1] afterwards gives the child end of file on its
  // input.
  while (done < stdinText.size()) {
    const ssize_t n = ::write(in[1], stdinText.data() + done, stdinText.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  ::close(in[1]);
  std::string text;
  char buffer[4096];
  // End of file comes once the child and any processes it started have closed the pipe's write
  // end.
  for (;;) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, size_t(n));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (output) *output = text;
  // -1 when the child ended by a signal rather than an exit.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

SshKeyPair MakeSshKeyPair(const std::string& privateFile, const std::string& type,
                          const std::string& passphrase) {
  std::string output;
  std::vector<std::string> argv = {"ssh-keygen", "-q", "-t",           type, "-N",
                                   passphrase,   "-C", "corvane-test", "-f", privateFile};
  // Only RSA keys get an explicit size of 3072 bits; the other types keep ssh-keygen's default.
  if (type == "rsa") argv.insert(argv.end(), {"-b", "3072"});
  if (RunProgram(argv, "", &output) != 0) throw std::runtime_error("ssh-keygen failed: " + output);
  SshKeyPair key;
  key.privateFile = privateFile;
  key.publicFile = privateFile + ".pub";
  key.publicLine = ReadFileBytes(key.publicFile);
  // Strips the trailing line break, so publicLine can be appended as one line.
  while (!key.publicLine.empty() &&
         (key.publicLine.back() == '\n' || key.publicLine.back() == '\r')) {
    key.publicLine.pop_back();
  }
  // "256 SHA256:xxxx corvane-test (ED25519)"
  if (RunProgram({"ssh-keygen", "-l", "-E", "sha256", "-f", key.publicFile}, "", &output) != 0) {
    throw std::runtime_error("ssh-keygen -l failed: " + output);
  }
  std::istringstream fields(output);
  // The first two words: bits "256" and fingerprint "SHA256:xxxx" in the example above.
  fields >> key.bits >> key.fingerprint;
  return key;
}

SshServer::SshServer() : SshServer(Options{}) {}

SshServer::SshServer(Options options) : options_(std::move(options)) {
  if (::access(kSshd, X_OK) != 0)
    throw std::runtime_error(std::string("sshd cannot start: ") + kSshd + " is not installed");
  if (!OnPath("ssh-keygen")) throw std::runtime_error("sshd cannot start: ssh-keygen is not installed");
  dir_ = std::make_unique<TempDir>();
  hostKey_ = MakeSshKeyPair(dir_->File("host_key"), options_.hostKeyType);
  // Starts empty; Authorize appends keys to this file, the one AuthorizedKeysFile names.
  WriteFileBytes(dir_->File("authorized_keys"), "");
  logFile_ = dir_->File("sshd.log");
  // sshd started by root separates privileges into this (empty) folder.
  if (::geteuid() == 0) ::mkdir("/run/sshd", 0755);
  // A port found free may be taken before sshd binds it; try a few.
  for (int attempt = 0;; ++attempt) {
    // Each attempt picks a new port; attempts 0 to 4 make five tries in all.
    port_ = FreeLoopbackPort();
    try {
      Start();
      return;
    } catch (const std::runtime_error&) {
      // After the fifth failure the last error is rethrown to the test.
      if (attempt == 4) throw;
    }
  }
}

void SshServer::Start() {
  // The configuration is rewritten on each Start, since the port changes between attempts.
  const std::string d = dir_->path().string();
  config_ = dir_->File("sshd_config");
  WriteFileBytes(config_, "Port " + std::to_string(port_) +
                              "\n"
                              "ListenAddress 127.0.0.1\n"
                              "AddressFamily inet\n"
                              "HostKey " +
                              hostKey_.privateFile +
                              "\n"
                              "PidFile " +
                              d +
                              "/sshd.pid\n"
                              "AuthorizedKeysFile " +
                              d +
                              "/authorized_keys\n"
                              "StrictModes no\n"
                              "PubkeyAuthentication yes\n"
                              "PasswordAuthentication " +
                              (options_.passwordAuthentication ? "yes" : "no") +
                              "\n"
                              "KbdInteractiveAuthentication no\n"
                              "UsePAM no\n"
                              "PermitRootLogin prohibit-password\n"
                              "PermitEmptyPasswords no\n"
                              "AllowTcpForwarding local\n"
                              "PermitOpen 127.0.0.1:*\n"
                              "GatewayPorts no\n"
                              "X11Forwarding no\n"
                              "AllowAgentForwarding no\n"
                              "PermitTTY no\n"
                              "PrintMotd no\n"
                              "UseDNS no\n"
                              // DEBUG1 also logs each forwarding channel
                              // with its target.
                              "LogLevel DEBUG1\n");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The log is opened for append, so output of failed attempts stays in it and Log() shows all
    // of it.
    const int log = ::open(logFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (log >= 0) {
      ::dup2(log, STDOUT_FILENO);
      ::dup2(log, STDERR_FILENO);
    }
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, STDIN_FILENO);
    ::execl(kSshd, kSshd, "-D", "-e", "-f", config_.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  pid_ = pid;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // pid_ is cleared before throwing, so Stop does not signal an already-reaped process.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("sshd exited: " + Log());
    }
    if (Accepts(port_)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Stop ends the sshd that never accepted, so the next attempt in the constructor starts clean.
  Stop();
  throw std::runtime_error("sshd did not accept connections within 10 s: " + Log());
}

SshServer::~SshServer() { Stop(); }

void SshServer::Stop() {
  // Returns at once after an earlier Stop, so the destructor may follow an explicit Stop.
  if (pid_ <= 0) return;
  std::vector<pid_t> sessions;
  // The sessions are found before sshd is signalled: once it dies they get another parent and can
  // no longer be found by its pid.
  Descendants(pid_, sessions);
  ::kill(pid_, SIGTERM);
  for (pid_t p : sessions) ::kill(p, SIGTERM);
  WaitGone(pid_);
  pid_ = -1;
  // The session processes are not our children; wait until they are gone.
  for (pid_t p : sessions) {
    // kill with signal 0 only tests whether the process still exists; each is waited for up to 2
    // s.
    for (int i = 0; i < 100 && ::kill(p, 0) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

void SshServer::Authorize(const SshKeyPair& key) {
  // Appends one line per key; the file is read again at later logons, so a key authorized after
  // Start takes effect.
  std::ofstream out(dir_->File("authorized_keys"), std::ios::app);
  out << key.publicLine << "\n";
}

std::string SshServer::Log() const { return ReadFileBytes(logFile_); }

std::string SshServer::CurrentUser() {
  const passwd* pw = ::getpwuid(::geteuid());
  // "" when the user has no passwd entry.
  return pw ? pw->pw_name : "";
}

std::unique_ptr<LocalAccount> LocalAccount::Create(std::string* why) {
  // why is written only here, so it must point to a string when not running as root.
  if (::geteuid() != 0) {
    *why = "creating a throwaway local account for password logons needs root";
    return nullptr;
  }
  if (!OnPath("useradd") || !OnPath("chpasswd") || !OnPath("userdel"))
    throw std::runtime_error("cannot make a local account: useradd, chpasswd or userdel is missing");
  // Names are "cvtest" plus six random letters.
  const std::string name = "cvtest" + RandomText(6);
  std::string output;
  // -M makes no home folder, -N no group of the user's own, and the nologin shell refuses
  // interactive logons.
  if (RunProgram({"useradd", "-M", "-N", "-s", "/usr/sbin/nologin", name}, "", &output) != 0)
    throw std::runtime_error("cannot make a local account: useradd failed: " + output);
  // The object owns the account from here, so a throw below unwinds through its destructor.
  std::unique_ptr<LocalAccount> account(new LocalAccount(name, RandomText(20)));
  // chpasswd reads "name:password" lines on its input.
  if (RunProgram({"chpasswd"}, name + ":" + account->password_ + "\n", &output) != 0) {
    // The destructor removes the account.
    throw std::runtime_error("cannot make a local account: chpasswd failed: " + output);
  }
  return account;
}

LocalAccount::~LocalAccount() {
  std::string output;
  // The exit status and output are ignored; a destructor has no way to report them.
  RunProgram({"userdel", name_}, "", &output);
}

}  // namespace corvane::testing
