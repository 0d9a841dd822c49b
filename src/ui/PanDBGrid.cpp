// The result grid and its lazily filled model.
#include "ui/PanDBGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolButton>

#include "app/Errors.h"
#include "app/Platform.h"
#include "db/access/FieldType.h"
#include "db/access/Query.h"
#include "ui/SlotGuard.h"
#include "ui/TextViewerForm.h"

namespace corvane {

namespace {

// Upper bound in pixels that ClampColumnWidths applies after resizeColumnsToContents, so one long
// value cannot stretch its column across the view.
constexpr int kMaxColumnWidth = 200;
// DisplayRole shows at most this many characters of a cell, while EditRole and CellText still
// return the full text.
constexpr int kMaxShownChars = 1000;

}  // namespace

// ---- TQueryModel

TQueryModel::TQueryModel(QObject* parent) : QAbstractTableModel(parent) {}

// Resets the model to a new result and reads its first batch. A batch size below 1 becomes 1. When
// keyed, the query's last field carries the row key. It is dropped from fields_, so it is never
// shown, and ReadRows reads it separately into keys_. For example, 4 query fields give 3 columns,
// with the key read from index 3.
void TQueryModel::SetQuery(TQuery* query, int batchSize, bool keyed) {
  beginResetModel();
  query_ = query;
  batch_ = batchSize < 1 ? 1 : batchSize;
  rows_.clear();
  keys_.clear();
  fields_.clear();
  editRow_ = -1;
  inserting_ = false;
  keyed_ = false;
  if (query_ != nullptr && query_->Active()) {
    fields_ = query_->Fields();
    // A keyed result with no fields would leave nothing to pop, so it falls back to unkeyed.
    keyed_ = keyed && !fields_.empty();
    if (keyed_) fields_.pop_back();
    ReadRows(batch_);
  }
  // highlighted_ must have one flag per column, because data() indexes it by column without
  // checking.
  highlighted_.assign(fields_.size(), false);
  endResetModel();
  emit editStateChanged();
}

void TQueryModel::Clear() {
  beginResetModel();
  query_ = nullptr;
  rows_.clear();
  keys_.clear();
  fields_.clear();
  highlighted_.clear();
  editRow_ = -1;
  inserting_ = false;
  keyed_ = false;
  endResetModel();
  emit editStateChanged();
}

// Converts the query's current record into cells for the first count fields. NULL gets the Null
// kind with empty text, blobs get the Binary kind with their bytes as hex text, and other values
// keep the default kind with their string form.
std::vector<TQueryModel::TCellData> TQueryModel::ReadCells(TQuery& query, size_t count) {
  std::vector<TCellData> row(count);
  for (size_t i = 0; i < count; ++i) {
    int c = static_cast<int>(i);
    if (query.IsNull(c)) {
      row[i].kind = TCellData::Null;
    } else if (query.Kind(c) == TValueKind::Blob) {
      row[i].kind = TCellData::Binary;
      row[i].text = HexText(query.Bytes(c));
    } else {
      row[i].text = query.AsString(c);
    }
  }
  return row;
}

// Appends up to max records from the query's current position, advancing the query after each one.
// It stops early at Eof or once the query is no longer active.
void TQueryModel::ReadRows(int64_t max) {
  // A new row in edit stays last: rows read now go before it.
  const bool newRowLast = inserting_ && editRow_ == static_cast<int>(rows_.size()) - 1;
  std::vector<TCellData> pending;
  std::string pendingKey;
  if (newRowLast) {
    pending = std::move(rows_.back());
    pendingKey = keys_.back();
    rows_.pop_back();
    keys_.pop_back();
  }
  for (int64_t n = 0; n < max && query_->Active() && !query_->Eof(); ++n) {
    rows_.push_back(ReadCells(*query_, fields_.size()));
    // The key comes from the column just past the shown fields, the one SetQuery popped. An
    // unkeyed result stores an empty key, which makes the row non-editable.
    keys_.push_back(keyed_ ? query_->AsString(static_cast<int>(fields_.size())) : std::string());
    query_->Next();
  }
  if (newRowLast) {
    rows_.push_back(std::move(pending));
    keys_.push_back(pendingKey);
    // editRow_ follows the pending new row to its shifted index.
    editRow_ = static_cast<int>(rows_.size()) - 1;
  }
}

void TQueryModel::FetchAll() {
  while (canFetchMore(QModelIndex())) fetchMore(QModelIndex());
}

// Only the flat top level fetches. Fetching is off while a row is being inserted, so a new row
// stays last.
bool TQueryModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && !inserting_ && query_ != nullptr && query_->Active() && !query_->Eof();
}

void TQueryModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  // Reading rows from the database can fail (a dropped connection); the error
  // goes to the exception hook, not through the view's event handler.
  // While a new row in edit stands last, rows are read in ahead of it.
  if (inserting_) return;
  // Rows are read first, then cut back off, so beginInsertRows can announce exactly the rows that
  // came. For example, with 100 rows loaded and 50 read, the announced range is 100..149. Reading
  // nothing announces nothing.
  size_t first = rows_.size();
  Guarded([&] { ReadRows(batch_); });
  if (rows_.size() > first) {
    std::vector<std::vector<TCellData>> added(std::make_move_iterator(rows_.begin() + first),
                                              std::make_move_iterator(rows_.end()));
    std::vector<std::string> addedKeys(keys_.begin() + first, keys_.end());
    rows_.resize(first);
    keys_.resize(first);
    beginInsertRows(QModelIndex(), static_cast<int>(first),
                    static_cast<int>(first + added.size() - 1));
    for (auto& row : added) rows_.push_back(std::move(row));
    for (auto& key : addedKeys) keys_.push_back(std::move(key));
    endInsertRows();
  }
}

int TQueryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TQueryModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

// at() throws std::out_of_range for a row or column outside the loaded cells.
std::string TQueryModel::CellText(int row, int column) const {
  return rows_.at(row).at(column).text;
}

bool TQueryModel::IsNull(int row, int column) const {
  return rows_.at(row).at(column).kind == TCellData::Null;
}

bool TQueryModel::IsBinary(int row, int column) const {
  return rows_.at(row).at(column).kind == TCellData::Binary;
}

// Takes one flag per column. A shorter or empty vector is padded with false, so passing {} clears
// all highlighting. Every loaded cell is then repainted with its new colours.
void TQueryModel::SetHighlighted(std::vector<bool> columns) {
  highlighted_ = std::move(columns);
  highlighted_.resize(fields_.size(), false);
  if (!rows_.empty() && !fields_.empty()) {
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                     {Qt::BackgroundRole, Qt::ForegroundRole});
  }
}

QVariant TQueryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
    return {};
  }
  const TCellData& cell = rows_[index.row()][index.column()];
  switch (role) {
    case Qt::EditRole:
      // An editor opens empty on NULL, and setData turns empty text back into NULL, so the round
      // trip keeps the value.
      if (cell.kind == TCellData::Null) return QString();
      return QString::fromStdString(cell.text);
    case Qt::DisplayRole: {
      // NULL shows as a blank cell, not as text.
      if (cell.kind == TCellData::Null) return {};
      if (cell.kind == TCellData::Binary) return QStringLiteral("(BLOB)");
      QString text = QString::fromStdString(cell.text.size() > kMaxShownChars
                                                ? cell.text.substr(0, kMaxShownChars)
                                                : cell.text);
      return text;
    }
    case Qt::BackgroundRole:
      // A highlighted column is drawn white on blue. Column and all selections set these flags.
      if (highlighted_[index.column()]) return QColor(Qt::blue);
      return {};
    case Qt::ForegroundRole:
      if (highlighted_[index.column()]) return QColor(Qt::white);
      return {};
    default:
      return {};
  }
}

QVariant TQueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= columnCount()) return {};
    return QString::fromStdString(fields_[section].Name);
  }
  // The row in edit is marked: "*" for a new one, ">" for a changed one.
  if (section == editRow_) return inserting_ ? QStringLiteral("*") : QStringLiteral(">");
  return QString::number(section + 1);
}

