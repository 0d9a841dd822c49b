/*
 * Runs the table-set source page. TSchemaChoiceController fills the schema list from the connected
 * source database's dictionary and keeps the schema options (schema name, Show Views, rebuilt
 * table list) in step with the widgets. It also fills a sortable grid with one checkable row per
 * table. Ticks stay in the grid until ViewToOptions copies them into the choice options, and
 * OptionsToView puts them back with TickOnly. TNItemSourceSetController owns the choice controller
 * as its first sub-controller and passes it the choice part of the set options and of the UI
 * package; TakeChoice then commits, validates, points at item 0 and applies.
 */
#include "ui/NItemSourceSetController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "app/Platform.h"
#include "app/RttiUtil.h"
#include "model/ConvertSessionObjectFactory.h"
#include "model/ConvertTypeOptions.h"
#include "model/SessionDatabases.h"
#include "model/SourceSetOptions.h"
#include "schema/DBDictionary.h"
#include "schema/DBObjectFactory.h"
#include "ui/BatchConvertUIPackage.h"
#include "ui/SelectSourceDBSchemaDlg.h"
#include "ui/SlotGuard.h"

namespace corvane {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Every method reaches its widgets through this cast of package_, so the controller works only
// inside a TSchemaChoiceUIPackage.
TSchemaChoiceUIPackage& UI(TUIPackage* package) {
  return PackageAs<TSchemaChoiceUIPackage>(package, "TUIPackage", "TSchemaChoiceUIPackage");
}

}  // namespace

// Throws when options_ is not TSchemaChoiceOptions, so SetOptions must have handed in choice
// options before any view method runs.
TSchemaChoiceOptions& TSchemaChoiceController::Choice() const {
  auto* choice = dynamic_cast<TSchemaChoiceOptions*>(options_);
  if (!choice) throw ECorvaneError("TSchemaChoiceController has no schema choice options");
  return *choice;
}

// Order matters here: the dictionary comes first, because FillSchemas needs it. The combo is
// filled before the model reads its current text. The table list is rebuilt exactly once, just
// before the grid is filled. A null dictionary (no connected source) hides the schema row.
void TSchemaChoiceController::CreateView() {
  auto& ui = UI(package_);
  TDBObjectFactory* db = ConnectedSourceDatabase();
  dictionary_ = db ? &db->GetDictionary() : nullptr;
  // The schema list and Show Views both lead to SchemaChanged, which rebuilds the table list and
  // refills the grid. Every handler runs through Guarded.
  QObject::connect(ui.Schema.cbbSourceSchema, &QComboBox::currentIndexChanged, ui.Schema.cbbSourceSchema,
                   [this] { Guarded([this] { SchemaChanged(); }); });
  QObject::connect(ui.Schema.chkShowViews, &QCheckBox::toggled, ui.Schema.chkShowViews,
                   [this] { Guarded([this] { SchemaChanged(); }); });
  QObject::connect(ui.Items.btnSelectAll, &QPushButton::clicked, ui.Items.btnSelectAll,
                   [this] { Guarded([this] { SelectAll(true); }); });
  QObject::connect(ui.Items.btnSelectNone, &QPushButton::clicked, ui.Items.btnSelectNone,
                   [this] { Guarded([this] { SelectAll(false); }); });
  FillSchemas();
  {
    // Blocked so that setting the box from the model does not call SchemaChanged ahead of the
    // single rebuild below.
    QSignalBlocker block(ui.Schema.chkShowViews);
    ui.Schema.chkShowViews->setChecked(Choice().SchemaOptions().ShowViews());
  }
  // With no schema entries (no dictionary, no schema support, or an empty list), the model keeps
  // the schema it already had.
  if (ui.Schema.cbbSourceSchema->count() > 0) {
    Choice().SchemaOptions().SetSourceSchema(ui.Schema.cbbSourceSchema->currentText().toStdString());
  }
  Choice().SchemaOptions().RebuildTableList();
  FillGrid();
}

void TSchemaChoiceController::FillSchemas() {
  auto& ui = UI(package_);
  // Blocked so that clearing and refilling the combo does not fire SchemaChanged once per change.
  QSignalBlocker block(ui.Schema.cbbSourceSchema);
  ui.Schema.cbbSourceSchema->clear();
  bool schemas = dictionary_ != nullptr && dictionary_->SupportsSchemas();
  ui.Schema.lblSourceSchema->setVisible(schemas);
  ui.Schema.cbbSourceSchema->setVisible(schemas);
  if (!schemas) return;
  for (const auto& name : dictionary_->GetSchemas()) ui.Schema.cbbSourceSchema->addItem(Q(name));
  // Starts on the dictionary's current schema, found by the case-insensitive rule in SelectSchema.
  SelectSchema(dictionary_->GetCurrentSchema());
}

