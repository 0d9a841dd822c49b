// Runs the certificate script and keeps its output folder.
#include "testing/TestCertificates.h"

#include <cstdlib>
#include <stdexcept>

#include "testing/TestPaths.h"

namespace corvane::testing {

// dir_ already exists when this body runs, so the script gets an empty folder as its one argument.
// Every path is single-quoted for the shell, so a space survives. Both output streams go to a log
// in that folder, and its text ends the exception message when the status is nonzero.
TestCertificates::TestCertificates() {
  const std::string script = SourceDir() + "/tests/oracle-server/tls/make-test-certs.sh";
  const std::string log = dir_.File("make-test-certs.log");
  const std::string command = "'" + script + "' '" + dir_.path().string() + "' >'" + log + "' 2>&1";
  const int rc = std::system(command.c_str());
  if (rc != 0)
    throw std::runtime_error("Cannot make the test certificates (" + script + " failed, exit status " +
                             std::to_string(rc) + "): " + ReadFileBytes(log));
}

std::vector<std::string> TestCertificates::ServerArgs(const std::string& name, const std::string& clientCa) const {
  std::vector<std::string> args = {"--tls", File(name + ".crt"), File(name + ".key")};
  if (!clientCa.empty()) {
    args.push_back("--client-ca");
    args.push_back(File(clientCa));
  }
  return args;
}

// The local static is built on the first call, and C++ makes that thread-safe; if the constructor
// throws, the next call tries again.
const TestCertificates& TestCertificates::Shared() {
  static const TestCertificates certificates;
  return certificates;
}

}  // namespace corvane::testing
