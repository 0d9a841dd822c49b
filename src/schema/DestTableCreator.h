// Creates the destination table of a wizard from its source: a source table
// is mapped to the destination kind and offered in the create-table dialog;
// a query's result columns are offered with proposed types.
#pragma once

#include <memory>
#include <string>

#include "app/StringList.h"
#include "schema/CreateTableCommand.h"
#include "schema/TableCreateHelper.h"

namespace corvane {

class TDBDictionary;
class TDBObjectFactory;
class TSqlExecutor;
class TTableCreator;

// What table creation needs to know about a wizard's source; the source
// options of the session model provide it.
class ICreateTableSource {
 public:
  virtual ~ICreateTableSource() = default;
  // True for a query source, false for a table or view.
  virtual bool IsQuerySource() const = 0;
  // The source database kind ("Oracle").
  virtual std::string SourceDBType() const = 0;
  // Table sources: the schema and the table.
  virtual std::string SourceSchemaName() const = 0;
  virtual std::string SourceTableName() const = 0;
  // Query sources: the item name (the proposed table name), and the result
  // columns as name = field data type name ("ftString"), after preparing the
  // field structure.
  virtual std::string ItemName() const = 0;
  virtual TStringList PrepareFieldDataTypeNames() = 0;
};

class TDestTableCreator {
 public:
  // For the process-wide destination factory.
  TDestTableCreator();
  // destFactory: the destination database object factory (not owned); its
  // dictionary, executor and kind are used. sourceDictionary: the dictionary
  // source tables are read from (not owned; null for the process-wide source
  // factory's). dialog: null for the installed one.
  TDestTableCreator(TDBObjectFactory& destFactory, TDBDictionary* sourceDictionary,
                    std::unique_ptr<ICreateTableDialog> dialog = nullptr);
  ~TDestTableCreator();

  void SetSourceOptions(ICreateTableSource* source) { source_ = source; }
  void SetDestSchema(const std::string& schema) { destSchema_ = schema; }
  const std::string& DestSchema() const { return destSchema_; }

  // Shows the dialog for the source; true when a table was created.
  bool Execute();
  std::string GetCreatedTableName() const { return command_->GetCreatedTableName(); }

  TTableCreator& TableCreator() const { return *creator_; }

 private:
  std::string destDBType_;
  std::string destSchema_;
  ICreateTableSource* source_ = nullptr;
  TDBDictionary* sourceDictionary_ = nullptr;
  std::unique_ptr<TCreateTableCommand> command_;
  TSqlExecutor* executor_ = nullptr;
  std::unique_ptr<TTableCreator> creator_;
  std::unique_ptr<TTableCreateHelper> helper_;
};

}  // namespace corvane
