// The create-table dialog.
#include "ui/CreateTableDlg.h"

#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>

#include "app/Platform.h"
#include "app/StrUtil.h"
#include "app/TextRules.h"
#include "schema/DBDictionary.h"
#include "schema/TableCreator.h"
#include "schema/TableDraftCheck.h"
#include "ui/SlotGuard.h"
#include "ui/SqlMessageForm.h"

namespace corvane {

namespace {

// Converts through QString::fromStdString, so the std::string bytes are read as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// A combo box editor with fixed choices; editable for the data types.
class TChoiceDelegate : public QStyledItemDelegate {
 public:
  TChoiceDelegate(QObject* parent, bool editable) : QStyledItemDelegate(parent), editable_(editable) {}
  void SetChoices(QStringList choices) { choices_ = std::move(choices); }

  // A new combo is built for each edit and filled from choices_, so choices set later with
  // SetChoices show up in the next editor opened.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* combo = new QComboBox(parent);
    combo->setEditable(editable_);
    combo->addItems(choices_);
    return combo;
  }
  // MatchFixedString makes the lookup case-insensitive; when the cell text is not among the
  // choices the combo keeps its first item, and only the editable variant then shows the cell's
  // own text.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* combo = static_cast<QComboBox*>(editor);
    QString text = index.data(Qt::EditRole).toString();
    int at = combo->findText(text, Qt::MatchFixedString);
    if (at >= 0) combo->setCurrentIndex(at);
    if (editable_) combo->setEditText(text);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    // currentText() is what gets stored, so in the editable type column any typed text is kept
    // even if it is not one of the data types.
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
  }

 private:
  bool editable_;
  QStringList choices_;
};

// These two choices feed the index-type editor and are also the only values LoadTableInfo will put
// in the type cell; CollectTable turns anything other than exactly "UNIQUE" into "NON_UNIQUE".
const QStringList kIndexTypes = {"UNIQUE", "NON_UNIQUE"};

// The flags leave out ItemIsEditable, so the cell has only a checkbox and no text to edit.
QTableWidgetItem* CheckItem(bool on) {
  auto* item = new QTableWidgetItem();
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  return item;
}

// Returns an empty string for a cell that has no item, so callers never touch a null item.
std::string CellText(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? item->text().toStdString() : std::string();
}

QToolButton* SmallButton(const char* text, const char* hint, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setToolTip(hint);
  return button;
}

}  // namespace

