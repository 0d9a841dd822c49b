// Turns the description of a source table into the description of a new
// destination table: column types rewritten for the destination kind,
// default values cleaned up, keys and indexes adjusted. The table creator
// then makes DDL of the result.
#pragma once

#include <memory>
#include <string>

#include "schema/DBFieldTypeMap.h"
#include "schema/TableInfo.h"

namespace corvane {

class TDBDictionary;

class TTableInfoMapper {
 public:
  TTableInfoMapper();
  ~TTableInfoMapper();

  // The dictionary source tables are read from; when none is set, the one of
  // the process-wide source database object factory. Not owned.
  void SetSourceDictionary(TDBDictionary* dictionary) { sourceDictionary_ = dictionary; }

  // Reads the source table through the source dictionary and maps it. Kinds
  // may be given as kind names ("Sqlite") or provider names ("SQLite").
  std::unique_ptr<TTableInfo> Map(const std::string& sourceKind, const std::string& sourceSchema,
                                  const std::string& sourceTable, const std::string& destKind,
                                  const std::string& destSchema, const std::string& destTable);

  // Maps a table already read; info becomes the destination table.
  void MapTableInfo(TTableInfo& info, const std::string& sourceKind, const std::string& destKind,
                    const std::string& destSchema, const std::string& destTable);

  // A default value as the database reports it reduced to its plain text:
  // "'abc'" -> abc, "(0)" -> 0, "N'x'" -> x, "to_date('2001-01-01', ...)" ->
  // 2001-01-01. A function of the moment keeps its name ("systimestamp(6)"
  // -> systimestamp).
  static std::string SimplifyDefaultValue(const std::string& value);

 private:
  void SetKinds(const std::string& sourceKind, const std::string& destKind);
  bool KindsDiffer() const { return sourceKindKey_ != destKindKey_; }
  void ConvertDefaultValuesBySourceDBType(TTableInfo& info) const;
  void AdjustTypesByDest(TTableInfo& info) const;
  void ConvertDefaultValuesByDestDBType(TTableInfo& info) const;
  void AdjustIndexesByDest(TTableInfo& info) const;

  std::string sourceKind_;
  std::string sourceKindKey_;  // lower-cased normalized form
  std::string destKind_;
  std::string destKindKey_;
  TDBFieldTypeMap typeMap_;
  TDBDictionary* sourceDictionary_ = nullptr;
};

}  // namespace corvane
