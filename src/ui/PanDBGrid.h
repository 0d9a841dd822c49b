// The result grid: rows of an open query, fetched from the database in
// batches as the view scrolls, with record numbers in the row header. The
// grid is read-only: nothing typed into it could be saved. Clicks choose what
// "Copy" takes (a column, a row, a cell or everything).
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <cstdint>
#include <string>
#include <vector>

#include "db/access/Provider.h"

namespace corvane {

class TQuery;
class TPanDBGrid;

// The rows of a forward-only query, cached as they are read.
class TQueryModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TQueryModel(QObject* parent = nullptr);

  // Takes the query's open row set (not owned); rows are read batchSize at a
  // time. Null or an inactive query shows nothing.
  void SetQuery(TQuery* query, int batchSize = 50);
  // Forgets the rows (before the query is run again or closed).
  void Clear();
  bool HasResult() const { return !fields_.empty(); }
  // Reads every remaining row.
  void FetchAll();
  const std::vector<TFieldDef>& Fields() const { return fields_; }
  // The value of a cell as text (binary values as hexadecimal digits).
  std::string CellText(int row, int column) const;
  bool IsNull(int row, int column) const;
  bool IsBinary(int row, int column) const;
  // Painted blue (column and all selection modes).
  void SetHighlighted(std::vector<bool> columns);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  struct TCellData {
    std::string text;
    enum : uint8_t { Text, Null, Binary } kind = Text;
  };
  void ReadRows(int64_t max);

  TQuery* query_ = nullptr;
  int batch_ = 50;
  std::vector<TFieldDef> fields_;
  std::vector<std::vector<TCellData>> rows_;
  std::vector<bool> highlighted_;
};

enum class TGridSelectMode { None, Column, Row, Cell, All };

// What the last click selected in a grid.
class TDBGridSelectOptions {
 public:
  explicit TDBGridSelectOptions(TPanDBGrid* grid) : grid_(grid) {}
  TGridSelectMode Mode = TGridSelectMode::None;
  int SelectedColumn = -1;
  int SelectedRow = -1;
  void Reset() {
    Mode = TGridSelectMode::None;
    SelectedColumn = -1;
    SelectedRow = -1;
  }

 private:
  TPanDBGrid* grid_;
};

class TPanDBGrid : public QTableView {
  Q_OBJECT
 public:
  explicit TPanDBGrid(QWidget* parent = nullptr);

  TQueryModel* Model() const { return model_; }
  TDBGridSelectOptions& SelectOptions() { return select_; }

  // Shows the query's rows (not owned); columns wider than 200 pixels are
  // narrowed to 200.
  void ShowQuery(TQuery* query, int batchSize = 50);
  void Clear();

  // The selection modes, as the clicks set them.
  void SelectColumn(int column);
  void SelectCell(int row, int column);
  void SelectRow(int row);
  void SelectAll();
  // The text "Copy" puts on the clipboard; "" with no rows or mode none.
  //   column: label, then every value, each followed by CR LF
  //   row:    the current row's values joined by tabs
  //   cell:   the selected cell's value
  //   all:    labels joined by tabs + CR LF, then each row the same way
  std::string SelectionText();
  // Puts SelectionText on the clipboard; nothing when it is empty.
  void CopySelection();

 signals:
  // A long text or binary cell was double-clicked: the text to show.
  void showCellText(const QString& text);

 private:
  void CellDoubleClicked(const QModelIndex& index);
  void ClampColumnWidths();

  TQueryModel* model_;
  TDBGridSelectOptions select_;
};

}  // namespace corvane