// Builds the whole widget tree up front: a design panel holding the schema/name form and the
// Columns/Indexes tabs, a hidden SQL panel, and a bottom row with the view menu and OK/Cancel. The
// data-type choices and the visibility of optional columns wait for SetTableCreator.
TCreateTableDlg::TCreateTableDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Create Table");
  auto* layout = new QVBoxLayout(this);

  pnlDesign = new QWidget(this);
  auto* design = new QVBoxLayout(pnlDesign);
  design->setContentsMargins(0, 0, 0, 0);
  auto* head = new QFormLayout();
  lblSchema = new QLabel("Schema", pnlDesign);
  cbbSchema = new QComboBox(pnlDesign);
  head->addRow(lblSchema, cbbSchema);
  edtTableName = new QLineEdit(pnlDesign);
  head->addRow("Table Name", edtTableName);
  design->addLayout(head);
  // The schema row stays hidden until SetDictionary finds a dictionary that supports schemas.
  lblSchema->hide();
  cbbSchema->hide();

  pcTable = new QTabWidget(pnlDesign);
  tsColumns = new QWidget(pcTable);
  auto* columnsLayout = new QHBoxLayout(tsColumns);
  grdColumns = new QTableWidget(0, 6, tsColumns);
  grdColumns->setHorizontalHeaderLabels(
      {"Field Name", "Data Type", "Default ", "Not Null", "Primary Key", "Auto Increament"});
  // The type column's editor is editable, and its choice list stays empty until SetTableCreator
  // supplies the creator's data types.
  grdColumns->setItemDelegateForColumn(gcType, new TChoiceDelegate(grdColumns, true));
  grdColumns->setSelectionMode(QAbstractItemView::SingleSelection);
  grdColumns->setColumnWidth(gcName, 130);
  grdColumns->setColumnWidth(gcType, 110);
  grdColumns->setColumnWidth(gcDefault, 80);
  for (int c : {gcNotNull, gcPrimaryKey, gcAutoInc}) {
    grdColumns->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  }
  columnsLayout->addWidget(grdColumns, 1);
  auto* columnButtons = new QVBoxLayout();
  btnInsertColumn = SmallButton("+", "Insert Column", tsColumns);
  btnDeleteColumn = SmallButton("-", "Delete Column", tsColumns);
  columnButtons->addWidget(btnInsertColumn);
  columnButtons->addWidget(btnDeleteColumn);
  columnButtons->addStretch(1);
  columnsLayout->addLayout(columnButtons);
  pcTable->addTab(tsColumns, "Columns");

  tsIndexes = new QWidget(pcTable);
  auto* indexesLayout = new QHBoxLayout(tsIndexes);
  grdIndexes = new QTableWidget(0, 3, tsIndexes);
  grdIndexes->setHorizontalHeaderLabels({"Index Name", "Columns", "Index Type"});
  auto* indexTypes = new TChoiceDelegate(grdIndexes, false);
  indexTypes->SetChoices(kIndexTypes);
  grdIndexes->setItemDelegateForColumn(gcIndexType, indexTypes);
  grdIndexes->setSelectionMode(QAbstractItemView::SingleSelection);
  grdIndexes->horizontalHeader()->setSectionResizeMode(gcIndexColumns, QHeaderView::Stretch);
  indexesLayout->addWidget(grdIndexes, 1);
  auto* indexButtons = new QVBoxLayout();
  btnInsertIndex = SmallButton("+", "Insert Column", tsIndexes);
  btnDeleteIndex = SmallButton("-", "Delete Column", tsIndexes);
  indexButtons->addWidget(btnInsertIndex);
  indexButtons->addWidget(btnDeleteIndex);
  indexButtons->addStretch(1);
  indexesLayout->addLayout(indexButtons);
  pcTable->addTab(tsIndexes, "Indexes");
  design->addWidget(pcTable, 1);
  layout->addWidget(pnlDesign, 1);

  pnlSql = new QWidget(this);
  auto* sqlLayout = new QVBoxLayout(pnlSql);
  sqlLayout->setContentsMargins(0, 0, 0, 0);
  synSql = NewSqlViewer(pnlSql);
  sqlLayout->addWidget(synSql);
  layout->addWidget(pnlSql, 1);
  // The dialog opens in form view; the SQL panel is only shown through the View SQL menu action.
  pnlSql->hide();

  auto* buttons = new QHBoxLayout();
  btnChangeView = new QToolButton(this);
  btnChangeView->setText("View Form");
  // InstantPopup makes a click on the button open the menu straight away instead of needing the
  // arrow.
  btnChangeView->setPopupMode(QToolButton::InstantPopup);
  auto* viewMenu = new QMenu(btnChangeView);
  QAction* viewSql = viewMenu->addAction("View SQL");
  QAction* viewForm = viewMenu->addAction("View Form");
  btnChangeView->setMenu(viewMenu);
  buttons->addWidget(btnChangeView);
  buttons->addStretch(1);
  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);

  messageForm_ = new TSqlMessageForm(this);

  connect(viewSql, &QAction::triggered, this, [this] { Guarded([this] { ShowSqlView(); }); });
  connect(viewForm, &QAction::triggered, this, [this] { ShowFormView(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OKBtnClick(); }); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(btnInsertColumn, &QToolButton::clicked, this, [this] { InsertRow(grdColumns); });
  connect(btnDeleteColumn, &QToolButton::clicked, this, [this] { DeleteRow(grdColumns); });
  connect(btnInsertIndex, &QToolButton::clicked, this, [this] { InsertRow(grdIndexes); });
  connect(btnDeleteIndex, &QToolButton::clicked, this, [this] { DeleteRow(grdIndexes); });
  // itemChanged also fires for programmatic changes, so loading_ keeps grid fills from running
  // NotNullChanged; the checkbox changes NotNullChanged makes itself are in other columns and are
  // ignored here.
  connect(grdColumns, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!loading_ && item->column() == gcNotNull) NotNullChanged(item->row());
  });
  resize(644, 388);
}

TCreateTableDlg::~TCreateTableDlg() = default;