Qt::ItemFlags TQueryModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (CellEditable(index.row(), index.column())) flags |= Qt::ItemIsEditable;
  return flags;
}

// ---- editing

void TQueryModel::SetColumnEditable(std::function<bool(int column)> editable) {
  columnEditable_ = std::move(editable);
  emit editStateChanged();
}

// A cell is editable only if all of these hold: the result is keyed, a column rule is set and
// accepts the column, and no other row is in edit. The row itself must also have a key, unless it
// is the new row in edit.
bool TQueryModel::CellEditable(int row, int column) const {
  if (!keyed_ || !columnEditable_ || column < 0 || column >= columnCount()) return false;
  if (!columnEditable_(column)) return false;
  if (editRow_ >= 0 && editRow_ != row) return false;
  // A stored row whose identity is unknown (new, on a database that cannot
  // say) is edited again after a refresh.
  return row == editRow_ && inserting_ ? true : !keys_.at(row).empty();
}

// changed_ is cleared by EndEdit and CancelEdit, so this is false whenever no row is in edit.
bool TQueryModel::Modified() const {
  for (bool c : changed_) {
    if (c) return true;
  }
  return false;
}

// Starts editing an existing row. A repeated call on the same row succeeds without resetting
// anything. It refuses when another row is in edit, the result is unkeyed, no column rule is set
// or the row has no key. The row's cells are copied to original_ so CancelEdit can restore them.
bool TQueryModel::BeginEdit(int row) {
  if (row < 0 || row >= rowCount()) return false;
  if (editRow_ == row) return true;
  if (editRow_ >= 0 || !keyed_ || !columnEditable_ || keys_.at(row).empty()) return false;
  editRow_ = row;
  inserting_ = false;
  original_ = rows_[row];
  changed_.assign(fields_.size(), false);
  emit headerDataChanged(Qt::Vertical, row, row);
  emit editStateChanged();
  return true;
}

// Adds an all-NULL row at row, or at the end when row is out of range, and puts it in edit.
// Returns the row's index, or -1 when a row is already in edit or the result is not editable.
int TQueryModel::BeginInsert(int row) {
  if (editRow_ >= 0 || !keyed_ || !columnEditable_) return -1;
  // Rows not read yet would land after the new one: read them first.
  while (query_ != nullptr && query_->Active() && !query_->Eof()) fetchMore(QModelIndex());
  if (row < 0 || row > rowCount()) row = rowCount();
  std::vector<TCellData> empty(fields_.size());
  for (auto& cell : empty) cell.kind = TCellData::Null;
  beginInsertRows(QModelIndex(), row, row);
  rows_.insert(rows_.begin() + row, std::move(empty));
  keys_.insert(keys_.begin() + row, std::string());
  editRow_ = row;
  inserting_ = true;
  original_.clear();
  changed_.assign(fields_.size(), false);
  endInsertRows();
  emit editStateChanged();
  return row;
}

// Packs the row in edit for the writer: an empty key for a new row, nullopt for NULL cells, and
// the per-column changed flags. Returns an empty row when nothing is in edit.
TGridEditRow TQueryModel::EditedRow() const {
  TGridEditRow row;
  if (editRow_ < 0) return row;
  row.Key = inserting_ ? std::string() : keys_.at(editRow_);
  for (const auto& cell : rows_[editRow_]) {
    if (cell.kind == TCellData::Null) {
      row.Values.emplace_back(std::nullopt);
    } else {
      row.Values.emplace_back(cell.text);
    }
  }
  row.Changed = changed_;
  return row;
}

// Ends an edit after a successful write. The row takes the key returned by the write and, when
// stored is positioned on a record, the values the database now holds. An empty key leaves the row
// keyless, so it cannot be edited again until a refresh.
void TQueryModel::EndEdit(const std::string& key, TQuery* stored) {
  if (editRow_ < 0) return;
  const int row = editRow_;
  keys_[row] = key;
  if (stored != nullptr && stored->Active() && !stored->Eof()) rows_[row] = ReadCells(*stored, fields_.size());
  editRow_ = -1;
  inserting_ = false;
  original_.clear();
  changed_.clear();
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
  emit headerDataChanged(Qt::Vertical, row, row);
  emit editStateChanged();
}

