// Test support: the Oracle test server (tests/oracle-server/server.js, run
// with Node.js) started on a free port of 127.0.0.1 for the life of the
// object, with its own database file unless one is given.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/NodeServer.h"
#include "testing/TempDir.h"

namespace corvane::testing {

class OracleTestServer {
 public:
  // Starts `node server.js --port 0 --db FILE ARGS...` and waits (up to a
  // minute) for its LISTENING line. Throws std::runtime_error saying why when
  // it does not come up (no Node.js on PATH, no server script, or the
  // server's own error output), so the test that needs it fails.
  explicit OracleTestServer(std::vector<std::string> args = {}, std::string dbFile = "");
  // Stops the server (SIGTERM, then SIGKILL when it lingers).
  ~OracleTestServer();
  OracleTestServer(const OracleTestServer&) = delete;
  OracleTestServer& operator=(const OracleTestServer&) = delete;

  // With CORVANE_ORACLE_TEST_TLS=1 in the environment every server listens
  // with TLS (the shared test certificates), so that a suite runs once more
  // over TLS; clients take their target through TlsRoute and their wallet
  // from TlsWallet.
  static bool TlsMode();
  // "127.0.0.1:P/S" becomes "tcps://localhost:P/S", and a descriptor's
  // (PROTOCOL=TCP)(HOST=127.0.0.1) becomes (PROTOCOL=TCPS)(HOST=localhost);
  // the target as it is without TlsMode.
  static std::string TlsRoute(const std::string& target);
  // The wallet folder trusting the test CA; "" without TlsMode.
  static std::string TlsWallet();

  int Port() const { return port_; }
  // "127.0.0.1:PORT/SERVICE" and "127.0.0.1:PORT:NAME".
  std::string EzConnect(const std::string& service = "FREEPDB1") const;
  std::string HostPortName(const std::string& name = "FREEPDB1") const;
  const std::string& DbFile() const { return db_; }
  // What the server wrote to stderr so far.
  std::string ErrorOutput() const;

 private:
  std::unique_ptr<TempDir> dir_;
  std::string db_;
  std::string errFile_;
  std::unique_ptr<NodeServerProcess> process_;
  int port_ = 0;
};

}  // namespace corvane::testing
