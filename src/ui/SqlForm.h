// The SQL window: SQL typed or loaded into an editor, run on the connection of
// a database object factory as a query (SELECT, PRAGMA) or as a script of
// statements, with the rows in a grid or the affected-row count and time in
// the info pane. DEFINE lines and "&&name" references are substituted before
// the text runs; remaining "&name" macros are asked for.
//
// While a script runs the window lets the user interface repaint every 1,000
// affected rows; meanwhile Run, Clear and Open are disabled and closing the
// window waits until the run has ended.
//
// The rows of a select of one table can be edited through the navigator above
// the grid; a post is one statement on the window's connection, as a typed
// UPDATE is (see TGridEditRules). A post the database refuses is shown in red
// in the info pane, below the grid, and the row stays in edit.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class QsciScintilla;

namespace corvane {

class TDBNavigator;
class TDBObjectFactory;
class TDefinedValuesParser;
class TGridEditRules;
class TPanDBGrid;
class TQuery;
class TScriptRunner;
class TSqlMruList;
class TTextViewerForm;

class TSqlForm : public QWidget {
  Q_OBJECT
 public:
  explicit TSqlForm(QWidget* parent = nullptr);
  ~TSqlForm() override;

  // The query and the script runner run on the factory's connection (not
  // owned).
  void BindFactory(TDBObjectFactory* factory);
  TDBObjectFactory* Factory() const { return factory_; }
  void SetSqlText(const std::string& text);
  std::string SqlText() const;
  // The editor gets the file's text (UTF-8; a byte-order mark is read).
  void LoadSqlFile(const std::string& fileName);
  // Writes the editor's text to the file, adds it to the recent list and says
  // so: "Sql File "<name>" Saved".
  void SaveSqlFile(const std::string& fileName);
  // Runs the selection, or the whole text when nothing is selected. Does
  // nothing while a run is in progress.
  void Run();
  // As a window of its own, centred: Run, then shown modally until closed.
  void RunModal();
  bool IsRunning() const { return running_; }

  // What the last run left.
  int64_t TotalAffected() const { return total_; }
  std::string InfoText() const;
  // True when the info pane shows an error (red).
  bool InfoIsError() const { return infoError_; }
  bool ResultPaneVisible() const;
  bool InfoPaneVisible() const;
  std::string StatusText() const;
  bool QueryRecCount() const { return queryRecCount_; }

  QsciScintilla* edtSql = nullptr;
  TPanDBGrid* SqlGrid = nullptr;
  TDBNavigator* navSql = nullptr;
  QPlainTextEdit* memInfo = nullptr;
  QAction* actRunSql = nullptr;
  QAction* actOpenSql = nullptr;
  QAction* actSaveSql = nullptr;
  QAction* actClear = nullptr;
  QAction* actWordWrap = nullptr;
  QAction* actCopy = nullptr;
  QAction* actPaste = nullptr;
  QAction* actFont = nullptr;
  TQuery& Query() const { return *qrySql_; }

 signals:
  // A run starts (true) or ends (false).
  void runningChanged(bool running);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Execute(const std::string& statement);
  void SetInfo(const std::string& text, bool error);
  void AddInfoLine(const std::string& line);
  void SetInfoError(bool error);
  void ShowResultPane(bool result);
  // A refused post or delete: in red in the info pane, shown below the grid.
  void ShowGridError(const std::string& message);
  void UpdateActions();
  void OpenClicked();
  void SaveClicked();
  void FillRecentMenu();

  TDBObjectFactory* factory_ = nullptr;
  std::unique_ptr<TQuery> qrySql_;
  std::unique_ptr<TScriptRunner> scrSql_;
  std::unique_ptr<TDefinedValuesParser> parser_;
  std::unique_ptr<TSqlMruList> mru_;
  TTextViewerForm* textViewer_ = nullptr;
  QWidget* panes_ = nullptr;
  std::unique_ptr<TGridEditRules> editRules_;
  std::string readOnlyReason_;
  QWidget* resultPane_ = nullptr;
  QLabel* status_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  int64_t total_ = 0;
  double elapsed_ = 0;
  bool queryRecCount_ = true;
  bool running_ = false;
  bool closePending_ = false;
  bool infoError_ = false;
};

}  // namespace corvane