// A cancelled new row is removed, while an existing row gets its original_ cells back and its
// header mark cleared.
void TQueryModel::CancelEdit() {
  if (editRow_ < 0) return;
  const int row = editRow_;
  const bool inserted = inserting_;
  editRow_ = -1;
  inserting_ = false;
  changed_.clear();
  if (inserted) {
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    keys_.erase(keys_.begin() + row);
    endRemoveRows();
  } else {
    rows_[row] = std::move(original_);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, row, row);
  }
  original_.clear();
  emit editStateChanged();
}

// Drops a row from the model only; DeleteRow does the database delete. It is refused while any row
// is in edit, which keeps editRow_ pointing at the right row.
void TQueryModel::RemoveRow(int row) {
  if (row < 0 || row >= rowCount() || editRow_ >= 0) return;
  beginRemoveRows(QModelIndex(), row, row);
  rows_.erase(rows_.begin() + row);
  keys_.erase(keys_.begin() + row);
  endRemoveRows();
  emit editStateChanged();
}

// Accepts text edits only. The first change to a row starts its edit through BeginEdit.
bool TQueryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || !CellEditable(index.row(), index.column())) return false;
  if (!BeginEdit(index.row())) return false;
  TCellData& cell = rows_[index.row()][index.column()];
  std::string text = value.toString().toStdString();
  // An emptied cell is NULL, as an empty cell reads.
  if (text.empty()) {
    cell.kind = TCellData::Null;
    cell.text.clear();
  } else {
    cell.kind = TCellData::Text;
    cell.text = std::move(text);
  }
  // Only columns flagged here are reported as changed in EditedRow.
  changed_[index.column()] = true;
  emit dataChanged(index, index);
  emit editStateChanged();
  return true;
}

// ---- TPanDBGrid

TPanDBGrid::TPanDBGrid(QWidget* parent)
    : QTableView(parent), model_(new TQueryModel(this)), select_(this) {
  setModel(model_);
  // Only cells of an editable result take edits (the model's flags).
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->setMinimumWidth(30);
  verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Header and cell clicks set the grid's selection mode (column, row or cell), which
  // SelectionText uses to build the copied text.
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { Guarded([&] { SelectColumn(column); }); });
  connect(verticalHeader(), &QHeaderView::sectionClicked, this,
          [this](int row) { Guarded([&] { SelectRow(row); }); });
  connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
    Guarded([&] { SelectCell(index.row(), index.column()); });
  });
  connect(this, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { Guarded([&] { CellDoubleClicked(index); }); });
  // The table's corner button is taken as the first QAbstractButton child; clicking it selects
  // everything.
  if (auto* corner = findChild<QAbstractButton*>()) {
    connect(corner, &QAbstractButton::clicked, this, [this] { Guarded([this] { SelectAll(); }); });
  }
  // stateChanged fires on edit state changes, on newly fetched rows and on moves of the current
  // cell, so listeners such as TDBNavigator can recompute their buttons.
  connect(model_, &TQueryModel::editStateChanged, this, &TPanDBGrid::stateChanged);
  connect(model_, &QAbstractItemModel::rowsInserted, this, &TPanDBGrid::stateChanged);
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &TPanDBGrid::stateChanged);
}

