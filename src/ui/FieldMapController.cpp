/*
 * Connects the field map grid of a table destination page with the TTableFieldMap that owns its
 * rows. OptionsToView and ShowMap load the map and ShowRows rebuilds the grid, one row per map
 * row: an Include tick, the source column, a combo box for the destination field and an editable
 * format combo box. Before any map operation (choosing a field, ticking all, validating, writing
 * the options) ReadRows copies the grid back into the map, so no unsaved edits are lost. The flag
 * showing_ is set while code fills the grid, so the combo boxes' change signals do not act as user
 * choices.
 */
#include "ui/FieldMapController.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "model/ConvertSessionObjectFactory.h"
#include "model/TableDestOptions.h"
#include "ui/SetTableDlg.h"
#include "ui/SlotGuard.h"
#include "ui/UIPackage.h"

namespace corvane {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

TFieldMapUIPackage& UI(TUIPackage* package) {
  return PackageAs<TFieldMapUIPackage>(package, "TUIPackage", "TFieldMapUIPackage");
}

// Null when the cell holds no combo box.
QComboBox* CellList(QTableWidget* grid, int row, int column) {
  return qobject_cast<QComboBox*>(grid->cellWidget(row, column));
}

}  // namespace

void TTableFieldMapController::CreateView() {
  auto& ui = UI(package_);
  QTableWidget* grid = ui.grdFields;
  // This product keeps NULLIF as "NULL" and does not show it.
  grid->setColumnHidden(fgNullIf, true);
  QObject::connect(ui.btnSelectAll, &QPushButton::clicked, ui.btnSelectAll,
                   [this] { Guarded([this] { SelectAll(true); }); });
  QObject::connect(ui.btnSelectNone, &QPushButton::clicked, ui.btnSelectNone,
                   [this] { Guarded([this] { SelectAll(false); }); });
  ShowFormatColumn();
}

void TTableFieldMapController::ShowFormatColumn() {
  // The format column is shown only when the map offers format choices.
  UI(package_).grdFields->setColumnHidden(fgFormat, map_.FormatChoices().Empty());
}

void TTableFieldMapController::ShowRows() {
  auto& ui = UI(package_);
  QTableWidget* grid = ui.grdFields;
  // While this is set the field combo boxes' handlers skip ChooseField, since setCurrentIndex
  // below fires their change signal.
  showing_ = true;
  grid->clearContents();
  grid->setRowCount(static_cast<int>(map_.Rows.size()));
  TStringList formats = map_.FormatChoices();
  for (int r = 0; r < static_cast<int>(map_.Rows.size()); ++r) {
    const TFieldMapRow& row = map_.Rows[r];
    auto* include = new QTableWidgetItem();
    include->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    include->setCheckState(row.Selected ? Qt::Checked : Qt::Unchecked);
    grid->setItem(r, fgInclude, include);
    auto* column = new QTableWidgetItem(Q(row.SourceField));
    column->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    grid->setItem(r, fgFileColumn, column);
    auto* field = new QComboBox(grid);
    field->setObjectName(QString("cbbTableField%1").arg(r + 1));
    // The blank first entry, index 0, stands for no destination field.
    field->addItem(QString());
    for (const auto& name : map_.DestFields) field->addItem(Q(name));
    // A field name that is not in the list gives index -1, which leaves the combo box with no
    // choice, and ReadRows then reads it back as an empty field.
    field->setCurrentIndex(row.DestField.empty() ? 0 : field->findText(Q(row.DestField), Qt::MatchExactly));
    grid->setCellWidget(r, fgTableField, field);
    // The row number is captured by value, so each handler updates its own row.
    QObject::connect(field, &QComboBox::currentIndexChanged, field, [this, r, field] {
      Guarded([&] {
        if (!showing_) ChooseField(r, field->currentText().toStdString());
      });
    });
    auto* format = new QComboBox(grid);
    format->setObjectName(QString("cbbFormat%1").arg(r + 1));
    format->setEditable(true);
    // Typed formats stay as edit text and are never added to the list of choices.
    format->setInsertPolicy(QComboBox::NoInsert);
    for (const auto& choice : formats) format->addItem(Q(choice));
    format->setEditText(Q(row.Format));
    grid->setCellWidget(r, fgFormat, format);
    // NULLIF stays in the hidden column, so ReadRows writes it back unchanged.
    grid->setItem(r, fgNullIf, new QTableWidgetItem(Q(row.NullIf)));
  }
  showing_ = false;
}

