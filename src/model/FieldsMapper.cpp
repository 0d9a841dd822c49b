// TFieldsMapper.
#include "model/FieldsMapper.h"

#include "app/Errors.h"
#include "dataflow/DBTableStruct.h"
#include "model/DestSetOptions.h"
#include "model/SourceSetOptions.h"
#include "model/TableDestOptions.h"

namespace corvane {

bool TFieldsMapper::Execute(const TItemMapItem& row, IFieldsMapDialog& dialog) {
  // IndexOfItem is negative when the row's source table is not among the chosen ones.
  int position = sourceSet_.IndexOfItem(row.SourceItem);
  if (position < 0) {
    throw ECorvaneError("Source table \"" + row.SourceItem + "\" is not among the chosen source tables.");
  }
  sourceSet_.SelectItem(position);
  // The destination table is selected after the source, both before the map is built.
  destSet_.SelectItem(row.DestItem);
  auto* dest = dynamic_cast<TTableDestOptions*>(&destSet_.DestOptions());
  if (!dest) throw EConfigError("TFieldsMapper needs a table destination.");

  TFieldMapRows rows;
  // Maps are keyed by source table name, so rows that share a source table share one stored map.
  std::string stored = fieldsMaps_.Value(row.SourceItem);
  if (!stored.empty()) {
    rows = FieldMapRowsFromText(stored);
  } else {
    rows = TColumnMatcher::MatchColumns(sourceSet_.SourceOptions(), *dest);
  }
  // On Cancel the method returns false, and the stored maps are left untouched.
  if (!dialog.Execute(rows, dest->Structure().AllFieldNames)) return false;
  fieldsMaps_.SetValue(row.SourceItem, FieldMapRowsToText(rows));
  return true;
}

}  // namespace corvane