// Shows a new result. The model is keyed only when rules exist, say the result is editable, and
// the query is open; the rules are then bound to the result's fields before the model reads rows.
void TPanDBGrid::ShowQuery(TQuery* query, int batchSize, std::unique_ptr<TGridEditRules> rules,
                           TConnection* connection, const std::string& readOnlyReason) {
  select_.Reset();
  query_ = query;
  batch_ = batchSize;
  connection_ = connection;
  readOnlyReason_ = readOnlyReason;
  rules_ = std::move(rules);
  const bool keyed = rules_ != nullptr && rules_->Editable() && query != nullptr && query->Active();
  if (keyed) rules_->BindResult(query->Fields());
  model_->SetQuery(query, batchSize, keyed);
  // A view answers for the identity with NULL.
  if (keyed && model_->rowCount() > 0 && model_->RowKey(0).empty()) rules_->NoIdentity();
  if (CanEdit()) {
    // The lambda checks rules_ again on each call, so it returns false rather than failing once
    // rules_ has been reset.
    model_->SetColumnEditable([this](int column) { return rules_ && rules_->ColumnEditable(column); });
  } else {
    model_->SetColumnEditable(nullptr);
  }
  resizeColumnsToContents();
  // Columns are first fitted to the loaded rows' contents, then capped at kMaxColumnWidth.
  ClampColumnWidths();
  if (model_->rowCount() > 0) setCurrentIndex(model_->index(0, 0));
  emit stateChanged();
}

void TPanDBGrid::Clear() {
  select_.Reset();
  model_->Clear();
  query_ = nullptr;
  rules_.reset();
  connection_ = nullptr;
  readOnlyReason_.clear();
  emit stateChanged();
}

bool TPanDBGrid::CanEdit() const {
  return model_->Keyed() && rules_ != nullptr && rules_->Editable() && connection_ != nullptr;
}

// The reason is chosen in this order: the rules' own reason, then the one given to ShowQuery, then
// a generic text. It is empty when editing is possible.
std::string TPanDBGrid::EditReason() const {
  if (CanEdit()) return "";
  if (rules_ != nullptr && !rules_->Reason().empty()) return rules_->Reason();
  if (!readOnlyReason_.empty()) return readOnlyReason_;
  return "These rows cannot be edited";
}

