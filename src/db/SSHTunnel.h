// The SSH tunnel a database logon may open before it connects: a local port
// forwarded through an SSH server to the database port. Every logon owns one
// tunnel object whether or not it is used. The SSH client itself plugs in
// through SetSSHTunnelFactory; without one, opening a tunnel fails with a
// clear message and everything else works.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace corvane {

class TSSHTunnel {
 public:
  virtual ~TSSHTunnel() = default;

  std::string Host;      // SSH server; also the host the tunnel forwards to
  int HostPort = 0;      // SSH server port
  std::string UserName;  // SSH user
  std::string Password;  // SSH password, or the key file's passphrase (plain in memory)
  std::string KeyFile;   // private key file; when set, public-key authentication
  int LocalPort = 4217;  // local listening port
  int DestPort = 0;      // database port on Host, set before each Open

  // Connects and starts forwarding LocalPort to Host:DestPort. Throws on failure.
  virtual void Open();
  virtual void Close() {}
  virtual bool IsActive() const { return false; }
};

using TSSHTunnelFactory = std::function<std::unique_ptr<TSSHTunnel>()>;

// The tunnel implementation new logons get; an empty factory restores the
// built-in one, which cannot open.
void SetSSHTunnelFactory(TSSHTunnelFactory factory);
std::unique_ptr<TSSHTunnel> CreateSSHTunnel();

}  // namespace corvane
