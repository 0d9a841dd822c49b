// The object tree of a database.
#include "ui/DBObjectView.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/Platform.h"
#include "app/StrUtil.h"
#include "db/UniSqlExecutor.h"
#include "db/access/Connection.h"
#include "schema/DBDictionary.h"
#include "schema/DBObjectFactory.h"
#include "schema/NewTableCreator.h"
#include "schema/TableCreator.h"
#include "ui/CreateTableDlg.h"
#include "ui/SlotGuard.h"

namespace corvane {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Builds a schema row (hidden until Fill finds schema support) above a headerless tree with a
// custom context menu. The five menu actions are created and then disabled by Clear. Clear has to
// run after every widget it touches exists.
TDBObjectView::TDBObjectView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* schemaRow = new QHBoxLayout();
  lblSchema = new QLabel("Schema", this);
  cbbSchema = new QComboBox(this);
  schemaRow->addWidget(lblSchema);
  schemaRow->addWidget(cbbSchema, 1);
  layout->addLayout(schemaRow);
  tree = new QTreeWidget(this);
  tree->setHeaderHidden(true);
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(tree, 1);
  lblSchema->hide();
  cbbSchema->hide();

  menu = new QMenu(this);
  actRefresh = menu->addAction("Refresh");
  actRefresh->setToolTip("Refresh Object Tree");
  actCreateTable = menu->addAction("Create Table");
  actCreateTable->setToolTip("Create New Table");
  actDropTable = menu->addAction("Drop Table");
  actViewStruct = menu->addAction("View Table Struct");
  actViewData = menu->addAction("View Table Data");
  menu->setToolTipsVisible(true);
  // Disables every action and empties the tree, so the menu stays inert until Fill runs.
  Clear();

  connect(actRefresh, &QAction::triggered, this, [this] { Guarded([this] { Refresh(); }); });
  connect(actCreateTable, &QAction::triggered, this, [this] { Guarded([this] { CreateTable(); }); });
  connect(actDropTable, &QAction::triggered, this, [this] { Guarded([this] { DropTable(); }); });
  connect(actViewStruct, &QAction::triggered, this,
          [this] { Guarded([this] { ViewTableStruct(); }); });
  connect(actViewData, &QAction::triggered, this, [this] { Guarded([this] { ViewTableData(); }); });
  connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    // Only direct children of "Tables" or "Views" react to a double click; the root and the two
    // group nodes are ignored.
    if (item != nullptr && item->parent() != nullptr &&
        (item->parent() == tables_ || item->parent() == views_)) {
      Guarded([this] { ViewTableData(); });
    }
  });
  // Enables or disables Drop Table and View Table Struct to match the new current item.
  connect(tree, &QTreeWidget::currentItemChanged, this, [this] { Guarded([this] { SelectionChanged(); }); });
  connect(tree, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { menu->popup(tree->viewport()->mapToGlobal(at)); });
  connect(cbbSchema, &QComboBox::textActivated, this, [this](const QString& schema) {
    // filling_ suppresses schema changes while Fill itself loads the combo box.
    if (!filling_) Guarded([&] { ChangeSchema(schema.toStdString()); });
  });
}

TDBObjectView::~TDBObjectView() = default;

void TDBObjectView::SetFactory(TDBObjectFactory* factory) { factory_ = factory; }

std::string TDBObjectView::ProviderName() const {
  // Empty without a factory; used only in the ViewTableData message.
  return factory_ ? factory_->GetDictionary().GetProviderName() : std::string();
}

void TDBObjectView::Clear() {
  // tree->clear() deletes every item, so the three item pointers are reset here. Otherwise
  // ListObjects, SelectObject and the other readers would follow freed items; their null checks
  // rely on this.
  tree->clear();
  root_ = tables_ = views_ = nullptr;
  cbbSchema->clear();
  lblSchema->hide();
  cbbSchema->hide();
  for (QAction* a : {actRefresh, actCreateTable, actDropTable, actViewStruct, actViewData}) {
    a->setEnabled(false);
  }
}

