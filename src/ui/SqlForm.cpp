// The SQL window.
#include "ui/SqlForm.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStringDecoder>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>

#include "app/Errors.h"
#include "app/Log.h"
#include "app/Platform.h"
#include "app/StrUtil.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "db/access/ScriptRunner.h"
#include "schema/DBDictionary.h"
#include "schema/DBObjectFactory.h"
#include "schema/GridEditRules.h"
#include "schema/SelectRules.h"
#include "ui/DefinedValuesParser.h"
#include "ui/PanDBGrid.h"
#include "ui/SlotGuard.h"
#include "ui/SqlMruList.h"
#include "ui/TextViewerForm.h"

namespace corvane {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Milliseconds on the steady clock. Only the difference of two calls is used (start and end of a
// run), so the clock's epoch does not matter and a change of the wall clock cannot distort a
// timing.
int64_t TickCount() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Seconds as the user's locale writes a number.
std::string SecondsText(double milliseconds) {
  return QLocale::system().toString(milliseconds / 1000.0, 'g', 15).toStdString();
}

// Reads a text file: UTF-8, or UTF-16 when it starts with that byte-order mark.
QString ReadTextFile(const std::string& fileName) {
  QFile file(Q(fileName));
  // A file that cannot be opened throws EFileError with the name and Qt's reason, and the editor
  // is left as it was.
  if (!file.open(QIODevice::ReadOnly)) {
    throw EFileError("Cannot open file \"" + fileName + "\". " + file.errorString().toStdString());
  }
  QByteArray bytes = file.readAll();
  // encodingForData looks for a byte-order mark; with none it gives no value and the bytes are
  // decoded as UTF-8.
  auto encoding = QStringConverter::encodingForData(bytes);
  QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
  QString text = decoder(bytes);
  // Drops a leading U+FEFF if one is still there, so that the mark never reaches the editor or the
  // SQL that is run.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

}  // namespace

TSqlForm::TSqlForm(QWidget* parent)
    : QWidget(parent),
      qrySql_(std::make_unique<TQuery>()),
      scrSql_(std::make_unique<TScriptRunner>()),
      parser_(std::make_unique<TDefinedValuesParser>()),
      mru_(std::make_unique<TSqlMruList>()) {
  setWindowTitle("Query");
  // The script runner delivers rows through qrySql_, so the grid and a script share one query
  // object; BindFactory repeats this after it changes the connection.
  scrSql_->SetDataSet(qrySql_.get());
  // With FetchAll off, rows are read as the grid asks for them, which the grid's 50-row batches in
  // Run rely on.
  qrySql_->SpecificOptions().SetValue("FetchAll", "False");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* toolbar = new QToolBar(this);
  layout->addWidget(toolbar);

  actOpenSql = new QAction("Open Sql File", this);
  actOpenSql->setToolTip("Open Sql File");
  recentMenu_ = new QMenu(this);
  actOpenSql->setMenu(recentMenu_);
  actSaveSql = new QAction("Save Sql", this);
  actClear = new QAction("Clear", this);
  actClear->setToolTip("Clear Text");
  actRunSql = new QAction("Run", this);
  actRunSql->setToolTip("Execute");
  // F8 and F5 both run. The WidgetWithChildrenShortcut context makes them fire while focus is
  // anywhere inside this window, such as in the editor or the grid.
  actRunSql->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)});
  actRunSql->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  actWordWrap = new QAction("Word Wrap", this);
  actWordWrap->setCheckable(true);
  toolbar->addAction(actOpenSql);
  // The tool button exists only once the action is on the toolbar. MenuButtonPopup keeps a click
  // for the file dialog and gives the arrow to the recent-files menu.
  if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(actOpenSql))) {
    button->setPopupMode(QToolButton::MenuButtonPopup);
  }
  toolbar->addAction(actSaveSql);
  toolbar->addAction(actClear);
  toolbar->addSeparator();
  toolbar->addAction(actRunSql);
  toolbar->addAction(actWordWrap);
  // Registering the action on the form itself lets its shortcut work from any child widget, not
  // only through the toolbar.
  addAction(actRunSql);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  layout->addWidget(splitter, 1);
  edtSql = new QsciScintilla(splitter);
  auto* lexer = new QsciLexerSQL(edtSql);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  lexer->setDefaultFont(fixed);
  lexer->setFont(fixed);
  edtSql->setLexer(lexer);
  edtSql->setUtf8(true);
  edtSql->setMarginType(0, QsciScintilla::NumberMargin);
  // Margin 0 shows line numbers and is wide enough for four digits.
  edtSql->setMarginWidth(0, "0000");
  edtSql->setAutoIndent(true);
  splitter->addWidget(edtSql);

  // The result pane and the info pane share the space below the editor; one
  // of them shows, except after a refused post, when the error shows below
  // the rows.
  auto* panes = new QSplitter(Qt::Vertical, splitter);
  panes_ = panes;
  resultPane_ = new QWidget(panes);
  auto* resultLayout = new QVBoxLayout(resultPane_);
  resultLayout->setContentsMargins(0, 0, 0, 0);
  resultLayout->setSpacing(2);
  SqlGrid = new TPanDBGrid(resultPane_);
  navSql = new TDBNavigator(SqlGrid, resultPane_);
  resultLayout->addWidget(navSql);
  resultLayout->addWidget(SqlGrid, 1);
  memInfo = new QPlainTextEdit(panes);
  memInfo->setReadOnly(true);
  memInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  panes->addWidget(resultPane_);
  panes->addWidget(memInfo);
  // Neither the result pane nor the info pane can be dragged down to zero height.
  panes->setChildrenCollapsible(false);
  // The window starts with the info pane showing; ShowResultPane switches between the two panes
  // after each run.
  resultPane_->hide();
  splitter->addWidget(panes_);
  // Equal stretch factors give the editor and the lower panes equal shares of any extra height.
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 1);

  auto* statusBar = new QStatusBar(this);
  status_ = new QLabel(statusBar);
  statusBar->addWidget(status_, 1);
  statusBar->setSizeGripEnabled(false);
  layout->addWidget(statusBar);

  actCopy = new QAction("Copy", this);
  actCopy->setToolTip("Copy From Grid");
  actFont = new QAction("Font", this);
  actPaste = new QAction("Paste", this);
  actPaste->setToolTip("Paste To Grid");
  // With ActionsContextMenu, a right-click on the grid lists Font, Copy and Paste in the order
  // they are added below.
  SqlGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
  SqlGrid->addAction(actFont);
  SqlGrid->addAction(actCopy);
  SqlGrid->addAction(actPaste);

  textViewer_ = new TTextViewerForm(this);

  // Handlers that can throw run inside Guarded. The unbound-window test shows such an error ("The
  // SQL window has no database") reaching the error report.
  connect(actRunSql, &QAction::triggered, this, [this] { Guarded([this] { Run(); }); });
  connect(actOpenSql, &QAction::triggered, this, [this] { Guarded([this] { OpenClicked(); }); });
  connect(actSaveSql, &QAction::triggered, this, [this] { Guarded([this] { SaveClicked(); }); });
  connect(actClear, &QAction::triggered, this, [this] {
    // Clear is ignored during a run, even if the action is triggered while UpdateActions has it
    // disabled.
    if (!running_) edtSql->clear();
  });
  connect(actWordWrap, &QAction::toggled, this, [this](bool on) {
    edtSql->setWrapMode(on ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
  });
  connect(actCopy, &QAction::triggered, this, [this] { Guarded([this] { SqlGrid->CopySelection(); }); });
  connect(actPaste, &QAction::triggered, this, [this] {
    Guarded([this] { SqlGrid->PasteText(QApplication::clipboard()->text().toStdString()); });
  });
  connect(SqlGrid, &TPanDBGrid::stateChanged, this, [this] {
    QModelIndex current = SqlGrid->currentIndex();
    // Paste is enabled only on a valid current cell that the model flags editable, so it is off
    // for read-only results and for rows other than the one in edit.
    actPaste->setEnabled(current.isValid() && (SqlGrid->Model()->flags(current) & Qt::ItemIsEditable));
  });
  // A post or delete the database refuses is added in red to the info pane, and the rows stay
  // visible above it.
  connect(navSql, &TDBNavigator::failed, this,
          [this](const QString& message) { ShowGridError(message.toStdString()); });
  connect(actFont, &QAction::triggered, this, [this] {
    bool ok = false;
    QFont font = QFontDialog::getFont(&ok, SqlGrid->font(), this);
    if (ok) SqlGrid->setFont(font);
  });
  // The menu is rebuilt each time it is about to open, so it always lists the recent-file list as
  // it is at that moment.
  connect(recentMenu_, &QMenu::aboutToShow, this, [this] { Guarded([this] { FillRecentMenu(); }); });
  connect(SqlGrid, &TPanDBGrid::showCellText, this,
          [this](const QString& text) { textViewer_->ShowText(text); });
}

