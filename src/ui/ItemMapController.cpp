/*
 * Drives the many-to-many table grid of a wizard page. Rows come from the table matcher three
 * ways: SourceSetChanged matches the chosen source items afresh, DestSetChanged rematches the
 * names already in the grid, and OptionsToView lays the stored rows over the shown or stored
 * names; ShowRows then rebuilds the grid with a source label and data button, a destination combo,
 * a Fields button and result cells per row. The grid is the live state: GridRows reads it back and
 * ViewToOptions copies it into the options. Field maps are text per source name in the destination
 * column options, proposed by the column matcher and dropped when a destination is chosen by hand.
 */
#include "ui/ItemMapController.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "app/Platform.h"
#include "model/ColumnMatcher.h"
#include "model/DestSetOptions.h"
#include "model/FieldsMapper.h"
#include "model/ItemMapColumnOptions.h"
#include "model/ItemMapOptions.h"
#include "model/SessionDatabases.h"
#include "model/SourceSetOptions.h"
#include "model/TableDestOptions.h"
#include "model/TableMatcher.h"
#include "schema/DBDictionary.h"
#include "schema/DBObjectFactory.h"
#include "ui/BatchConvertUIPackage.h"
#include "ui/FieldMapController.h"
#include "ui/ItemMapDlg.h"
#include "ui/SlotGuard.h"
#include "ui/ViewDataForm.h"

namespace corvane {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

TItemMapUIPackage& UI(TUIPackage* package) {
  return PackageAs<TItemMapUIPackage>(package, "TUIPackage", "TItemMapUIPackage");
}

// "Map Fields" over the field map grid of the destination page.
class TMapFieldsDialog : public IFieldsMapDialog {
 public:
  // Adapts the modal field map dialog for TFieldsMapper: Execute returns false and leaves rows
  // untouched on cancel, and replaces rows with the dialog grid's rows only on accept; the string
  // list argument is ignored.
  TMapFieldsDialog(TSourceOptions* source, TTableDestOptions* dest, QWidget* parent)
      : source_(source), dest_(dest), parent_(parent) {}

  bool Execute(TFieldMapRows& rows, const TStringList&) override {
    // Dialog, package and controller are locals, so they exist only for the time the dialog runs.
    TMapFieldsDlg dialog(parent_);
    TFieldMapUIPackage package;
    package.Bind(&dialog);
    TTableFieldMapController controller;
    controller.SetSourceOptions(source_);
    controller.SetDestOptions(dest_);
    controller.InitUI(&package);
    controller.ShowMap(rows);
    if (dialog.exec() != QDialog::Accepted) return false;
    rows = controller.GridRows();
    return true;
  }

 private:
  TSourceOptions* source_;
  TTableDestOptions* dest_;
  QWidget* parent_;
};

}  // namespace

// Every accessor below builds on this one, so a controller bound to other options throws at first
// use instead of handing back null.
TNToNItemMapOptions& TNToNItemMapController::Map() const {
  auto* map = dynamic_cast<TNToNItemMapOptions*>(options_);
  if (!map) throw ECorvaneError("TNToNItemMapController has no many-to-many item map");
  return *map;
}

TNItemSourceSetOptions& TNToNItemMapController::SourceSet() const {
  auto* set = dynamic_cast<TNItemSourceSetOptions*>(Map().SourceSet());
  if (!set) throw ECorvaneError("TNToNItemMapController needs a many-item source");
  return *set;
}

TNItemDestSetOptions& TNToNItemMapController::DestSet() const {
  auto* set = dynamic_cast<TNItemDestSetOptions*>(Map().DestSet());
  if (!set) throw ECorvaneError("TNToNItemMapController needs a many-item destination");
  return *set;
}

TTableItemMapDestColumnOptions& TNToNItemMapController::DestColumn() const {
  auto* column = dynamic_cast<TTableItemMapDestColumnOptions*>(&Map().DestColumn());
  if (!column) throw ECorvaneError("TNToNItemMapController needs a table destination column");
  return *column;
}

const TStringList& TNToNItemMapController::FieldsMaps() const { return DestColumn().FieldsMaps; }

// A destination container that is not a schema gives no tables, so every row matches nothing.
TStringList TNToNItemMapController::DestTables() const {
  auto* contain = dynamic_cast<TSchemaContainOptions*>(&DestSet().Container());
  return contain ? contain->TableList() : TStringList();
}

void TNToNItemMapController::CreateView() {
  auto& ui = UI(package_);
  // Every pair is converted: the Include column and its buttons are not
  // offered. Result and Rows show each table's outcome after a run.
  ui.grdTables->setColumnHidden(ui.Columns.Include, true);
  ui.btnSelectAll->hide();
  ui.btnSelectNone->hide();
  // The combo choices; recomputed wherever the tables can change.
  destList_ = TTableMatcher::DestinationList(DestTables());
}

