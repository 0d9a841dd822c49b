/*
 * Binds a table destination's option model to its schema, table, load-type and update-key combo
 * boxes, reading the choices from the connected destination database's dictionary. Combo box
 * changes flow through ViewToOptions into TTableFieldMap::ChangeDestTable. OptionsToView fills the
 * combo boxes back with their signals blocked. The controller can also create a new destination
 * table and show the target table's rows. T1ItemDestSetController wraps a single destination
 * controller as its sub-controller and passes it the set's destination and source options. The
 * free functions create destination controllers and UI packages by class name.
 */
#include "ui/DestController.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include "app/RttiUtil.h"
#include "app/StrUtil.h"
#include "schema/DBObjectFactory.h"
#include "model/ConvertSessionObjectFactory.h"
#include "model/DestSetOptions.h"
#include "model/SessionDatabases.h"
#include "model/SourceOptions.h"
#include "model/SourceSetOptions.h"
#include "model/TableDestOptions.h"
#include "model/TableFieldMap.h"
#include "schema/DBDictionary.h"
#include "schema/DestTableCreator.h"
#include "ui/SlotGuard.h"
#include "ui/SqlForm.h"
#include "ui/UIPackage.h"

namespace corvane {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

int FindEntry(QComboBox* list, const std::string& name) {
  // Whole-text match without regard to case; -1 when absent.
  return list->findText(Q(name), Qt::MatchFixedString);
}

// Makes the protected Changed callable from the signal lambdas, so table changes reach OnChange
// unless the view has disabled events.
class TSignalView : public TDataConvertView {
 public:
  void Fire() { Changed(); }
};

TTableDestUIPackage& UI(TUIPackage* package) {
  return PackageAs<TTableDestUIPackage>(package, "TUIPackage", "TTableDestUIPackage");
}

}  // namespace

TTableDestController::TTableDestController() = default;
TTableDestController::~TTableDestController() = default;

TTableDestOptions& TTableDestController::Dest() const {
  auto* dest = dynamic_cast<TTableDestOptions*>(options_);
  if (!dest) throw ECorvaneError("TTableDestController has no table destination options");
  return *dest;
}

void TTableDestController::CreateView() {
  auto& ui = UI(package_);
  TDBObjectFactory* db = ConnectedDestDatabase();
  // Without a connected destination database, dictionary_ is null and every list stays empty.
  dictionary_ = db ? &db->GetDictionary() : nullptr;
  auto view = std::make_unique<TSignalView>();
  // The raw pointer stays valid after the view moves into view_ at the end, because view_ keeps
  // the object alive.
  TSignalView* raw = view.get();
  // Registered controls are silenced by DisableEvents during LoadSessionOptions.
  view->Register(ui.Table.cbbDestTable, "cbbDestTable.OnChange");
  view->Register(ui.Table.cbbLoadType, "cbbLoadType.OnChange");
  view->Register(ui.Table.cbbUpdateKey, "cbbUpdateKey.OnChange");
  QObject::connect(ui.Table.cbbDestTable, &QComboBox::currentIndexChanged, ui.Table.cbbDestTable,
                   [this, raw] { Guarded([this, raw] { TableChosen(); raw->Fire(); }); });
  // The load type and the key are copied into the model at once; they leave
  // the table, and so the field map, as it is.
  QObject::connect(ui.Table.cbbLoadType, &QComboBox::currentIndexChanged, ui.Table.cbbLoadType,
                   [this] { Guarded([this] { LoadTypeChosen(); ViewToOptions(); }); });
  QObject::connect(ui.Table.cbbUpdateKey, &QComboBox::currentTextChanged, ui.Table.cbbUpdateKey,
                   [this] { Guarded([this] { ViewToOptions(); }); });
  QObject::connect(ui.Schema.cbbDestSchema, &QComboBox::currentIndexChanged, ui.Schema.cbbDestSchema,
                   [this] { Guarded([this] { ListTables(); }); });
  QObject::connect(ui.Table.btnNewTable, &QToolButton::clicked, ui.Table.btnNewTable,
                   [this] { Guarded([this] { NewTable(); }); });
  QObject::connect(ui.Table.btnRefreshTables, &QToolButton::clicked, ui.Table.btnRefreshTables,
                   [this] { Guarded([this] { RefreshTables(); }); });
  view_ = std::move(view);
  // A creator exists only when a destination database is set; NewTable does nothing without one.
  if (DestDatabase()) creator_ = std::make_unique<TDestTableCreator>();
  FillSchemas();
  ListTables();
  LoadTypeChosen();
}

std::string TTableDestController::CurrentSchema() const {
  auto& ui = UI(package_);
  // Prefers the schema combo box whenever it has entries, and otherwise falls back to the
  // dictionary's current schema (when schemas are supported).
  if (ui.Schema.cbbDestSchema->count() > 0) return ui.Schema.cbbDestSchema->currentText().toStdString();
  return dictionary_ && dictionary_->SupportsSchemas() ? dictionary_->GetCurrentSchema() : std::string();
}