void TTableFieldMapController::ReadRows() {
  auto& ui = UI(package_);
  QTableWidget* grid = ui.grdFields;
  // Bounded by both counts, so a grid with more rows than the map never indexes past the map.
  for (int r = 0; r < grid->rowCount() && r < static_cast<int>(map_.Rows.size()); ++r) {
    TFieldMapRow& row = map_.Rows[r];
    // A row without an Include item reads as not selected.
    row.Selected = grid->item(r, fgInclude) && grid->item(r, fgInclude)->checkState() == Qt::Checked;
    if (QComboBox* field = CellList(grid, r, fgTableField)) row.DestField = field->currentText().toStdString();
    if (QComboBox* format = CellList(grid, r, fgFormat)) row.Format = format->currentText().toStdString();
    if (grid->item(r, fgNullIf)) row.NullIf = grid->item(r, fgNullIf)->text().toStdString();
  }
}

TFieldMapRows TTableFieldMapController::GridRows() const {
  // Reading the grid updates map_, so the const method casts constness away.
  const_cast<TTableFieldMapController*>(this)->ReadRows();
  return map_.Rows;
}

void TTableFieldMapController::ChooseField(int row, const std::string& destField) {
  // Reading first keeps the edits in the other rows, because the map then changes this row's
  // format as well.
  ReadRows();
  map_.ChooseField(row, destField);
  auto& ui = UI(package_);
  showing_ = true;
  if (QComboBox* field = CellList(ui.grdFields, row, fgTableField)) {
    field->setCurrentIndex(destField.empty() ? 0 : field->findText(Q(destField), Qt::MatchExactly));
  }
  if (QComboBox* format = CellList(ui.grdFields, row, fgFormat)) format->setEditText(Q(map_.Rows[row].Format));
  // The format is set with showing_ still on, and the flag is cleared only once both cells match
  // the map.
  showing_ = false;
}

void TTableFieldMapController::SelectAll(bool selected) {
  ReadRows();
  map_.SelectAll(selected);
  auto& ui = UI(package_);
  for (int r = 0; r < ui.grdFields->rowCount(); ++r) {
    // Only the ticks are updated, so the combo boxes keep what the user has in them.
    if (auto* item = ui.grdFields->item(r, fgInclude)) item->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
  }
  // Unlike choosing a field, ticking all writes straight to the options and reports the change.
  map_.ApplyToOptions();
  NotifyChange();
}

void TTableFieldMapController::ShowMap(const TFieldMapRows& rows) {
  // The destination's fields are loaded before the rows so the combo boxes list them.
  map_.LoadDestFieldList();
  map_.Rows = rows;
  ShowFormatColumn();
  ShowRows();
}

void TTableFieldMapController::ViewToOptions() {
  ReadRows();
  map_.ApplyToOptions();
}

void TTableFieldMapController::OptionsToView() {
  map_.LoadFromOptions();
  ShowFormatColumn();
  ShowRows();
}

bool TTableFieldMapController::ValidateOptions() {
  ReadRows();
  // Without destination options the check runs with an empty update key.
  std::string key = map_.DestOptions() ? map_.DestOptions()->UpdateKey() : std::string();
  return Check(TWizardChecks::FieldMap(map_.Rows, key), UI(package_).grdFields->parentWidget());
}

void TTableFieldMapController::SourceChanged() {
  map_.SourceChanged();
  ShowRows();
}

void TTableFieldMapController::DestChanged() {
  map_.DestChanged();
  ShowFormatColumn();
  ShowRows();
}

}  // namespace corvane
