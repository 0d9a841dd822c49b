// Provider components: creating one makes its database provider available to
// connections. A logon creates its kind's component by class name
// ("SQLiteUniProvider.TSQLiteUniProvider") and keeps it for its lifetime.
#pragma once

#include <string>

#include "app/Object.h"

namespace corvane {

class TUniProvider : public TObject {
 public:
  std::string ClassName() const override { return "TUniProvider"; }
  // The provider name connections use ("SQLite", "Oracle").
  virtual std::string ProviderName() const = 0;

 protected:
  // Registers the providers built into the program (idempotent).
  TUniProvider();
};

class TOracleUniProvider : public TUniProvider {
 public:
  std::string ClassName() const override { return "TOracleUniProvider"; }
  std::string ProviderName() const override { return "Oracle"; }
};

class TSQLiteUniProvider : public TUniProvider {
 public:
  std::string ClassName() const override { return "TSQLiteUniProvider"; }
  std::string ProviderName() const override { return "SQLite"; }
};

// "T" + P + "UniProvider" in unit P + "UniProvider", P from the kind:
// "Postgres" -> "PostgreSQL", "Mysql" -> "MySQL", "MsSql" -> "SQLServer",
// "Sqlite" -> "SQLite", others unchanged. Gives "SQLiteUniProvider.TSQLiteUniProvider".
std::string ProviderComponentClassName(const std::string& kind);

}  // namespace corvane
