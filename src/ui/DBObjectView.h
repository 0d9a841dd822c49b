// The object tree of one database: the schema list (for kinds with schemas),
// the database with its "Tables" and "Views", and the context menu: Refresh,
// Create Table, Drop Table, View Table Struct, View Table Data.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvane {

class TCreateTableDlg;
class TDBObjectFactory;

class TDBObjectView : public QWidget {
  Q_OBJECT
 public:
  explicit TDBObjectView(QWidget* parent = nullptr);
  ~TDBObjectView() override;

  // The database shown (not owned).
  void SetFactory(TDBObjectFactory* factory);
  TDBObjectFactory* Factory() const { return factory_; }
  // Fills the schema list and the tree from the dictionary.
  void Fill();
  // Empties everything and disables the menu items.
  void Clear();
  // Lists the tables and views of the current schema again.
  void Refresh();
  // Another schema: the root takes its name, the lists are read again, and
  // the dictionary's selected schema becomes it.
  void ChangeSchema(const std::string& schema);

  std::string CurrentSchema() const;
  // The selected table ("" when the selection is not a table).
  std::string SelectedTable() const;
  // The selected table or view ("" otherwise).
  std::string SelectedObject() const;
  // Selects a node by name under "Tables" or "Views"; false when absent.
  bool SelectObject(const std::string& name);
  std::vector<std::string> Tables() const;
  std::vector<std::string> Views() const;
  std::string RootText() const;
  bool SchemaListVisible() const;

  // The menu commands.
  void CreateTable();
  void DropTable();
  void ViewTableStruct();
  void ViewTableData();

  QLabel* lblSchema = nullptr;
  QComboBox* cbbSchema = nullptr;
  QTreeWidget* tree = nullptr;
  QMenu* menu = nullptr;
  QAction* actRefresh = nullptr;
  QAction* actCreateTable = nullptr;
  QAction* actDropTable = nullptr;
  QAction* actViewStruct = nullptr;
  QAction* actViewData = nullptr;

 signals:
  // "View Table Data": the dictionary's SELECT statement of the object.
  void viewData(const QString& selectSql);

 private:
  void SelectionChanged();
  void ListObjects();
  std::string ProviderName() const;

  TDBObjectFactory* factory_ = nullptr;
  QTreeWidgetItem* root_ = nullptr;
  QTreeWidgetItem* tables_ = nullptr;
  QTreeWidgetItem* views_ = nullptr;
  bool filling_ = false;
};

}  // namespace corvane