// Order matters: Clear, then the schema list, then the root named after the database with its
// "Tables" and "Views" groups, then the object lists, then the actions. Drop Table and View Table
// Struct stay disabled until SelectionChanged finds a selected table.
void TDBObjectView::Fill() {
  Clear();
  if (factory_ == nullptr) return;
  TDBDictionary& dictionary = factory_->GetDictionary();
  bool schemas = dictionary.SupportsSchemas();
  lblSchema->setVisible(schemas);
  cbbSchema->setVisible(schemas);
  if (schemas) {
    filling_ = true;
    for (const auto& schema : dictionary.GetSchemas()) cbbSchema->addItem(Q(schema));
    std::string current = dictionary.GetCurrentSchema();
    // MatchFixedString compares whole text without regard to case, so a current schema "scott"
    // selects an entry "SCOTT".
    int index = cbbSchema->findText(Q(current), Qt::MatchFixedString);
    if (index >= 0) {
      cbbSchema->setCurrentIndex(index);
    } else {
      // When the current schema is not in the list, it is written as the combo box's edit text
      // instead of choosing an entry.
      cbbSchema->setEditText(Q(current));
    }
    filling_ = false;
    // The dictionary's selected schema starts as the schema the dictionary reports as current.
    dictionary.SelectedSchema = current;
  }
  // A database without a file or database name (Oracle over TCP/IP) is named
  // by its server text.
  std::string database = dictionary.GetDatabase();
  // Falls back to the connection's server text when the dictionary reports no database name.
  if (database.empty()) database = factory_->GetConnection().Server();
  root_ = new QTreeWidgetItem(tree, QStringList(Q(database)));
  // tables_ and views_ are created together with root_, so checking root_ alone (as ListObjects
  // does) implies both exist.
  tables_ = new QTreeWidgetItem(root_, QStringList("Tables"));
  views_ = new QTreeWidgetItem(root_, QStringList("Views"));
  ListObjects();
  for (QAction* a : {actRefresh, actCreateTable, actViewData}) a->setEnabled(true);
  SelectionChanged();
}

std::string TDBObjectView::CurrentSchema() const {
  // "" when there is no factory or the database has no schemas. Otherwise the combo box text,
  // which may be edit text rather than a list entry.
  if (factory_ == nullptr || !factory_->GetDictionary().SupportsSchemas()) return "";
  return cbbSchema->currentText().toStdString();
}

void TDBObjectView::ListObjects() {
  if (factory_ == nullptr || root_ == nullptr) return;
  TDBDictionary& dictionary = factory_->GetDictionary();
  std::string schema = CurrentSchema();
  // takeChildren detaches the old nodes and qDeleteAll frees them, so repeated refreshes do not
  // pile up items.
  qDeleteAll(tables_->takeChildren());
  qDeleteAll(views_->takeChildren());
  // Both lists are read for CurrentSchema, that is, the combo box text and not the dictionary's
  // SelectedSchema.
  for (const auto& table : dictionary.GetTables(schema)) {
    new QTreeWidgetItem(tables_, QStringList(Q(table)));
  }
  for (const auto& view : dictionary.GetViews(schema)) {
    new QTreeWidgetItem(views_, QStringList(Q(view)));
  }
  root_->setExpanded(true);
  tree->scrollToTop();
}

void TDBObjectView::Refresh() { ListObjects(); }

void TDBObjectView::ChangeSchema(const std::string& schema) {
  if (factory_ == nullptr || root_ == nullptr) return;
  // Case-insensitive lookup; when the schema is not listed, the combo box keeps its current entry.
  int index = cbbSchema->findText(Q(schema), Qt::MatchFixedString);
  if (index >= 0) cbbSchema->setCurrentIndex(index);
  // From here on the root shows the schema name instead of the database name set by Fill.
  root_->setText(0, Q(schema));
  factory_->GetDictionary().SelectedSchema = schema;
  ListObjects();
}

std::string TDBObjectView::SelectedTable() const {
  QTreeWidgetItem* item = tree->currentItem();
  // Only direct children of "Tables" count; a view or a group node yields "".
  if (item == nullptr || tables_ == nullptr || item->parent() != tables_) return "";
  return item->text(0).toStdString();
}

