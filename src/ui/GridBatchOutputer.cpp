/*
 * Three outputers that take the same batch calls. TGridBatchOutputer finds the grid row whose
 * source cell equals the reported source name and writes outcome, count and destination into it,
 * creating cells as needed. TProgressBatchOutputer owns a progress monitor and advances it by the
 * number of items not reported "Failed", once both source and destination names of the current
 * item are known. TBatchOutputers forwards each call to every added outputer in the order added,
 * and records the reported source names since BeginBatch.
 */
#include "ui/GridBatchOutputer.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QTableWidget>

#include "engine/ConvertStatus.h"
#include "model/WizardChecks.h"
#include "ui/GUIProgressMonitor.h"

namespace corvane {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// ---- grid ----

void TGridBatchOutputer::SetGrid(QTableWidget* grid, int sourceColumn, int outcomeColumn, int countColumn,
                                 int destColumn) {
  grid_ = grid;
  sourceColumn_ = sourceColumn;
  outcomeColumn_ = outcomeColumn;
  countColumn_ = countColumn;
  destColumn_ = destColumn;
}

std::vector<std::string> TGridBatchOutputer::SourceNames() const {
  std::vector<std::string> names;
  // A null grid gives an empty list; an empty source cell gives "" so list index and row number
  // stay equal.
  for (int r = 0; grid_ && r < grid_->rowCount(); ++r) {
    QTableWidgetItem* item = grid_->item(r, sourceColumn_);
    names.push_back(item ? item->text().toStdString() : std::string());
  }
  return names;
}

void TGridBatchOutputer::SetCell(int column, const std::string& text) {
  // row_ is -1 when the source name matched no row, and then every write is dropped.
  if (!grid_ || row_ < 0 || row_ >= grid_->rowCount() || column < 0) return;
  QTableWidgetItem* item = grid_->item(row_, column);
  if (!item) {
    item = new QTableWidgetItem();
    // Cells made here are not editable.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    grid_->setItem(row_, column, item);
  }
  item->setText(Q(text));
  if (column == outcomeColumn_) {
    unsigned rgb = TBatchResults::OutcomeColor(text);
    // The colour comes packed as 0xRRGGBB, so 0x008000 unpacks to red 0, green 128, blue 0.
    item->setForeground(QBrush(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF)));
  }
}

void TGridBatchOutputer::BeginBatch() {
  row_ = -1;
  sourceName_.clear();
  // Only existing outcome and count cells are blanked; source and destination cells keep their
  // text.
  for (int r = 0; grid_ && r < grid_->rowCount(); ++r) {
    for (int c : {outcomeColumn_, countColumn_}) {
      if (QTableWidgetItem* item = grid_->item(r, c)) item->setText(QString());
    }
  }
}

// The row lookup rereads the grid's source cells for every item.
void TGridBatchOutputer::SetSourceName(const std::string& name) {
  sourceName_ = name;
  // An item without a row of its own writes nowhere: leaving the previous
  // row current would put this item's outcome over that table's.
  row_ = TBatchResults::FindRow(SourceNames(), name);
}

void TGridBatchOutputer::SetOutcome(const std::string& outcome) { SetCell(outcomeColumn_, outcome); }

void TGridBatchOutputer::SetRecordCount(int64_t count) { SetCell(countColumn_, std::to_string(count)); }

void TGridBatchOutputer::SetDestName(const std::string& name) {
  if (!grid_ || destColumn_ < 0 || row_ < 0 || row_ >= grid_->rowCount()) return;
  // A combo in the destination cell is set by exact text, with an unknown name appended first;
  // otherwise the name goes into a plain cell.
  if (auto* list = qobject_cast<QComboBox*>(grid_->cellWidget(row_, destColumn_))) {
    int index = list->findText(Q(name), Qt::MatchExactly);
    if (index < 0) {
      list->addItem(Q(name));
      index = list->count() - 1;
    }
    list->setCurrentIndex(index);
    return;
  }
  SetCell(destColumn_, name);
}

