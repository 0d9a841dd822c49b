/*
 * Implements three wizard page controllers. Each one gets its widgets with PackageAs from package_
 * and copies values between them and options_. The rows controller shows the row count and skip
 * fields only after the first combo entry and reports edits through a TSignalView. The misc
 * controller checks the log file name on each edit. The preview controller fills a grid from
 * source_'s preview rows and heads it with source column names or, once dest_ has field names, the
 * mapped destination names. ViewToOptions and OptionsToView do nothing when options_ is not the
 * page's option type.
 */
#include "ui/SummaryController.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>

#include "model/ConvertMiscOptions.h"
#include "model/ConvertRowsSelectOptions.h"
#include "model/SourceOptions.h"
#include "model/TableDestOptions.h"
#include "ui/SlotGuard.h"
#include "ui/UIPackage.h"

namespace corvane {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A subclass whose only addition is a public Fire that calls Changed, so the signal slots below
// can report edits.
class TSignalView : public TDataConvertView {
 public:
  void Fire() { Changed(); }
};

}  // namespace

// ---- rows selection ----

void TConvertRowsSelectController::CreateView() {
  auto& ui = PackageAs<TConvertRowsSelectUIPackage>(package_, "TUIPackage", "TConvertRowsSelectUIPackage");
  auto view = std::make_unique<TSignalView>();
  // The lambdas keep this raw pointer. It stays valid while view_ owns the view, because
  // unique_ptr moves do not relocate the object.
  TSignalView* raw = view.get();
  view->Register(ui.cbbConvertRows, "cbbConvertRows.OnChange");
  view->Register(ui.edtConvertRows, "edtConvertRows.OnChange");
  view->Register(ui.edtSkipRows, "edtSkipRows.OnChange");
  auto fire = [this, raw] {
    Guarded([this, raw] {
      // Visibility is updated before Fire, so listeners see the fields matching the combo.
      ShowPart();
      raw->Fire();
    });
  };
  // Each widget is the connection's context, so a slot is dropped when its widget is destroyed.
  QObject::connect(ui.cbbConvertRows, &QComboBox::currentIndexChanged, ui.cbbConvertRows, fire);
  QObject::connect(ui.edtConvertRows, &QSpinBox::valueChanged, ui.edtConvertRows, fire);
  QObject::connect(ui.edtSkipRows, &QSpinBox::valueChanged, ui.edtSkipRows, fire);
  view_ = std::move(view);
  {
    // Blocks signals so resetting to index 0 during creation fires no change, then ShowPart
    // applies the visibility directly.
    QSignalBlocker block(ui.cbbConvertRows);
    ui.cbbConvertRows->setCurrentIndex(0);
  }
  ShowPart();
}

void TConvertRowsSelectController::ShowPart() {
  auto& ui = PackageAs<TConvertRowsSelectUIPackage>(package_, "TUIPackage", "TConvertRowsSelectUIPackage");
  // Index 0 hides the count and skip fields; any later entry shows them.
  bool part = ui.cbbConvertRows->currentIndex() > 0;
  ui.edtConvertRows->setVisible(part);
  ui.edtSkipRows->setVisible(part);
  ui.lblSkipRows->setVisible(part);
}

void TConvertRowsSelectController::ViewToOptions() {
  auto& ui = PackageAs<TConvertRowsSelectUIPackage>(package_, "TUIPackage", "TConvertRowsSelectUIPackage");
  auto* rows = dynamic_cast<TConvertRowsSelectOptions*>(options_);
  if (!rows) return;
  rows->LoadRowsType = ui.cbbConvertRows->currentText().toStdString();
  // LoadRows is 0 when the type text is "All" and the spin value otherwise. SkipRows is stored
  // even while its field is hidden.
  rows->LoadRows = rows->LoadRowsType != "All" ? ui.edtConvertRows->value() : 0;
  rows->SkipRows = ui.edtSkipRows->value();
}

void TConvertRowsSelectController::OptionsToView() {
  auto& ui = PackageAs<TConvertRowsSelectUIPackage>(package_, "TUIPackage", "TConvertRowsSelectUIPackage");
  auto* rows = dynamic_cast<TConvertRowsSelectOptions*>(options_);
  if (!rows) return;
  // Matches case-insensitively. A type not in the combo leaves the current entry unchanged.
  int index = ui.cbbConvertRows->findText(Q(rows->LoadRowsType), Qt::MatchFixedString);
  if (index >= 0) ui.cbbConvertRows->setCurrentIndex(index);
  // Narrows the 64-bit counts to the spin box's int range: -5 → 0 and 5000000000 → 2147483647. The
  // spin box's own maximum may lower this further.
  auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, INT32_MAX)); };
  ui.edtConvertRows->setValue(clamp(rows->LoadRows));
  ui.edtSkipRows->setValue(clamp(rows->SkipRows));
  ShowPart();
}

// ---- miscellaneous ----

void TConvertMiscController::CreateView() {
  auto& ui = PackageAs<TConvertMiscUIPackage>(package_, "TUIPackage", "TConvertMiscUIPackage");
  QObject::connect(ui.edtLogFile, &QLineEdit::textChanged, ui.edtLogFile,
                   [this] { Guarded([this] { LogFileChanged(); }); });
  // The connection is made first, so this default name also passes through LogFileChanged.
  ui.edtLogFile->setText(Q(TConvertMiscOptions::DefaultLogFileName()));
}

