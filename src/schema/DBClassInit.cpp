// Class registration of the database kinds.
#include "schema/DBClassInit.h"

#include "app/RttiUtil.h"
#include "db/OracleDBLogonOption.h"
#include "db/SqliteDBLogonOption.h"
#include "db/UniProvider.h"
#include "schema/OracleDBDictionary.h"
#include "schema/OracleDBHelper.h"
#include "schema/OracleTableCreator.h"
#include "schema/SqliteDBDictionary.h"
#include "schema/SqliteDBHelper.h"
#include "schema/SqliteTableCreator.h"

namespace corvane {

// Each call binds a class to a composed name so that it can later be created from that name. The
// provider component uses ProviderComponentClassName; the other four use QualifiedClassName.
void RegisterOracleDBClasses() {
  TRttiUtil::RegisterClass<TOracleUniProvider>(ProviderComponentClassName("Oracle"));
  TRttiUtil::RegisterClass<TOracleDBLogonOption>(QualifiedClassName("OracleDBLogonOption"));
  TRttiUtil::RegisterClass<TOracleTableCreator>(QualifiedClassName("OracleTableCreator"));
  TRttiUtil::RegisterClass<TOracleDBHelper>(QualifiedClassName("OracleDBHelper"));
  TRttiUtil::RegisterClass<TOracleDBDictionary>(QualifiedClassName("OracleDBDictionary"));
}

// These are the same five roles as for Oracle, under the SQLite names. Lookups must build their
// names with the same helpers and kind text, or they will not find these entries.
void RegisterSqliteDBClasses() {
  TRttiUtil::RegisterClass<TSQLiteUniProvider>(ProviderComponentClassName("Sqlite"));
  TRttiUtil::RegisterClass<TSqliteDBLogonOption>(QualifiedClassName("SqliteDBLogonOption"));
  TRttiUtil::RegisterClass<TSqliteTableCreator>(QualifiedClassName("SqliteTableCreator"));
  TRttiUtil::RegisterClass<TSqliteDBHelper>(QualifiedClassName("SqliteDBHelper"));
  TRttiUtil::RegisterClass<TSqliteDBDictionary>(QualifiedClassName("SqliteDBDictionary"));
}

}  // namespace corvane
