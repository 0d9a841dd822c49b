// The Oracle logon settings: user, password, and either a net service alias
// reached through an Oracle client ("OCI Connect") or host, port and service
// name reached directly ("TCP/IP Connect"), plus the connect mode, and for
// TLS (TCPS) the wallet folder and the password of its key.
#pragma once

#include "db/DBLogonOption.h"

namespace corvane {

inline constexpr const char* kOciConnect = "OCI Connect";
inline constexpr const char* kTcpIpConnect = "TCP/IP Connect";

// The environment variable an unattended run takes the Oracle password from.
inline constexpr const char* kOraclePasswordVariable = "CORVANE_ORACLE_PASSWORD";

// The password a password file holds: its first line, without the line end.
// EConfigError naming the file when it cannot be read.
std::string ReadPasswordFile(const std::string& fileName);

class TOracleDBLogonOption : public TDBLogonOption {
 public:
  std::string ClassName() const override { return "TOracleDBLogonOption"; }

  std::string Username;
  std::string Protocol;  // kOciConnect, kTcpIpConnect or "" when never set
  std::string Server;
  std::string Port;
  // The alias (OCI) or SID/service name (TCP/IP); from the command line also
  // a whole host:port:service text.
  std::string Database;
  // "Normal", "SYSDBA", "SYSOPER" in any letter case.
  std::string Mode;
  // TCP/IP Connect over TLS: the server text becomes
  // tcps://Server:Port/Database.
  bool UseTls = false;
  // The folder holding ewallet.pem, for any route (an alias's own
  // descriptor or sqlnet.ora may name another, which wins); "" for none.
  std::string WalletFolder;
  // The password of an encrypted key in the wallet (plain in memory,
  // scrambled wherever it is stored, never logged).
  std::string WalletPassword;

  std::string DBTypeName() const override { return "Oracle"; }
  bool Validate() override;
  // oracle_username/username, oracle_password/password,
  // oracle_database/database, oracle_mode (lower-cased)/mode,
  // oracle_unicode (lower-cased)/unicode; values trimmed. Without a password
  // argument the password is the first line of the file named by
  // oracle_password_file (EConfigError when it cannot be read), else the
  // environment variable CORVANE_ORACLE_PASSWORD: neither shows in the
  // process list as an argument does. oracle_wallet names the wallet
  // folder, oracle_wallet_password the password of its key.
  void LoadFromCmdLine(const TStringList& params) override;
  std::string GetCmdLineParams() const override;
  void LoadFromConnection(TConnection& connection) override;
  void ApplyToConnection(TConnection& connection) override;

  // Server:Port:Database for a direct connection (tcps://Server:Port/Database
  // with UseTls), else the alias.
  std::string ServerString() const;
  // The connection's server text: Database itself when it is a whole
  // host:port:service text (two or more ":"), else ServerString.
  std::string ConnectionServer() const;
  // A connection's server text back into Protocol, Server, Port, Database
  // (and UseTls for a tcps:// text).
  void ParseServer(const std::string& text);

 protected:
  void LoadOwnRegistryValues(const TSettingsData& data, const std::string& key) override;
  void SaveOwnRegistryValues(TSettingsData& data, const std::string& key) override;
  void LoadOwnFileValues(const TIniFile& ini, const std::string& section) override;
  void SaveOwnFileValues(TIniFile& ini, const std::string& section) override;
};

}  // namespace corvane
