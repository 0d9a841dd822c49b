// Column type mapping between database kinds for tables created from a source
// table: a source type text ("number(10,2)") goes to a common type
// ("decimal") and on to the destination's type text ("numeric(10,2)").
// Tables exist for Oracle and SQLite, each in both roles.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/StringList.h"

namespace corvane {

class TDBHelper;

class TDBFieldTypeMap {
 public:
  // One table: name -> value, looked up ignoring letter case.
  using TTypeTable = std::vector<std::pair<std::string, std::string>>;

  TDBFieldTypeMap();
  ~TDBFieldTypeMap();
  TDBFieldTypeMap(const TDBFieldTypeMap&) = delete;
  TDBFieldTypeMap& operator=(const TDBFieldTypeMap&) = delete;

  // Remembers the kind and selects its source table; a kind without a table
  // leaves the previous selection.
  void SetSourceDBType(const std::string& kind);
  // The same for the destination table; also replaces the dialect helper by
  // the one of the kind.
  void SetDestDBType(const std::string& kind);

  const std::string& SourceDBType() const { return sourceDBType_; }
  const std::string& DestDBType() const { return destDBType_; }

  // name=type lines in source terms to a new list in destination terms. Two
  // spellings of the same kind ("Sqlite", "SQLite") count as the same kind.
  // With the column names given, a name that contains "=" keeps its type.
  TStringList MapFieldTypes(const TStringList& fieldTypes,
                            const TStringList& fieldNames = TStringList()) const;

  // One source type text to the destination's type text; "" when either
  // table is missing.
  std::string ConvertType(const std::string& typeText) const;

  // The type name without its size part, trimmed and lower-cased:
  // "NUMBER(10,2)" -> "number"; "varchar(max)" stays whole.
  static std::string BaseTypeName(std::string_view typeText);

  // Size defaults and limits of the destination: bare character types get
  // "(255)", a non-numeric varchar size becomes 255, and for Oracle a varchar
  // above 2000 becomes a large-object type.
  std::string ApplySizeRules(const std::string& typeText) const;

  // Rules for a copy between databases of the same kind.
  void AdjustSameKindTypes(TStringList& fieldTypes,
                           const TStringList& fieldNames = TStringList()) const;

 private:
  static const std::string* Find(const TTypeTable* table, std::string_view name);

  std::string sourceDBType_;
  std::string sourceKind_;  // lower-cased normalized form
  std::string destDBType_;
  std::string destKind_;
  const TTypeTable* sourceTable_ = nullptr;
  const TTypeTable* destTable_ = nullptr;
  std::unique_ptr<TDBHelper> destHelper_;
};

}  // namespace corvane
