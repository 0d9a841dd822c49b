// The providers compiled into the program. Each provider adds one call here.
#include "db/access/Provider.h"
#include "db/access/oracle/OracleProvider.h"
#include "db/access/sqlite/SqliteProvider.h"

namespace corvane {

void RegisterBuiltinProviders() {
  static const bool done = [] {
    RegisterSqliteProvider();
    RegisterOracleProvider();
    return true;
  }();
  (void)done;
}

}  // namespace corvane
