// The SQLite table creator: SQLite's type choices, quoted DEFAULT literals
// (moment functions become CURRENT_TIMESTAMP or CURRENT_DATE) and
// "PRIMARY KEY AUTOINCREMENT" columns.
#pragma once

#include "schema/TableCreator.h"

namespace corvane {

class TSqliteTableCreator : public TTableCreator {
 public:
  TSqliteTableCreator();
  std::string ClassName() const override { return "TSqliteTableCreator"; }

  bool SupportsAutoIncrement() const override { return true; }

 protected:
  std::unique_ptr<TDBHelper> CreateDBHelper() const override;
  std::string GetDefaultClause() const override;
  std::string GetAutoIncrementClause() const override { return " PRIMARY KEY AUTOINCREMENT"; }
  bool KeepIndexNames() const override { return false; }
  void InitDataTypes() override;
  void InitLobTypes() override;
};

}  // namespace corvane
