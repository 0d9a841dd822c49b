// Starts the Node.js Oracle test server as a child process and reads its
// port from the LISTENING line it prints once it accepts connections.
#include "testing/OracleTestServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <thread>

#include "testing/TestCertificates.h"
#include "testing/TestPaths.h"

namespace corvane::testing {
namespace {

std::string ServerScript() { return SourceDir() + "/tests/oracle-server/server.js"; }

}  // namespace

// The two checks run before anything is made, so a missing Node.js or server script throws without
// leaving a temporary folder or child process behind.
OracleTestServer::OracleTestServer(std::vector<std::string> args, std::string dbFile) {
  if (!OnPath("node")) {
    throw std::runtime_error("Oracle test server cannot start: Node.js (node) is not on PATH (" +
                             std::string(std::getenv("PATH") ? std::getenv("PATH") : "") + ")");
  }
  if (!std::filesystem::exists(ServerScript()))
    throw std::runtime_error("Oracle test server cannot start: " + ServerScript() + " is missing");
  dir_ = std::make_unique<TempDir>();
  // A given dbFile is used as it is and lies outside the temporary folder, so a test can hand the
  // same database to a second server; otherwise each server gets a fresh oracle.db.
  db_ = dbFile.empty() ? dir_->File("oracle.db") : dbFile;
  errFile_ = dir_->File("server.err");

  // Port 0 lets the server pick a free port itself; NodeServerProcess reports the one it chose
  // through Port(). Caller args follow the database option, and the TLS options come last.
  std::vector<std::string> argv = {"--port", "0", "--db", db_};
  argv.insert(argv.end(), args.begin(), args.end());
  if (TlsMode()) {
    const std::vector<std::string> tls = TestCertificates::Shared().ServerArgs();
    argv.insert(argv.end(), tls.begin(), tls.end());
  }
  process_ = std::make_unique<NodeServerProcess>("Oracle test server", ServerScript(), argv, errFile_);
  port_ = process_->Port();
}

// Members are destroyed in reverse order of declaration, so process_ (the server) goes before dir_
// (its folder and database).
OracleTestServer::~OracleTestServer() = default;

std::string OracleTestServer::EzConnect(const std::string& service) const {
  return "127.0.0.1:" + std::to_string(port_) + "/" + service;
}

std::string OracleTestServer::HostPortName(const std::string& name) const {
  return "127.0.0.1:" + std::to_string(port_) + ":" + name;
}

bool OracleTestServer::TlsMode() {
  const char* v = std::getenv("CORVANE_ORACLE_TEST_TLS");
  // Only the exact value "1" turns TLS on; "true", "yes" or an empty value leave it off.
  return v && std::string(v) == "1";
}

std::string OracleTestServer::TlsRoute(const std::string& target) {
  if (!TlsMode()) return target;
  std::string out = target;
  const std::string local = "127.0.0.1:";
  if (out.compare(0, local.size(), local) == 0 && out.find('/') != std::string::npos)
    return "tcps://localhost:" + out.substr(local.size());
  out = std::regex_replace(out, std::regex(R"(\(PROTOCOL=TCP\)\(HOST=127\.0\.0\.1\))", std::regex::icase),
                           "(PROTOCOL=TCPS)(HOST=localhost)");
  return out;
}

std::string OracleTestServer::TlsWallet() { return TlsMode() ? TestCertificates::Shared().File("wallet") : ""; }

std::string OracleTestServer::ErrorOutput() const { return ReadFileBytes(errFile_); }

}  // namespace corvane::testing
