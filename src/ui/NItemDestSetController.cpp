/*
 * Controllers for the destination side of a set session. TSchemaContainController ties a
 * destination schema combo box and a table list grid to schema container options. It fills the
 * combo from the connected destination dictionary and hides it when there are no schemas; on each
 * change it writes the schema back and relists the tables. It also moves the load type between the
 * options and a group of radio buttons. TNItemDestSetController holds one container controller as
 * its sub-controller, gives it the set's container options and UI package, forwards its change
 * notices, and can show the destination table's rows in a modal SQL window.
 */
#include "ui/NItemDestSetController.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>

#include "app/RttiUtil.h"
#include "model/ConvertSessionObjectFactory.h"
#include "model/ConvertTypeOptions.h"
#include "model/DestSetOptions.h"
#include "model/SessionDatabases.h"
#include "model/TableDestOptions.h"
#include "schema/DBDictionary.h"
#include "schema/DBObjectFactory.h"
#include "ui/BatchConvertUIPackage.h"
#include "ui/SlotGuard.h"
#include "ui/SqlForm.h"

namespace corvane {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

TSchemaContainUIPackage& UI(TUIPackage* package) {
  return PackageAs<TSchemaContainUIPackage>(package, "TUIPackage", "TSchemaContainUIPackage");
}

// A data convert view that adds a public Fire, which calls Changed.
class TSignalView : public TDataConvertView {
 public:
  void Fire() { Changed(); }
};

}  // namespace

// Throws ECorvaneError when the options are null or are not schema container options, so every
// caller below depends on SetOptions having been given a container.
TSchemaContainOptions& TSchemaContainController::Contain() const {
  auto* contain = dynamic_cast<TSchemaContainOptions*>(options_);
  if (!contain) throw ECorvaneError("TSchemaContainController has no schema container options");
  return *contain;
}

void TSchemaContainController::CreateView() {
  auto& ui = UI(package_);
  // With no connected destination, dictionary_ stays null and FillSchemas hides the schema
  // controls.
  TDBObjectFactory* db = ConnectedDestDatabase();
  dictionary_ = db ? &db->GetDictionary() : nullptr;
  auto view = std::make_unique<TSignalView>();
  view->Register(ui.Schema.cbbDestSchema, "cbbDestSchema.OnChange");
  view_ = std::move(view);
  // The combo box is the context object, so the connection goes away with it; Guarded wraps each
  // schema change.
  QObject::connect(ui.Schema.cbbDestSchema, &QComboBox::currentIndexChanged, ui.Schema.cbbDestSchema,
                   [this] { Guarded([this] { SchemaChanged(); }); });
  // FillSchemas blocks the combo's signals, so filling it does not run SchemaChanged.
  FillSchemas();
  // The schema is written to the options only when the list has entries, that is, when the
  // dictionary supports schemas and returned at least one.
  if (ui.Schema.cbbDestSchema->count() > 0) {
    Contain().SetDestSchema(ui.Schema.cbbDestSchema->currentText().toStdString());
  }
  Contain().Refresh();
  ListTables();
}

void TSchemaContainController::FillSchemas() {
  auto& ui = UI(package_);
  // The blocker lasts until the end of the function, which covers clearing, filling and the
  // ShowSchema call.
  QSignalBlocker block(ui.Schema.cbbDestSchema);
  ui.Schema.cbbDestSchema->clear();
  bool schemas = dictionary_ != nullptr && dictionary_->SupportsSchemas();
  ui.Schema.lblDestSchema->setVisible(schemas);
  ui.Schema.cbbDestSchema->setVisible(schemas);
  if (!schemas) return;
  for (const auto& name : dictionary_->GetSchemas()) ui.Schema.cbbDestSchema->addItem(Q(name));
  ShowSchema(dictionary_->GetCurrentSchema());
}

void TSchemaContainController::ShowSchema(const std::string& name) {
  QComboBox* list = UI(package_).Schema.cbbDestSchema;
  QSignalBlocker block(list);
  // MatchFixedString compares case-insensitively, so "scott" finds "SCOTT".
  int index = list->findText(Q(name), Qt::MatchFixedString);
  // A non-empty name missing from a non-empty list falls back to the first schema; an empty name
  // or an empty list gives index -1, which clears the selection.
  if (index < 0 && !name.empty() && list->count() > 0) index = 0;
  list->setCurrentIndex(index);
}

bool TSchemaContainController::SelectSchema(const std::string& name) {
  QComboBox* list = UI(package_).Schema.cbbDestSchema;
  // Signals are not blocked here, so a change of index runs SchemaChanged; an unknown name returns
  // false and leaves the current choice as it was.
  int index = list->findText(Q(name), Qt::MatchFixedString);
  if (index < 0) return false;
  list->setCurrentIndex(index);
  return true;
}

void TSchemaContainController::SchemaChanged() {
  // The wait cursor is restored on both the throwing path and the normal path; the exception is
  // rethrown after the restore.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    Contain().SetDestSchema(UI(package_).Schema.cbbDestSchema->currentText().toStdString());
    Contain().Refresh();
    ListTables();
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  // Listeners are notified only after a change completes without an exception.
  ViewChanged();
}

