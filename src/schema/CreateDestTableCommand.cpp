// Unattended destination table creation.
#include "schema/CreateDestTableCommand.h"

#include "db/UniSqlExecutor.h"
#include "schema/DBObjectFactory.h"
#include "schema/TableCreator.h"
#include "schema/TableInfoMapper.h"

namespace corvane {

// The creator is made for the destination's kind and given the destination's executor, so every
// statement it builds runs against the destination.
TCreateDestTableCommand::TCreateDestTableCommand(TDBObjectFactory& destFactory,
                                                 TDBDictionary* sourceDictionary)
    : executor_(&destFactory.GetSqlExecutor()),
      sourceDictionary_(sourceDictionary),
      creator_(TDBObjectFactory::CreateTableCreator(destFactory.GetDBType())) {
  creator_->SetSqlExecutor(executor_);
}

TCreateDestTableCommand::~TCreateDestTableCommand() = default;

std::string TCreateDestTableCommand::CreateFromSourceTable(
    const std::string& sourceKind, const std::string& sourceSchema, const std::string& destTable,
    const std::string& destSchema, const std::string& destKind, const std::string& sourceTable) {
  // Reads the source table through sourceDictionary_; note that Map takes its arguments in a
  // different order from this method's.
  TTableInfoMapper mapper;
  mapper.SetSourceDictionary(sourceDictionary_);
  tableInfo_ = mapper.Map(sourceKind, sourceSchema, sourceTable, destKind, destSchema, destTable);
  // tableInfo_ owns the mapped info beyond this call, because CreateIndexes later drives the same
  // creator, which still points at it.
  creator_->SetTableInfo(tableInfo_.get());
  // Table only; the indexes wait for CreateIndexes, after the rows are loaded.
  creator_->CreateTableOnly();
  return tableInfo_->TableName;
}

void TCreateDestTableCommand::CreateIndexes() { creator_->CreateIndexes(); }

std::string TCreateDestTableCommand::CreateFromFieldList(const std::string& destSchema,
                                                         const std::string& tableName,
                                                         const TStringList& fields) {
  tableInfo_ = std::make_unique<TTableInfo>();
  TTableInfo& info = *tableInfo_;
  info.SchemaName = destSchema;
  // Names go through the creator's cleaning, so "Query Result" comes back as Query_Result.
  info.TableName = creator_->CleanTableName(tableName);
  for (size_t i = 0; i < fields.Count(); ++i) {
    const std::string& line = fields[i];
    // A line with '=' is name=type; without one the whole line is the name and the type is left
    // empty for the creator to fill.
    bool hasValue = line.find('=') != std::string::npos;
    std::string column = creator_->CleanFieldName(hasValue ? fields.Name(i) : line);
    info.FieldNames.Add(column);
    info.FieldTypes.SetValue(column, hasValue ? fields.ValueFromIndex(i) : std::string());
    // Every listed column is made nullable, not a key, not auto-increment and unindexed.
    info.NotNulls.SetValue(column, "false");
    info.PrimaryKeys.SetValue(column, "false");
    info.AutoIncrements.SetValue(column, "false");
    info.IndexKinds.SetValue(column, "no");
  }
  creator_->SetTableInfo(&info);
  // CreateTable, unlike CreateTableOnly, builds the indexes in the same run.
  creator_->CreateTable();
  return info.TableName;
}

}  // namespace corvane