int TPanDBGrid::CurrentRow() const {
  QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

void TPanDBGrid::MoveTo(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  // Keeps the current column when moving between rows, and uses column 0 when there is no current
  // cell.
  int column = currentIndex().isValid() ? currentIndex().column() : 0;
  setCurrentIndex(model_->index(row, column));
  scrollTo(currentIndex());
}

void TPanDBGrid::MovePrior() { MoveTo(CurrentRow() - 1); }

// Stepping past the last loaded row fetches one more batch first. If nothing came, MoveTo ignores
// the out-of-range row.
void TPanDBGrid::MoveNext() {
  int row = CurrentRow() + 1;
  if (row >= model_->rowCount() && model_->canFetchMore(QModelIndex())) model_->fetchMore(QModelIndex());
  MoveTo(row);
}

void TPanDBGrid::MoveLast() {
  // FetchAll reads the whole rest of the result, batch by batch, before moving.
  model_->FetchAll();
  MoveTo(model_->rowCount() - 1);
}

void TPanDBGrid::Insert() {
  if (!CanEdit() || InEdit()) return;
  // -1 makes BeginInsert append the new row after all rows, once everything has been fetched.
  int row = model_->BeginInsert(-1);
  if (row >= 0) MoveTo(row);
}

void TPanDBGrid::Edit() {
  if (!CanEdit()) return;
  model_->BeginEdit(CurrentRow());
}

// Writes the row through TGridRowWriter and, with a non-empty key, rereads it so the grid shows
// the stored values. If the write throws, EndEdit is skipped and the row stays in edit, ready for
// another Post or a Cancel.
void TPanDBGrid::Post() {
  if (!CanEdit() || !InEdit()) return;
  // An open cell editor hands its text over first.
  if (QWidget* editor = indexWidget(currentIndex())) commitData(editor);
  const TGridEditRow row = model_->EditedRow();
  TGridRowWriter writer(*rules_, *connection_);
  std::string key = writer.Post(row);
  std::unique_ptr<TQuery> stored;
  if (!key.empty()) stored = writer.ReadRow(key);
  model_->EndEdit(key, stored.get());
}

void TPanDBGrid::Cancel() {
  const int row = model_->EditRow();
  model_->CancelEdit();
  // A cancelled new row at the end leaves the cursor past the last row, so it moves to the new
  // last row.
  if (row >= model_->rowCount()) MoveTo(model_->rowCount() - 1);
}

// Deletes from the database first and removes the model row only if that returned without an
// exception. Rows without a key are left alone.
void TPanDBGrid::DeleteRow() {
  if (!CanEdit() || InEdit()) return;
  const int row = CurrentRow();
  if (row < 0 || model_->RowKey(row).empty()) return;
  TGridRowWriter writer(*rules_, *connection_);
  writer.Delete(model_->RowKey(row));
  model_->RemoveRow(row);
  // After deleting the last row, this moves to the new last row. On an empty model the -1 is
  // ignored.
  MoveTo(std::min(row, model_->rowCount() - 1));
}

// Re-runs the query, rebuilds the model with the same keyed choice, then fetches until the old
// current row exists again. For example, row 230 with a batch of 100 reads 100, 200, then 300
// rows, unless Eof stops it earlier.
void TPanDBGrid::Refresh() {
  if (query_ == nullptr || InEdit()) return;
  const int row = CurrentRow();
  const bool keyed = model_->Keyed();
  select_.Reset();
  query_->Close();
  query_->Open();
  model_->SetQuery(query_, batch_, keyed);
  while (row >= model_->rowCount() && model_->canFetchMore(QModelIndex())) model_->fetchMore(QModelIndex());
  // max with 0 covers the case of no current row (-1), and min handles a result that came back
  // shorter.
  MoveTo(std::min(std::max(row, 0), model_->rowCount() - 1));
  emit stateChanged();
}

// Pasting goes through setData, so the same edit rules apply and empty text becomes NULL.
bool TPanDBGrid::PasteText(const std::string& text) {
  QModelIndex current = currentIndex();
  if (!current.isValid()) return false;
  return model_->setData(current, QString::fromStdString(text), Qt::EditRole);
}

void TPanDBGrid::ClampColumnWidths() {
  for (int c = 0; c < model_->columnCount(); ++c) {
    if (columnWidth(c) > kMaxColumnWidth) setColumnWidth(c, kMaxColumnWidth);
  }
}

void TPanDBGrid::SelectColumn(int column) {
  if (!model_->HasResult()) return;
  // Column mode highlights the column through the model's colours rather than the view's
  // selection.
  select_.Mode = TGridSelectMode::Column;
  select_.SelectedColumn = column;
  std::vector<bool> blue(model_->columnCount(), false);
  if (column >= 0 && column < static_cast<int>(blue.size())) blue[column] = true;
  model_->SetHighlighted(blue);
  setSelectionBehavior(QAbstractItemView::SelectItems);
}

void TPanDBGrid::SelectCell(int row, int column) {
  if (!model_->HasResult()) return;
  select_.Mode = TGridSelectMode::Cell;
  select_.SelectedColumn = column;
  select_.SelectedRow = row;
  model_->SetHighlighted({});
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setCurrentIndex(model_->index(row, column));
}

void TPanDBGrid::SelectRow(int row) {
  if (!model_->HasResult()) return;
  select_.Mode = TGridSelectMode::Row;
  select_.SelectedRow = row;
  model_->SetHighlighted({});
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setCurrentIndex(model_->index(row, 0));
  selectRow(row);
}

void TPanDBGrid::SelectAll() {
  // Clicking the corner again while everything is already selected does nothing.
  if (!model_->HasResult() || select_.Mode == TGridSelectMode::All) return;
  select_.Mode = TGridSelectMode::All;
  setSelectionBehavior(QAbstractItemView::SelectItems);
  model_->SetHighlighted(std::vector<bool>(model_->columnCount(), true));
}

std::string TPanDBGrid::SelectionText() {
  if (!model_->HasResult() || select_.Mode == TGridSelectMode::None) return "";
  // Column and all modes take every row: read the rest of the result first,
  // without repainting, and come back to the current row.
  if (select_.Mode == TGridSelectMode::Column || select_.Mode == TGridSelectMode::All) {
    QModelIndex current = currentIndex();
    setUpdatesEnabled(false);
    model_->FetchAll();
    setUpdatesEnabled(true);
    if (current.isValid()) setCurrentIndex(current);
  }
  // Column copies the name, then one value per row. Row copies tab-separated values. Cell copies
  // one value. All copies a tab-separated name line, then the rows. Every line except in Row and
  // Cell mode ends with CR LF. NULL cells copy as empty text, and blobs as their hex text.
  const int rows = model_->rowCount();
  const int columns = model_->columnCount();
  if (rows == 0) return "";
  int current = currentIndex().isValid() ? currentIndex().row() : 0;
  std::string text;
  switch (select_.Mode) {
    case TGridSelectMode::Column: {
      int c = select_.SelectedColumn;
      if (c < 0 || c >= columns) return "";
      text = model_->Fields()[c].Name + "\r\n";
      for (int r = 0; r < rows; ++r) text += model_->CellText(r, c) + "\r\n";
      break;
    }
    case TGridSelectMode::Row: {
      // A SelectedRow below 0 falls back to the current row, or to row 0 when there is none.
      int r = select_.SelectedRow >= 0 ? select_.SelectedRow : current;
      for (int c = 0; c < columns; ++c) {
        if (c > 0) text += "\t";
        text += model_->CellText(r, c);
      }
      break;
    }
    case TGridSelectMode::Cell: {
      int r = select_.SelectedRow >= 0 ? select_.SelectedRow : current;
      int c = select_.SelectedColumn;
      if (c < 0 || c >= columns) return "";
      text = model_->CellText(r, c);
      break;
    }
    case TGridSelectMode::All: {
      for (int c = 0; c < columns; ++c) {
        if (c > 0) text += "\t";
        text += model_->Fields()[c].Name;
      }
      text += "\r\n";
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
          if (c > 0) text += "\t";
          text += model_->CellText(r, c);
        }
        text += "\r\n";
      }
      break;
    }
    case TGridSelectMode::None:
      break;
  }
  return text;
}

