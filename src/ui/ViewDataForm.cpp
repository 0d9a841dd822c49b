// The data viewer.
#include "ui/ViewDataForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Log.h"
#include "app/Platform.h"
#include "db/access/Query.h"
#include "schema/DBDictionary.h"
#include "schema/GridEditRules.h"
#include "schema/DBObjectFactory.h"
#include "ui/PanDBGrid.h"
#include "ui/TextViewerForm.h"

namespace corvane {

TViewDataForm::TViewDataForm(QWidget* parent)
    : QDialog(parent), query_(std::make_unique<TQuery>()) {
  setWindowTitle("View Data");
  // Rows come 50 per fetch with FetchAll off, so opening a large table reads only the first batch;
  // the grid is given the same batch size.
  query_->SetFetchSize(50);
  query_->SpecificOptions().SetValue("FetchAll", "False");
  auto* layout = new QVBoxLayout(this);
  grid = new TPanDBGrid(this);
  navData = new TDBNavigator(grid, this);
  layout->addWidget(navData);
  layout->addWidget(grid, 1);
  // A navigator failure, such as a post the database refuses, is shown as an error message instead
  // of leaving the slot.
  connect(navData, &TDBNavigator::failed, this,
          [](const QString& message) { Prompter().ShowError(message.toStdString()); });
  auto* bottom = new QHBoxLayout();
  lblCount = new QLabel(this);
  bottom->addWidget(lblCount, 1);
  btnClose = new QPushButton("Close", this);
  bottom->addWidget(btnClose);
  layout->addLayout(bottom);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  textViewer_ = new TTextViewerForm(this);
  connect(grid, &TPanDBGrid::showCellText, this,
          [this](const QString& text) { textViewer_->ShowText(text); });
  resize(720, 480);
}

// The grid is cleared before the query closes, so it holds no rows of a closed query.
TViewDataForm::~TViewDataForm() {
  grid->Clear();
  query_->Close();
}

void TViewDataForm::BindFactory(TDBObjectFactory* factory) {
  factory_ = factory;
  grid->Clear();
  query_->SetConnection(factory ? &factory->GetConnection() : nullptr);
  // FetchAll is set again after the connection is assigned, so the new connection also fetches in
  // batches.
  query_->SpecificOptions().SetValue("FetchAll", "False");
}

void TViewDataForm::ShowQuery(const std::string& selectSql, bool modal) {
  grid->Clear();
  query_->Close();
  // Whether to count is decided from the statement before it runs; without a bound factory there
  // is never a count label.
  bool count = factory_ != nullptr && factory_->GetDictionary().CanCountRecords(selectSql);
  // One table's rows are opened with their identity so that they can be
  // edited; when the database cannot give it they are shown read-only.
  std::unique_ptr<TGridEditRules> rules;
  std::string readOnly;
  if (factory_ != nullptr) rules = OpenWithRowIdentity(*query_, selectSql, factory_->GetDBType(), readOnly);
  // When no factory is bound, or the identity open left the query closed, the plain statement is
  // opened here and any error reaches the caller.
  if (!query_->Active()) {
    query_->SetSql(selectSql);
    query_->Open();
  }
  lblCount->clear();
  if (count) {
    // A failed count is only logged: the label stays empty and the rows are still shown.
    try {
      lblCount->setText(QString::number(query_->RecordCount()) + " Records");
    } catch (const std::exception& e) {
      TLog::Global().Debug(std::string("Record count failed: ") + e.what());
    }
  }
  grid->ShowQuery(query_.get(), 50, std::move(rules), factory_ ? &factory_->GetConnection() : nullptr,
                  readOnly);
  if (modal) {
    exec();
  } else {
    show();
  }
}

std::string TViewDataForm::CountText() const { return lblCount->text().toStdString(); }

// Every way of closing the dialog clears the grid and closes the query, so a modal run never
// leaves the query open.
void TViewDataForm::done(int result) {
  grid->Clear();
  query_->Close();
  QDialog::done(result);
}

}  // namespace corvane
