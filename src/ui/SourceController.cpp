/*
 * Ties the wizard's source pages to their options objects. The table controller looks up the
 * connected database's dictionary, wires the schema list, the "Show Views" box and the table list,
 * then fills the lists. It re-lists tables only when the schema or the views flag has changed. The
 * query controller moves the SQL text between the editor and its options. The show-data controller
 * wraps an origin controller that shares its options and refills the preview grid whenever the
 * origin reports a change. The one-item source set hands its nested source options to its only
 * sub-controller. The factory functions choose classes by source type, recursing once for the
 * show-data wrapper.
 */
#include "ui/SourceController.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "app/Platform.h"
#include "app/RttiUtil.h"
#include "app/StrUtil.h"
#include "schema/DBObjectFactory.h"
#include "model/ConvertSessionObjectFactory.h"
#include "model/QuerySourceOptions.h"
#include "model/SessionDatabases.h"
#include "model/SourceSetOptions.h"
#include "model/TableSourceOptions.h"
#include "schema/DBDictionary.h"
#include "ui/SlotGuard.h"
#include "ui/UIPackage.h"

namespace corvane {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The entry equal to name, letter case ignored; -1.
int FindEntry(QComboBox* list, const std::string& name) {
  // With no case-sensitive flag, Qt's MatchFixedString compares without regard to letter case. The
  // result is -1 when no entry matches.
  return list->findText(Q(name), Qt::MatchFixedString);
}

class TSignalView : public TDataConvertView {
 public:
  // Fire gives the Qt connections below a way to call Changed.
  void Fire() { Changed(); }
};

}  // namespace

// Returns null when options_ is not source options.
TSourceOptions* TSourceController::SourceOptions() const { return dynamic_cast<TSourceOptions*>(options_); }

// ---- table source ----

TTableSourceOptions& TTableSourceController::Table() const {
  auto* table = dynamic_cast<TTableSourceOptions*>(options_);
  // Throws instead of returning null, so every caller may assume table options.
  if (!table) throw ECorvaneError("TTableSourceController has no table source options");
  return *table;
}

void TTableSourceController::CreateView() {
  auto& ui = PackageAs<TTableSourceUIPackage>(package_, "TUIPackage", "TTableSourceUIPackage");
  TDBObjectFactory* db = ConnectedSourceDatabase();
  // With no connected source database the dictionary is null. The schema and table lists then stay
  // empty.
  dictionary_ = db ? &db->GetDictionary() : nullptr;
  auto view = std::make_unique<TSignalView>();
  view->Register(ui.Table.cbbSourceTable, "cbbSourceTable.OnChange");
  TSignalView* raw = view.get();
  // The combo is the connection's context, so the lambda is dropped with the combo. raw points
  // into the view that view_ owns after the move below.
  QObject::connect(ui.Table.cbbSourceTable, &QComboBox::currentIndexChanged, ui.Table.cbbSourceTable,
                   [raw] { Guarded([raw] { raw->Fire(); }); });
  // A schema change and a views toggle both take the same path: write the options, then re-list.
  QObject::connect(ui.Schema.cbbSourceSchema, &QComboBox::currentIndexChanged, ui.Schema.cbbSourceSchema,
                   [this] { Guarded([this] { SchemaChanged(); }); });
  QObject::connect(ui.Schema.chkShowViews, &QCheckBox::toggled, ui.Schema.chkShowViews,
                   [this] { Guarded([this] { SchemaChanged(); }); });
  view_ = std::move(view);
  // Schemas are filled first because ListTables reads the schema list.
  FillSchemas();
  ListTables();
}

void TTableSourceController::FillSchemas() {
  auto& ui = PackageAs<TTableSourceUIPackage>(package_, "TUIPackage", "TTableSourceUIPackage");
  // Blocking signals keeps clear() and addItem() from calling SchemaChanged.
  QSignalBlocker block(ui.Schema.cbbSourceSchema);
  ui.Schema.cbbSourceSchema->clear();
  bool schemas = dictionary_ != nullptr && dictionary_->SupportsSchemas();
  ui.Schema.lblSourceSchema->setVisible(schemas);
  ui.Schema.cbbSourceSchema->setVisible(schemas);
  // A database without schemas gets a hidden, empty schema list.
  if (!schemas) return;
  for (const auto& name : dictionary_->GetSchemas()) ui.Schema.cbbSourceSchema->addItem(Q(name));
  SelectSchema(dictionary_->GetCurrentSchema());
}

