// What the program can learn about an installed Oracle client: its home
// folder and TNS_ADMIN (from the environment), the net service aliases of its
// tnsnames.ora and whether SQL*Loader is there. Used by the Oracle logon
// dialog and the Oracle dialect helper; none of it is needed to connect
// directly over TCP/IP.
#pragma once

#include <string>
#include <string_view>

#include "app/StringList.h"

namespace corvane {

// $ORACLE_HOME and $TNS_ADMIN; "" when unset.
std::string GetOracleHome();
std::string GetTnsAdmin();

// True when the Oracle home is known and holds bin/sqlldr.
bool SqlLoaderExists();

// Replaces the list with the aliases of the client's tnsnames.ora. Without an
// Oracle home the list stays as it is; a missing or unreadable file gives an
// empty list.
void GetTnsAliases(TStringList& list);

// The tnsnames.ora to read: TNS_ADMIN's, else the home's network/admin, else
// its net80/admin; the first that exists. "" when none does.
std::string FindTnsNamesFile(const std::string& oracleHome, const std::string& tnsAdmin);

// The aliases defined at the top level of a tnsnames.ora text, in file order:
// "PROD.WORLD = (...)" gives PROD, "SALES.EAST = (...)" SALES.EAST and
// "DB-1 = (...)" DB-1. Lines starting with "#" are left out, and a leading
// byte-order mark. The list is emptied first.
void ParseTnsAliases(std::string_view text, TStringList& list);

}  // namespace corvane
