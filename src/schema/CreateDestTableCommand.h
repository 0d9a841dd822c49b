// Unattended creation of destination tables (many-to-many sessions): a
// source table is mapped to the destination kind and created without a
// dialog; its indexes are built later, once its rows are loaded.
#pragma once

#include <memory>
#include <string>

#include "app/StringList.h"
#include "schema/TableInfo.h"

namespace corvane {

class TDBDictionary;
class TDBObjectFactory;
class TSqlExecutor;
class TTableCreator;

class TCreateDestTableCommand {
 public:
  // destFactory: its kind, executor and table creator are used (not owned).
  // sourceDictionary: where source tables are read from (not owned; null for
  // the process-wide source factory's).
  explicit TCreateDestTableCommand(TDBObjectFactory& destFactory,
                                   TDBDictionary* sourceDictionary = nullptr);
  ~TCreateDestTableCommand();

  // Maps the source table and creates the table without its indexes; returns
  // the name the table was created under.
  std::string CreateFromSourceTable(const std::string& sourceKind, const std::string& sourceSchema,
                                    const std::string& destTable, const std::string& destSchema,
                                    const std::string& destKind, const std::string& sourceTable);
  // Builds the indexes of the table created last (call after loading its rows).
  void CreateIndexes();
  // Creates a table with cleaned names from name=type lines (a line without
  // "=" is a name with the creator's default type), indexes included;
  // returns the cleaned table name.
  std::string CreateFromFieldList(const std::string& destSchema, const std::string& tableName,
                                  const TStringList& fields);

  TTableCreator& TableCreator() const { return *creator_; }

 private:
  TSqlExecutor* executor_ = nullptr;
  TDBDictionary* sourceDictionary_ = nullptr;
  std::unique_ptr<TTableCreator> creator_;
  // The table the creator's statements were built for.
  std::unique_ptr<TTableInfo> tableInfo_;
};

}  // namespace corvane
