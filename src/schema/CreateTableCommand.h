// Shows the create-table dialog for a proposed table: either a table mapped
// from a source table, or a list of fields (from a query, or empty for a new
// table). The dialog creates the table through the table creator.
#pragma once

#include <memory>
#include <string>

#include "app/StringList.h"
#include "schema/CreateTableDialog.h"

namespace corvane {

class TDBDictionary;
class TTableCreateHelper;
class TTableCreator;

class TCreateTableCommand {
 public:
  // The dialog from the installed factory.
  TCreateTableCommand();
  explicit TCreateTableCommand(std::unique_ptr<ICreateTableDialog> dialog);
  ~TCreateTableCommand();

  // None owned.
  void SetDictionary(TDBDictionary* dictionary) { dictionary_ = dictionary; }
  void SetTableCreateHelper(TTableCreateHelper* helper) { helper_ = helper; }
  // Also hands the creator to the dialog.
  void SetTableCreator(TTableCreator* creator);

  // Loads info into the dialog and shows it; true when the table was created.
  bool ShowForTableInfo(const TTableInfo& info);
  // Shows the helper's proposed fields (or its names with the creator's
  // default type, or nothing) under the helper's table name.
  bool ShowForFieldList();
  // The table name in the dialog.
  std::string GetCreatedTableName() const;

  const TStringList& FieldList() const { return fieldList_; }
  ICreateTableDialog& Dialog() const { return *dialog_; }

 private:
  // One line per helper name with the creator's DefaultType: an empty name
  // becomes "Field_" + its position, a repeated one gets "_2", "_3", ...
  void BuildDefaultFieldList();

  TStringList fieldList_;
  TTableCreateHelper* helper_ = nullptr;
  TTableCreator* creator_ = nullptr;
  std::unique_ptr<ICreateTableDialog> dialog_;
  TDBDictionary* dictionary_ = nullptr;
};

}  // namespace corvane