void TPanDBGrid::CopySelection() {
  std::string text = SelectionText();
  if (text.empty()) return;
  QApplication::clipboard()->setText(QString::fromStdString(text));
}

// Only non-NULL binary, text-LOB or var-bytes cells send their full text to showCellText. A blob,
// for example, shows its hex text there, while the grid cell shows "(BLOB)".
void TPanDBGrid::CellDoubleClicked(const QModelIndex& index) {
  if (!index.isValid()) return;
  const TFieldDef& field = model_->Fields().at(index.column());
  if (model_->IsNull(index.row(), index.column())) return;
  bool binary = model_->IsBinary(index.row(), index.column());
  if (binary || IsTextLobType(field.DataType) || field.DataType == ftVarBytes) {
    emit showCellText(QString::fromStdString(model_->CellText(index.row(), index.column())));
  }
}

// ---- TDBNavigator

TDBNavigator::TDBNavigator(TPanDBGrid* grid, QWidget* parent) : QWidget(parent), grid_(grid) {
  setObjectName("DBNavigator");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  btnFirst = AddButton("btnFirst", "|<", "First record");
  btnPrior = AddButton("btnPrior", "<", "Prior record");
  btnNext = AddButton("btnNext", ">", "Next record");
  btnLast = AddButton("btnLast", ">|", "Last record");
  btnInsert = AddButton("btnInsert", "+", "Insert record");
  btnDelete = AddButton("btnDelete", "-", "Delete record");
  btnEdit = AddButton("btnEdit", "Edit", "Edit record");
  btnPost = AddButton("btnPost", "Post", "Post edit");
  btnCancel = AddButton("btnCancel", "Cancel", "Cancel edit");
  btnRefresh = AddButton("btnRefresh", "Refresh", "Refresh data");
  layout->addStretch(1);

  connect(btnFirst, &QToolButton::clicked, this, [this] { Act([this] { grid_->MoveFirst(); }); });
  connect(btnPrior, &QToolButton::clicked, this, [this] { Act([this] { grid_->MovePrior(); }); });
  connect(btnNext, &QToolButton::clicked, this, [this] { Act([this] { grid_->MoveNext(); }); });
  connect(btnLast, &QToolButton::clicked, this, [this] { Act([this] { grid_->MoveLast(); }); });
  connect(btnInsert, &QToolButton::clicked, this, [this] { Act([this] { grid_->Insert(); }); });
  connect(btnEdit, &QToolButton::clicked, this, [this] { Act([this] { grid_->Edit(); }); });
  connect(btnPost, &QToolButton::clicked, this, [this] { Act([this] { grid_->Post(); }); });
  connect(btnCancel, &QToolButton::clicked, this, [this] { Act([this] { grid_->Cancel(); }); });
  connect(btnRefresh, &QToolButton::clicked, this, [this] { Act([this] { grid_->Refresh(); }); });
  connect(btnDelete, &QToolButton::clicked, this, [this] {
    Act([this] {
      // Deleting asks for confirmation first; the false argument is passed to Confirm along with
      // the question.
      if (Prompter().Confirm("Delete record?", false) == TPromptAnswer::Yes) grid_->DeleteRow();
    });
  });
  connect(grid_, &TPanDBGrid::stateChanged, this, &TDBNavigator::UpdateButtons);
  UpdateButtons();
}