void TTableSourceController::SelectSchema(const std::string& name) {
  auto& ui = PackageAs<TTableSourceUIPackage>(package_, "TUIPackage", "TTableSourceUIPackage");
  QSignalBlocker block(ui.Schema.cbbSourceSchema);
  int index = FindEntry(ui.Schema.cbbSourceSchema, name);
  // An unknown name gives index -1, which clears the selection.
  ui.Schema.cbbSourceSchema->setCurrentIndex(index);
  // The message is skipped for an empty name or an empty schema list.
  if (index < 0 && !name.empty() && ui.Schema.cbbSourceSchema->count() > 0) {
    Prompter().ShowMessage("Source DB Schema: \"" + name + "\" not exists.");
  }
}

void TTableSourceController::ListTables() {
  auto& ui = PackageAs<TTableSourceUIPackage>(package_, "TUIPackage", "TTableSourceUIPackage");
  // The schema comes from the list when it is shown or has entries. Otherwise it falls back to the
  // dictionary's current schema below.
  std::string schema = ui.Schema.cbbSourceSchema->isVisible() || ui.Schema.cbbSourceSchema->count() > 0
                           ? ui.Schema.cbbSourceSchema->currentText().toStdString()
                           : std::string();
  if (schema.empty() && dictionary_) schema = dictionary_->GetCurrentSchema();
  bool views = ui.Schema.chkShowViews->isChecked();
  // A repeated request, for example SchemaChanged with the same schema and the same views flag,
  // returns here and leaves the list and its selection alone.
  if (listed_ && schema == listedSchema_ && views == listedViews_) return;
  // The cache is updated before the null-dictionary return, so the empty list is remembered too.
  listed_ = true;
  listedSchema_ = schema;
  listedViews_ = views;
  QComboBox* list = ui.Table.cbbSourceTable;
  // The shown name is read before the list is cleared, so it can be selected again afterwards.
  std::string shown = list->currentText().toStdString();
  QSignalBlocker block(list);
  list->clear();
  if (!dictionary_) return;
  for (const auto& name : dictionary_->GetTables(schema)) list->addItem(Q(name));
  if (views) {
    for (const auto& name : dictionary_->GetViews(schema)) list->addItem(Q(name));
  }
  // Tables come before views. If the old name is no longer listed, or nothing was shown, no table
  // is selected.
  list->setCurrentIndex(shown.empty() ? -1 : FindEntry(list, shown));
}

void TTableSourceController::SchemaChanged() {
  auto& ui = PackageAs<TTableSourceUIPackage>(package_, "TUIPackage", "TTableSourceUIPackage");
  // The options are written before re-listing, so they already hold the new schema and views flag.
  Table().SetSourceSchema(ui.Schema.cbbSourceSchema->currentText().toStdString());
  Table().SetShowViews(ui.Schema.chkShowViews->isChecked());
  ListTables();
}

// The list's signals are not blocked here, so a match fires the change notification just as a
// user's pick would. A miss returns false and keeps the current table.
bool TTableSourceController::SelectTable(const std::string& name) {
  auto& ui = PackageAs<TTableSourceUIPackage>(package_, "TUIPackage", "TTableSourceUIPackage");
  int index = FindEntry(ui.Table.cbbSourceTable, name);
  if (index < 0) return false;
  ui.Table.cbbSourceTable->setCurrentIndex(index);
  return true;
}

void TTableSourceController::ViewToOptions() {
  auto& ui = PackageAs<TTableSourceUIPackage>(package_, "TUIPackage", "TTableSourceUIPackage");
  TTableSourceOptions& table = Table();
  // Without any listed schemas, the options keep their previous schema.
  if (ui.Schema.cbbSourceSchema->count() > 0) {
    table.SetSourceSchema(ui.Schema.cbbSourceSchema->currentText().toStdString());
  }
  table.SetShowViews(ui.Schema.chkShowViews->isChecked());
  // When no table is selected, an empty item name is stored.
  table.SetItemName(ui.Table.cbbSourceTable->currentText().toStdString());
}

