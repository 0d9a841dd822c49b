/*
 * Keeps the destination page's field-map rows in step with a source options model and a one-table
 * destination options model. InitRows builds the rows from the source's column names, and
 * LoadDestFieldList copies the destination structure's field names. AutoMatch pairs the two
 * through TColumnMatcher, using the destination's date fields and layouts detected from the
 * source's preview rows. ApplyToOptions writes the included rows back into both models, and
 * LoadFromOptions reads them out again. Most methods do nothing or return empty while either model
 * is unbound, and each date matcher is built fresh over the destination structure, so it follows
 * that structure's last Refresh.
 */
#include "model/TableFieldMap.h"

#include "dataflow/DateFormatMatcher.h"
#include "model/SourceOptions.h"
#include "model/TableDestOptions.h"
#include "dataflow/DBTableStruct.h"

namespace corvane {

TStringList TTableFieldMap::FormatChoices() const {
  if (!dest_) return {};
  TTableDateFormatMatcher matcher(&dest_->Structure());
  return matcher.FormatChoices();
}

void TTableFieldMap::InitRows() {
  // An unbound source gives no rows.
  Rows = source_ ? TColumnMatcher::InitRows(source_->ColumnNames) : TFieldMapRows{};
}

void TTableFieldMap::LoadDestFieldList() {
  DestFields = dest_ ? dest_->Structure().AllFieldNames : TStringList{};
}

bool TTableFieldMap::AutoMatch() {
  if (!source_ || !dest_) return false;
  TTableDateFormatMatcher formats(&dest_->Structure());
  TSourceOptions& source = *source_;
  TTableDestOptions& dest = *dest_;
  // The lambdas capture locals by reference; they are used only during this call.
  return TColumnMatcher::Match(
      Rows, DestFields, source.ColumnNames.size(),
      [&dest](const std::string& field) { return dest.IsDateField(field); },
      [&](int column) { return formats.DetectFromSamples(source.PreviewRows, column); });
}

void TTableFieldMap::SourceChanged() {
  // DestFields is left as it was; only the rows are rebuilt.
  InitRows();
  AutoMatch();
}

void TTableFieldMap::DestChanged() {
  InitRows();
  LoadDestFieldList();
  AutoMatch();
}

std::string TTableFieldMap::SuggestRowFormat(const std::string& destField, int row) const {
  if (!source_ || !dest_ || destField.empty()) return "";
  TTableDateFormatMatcher matcher(&dest_->Structure());
  return SuggestFormat(matcher, destField, row, source_->PreviewRows);
}

void TTableFieldMap::ChooseField(int row, const std::string& destField) {
  // An out-of-range row is ignored without error.
  if (row < 0 || row >= static_cast<int>(Rows.size())) return;
  Rows[row].DestField = destField;
  // Choosing a field replaces any format entered before; a non-date field or an empty name gives
  // "".
  Rows[row].Format = SuggestRowFormat(destField, row);
}

void TTableFieldMap::SelectAll(bool selected) {
  for (auto& row : Rows) row.Selected = selected;
}

void TTableFieldMap::ApplyToOptions() {
  if (!source_ || !dest_) return;
  source_->MapColumns = true;
  source_->ClearSelection();
  // Both lists are cleared first, so the models hold only the current included rows. The
  // destination entries follow grid order, not the previous field order.
  dest_->ClearDestFields();
  for (size_t i = 0; i < Rows.size(); ++i) {
    const TFieldMapRow& row = Rows[i];
    if (!row.Selected) continue;
    source_->AddSelectedColumn(static_cast<int>(i), row.SourceField);
    dest_->AddDestField(row.DestField, row.Format, row.NullIf, false);
  }
}

void TTableFieldMap::LoadFromOptions() {
  InitRows();
  LoadDestFieldList();
  if (!source_ || !dest_) return;
  // A selection stored by name is turned back into indexes of the current columns, so a reordered
  // source still lines up.
  if (!source_->SelectedColumnNames.empty() && source_->SelectionByName()) {
    source_->SelectedColumnIndexes.clear();
    for (const auto& name : source_->SelectedColumnNames) {
      source_->SelectedColumnIndexes.push_back(source_->IndexOfColumn(name));
    }
  }
  source_->ValidateSelection();
  const auto& selection = source_->SelectedColumnIndexes;
  size_t mapped = dest_->FieldNames.Count();
  size_t next = 0;
  for (size_t j = 0; j < Rows.size(); ++j) {
    TFieldMapRow& row = Rows[j];
    int place = source_->SelectedColumnPosition(static_cast<int>(j));
    // With a non-empty selection, a row outside it is excluded and loses its field. With an empty
    // selection, every row is included.
    if (!selection.empty() && place < 0) {
      row.Selected = false;
      row.DestField.clear();
      continue;
    }
    row.Selected = true;
    if (mapped == 0) continue;
    // When the list has at least as many entries as there are rows, an included row takes the
    // entry at its place in the selection; otherwise entries go to included rows in turn. For
    // example, with 4 rows, selection {0,2,3} and 3 entries: row 0 gets entry 0, row 2 gets entry
    // 1, row 3 gets entry 2.
    size_t entry = mapped >= Rows.size() && place >= 0 ? static_cast<size_t>(place) : next++;
    // Included rows beyond the last entry stay included but unmapped.
    if (entry >= mapped) continue;
    row.DestField = dest_->FieldName(static_cast<int>(entry));
    row.Format = dest_->FieldFormat(static_cast<int>(entry));
    std::string nullIf = dest_->FieldNullIf(static_cast<int>(entry));
    // An empty stored NULLIF keeps the row's current text.
    row.NullIf = nullIf.empty() ? row.NullIf : nullIf;
  }
}

void TTableFieldMap::ChangeDestTable(TTableDestOptions& dest, const std::string& table,
                                     const std::string& loadType, const std::string& updateKey) {
  // The list is dropped only when the name differs by exact comparison. A new load type or key on
  // the same table keeps the list, and Refresh applies it again.
  if (table != dest.DestTable()) dest.ClearDestFields();
  dest.SetDestTable(table);
  dest.SetLoadType(loadType);
  dest.SetUpdateKey(updateKey);
  dest.Refresh();
}

}  // namespace corvane