void TNToNItemMapController::ShowRows(const TItemMapItems& rows) {
  auto& ui = UI(package_);
  QTableWidget* grid = ui.grdTables;
  const TItemMapColumnConfig& col = ui.Columns;
  // clearContents drops the items, and each setCellWidget below deletes the widget it replaces.
  grid->clearContents();
  grid->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const TItemMapItem& row = rows[r];
    // Created even though the column is hidden, because GridRows reads Selected from it.
    auto* include = new QTableWidgetItem();
    include->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    include->setCheckState(row.Selected ? Qt::Checked : Qt::Unchecked);
    grid->setItem(r, col.Include, include);

    // GridRows reads the source name from this item's text; the label widget only shows it.
    auto* source = new QTableWidgetItem(Q(row.SourceItem));
    source->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    grid->setItem(r, col.Source, source);
    auto* sourceCell = new QWidget(grid);
    sourceCell->setAutoFillBackground(true);  // covers the item's own text
    auto* sourceLayout = new QHBoxLayout(sourceCell);
    sourceLayout->setContentsMargins(4, 0, 0, 0);
    sourceLayout->addWidget(new QLabel(Q(row.SourceItem), sourceCell), 1);
    auto* show = new QToolButton(sourceCell);
    show->setObjectName(QString("btnShowData%1").arg(r + 1));
    show->setText("...");
    show->setToolTip("Show the table's rows");
    sourceLayout->addWidget(show);
    grid->setCellWidget(r, col.Source, sourceCell);
    // Each handler captures its row index, which stays right because every change of rows goes
    // through ShowRows; with the button as context object the connection ends when the widget is
    // deleted.
    QObject::connect(show, &QToolButton::clicked, show, [this, r] { Guarded([&] { ShowSourceData(r); }); });

    auto* dest = new QComboBox(grid);
    dest->setObjectName(QString("cbbDestItem%1").arg(r + 1));
    for (const auto& name : destList_) dest->addItem(Q(name));
    int index = dest->findText(Q(row.DestItem), Qt::MatchExactly);
    // A stored destination missing from the list is appended so it stays visible; an empty one
    // leaves index -1, a combo with nothing chosen.
    if (index < 0 && !row.DestItem.empty()) {
      dest->addItem(Q(row.DestItem));
      index = dest->count() - 1;
    }
    dest->setCurrentIndex(index);
    grid->setCellWidget(r, col.Dest, dest);
    // Qt emits activated only on a user's choice, so destinations set by code do not clear field
    // maps.
    QObject::connect(dest, &QComboBox::activated, dest, [this, r, dest] {
      Guarded([&] { ChooseDest(r, dest->currentText().toStdString()); });
    });

    auto* fields = new QPushButton("Fields", grid);
    fields->setObjectName(QString("btnFields%1").arg(r + 1));
    grid->setCellWidget(r, col.Fields, fields);
    QObject::connect(fields, &QPushButton::clicked, fields, [this, r] { Guarded([&] { ConfigFields(r); }); });

    // Empty Result and Rows cells ready for the run to fill.
    for (int c : {col.Result, col.Rows}) {
      auto* item = new QTableWidgetItem();
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      grid->setItem(r, c, item);
    }
  }
}

TItemMapItems TNToNItemMapController::GridRows() const {
  auto& ui = UI(package_);
  QTableWidget* grid = ui.grdTables;
  TItemMapItems rows;
  for (int r = 0; r < grid->rowCount(); ++r) {
    TItemMapItem row;
    QTableWidgetItem* include = grid->item(r, ui.Columns.Include);
    row.Selected = include && include->checkState() == Qt::Checked;
    if (QTableWidgetItem* source = grid->item(r, ui.Columns.Source)) row.SourceItem = source->text().toStdString();
    // A row without a combo reads an empty destination.
    if (auto* dest = qobject_cast<QComboBox*>(grid->cellWidget(r, ui.Columns.Dest))) {
      row.DestItem = dest->currentText().toStdString();
    }
    rows.push_back(row);
  }
  return rows;
}

void TNToNItemMapController::ConfigureRow(const TItemMapItem& row) {
  // Pairs with no destination or one still "To Be Created" get no map, as there is no existing
  // table to match columns with.
  if (row.DestItem.empty() || row.DestItem == kToBeCreated) return;
  int position = SourceSet().IndexOfItem(row.SourceItem);
  if (position < 0) return;
  // Selecting the pair in both sets decides which tables SourceOptions and DestOptions refer to;
  // the sets stay on the last pair configured.
  SourceSet().SelectItem(position);
  DestSet().SelectItem(row.DestItem);
  auto* dest = dynamic_cast<TTableDestOptions*>(&DestSet().DestOptions());
  if (!dest) return;
  TFieldMapRows fields = TColumnMatcher::MatchColumns(SourceSet().SourceOptions(), *dest);
  // Keyed by source name, so two rows with the same source share one map.
  DestColumn().FieldsMaps.SetValue(row.SourceItem, FieldMapRowsToText(fields));
}

void TNToNItemMapController::ConfigureRows(const TItemMapItems& rows, bool onlyUnmapped) {
  for (const auto& row : rows) {
    // onlyUnmapped keeps any map already stored, edited ones included, and proposes only for empty
    // ones.
    if (onlyUnmapped && !DestColumn().FieldsMaps.Value(row.SourceItem).empty()) continue;
    ConfigureRow(row);
  }
}

