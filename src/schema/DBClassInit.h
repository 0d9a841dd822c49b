// Start-up registration of each database kind's classes with the class
// registry, under their composed names ("USqliteDBHelper.TSqliteDBHelper").
// Called once, before anything is created by name. The user interface
// registers the logon dialogs itself.
#pragma once

namespace corvane {

// The Oracle provider component, logon option, table creator, dialect helper
// and dictionary.
void RegisterOracleDBClasses();
// The same for SQLite.
void RegisterSqliteDBClasses();

}  // namespace corvane