void TSchemaContainController::ListTables() {
  QTableWidget* grid = UI(package_).Schema.grdTableList;
  if (!grid) return;
  // Sorting is turned off while rows are filled by index and turned back on afterwards, which
  // sorts the finished list once.
  grid->setSortingEnabled(false);
  grid->clearContents();
  const TStringList& tables = Contain().TableList();
  grid->setRowCount(static_cast<int>(tables.Count()));
  for (size_t i = 0; i < tables.Count(); ++i) {
    auto* item = new QTableWidgetItem(Q(tables[i]));
    // The items are selectable but not editable.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    grid->setItem(static_cast<int>(i), 0, item);
  }
  grid->setSortingEnabled(true);
}

void TSchemaContainController::ViewToOptions() {
  auto& ui = UI(package_);
  if (ui.Schema.cbbDestSchema->count() > 0) {
    Contain().SetDestSchema(ui.Schema.cbbDestSchema->currentText().toStdString());
  }
  // The load type is the text of the checked button; if none is checked, the stored load type is
  // left unchanged.
  for (QRadioButton* button : ui.Batch.rgConvertType->findChildren<QRadioButton*>()) {
    if (button->isChecked()) Contain().SetLoadType(button->text().toStdString());
  }
}

void TSchemaContainController::OptionsToView() {
  auto& ui = UI(package_);
  // The schema is shown only when the list has entries, so an empty stored schema never touches a
  // hidden combo.
  if (ui.Schema.cbbDestSchema->count() > 0) ShowSchema(Contain().DestSchema());
  Contain().Refresh();
  ListTables();
  const QList<QRadioButton*> buttons = ui.Batch.rgConvertType->findChildren<QRadioButton*>();
  QRadioButton* chosen = nullptr;
  for (QRadioButton* button : buttons) {
    if (button->text().compare(Q(Contain().LoadType()), Qt::CaseInsensitive) == 0) chosen = button;
  }
  // No button for the stored text: none is chosen.
  for (QRadioButton* button : buttons) button->setAutoExclusive(false);
  for (QRadioButton* button : buttons) button->setChecked(button == chosen);
  for (QRadioButton* button : buttons) button->setAutoExclusive(true);
}

// ---- set ----

TNItemDestSetController::TNItemDestSetController(std::unique_ptr<TDataConvertController> contain) {
  // The container controller becomes a sub-controller; Contain() below reaches it.
  AddSub(std::move(contain));
}

void TNItemDestSetController::SetOptions(TDataConvertModel* options) {
  TDataConvertController::SetOptions(options);
  // The container receives the set's container options only when the options really are N-item
  // destination set options; otherwise its options are left as they were.
  if (auto* set = dynamic_cast<TNItemDestSetOptions*>(options)) Contain().SetOptions(&set->Container());
}

void TNItemDestSetController::InitUIForSubControllers() {
  auto& ui = PackageAs<TNItemDestSetUIPackage>(package_, "TUIPackage", "TNItemDestSetUIPackage");
  // The change hook is set before InitUI, so changes made while the UI is built are forwarded too.
  Contain().OnChange = [this] { NotifyChange(); };
  Contain().InitUI(ui.Contain.get());
}

void TNItemDestSetController::ViewDestData() {
  auto* set = dynamic_cast<TNItemDestSetOptions*>(options_);
  auto* dest = set ? dynamic_cast<TTableDestOptions*>(&set->DestOptions()) : nullptr;
  TDBObjectFactory* db = ConnectedDestDatabase();
  // Returns silently when there are no table destination options, no connected destination, or no
  // destination table name.
  if (!dest || !db || dest->DestTable().empty()) return;
  TDBDictionary& dictionary = db->GetDictionary();
  TSqlForm form;
  form.BindFactory(db);
  form.setWindowTitle(Q("Target " + dictionary.GetProviderName() + ": " + dest->DestTable()));
  // The SELECT includes the destination schema, which may be empty.
  form.SetSqlText(dictionary.GetSelectSql(dest->DestSchema(), dest->DestTable()));
  // The form lives on the stack, so it must stay modal; it is destroyed when this method returns.
  form.RunModal();
}

std::unique_ptr<TDestSetController> NewDestSetController(TConvertSessionObjectFactory& factory,
                                                         const std::string& destType) {
  // The container class name is looked up by the destination type after StripSet and then created
  // by that name.
  std::string stem = factory.GetDestTypeClass(TConvertTypeOptions::StripSet(destType), "DestSetContainController");
  return std::make_unique<TNItemDestSetController>(
      CreateObjectAs<TDataConvertController>(QualifiedClassName(stem), "TDataConvertController"));
}

void RegisterNItemDestControllerClasses() {
  // Makes the schema container controller creatable by name, which NewDestSetController relies on.
  TRttiUtil::RegisterClass<TSchemaContainController>(QualifiedClassName("SchemaContainController"));
}

}  // namespace corvane