void TSchemaChoiceController::SelectSchema(const std::string& name) {
  auto& ui = UI(package_);
  QSignalBlocker block(ui.Schema.cbbSourceSchema);
  // MatchFixedString compares case-insensitively. With entries "HR" and "SALES", the name "hr"
  // gives index 0, and "X" gives -1, which leaves no entry selected.
  int index = ui.Schema.cbbSourceSchema->findText(Q(name), Qt::MatchFixedString);
  ui.Schema.cbbSourceSchema->setCurrentIndex(index);
  // The message is shown only for a real name that is missing from a non-empty list. An empty name
  // or an empty combo stays silent.
  if (index < 0 && !name.empty() && ui.Schema.cbbSourceSchema->count() > 0) {
    Prompter().ShowMessage("Source DB Schema: \"" + name + "\" not exists.");
  }
}

void TSchemaChoiceController::SchemaChanged() {
  auto& ui = UI(package_);
  TSourceSchemaOptions& schema = Choice().SchemaOptions();
  // Shared with ViewToOptions: the combo's text is copied only when there are entries, so a
  // hidden, empty combo never blanks the model's schema.
  if (ui.Schema.cbbSourceSchema->count() > 0) {
    schema.SetSourceSchema(ui.Schema.cbbSourceSchema->currentText().toStdString());
  }
  schema.SetShowViews(ui.Schema.chkShowViews->isChecked());
  schema.RebuildTableList();
  // FillGrid ticks every row again, so any ticks made earlier for the old schema or view setting
  // are lost.
  FillGrid();
}

void TSchemaChoiceController::FillGrid() {
  QTableWidget* grid = UI(package_).Items.grdTableList;
  if (!grid) return;
  // Sorting is off while rows are filled, because with sorting on, a row can move after its first
  // cell is set and its two cells would end up in different rows.
  grid->setSortingEnabled(false);
  grid->clearContents();
  const TStringList& tables = Choice().SchemaOptions().TableList();
  grid->setRowCount(static_cast<int>(tables.Count()));
  for (size_t i = 0; i < tables.Count(); ++i) {
    auto* include = new QTableWidgetItem();
    include->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // Every new row starts ticked, and only the include cell is user-checkable; the name cell
    // cannot be edited.
    include->setCheckState(Qt::Checked);
    grid->setItem(static_cast<int>(i), tlInclude, include);
    auto* name = new QTableWidgetItem(Q(tables[i]));
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    grid->setItem(static_cast<int>(i), tlTable, name);
  }
  // Turned back on so that header clicks sort the rows; TickedItems then follows that order.
  grid->setSortingEnabled(true);
}

void TSchemaChoiceController::SelectAll(bool ticked) {
  QTableWidget* grid = UI(package_).Items.grdTableList;
  // A missing grid makes this do nothing, and rows without an include cell are skipped.
  for (int r = 0; grid && r < grid->rowCount(); ++r) {
    if (auto* item = grid->item(r, tlInclude)) item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  }
}

void TSchemaChoiceController::TickOnly(const std::vector<std::string>& names) {
  QTableWidget* grid = UI(package_).Items.grdTableList;
  for (int r = 0; grid && r < grid->rowCount(); ++r) {
    QTableWidgetItem* name = grid->item(r, tlTable);
    // The comparison is exact std::find on the text. With names {"A"} and rows "A" and "a", only
    // the first row ends up ticked, and every row not named is unticked.
    bool ticked = name && std::find(names.begin(), names.end(), name->text().toStdString()) != names.end();
    if (auto* item = grid->item(r, tlInclude)) item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  }
}

std::vector<std::string> TSchemaChoiceController::TickedItems() const {
  std::vector<std::string> names;
  QTableWidget* grid = UI(package_).Items.grdTableList;
  // Reads the grid as it is now sorted. A row counts only when both its cells exist and the
  // include cell is checked.
  for (int r = 0; grid && r < grid->rowCount(); ++r) {
    QTableWidgetItem* include = grid->item(r, tlInclude);
    QTableWidgetItem* name = grid->item(r, tlTable);
    if (include && name && include->checkState() == Qt::Checked) names.push_back(name->text().toStdString());
  }
  return names;
}

