// Column types for tables created from a query: only the field data type of
// each result column is known, so it alone chooses the destination type text.
// Keys are field data type names lower-cased without "ft" ("widestring").
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "db/access/FieldType.h"

namespace corvane {

class TDelphiFieldTypeMap {
 public:
  using TTypeTable = std::vector<std::pair<std::string, std::string>>;

  // Remembers the kind and selects its table; a kind without a table selects
  // none.
  void SetDBType(const std::string& kind);
  const std::string& DBType() const { return dbType_; }

  // The destination type text for a field data type name ("ftWideString");
  // "" when no table is selected. Strings take the configured default field
  // type when one is set; names without an entry map like "unknown".
  std::string MapDelphiType(const std::string& fieldTypeName) const;
  std::string MapDelphiType(TFieldType fieldType) const;

 private:
  std::string dbType_;
  const TTypeTable* table_ = nullptr;
};

}  // namespace corvane
