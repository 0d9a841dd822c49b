// Where an Oracle logon goes: the connect target text (host:port:name,
// EZConnect host:port/service, a connect descriptor, or a net service alias
// from tnsnames.ora) resolved into the addresses to try and the service name
// or SID to ask for, and the connect descriptor sent to the listener.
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
};

// One connect description: addresses tried in order, then what to ask for.
struct TOracleDescription {
  std::vector<TOracleAddress> Addresses;
  std::string ServiceName;
  std::string Sid;
  std::string InstanceName;
  std::string Server;  // DEDICATED, SHARED, POOLED, or empty
  int Sdu = 0;         // 0: the client's default
};

struct TOracleConnectTarget {
  std::vector<TOracleDescription> Descriptions;
  // host:port:name form: the name was taken as a service name and may be
  // tried as a SID when the listener does not know the service.
  bool NameMayBeSid = false;
  // Where the alias came from, for messages ("" unless an alias was used).
  std::string TnsFile;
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