void TTableDestController::FillSchemas() {
  auto& ui = UI(package_);
  // Blocked so clearing and refilling the combo box does not trigger ListTables through
  // currentIndexChanged.
  QSignalBlocker block(ui.Schema.cbbDestSchema);
  ui.Schema.cbbDestSchema->clear();
  bool schemas = dictionary_ != nullptr && dictionary_->SupportsSchemas();
  ui.Schema.lblDestSchema->setVisible(schemas);
  ui.Schema.cbbDestSchema->setVisible(schemas);
  if (!schemas) return;
  for (const auto& name : dictionary_->GetSchemas()) ui.Schema.cbbDestSchema->addItem(Q(name));
  // An index of -1 (current schema not listed) leaves no schema selected.
  ui.Schema.cbbDestSchema->setCurrentIndex(FindEntry(ui.Schema.cbbDestSchema, dictionary_->GetCurrentSchema()));
}

void TTableDestController::ListTables() {
  auto& ui = UI(package_);
  QComboBox* list = ui.Table.cbbDestTable;
  // The previously shown table is chosen again when the new list holds it (matched without regard
  // to case); otherwise nothing is chosen. The signals are blocked, so the model is not told about
  // this choice.
  std::string shown = list->currentText().toStdString();
  {
    QSignalBlocker block(list);
    list->clear();
    if (dictionary_) {
      for (const auto& name : dictionary_->GetTables(CurrentSchema())) list->addItem(Q(name));
    }
    list->setCurrentIndex(shown.empty() ? -1 : FindEntry(list, shown));
  }
  FillUpdateKeys();
}

void TTableDestController::RefreshTables() { ListTables(); }

void TTableDestController::FillUpdateKeys() {
  auto& ui = UI(package_);
  QComboBox* keys = ui.Table.cbbUpdateKey;
  // The key is kept only when it matches a new choice exactly, including case; otherwise the edit
  // text is cleared. The blocker lasts until the function returns.
  std::string key = keys->currentText().toStdString();
  QSignalBlocker block(keys);
  keys->clear();
  std::string table = ui.Table.cbbDestTable->currentText().toStdString();
  if (table.empty() || !dictionary_) {
    keys->setEditText("");
    return;
  }
  std::string schema = CurrentSchema();
  // The choices combine the table's unique-index fields and its field names as
  // TWizardChecks::UpdateKeyChoices decides.
  TStringList choices = TWizardChecks::UpdateKeyChoices(dictionary_->GetUniqueIndexFields(schema, table),
                                                        dictionary_->GetFieldNames(schema, table));
  for (const auto& name : choices) keys->addItem(Q(name));
  int index = key.empty() ? -1 : keys->findText(Q(key), Qt::MatchExactly);
  keys->setCurrentIndex(index);
  if (index < 0) keys->setEditText("");
}

void TTableDestController::TableChosen() { FillUpdateKeys(); }

void TTableDestController::LoadTypeChosen() {
  auto& ui = UI(package_);
  // The update key is shown only for load types that TWizardChecks::UsesUpdateKey accepts.
  bool keyed = TWizardChecks::UsesUpdateKey(ui.Table.cbbLoadType->currentText().toStdString());
  ui.Table.lblUpdateKey->setVisible(keyed);
  ui.Table.cbbUpdateKey->setVisible(keyed);
}

bool TTableDestController::SelectTable(const std::string& name) {
  auto& ui = UI(package_);
  int index = FindEntry(ui.Table.cbbDestTable, name);
  if (index < 0) return false;
  // Setting an index that is already current emits no currentIndexChanged, so the model update is
  // done here directly.
  if (index == ui.Table.cbbDestTable->currentIndex()) {
    ViewChanged();
  } else {
    ui.Table.cbbDestTable->setCurrentIndex(index);
  }
  return true;
}

void TTableDestController::NewTable() {
  if (!creator_ || !source_) return;
  TSourceTableCreationInfo info(*source_);
  // The creator reads the source through info, a local object, so the pointer is cleared once
  // Execute returns.
  creator_->SetSourceOptions(&info);
  creator_->SetDestSchema(CurrentSchema());
  bool created = creator_->Execute();
  creator_->SetSourceOptions(nullptr);
  if (!created) return;
  ListTables();
  // The new table is selected through SelectTable, which also copies it into the model.
  SelectTable(creator_->GetCreatedTableName());
}

void TTableDestController::SourceSetChanged() {
  auto& ui = UI(package_);
  // A query's rows have no table name to look for: the chosen table stays.
  if (!source_ || source_->IsQuerySource()) return;
  int index = FindEntry(ui.Table.cbbDestTable, source_->GetItemName());
  if (index >= 0) {
    // The list's own spelling is passed on, since the item name may differ in case.
    SelectTable(ui.Table.cbbDestTable->itemText(index).toStdString());
    return;
  }
  QSignalBlocker block(ui.Table.cbbDestTable);
  // No matching table: the selection is cleared with signals blocked and the keys refilled,
  // without a model update.
  ui.Table.cbbDestTable->setCurrentIndex(-1);
  FillUpdateKeys();
}