// creator must be non-null because it is dereferenced straight away; it also sets the rules used
// later by SetTableName, UniqueDisplayName, Validate and OKBtnClick.
void TCreateTableDlg::SetTableCreator(TTableCreator* creator) {
  creator_ = creator;
  QStringList types;
  for (const auto& type : creator->DataTypes()) types << Q(type);
  // The static_cast relies on the constructor having installed a TChoiceDelegate on the type
  // column.
  static_cast<TChoiceDelegate*>(grdColumns->itemDelegateForColumn(gcType))->SetChoices(types);
  grdColumns->setColumnHidden(gcAutoInc, !creator->SupportsAutoIncrement());
  grdColumns->setColumnHidden(gcDefault, !creator->SupportsDefaultValue());
  grdColumns->setColumnHidden(gcNotNull, !creator->SupportsNotNull());
  pcTable->setTabVisible(pcTable->indexOf(tsIndexes), creator->SupportsIndexes());
}

// A null dictionary, or one without schema support, leaves the combo hidden and empty, so
// CollectTable then reports an empty schema name.
void TCreateTableDlg::SetDictionary(TDBDictionary* dictionary) {
  bool schemas = dictionary != nullptr && dictionary->SupportsSchemas();
  lblSchema->setVisible(schemas);
  cbbSchema->setVisible(schemas);
  cbbSchema->clear();
  if (!schemas) return;
  for (const auto& schema : dictionary->GetSchemas()) cbbSchema->addItem(Q(schema));
  // An explicitly selected schema wins; only when it is empty does the dictionary's current schema
  // get selected.
  std::string selected = dictionary->SelectedSchema;
  SelectSchema(selected.empty() ? dictionary->GetCurrentSchema() : selected);
}

void TCreateTableDlg::SelectSchema(const std::string& name) {
  // findText returns -1 for an unknown name, and setCurrentIndex(-1) clears the selection, leaving
  // currentText empty.
  cbbSchema->setCurrentIndex(cbbSchema->findText(Q(name), Qt::MatchFixedString));
}

void TCreateTableDlg::SetTableName(const std::string& name) {
  // The name is passed through the creator's cleaning only when a creator is already set, so
  // calling SetTableCreator first matters.
  edtTableName->setText(Q(creator_ ? creator_->CleanTableName(name) : name));
}

std::string TCreateTableDlg::GetTableName() const { return edtTableName->text().toStdString(); }

// Only the row buttons are hidden here; with viewOnly_ set, OKBtnClick just closes the dialog
// without creating anything.
void TCreateTableDlg::SetViewOnly() {
  viewOnly_ = true;
  for (QToolButton* b : {btnInsertColumn, btnDeleteColumn, btnInsertIndex, btnDeleteIndex}) {
    b->hide();
  }
}

// created_ is reset before the modal loop, and only a successful OKBtnClick sets it to true.
bool TCreateTableDlg::Execute() {
  created_ = false;
  exec();
  return created_;
}

