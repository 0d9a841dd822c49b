// Starts the Node.js HTTP test server as a child process and reads its port
// from the LISTENING line it prints.
#include "testing/HttpTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "testing/TestPaths.h"

namespace corvane::testing {
namespace {

// The script path is built from the source tree, so Available and the constructor look at the same
// file.
std::string ServerScript() { return SourceDir() + "/tests/http/server.js"; }

}  // namespace

bool HttpTestServer::Available() { return OnPath("node") && std::filesystem::exists(ServerScript()); }

HttpTestServer::HttpTestServer(const std::string& certFile, const std::string& keyFile) {
  dir_ = std::make_unique<TempDir>();
  errFile_ = dir_->File("server.err");
  // HTTPS is chosen by the certificate path alone.
  tls_ = !certFile.empty();
  std::vector<std::string> argv = {"--port", "0"};
  if (tls_) argv.insert(argv.end(), {"--tls-cert", certFile, "--tls-key", keyFile});
  process_ = std::make_unique<NodeServerProcess>("HTTP test server", ServerScript(), argv, errFile_);
  // The NodeServerProcess constructor throws when no LISTENING line arrives, so a constructed
  // server always has a port.
  port_ = process_->Port();
}

HttpTestServer::~HttpTestServer() = default;

std::string HttpTestServer::Url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

// Binding port 0 (addr is zeroed) lets the kernel choose a free port, which getsockname then reads
// back; the socket is closed, so the port is free on return but not held.
int UnusedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    throw std::runtime_error("bind failed");
  }
  ::close(fd);
  // sin_port is in network byte order.
  return ntohs(addr.sin_port);
}

bool MakeSelfSignedCertificate(const std::string& certFile, const std::string& keyFile,
                               const std::string& names) {
  if (!OnPath("openssl")) return false;
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  // The child silences openssl's output.
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    ::execlp("openssl", "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
             "-subj", "/CN=Corvane test", "-addext", ("subjectAltName=" + names).c_str(), "-keyout",
             keyFile.c_str(), "-out", certFile.c_str(), static_cast<char*>(nullptr));
    // Reached only when execlp fails.
    _exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Success needs both a zero exit and the certificate file on disk.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(certFile);
}

}  // namespace corvane::testing