void TSchemaChoiceController::ViewToOptions() {
  auto& ui = UI(package_);
  TSourceSchemaOptions& schema = Choice().SchemaOptions();
  if (ui.Schema.cbbSourceSchema->count() > 0) {
    schema.SetSourceSchema(ui.Schema.cbbSourceSchema->currentText().toStdString());
  }
  schema.SetShowViews(ui.Schema.chkShowViews->isChecked());
  // The model's table list is not rebuilt here; only the schema, the flag and the ticked names are
  // stored.
  Choice().SetItems(TickedItems());
}

void TSchemaChoiceController::OptionsToView() {
  auto& ui = UI(package_);
  TSourceSchemaOptions& schema = Choice().SchemaOptions();
  // The shown schema and flag are read before the model's values are applied, so the code can tell
  // below whether the grid lists something else.
  std::string shownSchema = ui.Schema.cbbSourceSchema->currentText().toStdString();
  bool shownViews = ui.Schema.chkShowViews->isChecked();
  {
    QSignalBlocker block(ui.Schema.chkShowViews);
    ui.Schema.chkShowViews->setChecked(schema.ShowViews());
  }
  // Example: the grid shows HR with views off, and the model holds HR with views on. The flag
  // differs, so the list is rebuilt and the grid refilled before the model's ticks are put back.
  if (ui.Schema.cbbSourceSchema->count() > 0) SelectSchema(schema.SourceSchema());
  // The grid is listed again only when it shows another schema.
  if (shownViews != schema.ShowViews() ||
      ui.Schema.cbbSourceSchema->currentText().toStdString() != shownSchema) {
    schema.RebuildTableList();
    FillGrid();
  }
  // Runs in every case, so the ticks always match the model's items even when the rows were kept.
  TickOnly(Choice().Items());
}

bool TSchemaChoiceController::ValidateOptions() {
  auto& ui = UI(package_);
  QWidget* page = ui.Schema.cbbSourceSchema->parentWidget();
  // The schema check runs first and `&&` skips the items check when it fails. The item count comes
  // from the grid's ticks, not from the model.
  return Check(TWizardChecks::SourceSchema(ui.Schema.cbbSourceSchema->count() > 0,
                                           ui.Schema.cbbSourceSchema->currentText().toStdString()),
               page) &&
         Check(TWizardChecks::SourceItems(static_cast<int>(TickedItems().size())), page);
}

// ---- set ----

TNItemSourceSetController::TNItemSourceSetController(std::unique_ptr<TDataConvertController> choice) {
  // This is the only sub-controller; Choice() reads it back as subs_.front().
  AddSub(std::move(choice));
}

void TNItemSourceSetController::SetOptions(TDataConvertModel* options) {
  TDataConvertController::SetOptions(options);
  // Only set options carry a choice part. For any other options, the inner controller gets
  // nothing, and its Choice() would throw later.
  if (auto* set = dynamic_cast<TNItemSourceSetOptions*>(options)) Choice().SetOptions(&set->Choice());
}

void TNItemSourceSetController::InitUIForSubControllers() {
  auto& ui = PackageAs<TNItemSourceSetUIPackage>(package_, "TUIPackage", "TNItemSourceSetUIPackage");
  // The inner controller gets the choice part of the set's UI package, which is what its own UI
  // cast expects.
  Choice().InitUI(ui.Choice.get());
}

bool TNItemSourceSetController::TakeChoice() {
  // The ticks are copied into the model before Validate, so the checks see the current grid. A
  // failed check returns false and nothing is applied.
  Choice().ViewToOptions();
  if (!Validate()) return false;
  // The inner source points at the first chosen table (item 0) before Apply sends out the change.
  if (auto* set = dynamic_cast<TNItemSourceSetOptions*>(options_)) set->SelectItem(0);
  Apply();
  return true;
}

std::unique_ptr<TSourceSetController> NewSourceSetController(TConvertSessionObjectFactory& factory,
                                                               const std::string& sourceType) {
  // The set part is stripped from the source type first; the factory then names the choice
  // controller class for that plain type.
  std::string stem =
      factory.GetSourceTypeClass(TConvertTypeOptions::StripSet(sourceType), "SourceSetChoiceController");
  // The inner controller is created by its registered class name, so that name must be registered
  // before this runs.
  return std::make_unique<TNItemSourceSetController>(
      CreateObjectAs<TDataConvertController>(QualifiedClassName(stem), "TDataConvertController"));
}

void RegisterNItemSourceControllerClasses() {
  // Makes TSchemaChoiceController creatable by name under its qualified "SchemaChoiceController"
  // name.
  TRttiUtil::RegisterClass<TSchemaChoiceController>(QualifiedClassName("SchemaChoiceController"));
}

}  // namespace corvane