void TGridBatchOutputer::MarkNotRun(const std::vector<std::string>& names) {
  for (const auto& name : names) {
    int row = TBatchResults::FindRow(SourceNames(), name);
    if (row < 0) continue;
    QTableWidgetItem* item = grid_->item(row, outcomeColumn_);
    // A row that already has an outcome keeps it; only blank ones become "Not Run".
    if (item && !item->text().isEmpty()) continue;
    // row_ is moved to reuse SetCell, so afterwards it points at the last row marked.
    row_ = row;
    SetCell(outcomeColumn_, TBatchResults::kNotRun);
  }
}

// ---- second progress bar ----

TProgressBatchOutputer::TProgressBatchOutputer() : monitor_(std::make_unique<TGUIProgressMonitor>()) {}

TProgressBatchOutputer::~TProgressBatchOutputer() = default;

void TProgressBatchOutputer::SetControls(QProgressBar* bar, QLabel* status, QLabel* percent, QLabel* message,
                                         const std::string& unit) {
  monitor_->SetControls(bar, status, percent, message);
  monitor_->SetUnitText(unit);
  // Step 1 redraws at every item, since done_ only grows by one at a time.
  monitor_->SetUpdateStep(1);
}

void TProgressBatchOutputer::BeginBatch() {
  monitor_->Reset();
  // Elapsed and remaining times count from the start of the batch.
  monitor_->SetStartTime(TickCountMs());
  sourceName_.clear();
  destName_.clear();
  done_ = 0;
  records_ = 0;
}

void TProgressBatchOutputer::SetItemCount(int count) {
  monitor_->SetTotal(count);
  itemCount_ = count;
}

void TProgressBatchOutputer::SetSourceName(const std::string& name) {
  sourceName_ = name;
  destName_.clear();
  records_ = 0;
}

void TProgressBatchOutputer::SetOutcome(const std::string& outcome) {
  // Every outcome other than exactly "Failed" counts, and each call counts once, so two outcomes
  // for one item count twice.
  if (outcome != "Failed") ++done_;
  Update();
}

void TProgressBatchOutputer::SetRecordCount(int64_t count) {
  records_ = count;
  Update();
}

void TProgressBatchOutputer::SetDestName(const std::string& name) {
  destName_ = name;
  Update();
}

void TProgressBatchOutputer::Update() {
  // SetSourceName clears destName_, so a new item's count shows only after its destination is
  // reported; with done_ 3 and 5 items the bar reads 3 of 5.
  if (!sourceName_.empty() && !destName_.empty()) monitor_->Progress(done_);
}

void TProgressBatchOutputer::FinishBatch(int64_t totalRecords) {
  // Added after four spaces to the status line the last Progress wrote.
  monitor_->AppendStatus("Total Records: " + std::to_string(totalRecords));
}

// ---- fan-out ----

void TBatchOutputers::BeginBatch() {
  began_ = true;
  reported_.clear();
  for (auto* o : outputers_) o->BeginBatch();
}

void TBatchOutputers::SetItemCount(int count) {
  for (auto* o : outputers_) o->SetItemCount(count);
}

void TBatchOutputers::SetSourceName(const std::string& name) {
  // Recorded before forwarding; duplicates are kept.
  reported_.push_back(name);
  for (auto* o : outputers_) o->SetSourceName(name);
}

void TBatchOutputers::SetOutcome(const std::string& outcome) {
  for (auto* o : outputers_) o->SetOutcome(outcome);
}

void TBatchOutputers::SetRecordCount(int64_t count) {
  for (auto* o : outputers_) o->SetRecordCount(count);
}

void TBatchOutputers::SetDestName(const std::string& name) {
  for (auto* o : outputers_) o->SetDestName(name);
}

void TBatchOutputers::FinishBatch(int64_t totalRecords) {
  for (auto* o : outputers_) o->FinishBatch(totalRecords);
}

}  // namespace corvane
