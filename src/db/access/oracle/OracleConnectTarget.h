// Where an Oracle logon goes: the connect target text (host:port:name,
// EZConnect [tcps://]host:port/service, a connect descriptor, or a net
// service alias from tnsnames.ora) resolved into the addresses to try, each
// over TCP or TLS (TCPS), the service name or SID to ask for, the TLS
// settings (wallet, server certificate name) from the descriptor and
// sqlnet.ora, and the connect descriptor sent to the listener.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// One node of Oracle's name-value syntax "(NAME=value)" or
// "(NAME=(CHILD=...)(CHILD=...))". Names keep their spelling; lookups ignore
// case.
struct TOracleNvNode {
  std::string Name;
  std::string Value;  // atom value; empty when the node has children
  std::vector<TOracleNvNode> Children;

  const TOracleNvNode* Child(std::string_view name) const;
  // Value of the first descendant path ("CONNECT_DATA/SERVICE_NAME"); "" when absent.
  std::string Find(std::string_view path) const;
};

// Parses one "(...)" node starting at `text` (leading blanks allowed); on
// success stores the node and the number of characters consumed.
bool ParseOracleNv(std::string_view text, TOracleNvNode* node, size_t* consumed);

struct TOracleAddress {
  std::string Host;
  int Port = 1521;
  bool Tls = false;  // PROTOCOL=TCPS
};

// TLS settings as a descriptor, an EZConnect text or sqlnet.ora gives them;
// empty texts are not given.
struct TOracleSecurity {
  std::string WalletFolder;   // MY_WALLET_DIRECTORY, WALLET_LOCATION
  std::string ServerDnMatch;  // SSL_SERVER_DN_MATCH as written
  std::string ServerCertDn;   // SSL_SERVER_CERT_DN
  // Where the wallet folder was given, for messages.
  std::string WalletSource;
};

// SSL_SERVER_DN_MATCH's value: "no", "off", "false" and "0" turn the check
// off; anything else, and no value, keeps it on.
bool OracleDnMatchOn(const std::string& value);

// One connect description: addresses tried in order, then what to ask for.
struct TOracleDescription {
  std::vector<TOracleAddress> Addresses;
  std::string ServiceName;
  std::string Sid;
  std::string InstanceName;
  std::string Server;  // DEDICATED, SHARED, POOLED, or empty
  int Sdu = 0;         // 0: the client's default
  TOracleSecurity Security;
};

struct TOracleConnectTarget {
  std::vector<TOracleDescription> Descriptions;
  // host:port:name form: the name was taken as a service name and may be
  // tried as a SID when the listener does not know the service.
  bool NameMayBeSid = false;
  // Where the alias came from, for messages ("" unless an alias was used).
  std::string TnsFile;
  // sqlnet.ora's TLS settings, under the descriptions' own.
  TOracleSecurity NetSecurity;
  // The folder of tnsnames.ora (or of sqlnet.ora), where a wallet is looked
  // for last ("" when neither was found).
  std::string ConfigFolder;
};

// Where tnsnames.ora is looked for: TNS_ADMIN first, then ORACLE_HOME's
// network/admin folder.
struct TOracleNamesEnv {
  std::string TnsAdmin;
  std::string OracleHome;
  static TOracleNamesEnv FromEnvironment();
};

// Resolves a connect target. Throws EDatabaseError with a message naming the
// problem: unknown alias (and the file searched), no tnsnames.ora, malformed
// text, characters that cannot go into a connect descriptor.
TOracleConnectTarget ResolveOracleConnectTarget(std::string_view text, const TOracleNamesEnv& env);

// The tnsnames.ora file that would be used ("" when there is none).
std::string FindTnsNamesFile(const TOracleNamesEnv& env);
// The same for sqlnet.ora.
std::string FindSqlNetFile(const TOracleNamesEnv& env);
// The TLS settings of a sqlnet.ora text: WALLET_LOCATION's DIRECTORY (or
// MY_WALLET_DIRECTORY), SSL_SERVER_DN_MATCH, SSL_SERVER_CERT_DN. A relative
// folder is taken from the file's folder, "?" stands for ORACLE_HOME.
TOracleSecurity ReadOracleSqlNet(const std::string& text, const std::string& fileFolder,
                                 const std::string& oracleHome);

// The TLS options for one description: its own settings first, then the
// wallet folder given with the logon, then sqlnet.ora, then a wallet in the
// folder of tnsnames.ora.
struct TOracleTlsOptions;
TOracleTlsOptions OracleTlsOptionsFor(const TOracleConnectTarget& target, const TOracleDescription& description,
                                      const std::string& logonWalletFolder, const std::string& walletPassword);

// Who is connecting, for the listener's records.
struct TOracleClientIdentity {
  std::string Program = "corvane";
  std::string Host;
  std::string User;
  static TOracleClientIdentity FromSystem();
};

// The connect descriptor sent in the CONNECT packet for one address.
std::string BuildOracleConnectData(const TOracleDescription& description, const TOracleAddress& address,
                                   bool useSid, const TOracleClientIdentity& identity);

}  // namespace corvane