void TConvertMiscController::LogFileChanged() {
  auto& ui = PackageAs<TConvertMiscUIPackage>(package_, "TUIPackage", "TConvertMiscUIPackage");
  std::string name = ui.edtLogFile->text().toStdString();
  if (!Check(TWizardChecks::LogFile(name), nullptr)) {
    // Blocks signals so clearing a rejected name does not run LogFileChanged again on the empty
    // text.
    QSignalBlocker block(ui.edtLogFile);
    ui.edtLogFile->clear();
  }
}

void TConvertMiscController::ViewToOptions() {
  auto& ui = PackageAs<TConvertMiscUIPackage>(package_, "TUIPackage", "TConvertMiscUIPackage");
  auto* misc = dynamic_cast<TConvertMiscOptions*>(options_);
  if (!misc) return;
  misc->ErrorsToAllow = ui.edtErrorsToAllow->value();
  misc->LogFile = ui.edtLogFile->text().toStdString();
}

void TConvertMiscController::OptionsToView() {
  auto& ui = PackageAs<TConvertMiscUIPackage>(package_, "TUIPackage", "TConvertMiscUIPackage");
  auto* misc = dynamic_cast<TConvertMiscOptions*>(options_);
  if (!misc) return;
  // A negative stored count is shown as 0.
  ui.edtErrorsToAllow->setValue(std::max(0, misc->ErrorsToAllow));
  ui.edtLogFile->setText(Q(misc->LogFile));
}

// ---- preview ----

void TGridPreviewController::OptionsToView() {
  SourceChanged();
  // SourceChanged already calls FieldMapChanged when there are columns; this second call relabels
  // the headers again.
  FieldMapChanged();
}

void TGridPreviewController::SelectColumn(int column) {
  auto& ui = PackageAs<TGridPreviewUIPackage>(package_, "TUIPackage", "TGridPreviewUIPackage");
  ui.grdPreview->selectColumn(column);
  // Scrolls only when row 0 holds an item in that column. An empty preview just selects the
  // column.
  if (ui.grdPreview->rowCount() > 0 && ui.grdPreview->item(0, column)) {
    ui.grdPreview->scrollToItem(ui.grdPreview->item(0, column));
  }
}

void TGridPreviewController::SourceChanged() {
  auto& ui = PackageAs<TGridPreviewUIPackage>(package_, "TUIPackage", "TGridPreviewUIPackage");
  QTableWidget* grid = ui.grdPreview;
  // Resets to a single empty cell before the source is checked, so a missing or column-less source
  // leaves a 1x1 blank grid.
  grid->clear();
  grid->setColumnCount(1);
  grid->setRowCount(1);
  // setColumnCount(1) leaves only column 0, so only that column can be unhidden here.
  for (int c = 0; c < grid->columnCount(); ++c) grid->setColumnHidden(c, false);
  if (!source_ || source_->ColumnNames.empty()) return;
  const auto& columns = source_->ColumnNames;
  grid->setColumnCount(static_cast<int>(columns.size()));
  // Shows at most kPreviewRows rows but keeps at least one grid row. A short value row leaves its
  // trailing cells empty, and values past the column count are ignored.
  size_t rows = std::min<size_t>(source_->PreviewRows.size(), TSourceOptions::kPreviewRows);
  grid->setRowCount(static_cast<int>(std::max<size_t>(rows, 1)));
  for (size_t r = 0; r < rows; ++r) {
    const auto& values = source_->PreviewRows[r];
    for (size_t c = 0; c < columns.size() && c < values.size(); ++c) {
      grid->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(Q(values[c])));
    }
  }
  FieldMapChanged();
}

void TGridPreviewController::FieldMapChanged() {
  auto& ui = PackageAs<TGridPreviewUIPackage>(package_, "TUIPackage", "TGridPreviewUIPackage");
  QTableWidget* grid = ui.grdPreview;
  if (!source_ || !dest_ || source_->ColumnNames.empty()) return;
  // Uses only columns present both in the grid and in the source names.
  int columns = std::min<int>(grid->columnCount(), static_cast<int>(source_->ColumnNames.size()));
  QStringList headers;
  bool mapped = !dest_->FieldNames.Empty();
  for (int c = 0; c < columns; ++c) {
    int place = source_->SelectedColumnPosition(c);
    if (!mapped) {
      headers << Q(source_->ColumnNames[c]);
    } else {
      // With a field map, a source column heads with the destination field at its selected
      // position. A column that is not selected gets an empty header.
      headers << (place >= 0 ? Q(dest_->FieldName(place)) : QString());
    }
  }
  grid->setHorizontalHeaderLabels(headers);
  grid->resizeColumnsToContents();
  for (int c = 0; c < columns; ++c) {
    // Each column is fitted to its content first, then capped at 200 pixels.
    if (grid->columnWidth(c) > 200) grid->setColumnWidth(c, 200);
    // Columns are hidden only when a map exists, the selection is not empty and the column is not
    // selected. An empty selection keeps every column visible.
    bool hidden = mapped && !source_->SelectedColumnIndexes.empty() && source_->SelectedColumnPosition(c) < 0;
    grid->setColumnHidden(c, hidden);
  }
}

}  // namespace corvane