void TTableSourceController::OptionsToView() {
  auto& ui = PackageAs<TTableSourceUIPackage>(package_, "TUIPackage", "TTableSourceUIPackage");
  TTableSourceOptions& table = Table();
  {
    // Blocked so the checkbox does not call SchemaChanged, which would overwrite the options
    // before they are read.
    QSignalBlocker a(ui.Schema.chkShowViews);
    ui.Schema.chkShowViews->setChecked(table.ShowViews());
  }
  if (ui.Schema.cbbSourceSchema->count() > 0) SelectSchema(table.SourceSchema());
  ListTables();
  // This blocker lasts to the end of the method, so showing the stored table fires no change
  // notification.
  QSignalBlocker b(ui.Table.cbbSourceTable);
  int index = FindEntry(ui.Table.cbbSourceTable, table.SourceTable());
  ui.Table.cbbSourceTable->setCurrentIndex(index);
  if (index < 0 && !table.SourceTable().empty()) {
    Prompter().ShowMessage("Source DB Table: \"" + table.SourceTable() + "\" not exists.");
  }
}

bool TTableSourceController::ValidateOptions() {
  auto& ui = PackageAs<TTableSourceUIPackage>(package_, "TUIPackage", "TTableSourceUIPackage");
  QWidget* page = ui.Table.cbbSourceTable->parentWidget();
  // The table check runs only after the schema check passes.
  return Check(TWizardChecks::SourceSchema(ui.Schema.cbbSourceSchema->count() > 0,
                                           ui.Schema.cbbSourceSchema->currentText().toStdString()),
               page) &&
         Check(TWizardChecks::SourceTable(ui.Table.cbbSourceTable->currentText().toStdString()), page);
}

// ---- query source ----

TQuerySourceOptions& TQuerySourceController::Query() const {
  auto* query = dynamic_cast<TQuerySourceOptions*>(options_);
  if (!query) throw ECorvaneError("TQuerySourceController has no query source options");
  return *query;
}

void TQuerySourceController::CreateView() {
  auto& ui = PackageAs<TQuerySourceUIPackage>(package_, "TUIPackage", "TQuerySourceUIPackage");
  auto view = std::make_unique<TSignalView>();
  TSignalView* raw = view.get();
  // Without a "Get Fields" button, no change notification is wired up.
  if (ui.Query.btnGetFields) {
    view->Register(ui.Query.btnGetFields, "btnGetFields.OnClick");
    QObject::connect(ui.Query.btnGetFields, &QPushButton::clicked, ui.Query.btnGetFields,
                     [raw] { Guarded([raw] { raw->Fire(); }); });
  }
  view_ = std::move(view);
}

void TQuerySourceController::ViewToOptions() {
  auto& ui = PackageAs<TQuerySourceUIPackage>(package_, "TUIPackage", "TQuerySourceUIPackage");
  Query().SetSql(ui.Query.edtSql->text().toStdString());
}

void TQuerySourceController::OptionsToView() {
  auto& ui = PackageAs<TQuerySourceUIPackage>(package_, "TUIPackage", "TQuerySourceUIPackage");
  ui.Query.edtSql->setText(Q(Query().Sql()));
}

bool TQuerySourceController::ValidateOptions() {
  auto& ui = PackageAs<TQuerySourceUIPackage>(package_, "TUIPackage", "TQuerySourceUIPackage");
  return Check(TWizardChecks::SourceQuery(ui.Query.edtSql->text().toStdString()),
               ui.Query.edtSql->parentWidget());
}

// ---- data grid ----

void TSourceDataGridMapper::Fill(const TSourceOptions& source) {
  // With no grid the call does nothing.
  if (!grid_) return;
  const auto& columns = source.ColumnNames;
  // At most kPreviewRows rows are shown, even when the source holds more.
  size_t rows = std::min<size_t>(source.PreviewRows.size(), TSourceOptions::kPreviewRows);
  grid_->clear();
  // An empty source still gets one column and one row, so the grid shows a single blank cell.
  grid_->setColumnCount(columns.empty() ? 1 : static_cast<int>(columns.size()));
  grid_->setRowCount(rows == 0 ? 1 : static_cast<int>(rows));
  QStringList headers;
  for (const auto& name : columns) headers << Q(name);
  grid_->setHorizontalHeaderLabels(headers);
  for (size_t r = 0; r < rows; ++r) {
    const auto& values = source.PreviewRows[r];
    // A row shorter than the column list leaves its last cells empty. With 3 columns and 2 values,
    // column 3 stays blank. Extra values are ignored.
    for (size_t c = 0; c < columns.size() && c < values.size(); ++c) {
      grid_->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(Q(values[c])));
    }
  }
  grid_->resizeColumnsToContents();
  // Columns wider than 200 pixels after sizing to contents are capped: a 350-pixel column becomes
  // 200.
  for (int c = 0; c < grid_->columnCount(); ++c) {
    if (grid_->columnWidth(c) > 200) grid_->setColumnWidth(c, 200);
  }
}

