// The metadata kinds of Metadata.h answered from SQLite's catalogue
// (sqlite_master and the table_info, index_list and index_xinfo pragmas).
// Internal tables ("sqlite_sequence", "sqlite_stat1", ...) are never listed.
#pragma once

#include <string_view>

#include "app/StringList.h"
#include "db/access/Metadata.h"

namespace corvane {

class TSqliteDatabase;

// TABLE_SCHEMA names an attached database ("main" when empty; an unknown
// one gives no rows); TABLE_CATALOG is not used.
TMetadataTable ReadSqliteMetadata(const TSqliteDatabase& db, std::string_view kind,
                                  const TStringList& restrictions);

}  // namespace corvane
