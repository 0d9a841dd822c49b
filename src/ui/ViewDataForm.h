// "View Data": the rows of one SELECT statement in a grid, fetched 50 at a
// time, with the record count when the database can give one. Modal. The
// rows of one table can be edited through the navigator above the grid (see
// TGridEditRules); a post the database refuses is shown as a message and the
// row stays in edit.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

class QLabel;
class QPushButton;

namespace corvane {

class TDBNavigator;
class TDBObjectFactory;
class TPanDBGrid;
class TQuery;
class TTextViewerForm;

class TViewDataForm : public QDialog {
  Q_OBJECT
 public:
  explicit TViewDataForm(QWidget* parent = nullptr);
  ~TViewDataForm() override;

  void BindFactory(TDBObjectFactory* factory);
  // Opens the statement (an error reaches the caller), shows the count label
  // and the rows; modal unless `modal` is false (then the window is only
  // shown). The query is closed when the modal run ends.
  void ShowQuery(const std::string& selectSql, bool modal = true);
  std::string CountText() const;

  TPanDBGrid* grid = nullptr;
  TDBNavigator* navData = nullptr;
  QLabel* lblCount = nullptr;
  QPushButton* btnClose = nullptr;

 protected:
  void done(int result) override;

 private:
  TDBObjectFactory* factory_ = nullptr;
  std::unique_ptr<TQuery> query_;
  TTextViewerForm* textViewer_ = nullptr;
};

}  // namespace corvane
