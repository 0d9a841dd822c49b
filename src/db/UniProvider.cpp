// Provider components and their class names.
#include "db/UniProvider.h"

#include "app/RttiUtil.h"
#include "db/access/Provider.h"

namespace corvane {

// Every provider component registers all built-in providers, not just its own.
TUniProvider::TUniProvider() { RegisterBuiltinProviders(); }

std::string ProviderComponentClassName(const std::string& kind) {
  // A normalized kind outside the four, say "Oracle", passes through unchanged, giving
  // "OracleUniProvider.TOracleUniProvider".
  std::string n = NormalizeDBType(kind);
  std::string p = n == "Postgres" ? "PostgreSQL"
                  : n == "Mysql"  ? "MySQL"
                  : n == "MsSql"  ? "SQLServer"
                  : n == "Sqlite" ? "SQLite"
                                  : n;
  return p + "UniProvider.T" + p + "UniProvider";
}

}  // namespace corvane
