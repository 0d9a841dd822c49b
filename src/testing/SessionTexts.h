// Test support: the session file texts the process-level tests run, for the
// Oracle test server and an SQLite file.
#pragma once

#include <string>

namespace corvane::testing {

// A table-to-table [Load] section from SCOTT.<source> to <dest>; `extra` is
// appended as it is (more keys of the section, or more sections).
inline std::string TableSession(const std::string& source, const std::string& dest,
                                const std::string& loadType = "0", const std::string& extra = "") {
  return "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceSchema=SCOTT\nSourceTable=" +
         source + "\nMapColumns=0\nDestSchema=\nDestTable=" + dest + "\nLoadType=" + loadType + "\n" + extra;
}

// The logon sections: scott/tiger on the test server at `oraclePort`
// (service FREEPDB1, password in clear) and the SQLite file `dbFile`.
inline std::string LogonSections(const std::string& dbFile, int oraclePort,
                                 const std::string& password = "tiger") {
  return "[SourceDB]\nUsername=scott\nPassword=" + password +
         "\nPasswordEncrypted=0\nProtocol=TCP/IP Connect\nServer=127.0.0.1\nPort=" + std::to_string(oraclePort) +
         "\nDatabase=FREEPDB1\n[TargetDB]\nDatabase=" + dbFile + "\n";
}

}  // namespace corvane::testing