void TNToNItemMapController::SourceSetChanged() {
  destList_ = TTableMatcher::DestinationList(DestTables());
  TItemMapItems rows = TTableMatcher::Match(SourceSet().Choice().Items(), DestTables(), nullptr);
  ShowRows(rows);
  // false: every map is proposed anew, discarding earlier edits.
  ConfigureRows(rows, false);
}

void TNToNItemMapController::DestSetChanged() {
  destList_ = TTableMatcher::DestinationList(DestTables());
  std::vector<std::string> names;
  // The grid's source names stay; only their destinations are matched again.
  for (const auto& row : GridRows()) names.push_back(row.SourceItem);
  TItemMapItems rows = TTableMatcher::Match(names, DestTables(), nullptr);
  ShowRows(rows);
  ConfigureRows(rows, false);
}

void TNToNItemMapController::ViewToOptions() { Map().Rows() = GridRows(); }

void TNToNItemMapController::OptionsToView() {
  destList_ = TTableMatcher::DestinationList(DestTables());
  std::vector<std::string> names;
  TItemMapItems shown = GridRows();
  // The grid's names win over stored ones; the stored rows are used for names only when the grid
  // is still empty, as on first load.
  if (shown.empty()) {
    for (const auto& row : Map().Rows()) names.push_back(row.SourceItem);
  } else {
    for (const auto& row : shown) names.push_back(row.SourceItem);
  }
  TItemMapItems rows = TTableMatcher::ShowStored(names, Map().Rows(), DestTables());
  ShowRows(rows);
  ConfigureRows(rows, true);
}

bool TNToNItemMapController::ValidateOptions() {
  auto& ui = UI(package_);
  // The grid as shown is checked, not the stored rows, so unsaved choices are validated.
  return Check(TWizardChecks::ItemMap(GridRows(), DestColumn().FieldsMaps), ui.grdTables->parentWidget());
}

void TNToNItemMapController::ConfigFields(int row) {
  TItemMapItems rows = GridRows();
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  const TItemMapItem& pair = rows[row];
  if (pair.DestItem.empty() || pair.DestItem == kToBeCreated) {
    Prompter().ShowMessage("You need choice a destination item before config fields.");
    return;
  }
  auto& ui = UI(package_);
  // Highlights the pair being mapped.
  ui.grdTables->selectRow(row);
  auto* dest = dynamic_cast<TTableDestOptions*>(&DestSet().DestOptions());
  TMapFieldsDialog dialog(&SourceSet().SourceOptions(), dest, ui.grdTables->window());
  TFieldsMapper mapper(SourceSet(), DestSet(), DestColumn().FieldsMaps);
  mapper.Execute(pair, dialog);
}

void TNToNItemMapController::ShowSourceData(int row) {
  TItemMapItems rows = GridRows();
  TDBObjectFactory* db = ConnectedSourceDatabase();
  // Nothing is shown without a connected source database.
  if (row < 0 || row >= static_cast<int>(rows.size()) || !db) return;
  TViewDataForm form(UI(package_).grdTables->window());
  form.BindFactory(db);
  form.ShowQuery(db->GetDictionary().GetSelectSql("", rows[row].SourceItem));
}

void TNToNItemMapController::ChooseDest(int row, const std::string& name) {
  TItemMapItems rows = GridRows();
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  auto& ui = UI(package_);
  if (auto* dest = qobject_cast<QComboBox*>(ui.grdTables->cellWidget(row, ui.Columns.Dest))) {
    int index = dest->findText(Q(name), Qt::MatchExactly);
    // Called from that combo's own signal the index is already current, so it is set only when it
    // differs.
    if (index >= 0 && index != dest->currentIndex()) dest->setCurrentIndex(index);
  }
  // The map was made for the table chosen before; it must not be written
  // into this one.
  DestColumn().FieldsMaps.SetValue(rows[row].SourceItem, "");
}

void TNToNItemMapController::RunFinished() {
  auto& ui = UI(package_);
  TItemMapItems rows = GridRows();
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    // Only selected rows still reading "To Be Created" are updated.
    if (!rows[r].Selected || rows[r].DestItem != kToBeCreated) continue;
    // Looked up by grid row position, so it relies on the destination column's items following the
    // grid's row order.
    std::string made = DestColumn().DestItemAt(r);
    if (made.empty() || made == kToBeCreated) continue;
    auto* dest = qobject_cast<QComboBox*>(ui.grdTables->cellWidget(r, ui.Columns.Dest));
    if (!dest) continue;
    int index = dest->findText(Q(made), Qt::MatchExactly);
    // The new table is appended when missing; setting the index by code does not emit activated,
    // so the pair's map is not touched.
    if (index < 0) {
      dest->addItem(Q(made));
      index = dest->count() - 1;
    }
    dest->setCurrentIndex(index);
  }
}

}  // namespace corvane
