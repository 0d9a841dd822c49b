// A new table from the main window.
#include "schema/NewTableCreator.h"

#include "db/UniSqlExecutor.h"
#include "schema/CreateTableCommand.h"
#include "schema/DBObjectFactory.h"
#include "schema/TableCreateHelper.h"
#include "schema/TableCreator.h"

namespace corvane {

// The first call moves dialog_ into the command; after that dialog_ is null, so a later call
// builds a command with its default dialog.
bool TNewTableCreator::Execute(TDBObjectFactory& factory) {
  auto command = dialog_ ? std::make_unique<TCreateTableCommand>(std::move(dialog_))
                         : std::make_unique<TCreateTableCommand>();
  // helper and creator live only for this call; the command is given their addresses and uses them
  // while ShowForFieldList runs.
  TTableCreateHelper helper;
  std::unique_ptr<TTableCreator> creator = TDBObjectFactory::CreateTableCreator(factory.GetDBType());
  creator->SetSqlExecutor(&factory.GetSqlExecutor());
  command->SetDictionary(&factory.GetDictionary());
  command->SetTableCreateHelper(&helper);
  command->SetTableCreator(creator.get());
  bool created = command->ShowForFieldList();
  // The name is taken whatever the dialog returned; the bool says whether a table was made.
  createdTableName_ = command->GetCreatedTableName();
  return created;
}

}  // namespace corvane
