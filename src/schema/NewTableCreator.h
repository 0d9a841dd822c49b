// Creates a new, empty table from the main window: the create-table dialog
// opens without columns for the database of a factory.
#pragma once

#include <memory>
#include <string>

#include "schema/CreateTableDialog.h"

namespace corvane {

class TDBObjectFactory;

class TNewTableCreator {
 public:
  // dialog: null for the installed one.
  explicit TNewTableCreator(std::unique_ptr<ICreateTableDialog> dialog = nullptr)
      : dialog_(std::move(dialog)) {}

  // Shows the dialog for the factory's database; true when a table was created.
  bool Execute(TDBObjectFactory& factory);
  const std::string& GetCreatedTableName() const { return createdTableName_; }

 private:
  std::unique_ptr<ICreateTableDialog> dialog_;
  std::string createdTableName_;
};

}  // namespace corvane