TSqlForm::~TSqlForm() {
  // ShowQuery gave the grid qrySql_, so the grid is cleared first and the query is closed after
  // it.
  SqlGrid->Clear();
  qrySql_->Close();
}

void TSqlForm::BindFactory(TDBObjectFactory* factory) {
  factory_ = factory;
  // A null factory leaves both the query and the runner without a connection; Run then throws
  // before doing anything.
  TConnection* connection = factory ? &factory->GetConnection() : nullptr;
  // The grid may still show rows from the previous connection, so it is emptied before the
  // connection changes.
  SqlGrid->Clear();
  qrySql_->SetConnection(connection);
  scrSql_->SetConnection(connection);
  scrSql_->SetDataSet(qrySql_.get());
  qrySql_->SpecificOptions().SetValue("FetchAll", "False");
}

void TSqlForm::SetSqlText(const std::string& text) { edtSql->setText(Q(text)); }

std::string TSqlForm::SqlText() const { return edtSql->text().toStdString(); }

void TSqlForm::LoadSqlFile(const std::string& fileName) {
  edtSql->setText(ReadTextFile(fileName));
}

void TSqlForm::SaveSqlFile(const std::string& fileName) {
  QFile file(Q(fileName));
  // Truncate means a shorter text leaves none of the old bytes behind. write returns a negative
  // count on failure; either failure throws with Qt's reason, and the recent list and the message
  // are reached only after a successful write.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(edtSql->text().toUtf8()) < 0) {
    throw EFileError("Cannot write file \"" + fileName + "\". " + file.errorString().toStdString());
  }
  file.close();
  mru_->AddFile(fileName);
  Prompter().ShowMessage("Sql File \"" + fileName + "\" Saved");
}

