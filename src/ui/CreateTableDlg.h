// "Create Table": review and edit a proposed table before it is created: the
// schema, the name, the columns (type, default, NOT NULL, primary key,
// auto-increment) and the indexes. Everything database-specific comes from the
// table creator of the database kind: the type choices, which features exist,
// name clean-up and checks, the statements and running them. Shown read-only
// for "View Table Struct".
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "schema/CreateTableDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QsciScintilla;

namespace corvane {

class TSqlMessageForm;

// Column positions of the column grid.
enum TColumnGridCol { gcName = 0, gcType, gcDefault, gcNotNull, gcPrimaryKey, gcAutoInc };
// Column positions of the index grid.
enum TIndexGridCol { gcIndexName = 0, gcIndexColumns, gcIndexType };

class TCreateTableDlg : public QDialog, public ICreateTableDialog {
  Q_OBJECT
 public:
  explicit TCreateTableDlg(QWidget* parent = nullptr);
  ~TCreateTableDlg() override;

  // ICreateTableDialog
  void SetTableCreator(TTableCreator* creator) override;
  void SetDictionary(TDBDictionary* dictionary) override;
  void SetTableName(const std::string& name) override;
  std::string GetTableName() const override;
  void SetFieldList(const TStringList* fields) override { fieldList_ = fields; }
  void LoadFieldList() override;
  void LoadTableInfo(const TTableInfo& info) override;
  void SetViewOnly() override;
  bool Execute() override;

  void SelectSchema(const std::string& name);
  bool Created() const { return created_; }
  bool ViewOnly() const { return viewOnly_; }

  // The display name of `name` among the names already placed: cleaned, and
  // numbered ("ID_001", "ID_001_001") while it repeats one (letter case
  // ignored).
  std::string UniqueDisplayName(const std::string& name, const TStringList& placed) const;
  // The grids as a table (for the SQL view and for creation).
  TTableInfo CollectTable() const;
  // Stops at the first failure: shows its message, focuses the control or
  // selects the cell concerned, and returns false.
  bool Validate();
  // OK: close in view-only mode; else validate, create through the creator,
  // report in the message form and close when the table was created.
  void OKBtnClick();
  void CancelBtnClick();
  // "View SQL" / "View Form".
  void ShowSqlView();
  void ShowFormView();

  // Grid editing, as the buttons do it.
  void InsertRow(QTableWidget* grid);
  void DeleteRow(QTableWidget* grid);
  // Appends a column row / index row (tests, loading).
  int AddColumnRow(const std::string& name, const std::string& type, const std::string& def = "",
                   bool notNull = false, bool primaryKey = false, bool autoInc = false);
  int AddIndexRow(const std::string& name, const std::string& columns, const std::string& type);
  bool Checked(int row, int column) const;
  void SetChecked(int row, int column, bool on);

  QLabel* lblSchema = nullptr;
  QComboBox* cbbSchema = nullptr;
  QLineEdit* edtTableName = nullptr;
  QTabWidget* pcTable = nullptr;
  QWidget* tsColumns = nullptr;
  QWidget* tsIndexes = nullptr;
  QTableWidget* grdColumns = nullptr;
  QTableWidget* grdIndexes = nullptr;
  QToolButton* btnInsertColumn = nullptr;
  QToolButton* btnDeleteColumn = nullptr;
  QToolButton* btnInsertIndex = nullptr;
  QToolButton* btnDeleteIndex = nullptr;
  QsciScintilla* synSql = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QToolButton* btnChangeView = nullptr;
  QWidget* pnlDesign = nullptr;
  QWidget* pnlSql = nullptr;
  TSqlMessageForm* MessageForm() const { return messageForm_; }

 private:
  bool FailAt(QTableWidget* grid, int row, int column, const std::string& message);
  void ClearGrids();
  void NotNullChanged(int row);

  TTableCreator* creator_ = nullptr;
  const TStringList* fieldList_ = nullptr;
  TSqlMessageForm* messageForm_ = nullptr;
  // The table the creator's statements were built from (it keeps a pointer).
  std::unique_ptr<TTableInfo> builtTable_;
  bool viewOnly_ = false;
  bool created_ = false;
  bool loading_ = false;
};

// Installs TCreateTableDlg as the create-table dialog of the core commands.
void InstallCreateTableDialog();

}  // namespace corvane
