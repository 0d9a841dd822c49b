// The Oracle provider: Oracle databases through this program's own client of
// Oracle's network protocol (no Oracle software needed), registered under the
// provider name "Oracle".
//
// Connection settings: Server is the connect target: "host:port:name" (the
// name is tried as a service name, then as a SID), EZConnect
// "host[:port]/service", a connect descriptor "(DESCRIPTION=...)", or a net
// service alias from tnsnames.ora ($TNS_ADMIN, else
// $ORACLE_HOME/network/admin). A bare host with Port and Database set means
// host:Port:Database; an empty Server takes the target from Database.
// UserName and Password log on.
// Provider options read:
//   "ConnectMode"        "cmSysDBA", "cmSysOper" or "cmNormal" (the default).
//   "ConnectionTimeout"  seconds for the whole logon: TCP connect, listener,
//                        negotiation and authentication together (default 20).
//   "CommandTimeout"     seconds each call may take until its answer is in; 0
//                        (the default) waits as long as it takes, or until
//                        a Stop.
//   "UseUnicode"         "True": character columns report ftWideString,
//                        ftFixedWideChar and ftWideMemo.
//   "WalletFolder"       the folder of a PEM wallet (ewallet.pem) for TLS
//                        routes that name none themselves.
//   "WalletPassword"     the password of an encrypted key in that wallet.
//   "Direct", "CharLength" accepted; this client always speaks to the server
//                        directly and reads character data as UTF-8.
#pragma once

#include "db/access/FieldType.h"
#include "db/access/oracle/OracleCursor.h"

namespace corvane {

inline constexpr const char* kOracleProviderName = "Oracle";

// Registers the provider with TProviderRegistry. Idempotent.
void RegisterOracleProvider();

// The field data type of a described column (the table in OracleProvider.cpp).
TFieldType OracleFieldType(const TOracleColumn& column, bool useUnicode);

// The connect target the settings name (see above).
std::string OracleTargetFromSettings(const std::string& server, int port, const std::string& database);

}  // namespace corvane
