// TSSHConnection: the SSH tunnel of a database logon. Open connects to the SSH
// server, checks its host key against the known_hosts file in the product
// data folder, authenticates (password, or a private key file), and listens
// on 127.0.0.1:LocalPort. A pump thread then opens one forwarding channel to
// Host:DestPort for each local client and moves the bytes both ways.
#pragma once

#include <memory>
#include <string>

#include "db/SSHTunnel.h"

namespace corvane {

class TSSHConnection : public TSSHTunnel {
 public:
  // Consecutive local ports tried, LocalPort first.
  static constexpr int kPortTries = 20;
  // Seconds the connect and each answer of the server may take.
  static constexpr int kTimeoutSeconds = 15;

  // The host keys go to "known_hosts" in the product data folder, which is
  // created when missing (its error when that fails).
  TSSHConnection();
  ~TSSHConnection() override;
  TSSHConnection(const TSSHConnection&) = delete;
  TSSHConnection& operator=(const TSSHConnection&) = delete;

  // Where the accepted host keys are kept, in OpenSSH's known_hosts format.
  std::string KnownHostsFile;

  // Closes any open tunnel, then connects, checks the host key, logs on,
  // takes the first free local port from LocalPort on (LocalPort keeps it)
  // and starts forwarding. Throws ECorvaneError on failure, leaving it closed.
  void Open() override;
  // Stops forwarding: local clients are cut off and the session is closed.
  void Close() override;
  // True from a successful Open until Close or until the server ends the
  // session.
  bool IsActive() const override;

  // The question for a host key seen for the first time.
  static std::string HostKeyQuestion(const std::string& fingerprint, int bits);

 protected:
  // Whether an unknown host key may be put to the user: only the interactive
  // run has someone to ask.
  virtual bool CanAskUser() const;

 private:
  class TPump;
  std::unique_ptr<TPump> pump_;
};

// Makes new database logons use TSSHConnection for their tunnel (start-up).
// Without SSH support in the build it leaves the stand-in that cannot open.
void InstallSSHConnection();

}  // namespace corvane
