// TDBLogon: everything needed to log on to one database kind: the access
// layer connection and provider component, the SSH tunnel, the logon option
// and (created when first asked for) the logon dialog. Unattended runs log on
// from a session file section or the command line; the dialog does the rest.
#pragma once

#include <memory>
#include <string>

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
  // Points the connection at the tunnel's local end.
  void RouteThroughTunnel();

  std::string dbType_;
  std::unique_ptr<TUniProvider> provider_;
  std::unique_ptr<TConnection> connection_;
  std::unique_ptr<TSSHTunnel> tunnel_;
  std::unique_ptr<TDBLogonForm> dialog_;
  std::unique_ptr<TDBLogonOption> option_;
};

}  // namespace corvane