QToolButton* TDBNavigator::AddButton(const char* name, const QString& text, const QString& hint) {
  auto* button = new QToolButton(this);
  button->setObjectName(name);
  button->setText(text);
  button->setToolTip(hint);
  // The plain hint is kept as a property, so UpdateButtons can append a reason to the tooltip and
  // later restore it.
  button->setProperty("hint", hint);
  layout()->addWidget(button);
  return button;
}

// Database and conversion errors become the failed signal with their message; any other exception
// is left to Guarded. The buttons are updated whether or not the command succeeded.
void TDBNavigator::Act(const std::function<void()>& command) {
  Guarded([&] {
    try {
      command();
    } catch (const EDatabaseError& e) {
      emit failed(QString::fromUtf8(e.what()));
    } catch (const EConvertError& e) {
      emit failed(QString::fromUtf8(e.what()));
    }
  });
  UpdateButtons();
}

void TDBNavigator::UpdateButtons() {
  TQueryModel* model = grid_->Model();
  const bool rows = model->HasResult();
  const int count = model->rowCount();
  const QModelIndex current = grid_->currentIndex();
  const int row = current.isValid() ? current.row() : -1;
  const bool editing = grid_->InEdit();
  const bool more = model->canFetchMore(QModelIndex());
  // Navigation and Refresh are off while a row is in edit. Next and Last stay on at the last
  // loaded row as long as more rows can be fetched.
  btnFirst->setEnabled(rows && !editing && row > 0);
  btnPrior->setEnabled(rows && !editing && row > 0);
  btnNext->setEnabled(rows && !editing && (row + 1 < count || more));
  btnLast->setEnabled(rows && !editing && (row + 1 < count || more));
  btnRefresh->setEnabled(rows && !editing);

  const bool canEdit = grid_->CanEdit();
  // Delete and Edit need a keyed row with a key, meaning one the database can identify.
  const bool stored = row >= 0 && row < count && model->Keyed() && !model->RowKey(row).empty();
  btnInsert->setEnabled(canEdit && !editing);
  btnDelete->setEnabled(canEdit && !editing && stored);
  btnEdit->setEnabled(canEdit && !editing && stored);
  btnPost->setEnabled(canEdit && editing);
  btnCancel->setEnabled(canEdit && editing);
  // A disabled editing button says why the rows cannot be edited.
  const QString reason = QString::fromStdString(grid_->EditReason());
  for (QToolButton* b : {btnInsert, btnDelete, btnEdit, btnPost, btnCancel}) {
    QString hint = b->property("hint").toString();
    // Tooltips stay plain when editing works or there is no result. Otherwise the reason is
    // appended, as in "Insert record: These rows cannot be edited".
    b->setToolTip(canEdit || !rows ? hint : hint + ": " + reason);
  }
}

}  // namespace corvane
