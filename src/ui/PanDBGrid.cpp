// The result grid and its lazily filled model.
#include "ui/PanDBGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QHeaderView>

#include "db/access/FieldType.h"
#include "db/access/Query.h"
#include "ui/SlotGuard.h"
#include "ui/TextViewerForm.h"

namespace corvane {

namespace {

constexpr int kMaxColumnWidth = 200;
constexpr int kMaxShownChars = 1000;

}  // namespace

// ---- TQueryModel

TQueryModel::TQueryModel(QObject* parent) : QAbstractTableModel(parent) {}

void TQueryModel::SetQuery(TQuery* query, int batchSize) {
  beginResetModel();
  query_ = query;
  batch_ = batchSize < 1 ? 1 : batchSize;
  rows_.clear();
  fields_.clear();
  if (query_ != nullptr && query_->Active()) {
    fields_ = query_->Fields();
    ReadRows(batch_);
  }
  highlighted_.assign(fields_.size(), false);
  endResetModel();
}

void TQueryModel::Clear() {
  beginResetModel();
  query_ = nullptr;
  rows_.clear();
  fields_.clear();
  highlighted_.clear();
  endResetModel();
}

void TQueryModel::ReadRows(int64_t max) {
  std::string scratch;
  for (int64_t n = 0; n < max && query_->Active() && !query_->Eof(); ++n) {
    std::vector<TCellData> row(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i) {
      int c = static_cast<int>(i);
      if (query_->IsNull(c)) {
        row[i].kind = TCellData::Null;
      } else if (query_->Kind(c) == TValueKind::Blob) {
        row[i].kind = TCellData::Binary;
        row[i].text = HexText(query_->Bytes(c));
      } else {
        row[i].text = query_->AsString(c);
      }
    }
    rows_.push_back(std::move(row));
    query_->Next();
  }
}

void TQueryModel::FetchAll() {
  while (canFetchMore(QModelIndex())) fetchMore(QModelIndex());
}

bool TQueryModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && query_ != nullptr && query_->Active() && !query_->Eof();
}

void TQueryModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  // Reading rows from the database can fail (a dropped connection); the error
  // goes to the exception hook, not through the view's event handler.
  size_t first = rows_.size();
  Guarded([&] { ReadRows(batch_); });
  if (rows_.size() > first) {
    std::vector<std::vector<TCellData>> added(std::make_move_iterator(rows_.begin() + first),
                                              std::make_move_iterator(rows_.end()));
    rows_.resize(first);
    beginInsertRows(QModelIndex(), static_cast<int>(first),
                    static_cast<int>(first + added.size() - 1));
    for (auto& row : added) rows_.push_back(std::move(row));
    endInsertRows();
  }
}

int TQueryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TQueryModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

std::string TQueryModel::CellText(int row, int column) const {
  return rows_.at(row).at(column).text;
}

bool TQueryModel::IsNull(int row, int column) const {
  return rows_.at(row).at(column).kind == TCellData::Null;
}

bool TQueryModel::IsBinary(int row, int column) const {
  return rows_.at(row).at(column).kind == TCellData::Binary;
}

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
    case Qt::DisplayRole: {
      if (cell.kind == TCellData::Null) return {};
      if (cell.kind == TCellData::Binary) return QStringLiteral("(BLOB)");
      QString text = QString::fromStdString(cell.text.size() > kMaxShownChars
                                                ? cell.text.substr(0, kMaxShownChars)
                                                : cell.text);
      return text;
    }
    case Qt::BackgroundRole:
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
  return QString::number(section + 1);
}

Qt::ItemFlags TQueryModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

// ---- TPanDBGrid

TPanDBGrid::TPanDBGrid(QWidget* parent)
    : QTableView(parent), model_(new TQueryModel(this)), select_(this) {
  setModel(model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->setMinimumWidth(30);
  verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { Guarded([&] { SelectColumn(column); }); });
  connect(verticalHeader(), &QHeaderView::sectionClicked, this,
          [this](int row) { Guarded([&] { SelectRow(row); }); });
  connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
    Guarded([&] { SelectCell(index.row(), index.column()); });
  });
  connect(this, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { Guarded([&] { CellDoubleClicked(index); }); });
  if (auto* corner = findChild<QAbstractButton*>()) {
    connect(corner, &QAbstractButton::clicked, this, [this] { Guarded([this] { SelectAll(); }); });
  }
}

void TPanDBGrid::ShowQuery(TQuery* query, int batchSize) {
  select_.Reset();
  model_->SetQuery(query, batchSize);
  resizeColumnsToContents();
  ClampColumnWidths();
}

void TPanDBGrid::Clear() {
  select_.Reset();
  model_->Clear();
}

void TPanDBGrid::ClampColumnWidths() {
  for (int c = 0; c < model_->columnCount(); ++c) {
    if (columnWidth(c) > kMaxColumnWidth) setColumnWidth(c, kMaxColumnWidth);
  }
}

void TPanDBGrid::SelectColumn(int column) {
  if (!model_->HasResult()) return;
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

void TPanDBGrid::CellDoubleClicked(const QModelIndex& index) {
  if (!index.isValid()) return;
  const TFieldDef& field = model_->Fields().at(index.column());
  if (model_->IsNull(index.row(), index.column())) return;
  bool binary = model_->IsBinary(index.row(), index.column());
  if (binary || IsTextLobType(field.DataType) || field.DataType == ftVarBytes) {
    emit showCellText(QString::fromStdString(model_->CellText(index.row(), index.column())));
  }
}

}  // namespace corvane