void TTableDestController::ViewToOptions() {
  auto& ui = UI(package_);
  TTableDestOptions& dest = Dest();
  dest.SetDestSchema(CurrentSchema());
  // The table, load type and update key are passed as text, read straight from the combo boxes.
  TTableFieldMap::ChangeDestTable(dest, ui.Table.cbbDestTable->currentText().toStdString(),
                                  ui.Table.cbbLoadType->currentText().toStdString(),
                                  ui.Table.cbbUpdateKey->currentText().toStdString());
}

void TTableDestController::OptionsToView() {
  auto& ui = UI(package_);
  TTableDestOptions& dest = Dest();
  if (ui.Schema.cbbDestSchema->count() > 0) {
    int index = FindEntry(ui.Schema.cbbDestSchema, dest.DestSchema());
    // A stored schema that is not listed falls back to the first entry.
    if (index < 0 && !dest.DestSchema().empty()) index = 0;
    QSignalBlocker block(ui.Schema.cbbDestSchema);
    ui.Schema.cbbDestSchema->setCurrentIndex(index);
  }
  ListTables();
  {
    QSignalBlocker block(ui.Table.cbbDestTable);
    ui.Table.cbbDestTable->setCurrentIndex(FindEntry(ui.Table.cbbDestTable, dest.DestTable()));
  }
  FillUpdateKeys();
  {
    QSignalBlocker block(ui.Table.cbbLoadType);
    int index = FindEntry(ui.Table.cbbLoadType, dest.LoadType());
    // An unknown load type falls back to the first entry.
    ui.Table.cbbLoadType->setCurrentIndex(index < 0 ? 0 : index);
  }
  LoadTypeChosen();
  // All combo boxes are set with signals blocked, so filling the view writes nothing back into the
  // model.
  QSignalBlocker block(ui.Table.cbbUpdateKey);
  int key = ui.Table.cbbUpdateKey->findText(Q(dest.UpdateKey()), Qt::MatchExactly);
  ui.Table.cbbUpdateKey->setCurrentIndex(key);
  if (key < 0) ui.Table.cbbUpdateKey->setEditText("");
}

bool TTableDestController::ValidateOptions() {
  auto& ui = UI(package_);
  return Check(TWizardChecks::DestTable(ui.Table.cbbDestTable->currentText().toStdString(),
                                        ui.Table.cbbLoadType->currentText().toStdString(),
                                        ui.Table.cbbUpdateKey->currentText().toStdString()),
               ui.Table.cbbDestTable->parentWidget());
}

void TTableDestController::ViewDestData() {
  TDBObjectFactory* db = ConnectedDestDatabase();
  if (!db || !dictionary_) return;
  TTableDestOptions& dest = Dest();
  TSqlForm form;
  form.BindFactory(db);
  form.setWindowTitle(Q("Target " + dictionary_->GetProviderName() + ": " + dest.DestTable()));
  // Uses the schema and table stored in the model, not the current combo box texts.
  form.SetSqlText(dictionary_->GetSelectSql(dest.DestSchema(), dest.DestTable()));
  form.RunModal();
}

T1ItemDestSetController::T1ItemDestSetController(std::unique_ptr<TDestController> dest) {
  AddSub(std::move(dest));
}

void T1ItemDestSetController::SetOptions(TDataConvertModel* options) {
  TDataConvertController::SetOptions(options);
  // Only options that are a TDestSetOptions pass their destination part down; otherwise the
  // sub-controller's options are left as they were.
  if (auto* set = dynamic_cast<TDestSetOptions*>(options)) Dest().SetOptions(&set->DestOptions());
}

void T1ItemDestSetController::InitUIForSubControllers() {
  // Overrides the base version, which would reject this controller's sub-controller. Changes of
  // the destination are reported upwards through NotifyChange.
  Dest().OnChange = [this] { NotifyChange(); };
  Dest().InitUI(package_);
}

void T1ItemDestSetController::SetSourceSet(TSourceSetOptions* sourceSet) {
  Dest().SetSourceOptions(sourceSet ? &sourceSet->SourceOptions() : nullptr);
}

std::unique_ptr<TDestController> NewDestController(TConvertSessionObjectFactory& factory,
                                                   const std::string& destType) {
  // The class name is derived from the destination type with the "DestController" suffix and then
  // created by that name.
  std::string stem = factory.GetDestTypeClass(destType, "DestController");
  return CreateObjectAs<TDestController>(QualifiedClassName(stem), "TDestController");
}

std::unique_ptr<TUIPackage> NewDestUIPackage(TConvertSessionObjectFactory& factory, const std::string& destType) {
  std::string stem = factory.GetDestTypeClass(destType, "DestUIPackage");
  return CreateObjectAs<TUIPackage>(QualifiedClassName(stem), "TUIPackage");
}

void RegisterDestControllerClasses() {
  // Registers TTableDestController under its qualified name, so it can be created by name.
  TRttiUtil::RegisterClass<TTableDestController>(QualifiedClassName("TableDestController"));
}

}  // namespace corvane