// ---- show data ----

TShowDataSourceController::TShowDataSourceController(std::unique_ptr<TDataConvertController> origin) {
  // The origin becomes subs_.front(), which Origin() returns.
  AddSub(std::move(origin));
}

void TShowDataSourceController::SetOptions(TDataConvertModel* options) {
  TDataConvertController::SetOptions(options);
  // The wrapper and its origin share one options object, so the grid reads what the origin writes.
  Origin().SetOptions(options);
}

void TShowDataSourceController::CreateView() {
  auto& ui = PackageAs<TShowDataSourceUIPackage>(package_, "TUIPackage", "TShowDataSourceUIPackage");
  // grid_ exists only after CreateView. SourceChanged and OptionsToView use it without a null
  // check.
  grid_ = std::make_unique<TSourceDataGridMapper>(ui.grdData);
}

void TShowDataSourceController::InitUIForSubControllers() {
  auto& ui = PackageAs<TShowDataSourceUIPackage>(package_, "TUIPackage", "TShowDataSourceUIPackage");
  // Chain: the origin changes, the grid refills, then this controller's own OnChange is called.
  Origin().OnChange = [this] { SourceChanged(); };
  Origin().InitUI(ui.Origin.get());
}

void TShowDataSourceController::SourceChanged() {
  if (auto* source = SourceOptions()) grid_->Fill(*source);
  if (OnChange) OnChange();
}

void TShowDataSourceController::OptionsToView() {
  if (auto* source = SourceOptions()) grid_->Fill(*source);
}

// ---- source set ----

T1ItemSourceSetController::T1ItemSourceSetController(std::unique_ptr<TDataConvertController> source) {
  AddSub(std::move(source));
}

void T1ItemSourceSetController::SetOptions(TDataConvertModel* options) {
  TDataConvertController::SetOptions(options);
  // Options that are not a source set leave the sub-controller's options unchanged.
  if (auto* set = dynamic_cast<TSourceSetOptions*>(options)) Source().SetOptions(&set->SourceOptions());
}

void T1ItemSourceSetController::InitUIForSubControllers() {
  Source().OnChange = [this] { NotifyChange(); };
  // The sub-controller gets this controller's own package.
  Source().InitUI(package_);
}

// ---- by type ----

std::unique_ptr<TDataConvertController> NewSourceController(TConvertSessionObjectFactory& factory,
                                                            const std::string& sourceType) {
  // A show-data type wraps a controller built for its origin type. The wrapper is created
  // directly, not by class name.
  std::string stem = factory.GetSourceTypeClass(sourceType, "SourceController");
  if (stem == "ShowDataSourceController") {
    return std::make_unique<TShowDataSourceController>(
        NewSourceController(factory, TConvertSessionObjectFactory::OriginType(sourceType)));
  }
  // Any other stem is created from the class registry and must derive from TDataConvertController.
  return CreateObjectAs<TDataConvertController>(QualifiedClassName(stem), "TDataConvertController");
}

std::unique_ptr<TUIPackage> NewSourceUIPackage(TConvertSessionObjectFactory& factory,
                                               const std::string& sourceType) {
  std::string stem = factory.GetSourceTypeClass(sourceType, "SourceUIPackage");
  if (stem == "ShowDataSourceUIPackage") {
    return std::make_unique<TShowDataSourceUIPackage>(
        NewSourceUIPackage(factory, TConvertSessionObjectFactory::OriginType(sourceType)));
  }
  return CreateObjectAs<TUIPackage>(QualifiedClassName(stem), "TUIPackage");
}

void RegisterSourceControllerClasses() {
  // Only the table and query controllers are registered here.
  TRttiUtil::RegisterClass<TTableSourceController>(QualifiedClassName("TableSourceController"));
  TRttiUtil::RegisterClass<TQuerySourceController>(QualifiedClassName("QuerySourceController"));
}

}  // namespace corvane
