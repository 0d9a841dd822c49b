// The create-table dialog as the table-creation commands see it. The user
// interface supplies the dialog through SetCreateTableDialogFactory; the core
// never shows a window itself.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/StringList.h"
#include "schema/TableInfo.h"

namespace corvane {

class TDBDictionary;
class TTableCreator;

class ICreateTableDialog {
 public:
  virtual ~ICreateTableDialog() = default;

  // The creator decides the type choices, the features shown, name rules,
  // the statements and their execution. Not owned.
  virtual void SetTableCreator(TTableCreator* creator) = 0;
  // Schema list and preselection of the destination database. Not owned.
  virtual void SetDictionary(TDBDictionary* dictionary) = 0;
  // Shows the creator's CleanTableName of name.
  virtual void SetTableName(const std::string& name) = 0;
  // The table name as typed.
  virtual std::string GetTableName() const = 0;
  // name=type lines for LoadFieldList; not owned.
  virtual void SetFieldList(const TStringList* fields) = 0;
  virtual void LoadFieldList() = 0;
  virtual void LoadTableInfo(const TTableInfo& info) = 0;
  virtual void SetViewOnly() = 0;
  // Shows the dialog modally; true when OK created the table.
  virtual bool Execute() = 0;
};

using TCreateTableDialogFactory = std::function<std::unique_ptr<ICreateTableDialog>()>;

// Installed by the user interface at start-up (and by tests).
void SetCreateTableDialogFactory(TCreateTableDialogFactory factory);
// A new dialog from the installed factory; ECorvaneError when there is none
// (an unattended run has no dialogs).
std::unique_ptr<ICreateTableDialog> NewCreateTableDialog();

}  // namespace corvane
