// The wizard's "create the destination table" step.
#include "schema/DestTableCreator.h"

#include "app/Errors.h"
#include "app/GlobalStores.h"
#include "db/UniSqlExecutor.h"
#include "schema/DBObjectFactory.h"
#include "schema/TableCreator.h"
#include "schema/TableInfoMapper.h"

namespace corvane {

namespace {

// Only the default constructor uses this. It raises a clear error instead of dereferencing an
// unset process-wide destination factory.
TDBObjectFactory& RequireDestFactory() {
  if (!DestDBObjectFactory) throw ECorvaneError("TDestTableCreator: no destination database");
  return *DestDBObjectFactory;
}

}  // namespace

TDestTableCreator::TDestTableCreator() : TDestTableCreator(RequireDestFactory(), nullptr) {}

TDestTableCreator::TDestTableCreator(TDBObjectFactory& destFactory,
                                     TDBDictionary* sourceDictionary,
                                     std::unique_ptr<ICreateTableDialog> dialog)
    : sourceDictionary_(sourceDictionary),
      command_(dialog ? std::make_unique<TCreateTableCommand>(std::move(dialog))
                      : std::make_unique<TCreateTableCommand>()),
      helper_(std::make_unique<TTableCreateHelper>()) {
  // The command, helper, creator and executor are all wired here, before Execute. The table
  // creator is made by name for the destination kind. It runs its statements through the
  // destination factory's executor, which the factory keeps owning.
  command_->SetDictionary(&destFactory.GetDictionary());
  command_->SetTableCreateHelper(helper_.get());
  destDBType_ = destFactory.GetDBType();
  executor_ = &destFactory.GetSqlExecutor();
  creator_ = TDBObjectFactory::CreateTableCreator(destDBType_);
  creator_->SetSqlExecutor(executor_);
  command_->SetTableCreator(creator_.get());
}

TDestTableCreator::~TDestTableCreator() = default;

bool TDestTableCreator::Execute() {
  // SetSourceOptions must be called before Execute.
  if (!source_) throw ECorvaneError("TDestTableCreator: no source");
  // For a table or view, the columns are read through the source dictionary and mapped to the
  // destination kind. The source table name is kept as the proposed destination name.
  if (!source_->IsQuerySource()) {
    TTableInfoMapper mapper;
    mapper.SetSourceDictionary(sourceDictionary_);
    std::string table = source_->SourceTableName();
    std::unique_ptr<TTableInfo> info = mapper.Map(source_->SourceDBType(), source_->SourceSchemaName(),
                                                  table, destDBType_, destSchema_, table);
    return command_->ShowForTableInfo(*info);
  }
  // For a query, only the field data type names of the result columns are known. The helper
  // proposes destination types from them, under the item name.
  helper_->SchemaName = destSchema_;
  helper_->TableName = source_->ItemName();
  helper_->PrepareFieldTypes(source_->PrepareFieldDataTypeNames(), destDBType_);
  return command_->ShowForFieldList();
}

}  // namespace corvane