void TSqlForm::OpenClicked() {
  if (running_) return;
  QString file = QFileDialog::getOpenFileName(this, "Open Sql File", QString(),
                                              "Sql file (*.sql)");
  // A cancelled dialog gives an empty name and nothing happens.
  if (file.isEmpty()) return;
  LoadSqlFile(file.toStdString());
  // The file joins the recent list only after LoadSqlFile has succeeded, because a failed read
  // throws first.
  mru_->AddFile(file.toStdString());
}

void TSqlForm::SaveClicked() {
  // With an empty editor no dialog is shown and nothing is saved.
  if (edtSql->text().isEmpty()) return;
  QFileDialog dialog(this, "Save Sql", QString(), "Sql file (*.sql)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A typed name without a suffix gets ".sql" appended.
  dialog.setDefaultSuffix("sql");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  SaveSqlFile(dialog.selectedFiles().first().toStdString());
}

void TSqlForm::FillRecentMenu() {
  // clear removes the previous entries. Each new entry's lambda captures its file name by value,
  // so it keeps a copy of the name after the loop moves on.
  recentMenu_->clear();
  for (const auto& name : mru_->Items()) {
    QAction* item = recentMenu_->addAction(Q(name));
    connect(item, &QAction::triggered, this, [this, name] {
      Guarded([&] {
        // An entry clicked during a run is ignored.
        if (running_) return;
        LoadSqlFile(name);
        mru_->AddFile(name);
      });
    });
  }
  // With no recent files the menu is disabled, so its arrow offers nothing.
  recentMenu_->setEnabled(!recentMenu_->isEmpty());
}

std::string TSqlForm::InfoText() const { return memInfo->toPlainText().toStdString(); }

bool TSqlForm::ResultPaneVisible() const { return !resultPane_->isHidden(); }

bool TSqlForm::InfoPaneVisible() const { return !memInfo->isHidden(); }

std::string TSqlForm::StatusText() const { return status_->text().toStdString(); }

void TSqlForm::SetInfoError(bool error) {
  infoError_ = error;
  // The colour shows the error state, and infoError_ records it for InfoIsError.
  memInfo->setStyleSheet(error ? "color: red;" : "color: black;");
}

void TSqlForm::SetInfo(const std::string& text, bool error) {
  memInfo->setPlainText(Q(text));
  SetInfoError(error);
}

void TSqlForm::AddInfoLine(const std::string& line) { memInfo->appendPlainText(Q(line)); }

void TSqlForm::ShowResultPane(bool result) {
  // Normally exactly one of the two panes shows; ShowGridError is the one case that makes both
  // visible.
  resultPane_->setVisible(result);
  memInfo->setVisible(!result);
}

void TSqlForm::ShowGridError(const std::string& message) {
  // Appends, so earlier lines stay; the blank line separates one message from the next. memInfo is
  // made visible without hiding the result pane.
  AddInfoLine(message);
  AddInfoLine("");
  SetInfoError(true);
  memInfo->setVisible(true);
}

void TSqlForm::UpdateActions() {
  // Save is left enabled during a run, because it only writes the editor's text.
  actRunSql->setEnabled(!running_);
  actClear->setEnabled(!running_);
  actOpenSql->setEnabled(!running_);
  recentMenu_->setEnabled(!running_);
}

void TSqlForm::Run() {
  // A second call while a run is in progress returns silently; this happens when the idle pump
  // processes events in the middle of a run.
  if (running_) return;
  // This throws before running_ is set, so a missing factory leaves the window's state untouched.
  if (factory_ == nullptr) throw ECorvaneError("The SQL window has no database");
  running_ = true;
  UpdateActions();
  emit runningChanged(true);
  // The destructor of this guard runs on every way out of Run, including an exception from
  // Execute. It resets running_, re-enables the actions, signals the end of the run and replays a
  // close that was requested during the run.
  struct TEndOfRun {
    TSqlForm* form;
    ~TEndOfRun() {
      form->running_ = false;
      form->UpdateActions();
      emit form->runningChanged(false);
      if (form->closePending_) {
        form->closePending_ = false;
        // Closing deletes the window: leave this call stack first.
        QMetaObject::invokeMethod(form, "close", Qt::QueuedConnection);
      }
    }
  } endOfRun{this};

  // total_ sums the rows affected by each statement through OnStatement in Execute.
  total_ = 0;
  elapsed_ = 0;
  const int64_t start = TickCount();
  status_->clear();
  // "Executing..." is the first line of the info pane; it is removed again after Execute returns.
  SetInfo("Executing...", false);
  std::string statement = edtSql->hasSelectedText() ? edtSql->selectedText().toStdString()
                                                    : edtSql->text().toStdString();
  // The dictionary decides whether a record count may be tried at all; Execute and the count below
  // can turn this off again.
  queryRecCount_ = factory_->GetDictionary().CanCountRecords(statement);
  SqlGrid->Clear();
  // The edit rules and the read-only reason from the previous run are dropped; Execute fills them
  // again through OpenWithRowIdentity.
  editRules_.reset();
  readOnlyReason_.clear();
  Execute(statement);

  // The "Executing..." line goes; what the run added stays.
  QString info = memInfo->toPlainText();
  // Everything up to the first newline goes. "Executing...\nno such table: missing\n" keeps the
  // error line. "Executing... 2000 Affected", with no newline, leaves an empty pane.
  int newline = info.indexOf('\n');
  memInfo->setPlainText(newline < 0 ? QString() : info.mid(newline + 1));

  // An active query means the text opened rows; otherwise it ran as a script.
  if (qrySql_->Active()) {
    std::string count;
    if (queryRecCount_) {
      try {
        // The count can throw; a trailing "-- comment" breaks the count statement, for example.
        // The rows are then shown without a count, and queryRecCount_ becomes false.
        count = std::to_string(qrySql_->RecordCount()) + " record(s)  ";
      } catch (const std::exception& e) {
        // A statement that cannot be counted is shown without its count.
        TLog::Global().Debug(std::string("Record count failed: ") + e.what());
        queryRecCount_ = false;
      }
    }
    // The grid fetches 50 rows at a time and takes ownership of the edit rules, which leaves
    // editRules_ empty.
    SqlGrid->ShowQuery(qrySql_.get(), 50, std::move(editRules_), &factory_->GetConnection(),
                       readOnlyReason_);
    ShowResultPane(true);
    // The status reads, for example, "3 record(s)  0.012 second(s)", with two spaces after the
    // count, or only the seconds when there is no count.
    status_->setText(Q(count + SecondsText(static_cast<double>(TickCount() - start)) +
                       " second(s)"));
  } else {
    // elapsed_ is set only when no rows were opened.
    elapsed_ = static_cast<double>(TickCount() - start);
    ShowResultPane(false);
    // total_ counts only statements that return no rows and report a positive number of affected
    // rows.
    AddInfoLine(std::to_string(total_) + " Affected");
    AddInfoLine(SecondsText(elapsed_) + " seconds. ");
  }
}

void TSqlForm::Execute(const std::string& statement) {
  TLog::Global().Debug(statement);
  // Shows the wait cursor on the editor; the destructor restores it even when Execute throws.
  struct TBusyCursor {
    QWidget* w;
    explicit TBusyCursor(QWidget* widget) : w(widget) { w->setCursor(Qt::WaitCursor); }
    ~TBusyCursor() { w->unsetCursor(); }
  } busy(edtSql->viewport());
  SetInfoError(false);
  ShowResultPane(false);

  // Definitions are collected from the whole text before substitution. A later DEFINE of the same
  // name does not replace the first value, as defineSubstitutesWholeNames shows.
  parser_->CollectDefinitions(statement);
  scrSql_->SetSql(parser_->SubstituteDefinitions(statement));
  for (auto& macro : scrSql_->Macros()) {
    // Each remaining macro gets one prompt, such as "Enter value for \"n\"", and its answer
    // becomes the macro's value.
    scrSql_->SetMacroValue(macro.Name, TDefinedValuesParser::AskMacroValue(macro.Name));
  }
  TStatementRun run(scrSql_->Sql(), queryRecCount_);
  // Text that does not open rows runs as a script through scrSql_, with progress and errors
  // reported by the two callbacks.
  if (!run.OpensRows()) {
    scrSql_->OnStatement = [this](const TScriptStatementResult& r) {
      // Statements that return rows, and those reporting zero or fewer affected rows, do not add
      // to the total.
      if (r.HasRows || r.RowsAffected <= 0) return;
      total_ += r.RowsAffected;
      // Progress shows only when the total lands exactly on a multiple of 1000: 2,500 one-row
      // inserts update it at 1000 and 2000. A statement that adds several rows can step past a
      // multiple without an update.
      if (total_ % 1000 == 0) {
        memInfo->setPlainText(Q("Executing... " + std::to_string(total_) + " Affected"));
        // Pumping events here lets the window repaint, and it lets a click call Run or close;
        // running_ holds both of those off.
        IdlePump().ProcessMessages();
      }
    };
    scrSql_->OnError = [this](const TScriptError& e) {
      AddInfoLine(e.Message);
      AddInfoLine("");
      SetInfoError(true);
      ShowResultPane(false);
      // Abort stops at the failing statement; statements that ran before it keep their effect, as
      // the test with the missing table shows.
      return TScriptErrorAction::Abort;
    };
    scrSql_->Execute();
    return;
  }

  // The collected macro values are put into the text itself, which is then run as one query.
  const std::string select = SubstituteMacros(scrSql_->Sql(), scrSql_->Macros());
  queryRecCount_ = run.CountsRecords();
  // The rows of one table are opened with their identity, so that they can
  // be edited; when the database cannot give it, they are shown read-only.
  editRules_ = OpenWithRowIdentity(*qrySql_, select, factory_->GetDBType(), readOnlyReason_);
  // Already opened with its identity; otherwise the plain select is opened below and shown
  // read-only.
  if (qrySql_->Active()) return;
  qrySql_->SetSql(select);
  try {
    qrySql_->Open();
  } catch (const std::exception& e) {
    // TStatementRun decides how an open failure is handled. After ReopenOnce, an exception from
    // the second Open leaves Execute and reaches Run's caller.
    switch (run.OpenFailed(e.what())) {
      case TStatementRun::TFailure::ReopenOnce:
        qrySql_->Open();
        return;
      case TStatementRun::TFailure::CountFailed:
        queryRecCount_ = false;
        // Runs the whole statement again with counting off. Execute collects the definitions and
        // asks for the macros once more.
        Execute(statement);
        return;
      case TStatementRun::TFailure::Error:
        break;
    }
    // An unrecognised failure is added as a red line in the info pane, and the result pane is
    // hidden.
    AddInfoLine(e.what());
    SetInfoError(true);
    ShowResultPane(false);
  }
}

void TSqlForm::RunModal() {
  // With no parent, the form becomes a top-level window of its own.
  setParent(nullptr, Qt::Window);
  setWindowState(Qt::WindowNoState);
  resize(800, 600);
  if (QScreen* screen = QApplication::primaryScreen()) {
    // Centres an 800 by 600 window on the available area of the primary screen.
    move(screen->availableGeometry().center() - rect().center());
  }
  setWindowModality(Qt::ApplicationModal);
  show();
  // The window shows before the run starts, so progress and errors are visible. Guarded reports an
  // error from Run, and the window still stays open.
  Guarded([this] { Run(); });
  // Modal until the window is closed (hidden); the caller frees it.
  QEventLoop loop;
  while (isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void TSqlForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Each time the window shows, focus goes to the editor, so typing goes straight into the SQL.
  edtSql->setFocus();
}

void TSqlForm::closeEvent(QCloseEvent* event) {
  // Run's stack still uses the grid and the query, so the close is refused here; Run's end guard
  // replays it once the run is over.
  if (running_) {
    // The run's stack still uses this window: close when it has ended.
    closePending_ = true;
    event->ignore();
    return;
  }
  // The grid is cleared before the query is closed, in the same order as the destructor.
  SqlGrid->Clear();
  qrySql_->Close();
  event->accept();
}

}  // namespace corvane
