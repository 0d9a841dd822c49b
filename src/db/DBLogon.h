// TDBLogon: everything needed to log on to one database kind: the access
// layer connection and provider component, the SSH tunnel, the logon option
// and (created when first asked for) the logon dialog. Unattended runs log on
// from a session file section or the command line; the dialog does the rest.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/StringList.h"

namespace corvane {

class TConnection;
class TDBLogonForm;
class TDBLogonOption;
class TSSHTunnel;
class TUniProvider;

class TDBLogon {
 public:
  explicit TDBLogon(const std::string& kind);
  ~TDBLogon();
  TDBLogon(const TDBLogon&) = delete;
  TDBLogon& operator=(const TDBLogon&) = delete;

  const std::string& DBType() const { return dbType_; }
  TConnection& Connection() const { return *connection_; }
  TSSHTunnel& SSHTunnel() const { return *tunnel_; }
  TDBLogonOption& GetLogonOption() const { return *option_; }
  // The kind's logon dialog bound to the connection; created through the class
  // registry on first use (only the user interface registers dialogs).
  TDBLogonForm& GetLogonForm();

  // The per-kind parts of a logon, made through the class registry. Objects
  // made by name must be of the expected base class ("Cast Error: ..."
  // otherwise); unknown names raise "Can not find class type: <name>".
  static std::unique_ptr<TConnection> CreateConnection(const std::string& kind);
  static std::unique_ptr<TDBLogonOption> CreateDBLogonOption(const std::string& kind);
  static std::unique_ptr<TDBLogonForm> CreateLogonForm(const std::string& kind);

  // The probe statement of a provider's dialect, asked for on each
  // CheckConnection; may raise. Set by whoever knows the dialect helpers;
  // without it the check uses the connected state.
  void SetProbeSqlOf(std::function<std::string(const std::string& providerName)> probeSqlOf) {
    probeSqlOf_ = std::move(probeSqlOf);
  }

  // Logs on with the settings of a file section ("SourceDB", "TargetDB"),
  // through the SSH tunnel when the section says so. Raises
  // "Can not via ini login database <db>. <reason>" on failure.
  bool LogonByFile(const std::string& fileName, const std::string& section);
  // Logs on with the command line's name=value parameters. Raises
  // "Can not via cmd login database <db>. <reason>" on failure.
  bool LogonByCmdLine(const TStringList& params);
  // Closes the connection, then the tunnel.
  void Logoff();
  bool IsConnected() const;
  // Whether the connection still works: the dialect's probe statement (or the
  // connected state when it has none). A dead connection is reopened; when
  // that fails the user is shown why. Never raises.
  bool CheckConnection();
  // The option's description of the connection (the remembered-logon name).
  std::string GetDescription() const;

 private:
  std::string dbType_;
  std::unique_ptr<TUniProvider> provider_;
  std::unique_ptr<TConnection> connection_;
  std::unique_ptr<TSSHTunnel> tunnel_;
  std::unique_ptr<TDBLogonForm> dialog_;
  std::unique_ptr<TDBLogonOption> option_;
  std::function<std::string(const std::string& providerName)> probeSqlOf_;
};

// Opens the tunnel and points the connection at its local end; the logon
// dialogs and unattended logons both connect through here. The tunnel forwards
// to the connection's port; without one, a server text host:port:service
// carries the port (the Oracle listener's 1521 when it is left empty) and the
// text keeps its service. With no database port at all the tunnel is asked
// for port 0, which it refuses ("The SSH tunnel has no database port to
// forward to.").
void RouteThroughTunnel(TConnection& connection, TSSHTunnel& tunnel);

}  // namespace corvane
