// The result grid: rows of an open query, fetched from the database in
// batches as the view scrolls, with record numbers in the row header. Clicks
// choose what "Copy" takes (a column, a row, a cell or everything).
//
// A result that shows one table's rows with their identity (see
// TGridEditRules) can be edited one row at a time through the data navigator
// above the grid: typing or "Paste" puts a row in edit, Post writes it to its
// table and shows it as stored, Cancel restores it. Any other result is
// read-only and the navigator says why.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/access/Provider.h"
#include "schema/GridEditRules.h"

class QToolButton;

namespace corvane {

class TConnection;
class TQuery;
class TPanDBGrid;

// The rows of a forward-only query, cached as they are read.
class TQueryModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TQueryModel(QObject* parent = nullptr);

  // Takes the query's open row set (not owned); rows are read batchSize at a
  // time. Null or an inactive query shows nothing. keyed: the query's last
  // column is the rows' identity, kept beside each row and not shown.
  void SetQuery(TQuery* query, int batchSize = 50, bool keyed = false);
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

  // Editing: which columns take values (none unless set), the row in edit
  // (-1 for none) and whether it is a new one.
  void SetColumnEditable(std::function<bool(int column)> editable);
  bool Keyed() const { return keyed_; }
  const std::string& RowKey(int row) const { return keys_.at(row); }
  int EditRow() const { return editRow_; }
  bool Inserting() const { return inserting_; }
  bool Modified() const;
  // Puts a row in edit (false when another row is in edit or nothing is
  // editable); a new empty row is inserted before `row` (at the end for -1).
  bool BeginEdit(int row);
  int BeginInsert(int row);
  // The row in edit as the writer takes it.
  TGridEditRow EditedRow() const;
  // The post succeeded: the row takes its identity and, when given, its
  // values as stored (the query stands on the row: shown columns, identity).
  void EndEdit(const std::string& key, TQuery* stored);
  // Back to the values before the edit; a new row goes.
  void CancelEdit();
  void RemoveRow(int row);
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 signals:
  void editStateChanged();

 public:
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
  static std::vector<TCellData> ReadCells(TQuery& query, size_t count);
  bool CellEditable(int row, int column) const;

  TQuery* query_ = nullptr;
  int batch_ = 50;
  bool keyed_ = false;
  std::vector<TFieldDef> fields_;
  std::vector<std::vector<TCellData>> rows_;
  std::vector<std::string> keys_;
  std::vector<bool> highlighted_;
  std::function<bool(int)> columnEditable_;
  int editRow_ = -1;
  bool inserting_ = false;
  std::vector<TCellData> original_;
  std::vector<bool> changed_;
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
  // narrowed to 200. With rules that are editable, the query is their keyed
  // select, run on `connection`, and the rows can be edited; otherwise
  // `readOnlyReason` (or the rules' reason) says why they cannot.
  void ShowQuery(TQuery* query, int batchSize = 50, std::unique_ptr<TGridEditRules> rules = nullptr,
                 TConnection* connection = nullptr, const std::string& readOnlyReason = "");
  void Clear();

  // Editing through the navigator. Each acts on the current row.
  bool CanEdit() const;
  // Why the rows cannot be edited ("" when they can).
  std::string EditReason() const;
  bool InEdit() const { return model_->EditRow() >= 0; }
  void Insert();
  void Edit();
  // Writes the row in edit; on failure the error is raised and the row stays
  // in edit, nothing written.
  void Post();
  void Cancel();
  // Deletes the current row from its table (after a row in edit is posted).
  void DeleteRow();
  // Opens the query again and shows its rows; the current row keeps its
  // number when it still exists. A row in edit must be posted or cancelled
  // first.
  void Refresh();
  void MoveTo(int row);
  void MoveFirst() { MoveTo(0); }
  void MovePrior();
  void MoveNext();
  void MoveLast();
  // "Paste": the text becomes the value of the selected field in the current
  // row, which goes in edit. False when that field takes no edits.
  bool PasteText(const std::string& text);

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
  // The rows, the current row or the edit state changed (navigator buttons).
  void stateChanged();

 private:
  void CellDoubleClicked(const QModelIndex& index);
  void ClampColumnWidths();
  int CurrentRow() const;

  TQueryModel* model_;
  TDBGridSelectOptions select_;
  TQuery* query_ = nullptr;
  int batch_ = 50;
  TConnection* connection_ = nullptr;
  std::unique_ptr<TGridEditRules> rules_;
  std::string readOnlyReason_;
};

// The data navigator above a grid: first, prior, next, last, insert, delete,
// edit, post, cancel and refresh. The editing buttons are disabled, with the
// reason as their tooltip, when the grid's rows cannot be edited. A post or
// delete the database refuses goes to `failed` (the window shows it); the
// row stays as it was.
class TDBNavigator : public QWidget {
  Q_OBJECT
 public:
  explicit TDBNavigator(TPanDBGrid* grid, QWidget* parent = nullptr);

  QToolButton* btnFirst = nullptr;
  QToolButton* btnPrior = nullptr;
  QToolButton* btnNext = nullptr;
  QToolButton* btnLast = nullptr;
  QToolButton* btnInsert = nullptr;
  QToolButton* btnDelete = nullptr;
  QToolButton* btnEdit = nullptr;
  QToolButton* btnPost = nullptr;
  QToolButton* btnCancel = nullptr;
  QToolButton* btnRefresh = nullptr;

  void UpdateButtons();

 signals:
  void failed(const QString& message);

 private:
  QToolButton* AddButton(const char* name, const QString& text, const QString& hint);
  // Runs a navigator command; a database or value error goes to `failed`.
  void Act(const std::function<void()>& command);

  TPanDBGrid* grid_;
};

}  // namespace corvane
