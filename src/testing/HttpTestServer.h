// Test support: the loopback HTTP test server (tests/http/server.js, run with
// Node.js) on a free port of 127.0.0.1 for the life of the object, over HTTPS
// when given a certificate and key.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "testing/NodeServer.h"
#include "testing/TempDir.h"

namespace corvane::testing {

class HttpTestServer {
 public:
  // Starts the server and waits (up to a minute) for its LISTENING line.
  // Throws std::runtime_error with its error output when it does not come up.
  explicit HttpTestServer(const std::string& certFile = "", const std::string& keyFile = "");
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:PORT" + path (https when started with a certificate).
  std::string Url(const std::string& path) const;

  // True when Node.js and the server script are there (tests skip otherwise).
  static bool Available();

 private:
  std::unique_ptr<TempDir> dir_;
  std::string errFile_;
  bool tls_ = false;
  std::unique_ptr<NodeServerProcess> process_;
  int port_ = 0;
};

// A port of 127.0.0.1 nothing listens on (bound and released again).
int UnusedLoopbackPort();

// Makes a key and a self-signed certificate for `names` (subjectAltName
// entries such as "IP:127.0.0.1" or "DNS:other.example") with the openssl
// program. False when openssl is missing or fails.
bool MakeSelfSignedCertificate(const std::string& certFile, const std::string& keyFile,
                               const std::string& names);

}  // namespace corvane::testing
