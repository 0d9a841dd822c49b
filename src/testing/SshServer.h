// Test support: a real OpenSSH server (sshd) on a free port of 127.0.0.1 for
// the life of the object, with its own configuration, host key and
// authorized_keys in a temporary folder. It listens on loopback only and
// forwards only to 127.0.0.1. Also: client key pairs made with ssh-keygen,
// and (as root) a throwaway local account for password logons.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/TempDir.h"

namespace corvane::testing {

// Runs a program (searched on PATH) with `stdinText` as its input and
// returns its exit status; its output goes to *output when given.
int RunProgram(const std::vector<std::string>& argv, const std::string& stdinText = "",
               std::string* output = nullptr);

// A key pair made by ssh-keygen.
struct SshKeyPair {
  std::string privateFile;
  std::string publicFile;   // privateFile + ".pub"
  std::string publicLine;   // "ssh-ed25519 AAAA... comment"
  std::string fingerprint;  // "SHA256:..." as ssh-keygen -l shows it
  int bits = 0;
};

// `type` is ssh-keygen's -t ("ed25519", "rsa", "ecdsa"); an empty passphrase
// leaves the private key unencrypted. Throws std::runtime_error on failure.
SshKeyPair MakeSshKeyPair(const std::string& privateFile, const std::string& type = "ed25519",
                          const std::string& passphrase = "");

class SshServer {
 public:
  struct Options {
    std::string hostKeyType = "ed25519";
    bool passwordAuthentication = true;
  };

  // Writes the configuration and host key, starts sshd -D and waits (up to
  // ten seconds) until it accepts connections. Throws std::runtime_error
  // saying why when it does not come up (sshd or ssh-keygen missing, or
  // sshd's own output), so the test that needs it fails.
  SshServer();
  explicit SshServer(Options options);
  // Stops sshd and the session processes it started.
  ~SshServer();
  SshServer(const SshServer&) = delete;
  SshServer& operator=(const SshServer&) = delete;

  int Port() const { return port_; }
  const SshKeyPair& HostKey() const { return hostKey_; }
  // Lets the key pair log on (as any user the server knows).
  void Authorize(const SshKeyPair& key);
  // Ends the server and every session it serves, as a crash or shutdown of
  // the SSH host would.
  void Stop();
  // What sshd logged so far.
  std::string Log() const;

  // The name of the user the tests run as.
  static std::string CurrentUser();

 private:
  void Start();

  Options options_;
  std::unique_ptr<TempDir> dir_;
  SshKeyPair hostKey_;
  std::string config_;
  std::string logFile_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A local account with a random password, removed again with the object.
// Only root can make one: Create() returns nullptr with the reason in *why
// when the tests do not run as root (the one case a test may skip for), and
// throws std::runtime_error when root cannot make one.
class LocalAccount {
 public:
  static std::unique_ptr<LocalAccount> Create(std::string* why);
  ~LocalAccount();
  LocalAccount(const LocalAccount&) = delete;
  LocalAccount& operator=(const LocalAccount&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Password() const { return password_; }

 private:
  LocalAccount(std::string name, std::string password)
      : name_(std::move(name)), password_(std::move(password)) {}
  std::string name_;
  std::string password_;
};

}  // namespace corvane::testing
