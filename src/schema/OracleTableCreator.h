// The Oracle table creator: 30-character upper-case names, Oracle's type
// choices and DEFAULT clauses; no auto-increment columns.
#pragma once

#include "schema/TableCreator.h"

namespace corvane {

class TOracleTableCreator : public TTableCreator {
 public:
  TOracleTableCreator();
  std::string ClassName() const override { return "TOracleTableCreator"; }

  int MaxTableNameLength() const override { return 30; }
  int MaxFieldNameLength() const override { return 30; }
  std::string NormalizeNameCase(const std::string& name) const override;

 protected:
  std::unique_ptr<TDBHelper> CreateDBHelper() const override;
  // "date" columns default to sysdate and timestamps to CURRENT_TIMESTAMP;
  // number(1) takes true/false as 1/0 and numbers as they are; any other
  // default goes in as a string literal.
  std::string GetDefaultClause() const override;
  std::string GetAutoIncrementClause() const override { return ""; }
  bool KeepIndexNames() const override { return false; }
  void InitDataTypes() override;
  void InitLobTypes() override;
};

}  // namespace corvane