// Returns the cleaned name, or, while that name is already in placed, a name cut to limit-4
// characters plus "_" and a three-digit counter. Example with a limit of 10 (keep 6): "customer"
// taken gives "custom_001"; if that is taken too, the "_001" tail parses to 1 and the next try is
// "custom_002".
std::string TCreateTableDlg::UniqueDisplayName(const std::string& name,
                                               const TStringList& placed) const {
  std::string result = creator_ ? creator_->CleanFieldName(name) : name;
  // Without a creator the limit is 255; the 4 reserved characters hold the underscore and three
  // digits.
  const size_t limit = creator_ ? static_cast<size_t>(creator_->MaxFieldNameLength()) : 255;
  const size_t keep = limit > 4 ? limit - 4 : 0;
  while (placed.Contains(result)) {
    std::string prefix = Utf8Left(result, keep);
    int counter = 1;
    // The counter is continued only when the name runs past keep characters and the remainder is
    // "_" followed by an integer; otherwise it starts again at 1.
    if (Utf8Length(result) > keep) {
      std::string rest = result.substr(prefix.size());
      int n = 0;
      if (rest.size() > 1 && rest[0] == '_' && TryStrToInt(rest.substr(1), &n)) counter = n + 1;
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", counter);
    result = prefix + "_" + digits;
  }
  return result;
}

// setRowCount(0) drops every row together with its items.
void TCreateTableDlg::ClearGrids() {
  grdColumns->setRowCount(0);
  grdIndexes->setRowCount(0);
}

int TCreateTableDlg::AddColumnRow(const std::string& name, const std::string& type,
                                  const std::string& def, bool notNull, bool primaryKey,
                                  bool autoInc) {
  // The earlier loading_ value is restored rather than cleared, so calls made from LoadFieldList
  // or LoadTableInfo keep itemChanged handling off until the whole load ends.
  bool wasLoading = loading_;
  loading_ = true;
  int row = grdColumns->rowCount();
  grdColumns->insertRow(row);
  grdColumns->setItem(row, gcName, new QTableWidgetItem(Q(name)));
  grdColumns->setItem(row, gcType, new QTableWidgetItem(Q(type)));
  grdColumns->setItem(row, gcDefault, new QTableWidgetItem(Q(def)));
  grdColumns->setItem(row, gcNotNull, CheckItem(notNull));
  grdColumns->setItem(row, gcPrimaryKey, CheckItem(primaryKey));
  grdColumns->setItem(row, gcAutoInc, CheckItem(autoInc));
  loading_ = wasLoading;
  return row;
}

// The type text is stored as given; LoadTableInfo passes an empty string when the stored kind
// matches neither choice.
int TCreateTableDlg::AddIndexRow(const std::string& name, const std::string& columns,
                                 const std::string& type) {
  int row = grdIndexes->rowCount();
  grdIndexes->insertRow(row);
  grdIndexes->setItem(row, gcIndexName, new QTableWidgetItem(Q(name)));
  grdIndexes->setItem(row, gcIndexColumns, new QTableWidgetItem(Q(columns)));
  grdIndexes->setItem(row, gcIndexType, new QTableWidgetItem(Q(type)));
  return row;
}

// A missing item counts as unchecked.
bool TCreateTableDlg::Checked(int row, int column) const {
  const QTableWidgetItem* item = grdColumns->item(row, column);
  return item != nullptr && item->checkState() == Qt::Checked;
}

// Changing the check state emits itemChanged, which the constructor's handler ignores for columns
// other than Not Null.
void TCreateTableDlg::SetChecked(int row, int column, bool on) {
  if (QTableWidgetItem* item = grdColumns->item(row, column)) {
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
}

// Unchecking Not Null also clears Primary Key and Auto Increment in that row; checking it changes
// nothing else.
void TCreateTableDlg::NotNullChanged(int row) {
  if (Checked(row, gcNotNull)) return;
  SetChecked(row, gcPrimaryKey, false);
  SetChecked(row, gcAutoInc, false);
}

// A null fieldList_ just leaves both grids empty. Each entry supplies a name and a type, and an
// empty type becomes the creator's default type when there is a creator.
void TCreateTableDlg::LoadFieldList() {
  loading_ = true;
  ClearGrids();
  if (fieldList_ != nullptr) {
    TStringList placed;
    for (size_t i = 0; i < fieldList_->Count(); ++i) {
      std::string name = fieldList_->Name(i);
      std::string type = fieldList_->ValueFromIndex(i);
      std::string shown = UniqueDisplayName(name, placed);
      placed.Add(shown);
      AddColumnRow(shown, type.empty() && creator_ ? creator_->DefaultType() : type);
    }
  }
  loading_ = false;
}

// Schema and table name are set before loading_ goes on, because they do not affect the grids.
void TCreateTableDlg::LoadTableInfo(const TTableInfo& info) {
  SelectSchema(info.SchemaName);
  SetTableName(info.TableName);
  loading_ = true;
  ClearGrids();
  // With no field names the index grid is left empty as well, since the index loop is never
  // reached.
  if (info.FieldNames.Empty()) {
    loading_ = false;
    return;
  }
  TStringList placed;
  for (const auto& name : info.FieldNames) {
    std::string shown = UniqueDisplayName(name, placed);
    placed.Add(shown);
    // Types, defaults and flags are looked up by the original field name, while the grid shows the
    // name UniqueDisplayName derived from it.
    std::string type = info.FieldTypes.Value(name);
    if (type.empty() && creator_) type = creator_->DefaultType();
    AddColumnRow(shown, type, info.DefaultValues.Value(name), info.NotNulls.Flag(name),
                 info.PrimaryKeys.Flag(name), info.AutoIncrements.Flag(name));
  }
  for (size_t i = 0; i < info.IndexColumns.Count(); ++i) {
    std::string index = info.IndexColumns.Name(i);
    std::string columns = info.IndexColumns.ValueFromIndex(i);
    // The column list of each index goes through the creator's NormalizeNameCase when a creator is
    // set.
    if (creator_) columns = creator_->NormalizeNameCase(columns);
    std::string kind = info.IndexKinds.Value(index);
    std::string type;
    for (const QString& choice : kIndexTypes) {
      if (SameText(choice.toStdString(), kind)) type = choice.toStdString();
    }
    AddIndexRow(index, columns, type);
  }
  loading_ = false;
  // The dialog ends with the Columns tab shown.
  pcTable->setCurrentWidget(tsIndexes);
  pcTable->setCurrentWidget(tsColumns);
}

// Names, types, defaults and index columns are trimmed; the check boxes are stored as "-1" for
// checked and "0" for unchecked.
TTableInfo TCreateTableDlg::CollectTable() const {
  TTableInfo info;
  info.SchemaName = cbbSchema->currentText().toStdString();
  info.TableName = Trim(edtTableName->text().toStdString());
  for (int r = 0; r < grdColumns->rowCount(); ++r) {
    std::string name = Trim(CellText(grdColumns, r, gcName));
    info.FieldNames.Add(name);
    info.FieldTypes.SetValue(name, Trim(CellText(grdColumns, r, gcType)));
    info.NotNulls.SetValue(name, Checked(r, gcNotNull) ? "-1" : "0");
    info.PrimaryKeys.SetValue(name, Checked(r, gcPrimaryKey) ? "-1" : "0");
    info.AutoIncrements.SetValue(name, Checked(r, gcAutoInc) ? "-1" : "0");
    info.DefaultValues.SetValue(name, Trim(CellText(grdColumns, r, gcDefault)));
  }
  for (int r = 0; r < grdIndexes->rowCount(); ++r) {
    std::string name = Trim(CellText(grdIndexes, r, gcIndexName));
    info.IndexColumns.SetValue(name, Trim(CellText(grdIndexes, r, gcIndexColumns)));
    info.IndexKinds.SetValue(name,
                             CellText(grdIndexes, r, gcIndexType) == "UNIQUE" ? "UNIQUE" : "NON_UNIQUE");
  }
  return info;
}

// Always returns false, so Validate can return its result directly after switching to the right
// tab and putting focus on the offending cell.
bool TCreateTableDlg::FailAt(QTableWidget* grid, int row, int column, const std::string& message) {
  Prompter().ShowMessage(message);
  pcTable->setCurrentWidget(grid == grdColumns ? tsColumns : tsIndexes);
  grid->setFocus();
  grid->setCurrentCell(row, column);
  if (QTableWidgetItem* item = grid->item(row, column)) grid->scrollToItem(item);
  return false;
}

// The draft is built from untrimmed cell text; CheckTableDraft reports one problem, and its Place
// picks where focus goes.
bool TCreateTableDlg::Validate() {
  TTableDraft draft;
  draft.TableName = edtTableName->text().toStdString();
  for (int r = 0; r < grdColumns->rowCount(); ++r) {
    draft.Columns.push_back(
        {CellText(grdColumns, r, gcName), CellText(grdColumns, r, gcType), Checked(r, gcPrimaryKey)});
  }
  for (int r = 0; r < grdIndexes->rowCount(); ++r) {
    draft.Indexes.push_back({CellText(grdIndexes, r, gcIndexName), CellText(grdIndexes, r, gcIndexColumns)});
  }
  TTableDraftProblem problem = CheckTableDraft(draft, creator_);
  using TPlace = TTableDraftProblem::TPlace;
  using TCell = TTableDraftProblem::TCell;
  switch (problem.Place) {
    case TPlace::None:
      return true;
    case TPlace::TableName:
      Prompter().ShowMessage(problem.Message);
      edtTableName->setFocus();
      return false;
    case TPlace::Columns:
      // A negative row means the problem concerns the column list as a whole, so only the Columns
      // tab and grid receive focus.
      if (problem.Row < 0) {
        Prompter().ShowMessage(problem.Message);
        pcTable->setCurrentWidget(tsColumns);
        grdColumns->setFocus();
        return false;
      }
      // The column to focus comes from problem.Cell: Type and PrimaryKey map to their columns, and
      // anything else goes to the name column.
      return FailAt(grdColumns, problem.Row,
                    problem.Cell == TCell::Type         ? gcType
                    : problem.Cell == TCell::PrimaryKey ? gcPrimaryKey
                                                        : gcName,
                    problem.Message);
    case TPlace::Indexes:
      return FailAt(grdIndexes, problem.Row, gcIndexName, problem.Message);
  }
  // Reached only for a Place value not handled by the switch, which is then treated as valid.
  return true;
}

// View-only mode closes at once. Otherwise a failed Validate keeps the dialog open, and creator_
// must be set because it is used without a check.
void TCreateTableDlg::OKBtnClick() {
  if (viewOnly_) {
    accept();
    return;
  }
  created_ = false;
  if (!Validate()) return;
  // builtTable_ owns the info handed to the creator by raw pointer and keeps it alive after this
  // call until it is replaced.
  builtTable_ = std::make_unique<TTableInfo>(CollectTable());
  creator_->SetTableInfo(builtTable_.get());
  bool created = creator_->CreateTable();
  messageForm_->SetMessage(created ? "Table created." : "Table create failed.", false);
  messageForm_->SetSql(creator_->GetFullSql());
  messageForm_->exec();
  created_ = created;
  // A failed create leaves the dialog open for more editing after the message form has shown the
  // SQL.
  if (created) accept();
}

void TCreateTableDlg::CancelBtnClick() {
  created_ = false;
  reject();
}

// Without a creator the panel still switches but keeps its previous text. Otherwise the SQL is
// rebuilt from the current grids with BuildStatements, with no validation and no table created.
void TCreateTableDlg::ShowSqlView() {
  btnChangeView->setText("View SQL");
  pnlDesign->hide();
  pnlSql->show();
  if (creator_ == nullptr) return;
  builtTable_ = std::make_unique<TTableInfo>(CollectTable());
  creator_->SetTableInfo(builtTable_.get());
  creator_->BuildStatements();
  synSql->setText(Q(creator_->GetFullSql()));
}

void TCreateTableDlg::ShowFormView() {
  btnChangeView->setText("View Form");
  pnlSql->hide();
  pnlDesign->show();
}

// The new row goes directly below the current row, or at the top when there is none: current 2
// gives row 3, no current row (-1) gives row 0.
void TCreateTableDlg::InsertRow(QTableWidget* grid) {
  int current = grid->currentRow();
  if (current >= grid->rowCount()) current = grid->rowCount() - 1;
  int at = current < 0 ? 0 : current + 1;
  if (grid == grdColumns) {
    // loading_ hides the new checkbox items from the itemChanged handler; it is then set to false
    // rather than restored.
    loading_ = true;
    grid->insertRow(at);
    grid->setItem(at, gcName, new QTableWidgetItem());
    grid->setItem(at, gcType, new QTableWidgetItem());
    grid->setItem(at, gcDefault, new QTableWidgetItem());
    grid->setItem(at, gcNotNull, CheckItem(false));
    grid->setItem(at, gcPrimaryKey, CheckItem(false));
    grid->setItem(at, gcAutoInc, CheckItem(false));
    loading_ = false;
  } else {
    grid->insertRow(at);
    grid->setItem(at, gcIndexName, new QTableWidgetItem());
    grid->setItem(at, gcIndexColumns, new QTableWidgetItem());
    // New index rows start as "UNIQUE".
    grid->setItem(at, gcIndexType, new QTableWidgetItem("UNIQUE"));
  }
  // Making the new row current means the next insert lands below it.
  grid->setCurrentCell(at, 0);
}

// An empty grid does nothing; with rows present but none current, the user is asked to pick one.
void TCreateTableDlg::DeleteRow(QTableWidget* grid) {
  if (grid->rowCount() == 0) return;
  int current = grid->currentRow();
  if (current >= grid->rowCount()) current = grid->rowCount() - 1;
  if (current < 0) {
    Prompter().ShowMessage(grid == grdColumns ? "Please select the COLUMN you want to delete."
                                              : "Please select the INDEX you want to delete.");
    return;
  }
  grid->removeRow(current);
}

// The factory builds a new dialog without a parent each time it is called and hands ownership to
// the caller through unique_ptr.
void InstallCreateTableDialog() {
  SetCreateTableDialogFactory(
      [] { return std::unique_ptr<ICreateTableDialog>(new TCreateTableDlg()); });
}

}  // namespace corvane