std::string TDBObjectView::SelectedObject() const {
  QTreeWidgetItem* item = tree->currentItem();
  if (item == nullptr || item->parent() == nullptr ||
      (item->parent() != tables_ && item->parent() != views_)) {
    return "";
  }
  return item->text(0).toStdString();
}

// Compares names exactly, with case. Tables are searched before views, so when a table and a view
// share a name, the table is selected.
bool TDBObjectView::SelectObject(const std::string& name) {
  for (QTreeWidgetItem* group : {tables_, views_}) {
    if (group == nullptr) continue;
    for (int i = 0; i < group->childCount(); ++i) {
      if (group->child(i)->text(0).toStdString() == name) {
        tree->setCurrentItem(group->child(i));
        return true;
      }
    }
  }
  return false;
}

std::vector<std::string> TDBObjectView::Tables() const {
  std::vector<std::string> names;
  // Empty before Fill; names come in tree order.
  for (int i = 0; tables_ != nullptr && i < tables_->childCount(); ++i) {
    names.push_back(tables_->child(i)->text(0).toStdString());
  }
  return names;
}

std::vector<std::string> TDBObjectView::Views() const {
  std::vector<std::string> names;
  for (int i = 0; views_ != nullptr && i < views_->childCount(); ++i) {
    names.push_back(views_->child(i)->text(0).toStdString());
  }
  return names;
}

std::string TDBObjectView::RootText() const {
  return root_ ? root_->text(0).toStdString() : std::string();
}

// isHidden reflects only this combo box's own hide/show, so the answer does not depend on whether
// the whole view is on screen.
bool TDBObjectView::SchemaListVisible() const { return !cbbSchema->isHidden(); }

void TDBObjectView::SelectionChanged() {
  std::string table = SelectedTable();
  actDropTable->setEnabled(!table.empty());
  actViewStruct->setEnabled(!table.empty());
  // The dictionary's SelectedTable changes only when a table is selected. Moving to a view or a
  // group node keeps the previous value.
  if (!table.empty() && factory_ != nullptr) factory_->GetDictionary().SelectedTable = table;
}

void TDBObjectView::CreateTable() {
  if (factory_ == nullptr) return;
  TNewTableCreator creator;
  creator.Execute(*factory_);
  // The tree is relisted after the creator returns, whatever its outcome.
  Refresh();
}

void TDBObjectView::DropTable() {
  std::string table = SelectedTable();
  if (factory_ == nullptr || table.empty()) {
    Prompter().ShowMessage("Please select a table.");
    return;
  }
  // Any answer other than Yes cancels the drop.
  if (Prompter().Confirm("Drop table " + table + "?", false) != TPromptAnswer::Yes) return;
  TDBDictionary& dictionary = factory_->GetDictionary();
  // The drop statement comes from the dictionary for the current schema and the selected table.
  // The tree is relisted afterwards.
  factory_->GetSqlExecutor().Execute(dictionary.GetDropTableSql(CurrentSchema(), table));
  Refresh();
}

void TDBObjectView::ViewTableStruct() {
  std::string table = SelectedTable();
  if (factory_ == nullptr || table.empty()) {
    Prompter().ShowMessage("Please select a table.");
    return;
  }
  TDBDictionary& dictionary = factory_->GetDictionary();
  TTableInfo info = dictionary.GetTableInfo(CurrentSchema(), table);
  std::unique_ptr<TTableCreator> creator = TDBObjectFactory::CreateTableCreator(factory_->GetDBType());
  // The dialog keeps only the creator's raw pointer. creator is declared first, so it is destroyed
  // after the dialog.
  TCreateTableDlg dialog(window());
  dialog.SetTableCreator(creator.get());
  dialog.SetDictionary(&dictionary);
  dialog.SetViewOnly();
  dialog.LoadTableInfo(info);
  dialog.Execute();
}

void TDBObjectView::ViewTableData() {
  std::string name = SelectedObject();
  if (factory_ == nullptr || name.empty()) {
    Prompter().ShowMessage("Please select a " + ProviderName() + " table or view.");
    return;
  }
  // Tables and views both qualify. The SELECT text is handed out through the signal rather than
  // run here.
  emit viewData(Q(factory_->GetDictionary().GetSelectSql(CurrentSchema(), name)));
}

}  // namespace corvane
