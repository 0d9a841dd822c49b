// The create-table dialog around a proposed table.
#include "schema/CreateTableCommand.h"

#include "app/Errors.h"
#include "schema/TableCreateHelper.h"
#include "schema/TableCreator.h"

namespace corvane {

// Delegates to the dialog constructor, so when no factory is installed NewCreateTableDialog throws
// before the null check below is reached.
TCreateTableCommand::TCreateTableCommand() : TCreateTableCommand(NewCreateTableDialog()) {}

TCreateTableCommand::TCreateTableCommand(std::unique_ptr<ICreateTableDialog> dialog)
    : dialog_(std::move(dialog)) {
  // Every other member uses dialog_ without checking it, so a null dialog is refused here rather
  // than later.
  if (!dialog_) throw ECorvaneError("The create-table dialog is not available");
}

TCreateTableCommand::~TCreateTableCommand() = default;

void TCreateTableCommand::SetTableCreator(TTableCreator* creator) {
  // The creator is kept here as well as handed to the dialog because BuildDefaultFieldList asks it
  // for DefaultType.
  creator_ = creator;
  dialog_->SetTableCreator(creator);
}

bool TCreateTableCommand::ShowForTableInfo(const TTableInfo& info) {
  dialog_->LoadTableInfo(info);
  return dialog_->Execute();
}

bool TCreateTableCommand::ShowForFieldList() {
  dialog_->SetDictionary(dictionary_);
  dialog_->SetTableName(helper_ ? helper_->TableName : std::string());
  // fieldList_ lives as long as the command, so it is cleared first; with no helper, or a helper
  // with neither types nor names, the dialog gets an empty list.
  fieldList_.Clear();
  if (helper_ && !helper_->FieldTypes.Empty()) {
    fieldList_ = helper_->FieldTypes;
  } else if (helper_ && !helper_->FieldNames.Empty()) {
    BuildDefaultFieldList();
  }
  // The dialog keeps only a pointer to fieldList_, which is why the list is a member and not a
  // local.
  dialog_->SetFieldList(&fieldList_);
  dialog_->LoadFieldList();
  return dialog_->Execute();
}

void TCreateTableCommand::BuildDefaultFieldList() {
  fieldList_.Clear();
  // Without a creator the type is empty, so each line reads "name=".
  const std::string type = creator_ ? creator_->DefaultType() : std::string();
  for (size_t i = 0; i < helper_->FieldNames.Count(); ++i) {
    std::string name = helper_->FieldNames[i];
    if (name.empty()) name = "Field_" + std::to_string(i);
    // The lines hold "name=type", so for names "id", "", "id", "id" this gives id, Field_1, id_2
    // and id_3, each with the default type.
    if (fieldList_.HasName(name)) {
      int n = 2;
      while (fieldList_.HasName(name + "_" + std::to_string(n))) ++n;
      name += "_" + std::to_string(n);
    }
    fieldList_.Add(name + "=" + type);
  }
}

// Returns whatever the user typed, which may differ from the name passed to SetTableName.
std::string TCreateTableCommand::GetCreatedTableName() const { return dialog_->GetTableName(); }

}  // namespace corvane
