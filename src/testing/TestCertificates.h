// Test support: a throwaway CA, server and client certificates and PEM
// wallets, made with the openssl command by
// tests/oracle-server/tls/make-test-certs.sh in a temporary folder that lives
// as long as the object (the script names every file it makes).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "testing/TempDir.h"

namespace corvane::testing {

class TestCertificates {
 public:
  // Throws std::runtime_error saying why when the script fails (no openssl
  // on PATH, for one), so the test that needs it fails.
  TestCertificates();

  // dir / name.
  std::string File(const std::string& name) const { return dir_.File(name); }
  // The test server's arguments for a TLS listener with the certificate
  // `name` (name.crt, name.key), requiring a client certificate from
  // clientCa when that is given.
  std::vector<std::string> ServerArgs(const std::string& name = "server", const std::string& clientCa = "") const;

  // One set for the whole test program: made at the first call.
  static const TestCertificates& Shared();

 private:
  TempDir dir_;
};

}  // namespace corvane::testing
