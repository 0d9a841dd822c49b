// The field map of a one-table destination as the destination page edits it:
// one row per source column (included, source column, destination field,
// date or number format, NULLIF text), the destination's field names to
// choose from, and the copies between the rows and the two option models.
// The page's grid shows these rows; every decision about them is made here.
#pragma once

#include <string>

#include "app/StringList.h"
#include "model/ColumnMatcher.h"

namespace corvane {

class TSourceOptions;
class TTableDestOptions;

class TTableFieldMap {
 public:
  // Neither is owned; either may be null until the wizard binds them.
  void SetSourceOptions(TSourceOptions* source) { source_ = source; }
  void SetDestOptions(TTableDestOptions* dest) { dest_ = dest; }
  TSourceOptions* SourceOptions() const { return source_; }
  TTableDestOptions* DestOptions() const { return dest_; }

  TFieldMapRows Rows;
  // The destination table's field names, in table order.
  TStringList DestFields;

  // The choices of the format column: "Auto Detect" and the catalogue's
  // layouts of the destination's date parser; empty without one.
  TStringList FormatChoices() const;

  // One included row per source column, without a destination field.
  void InitRows();
  void LoadDestFieldList();
  // The column matcher over the rows, when the destination has fields, there
  // are rows and the source has a column for every row.
  bool AutoMatch();
  // The source was refreshed: fresh rows, matched.
  void SourceChanged();
  // The destination changed: fresh rows and field list, matched. Whatever was
  // mapped for the previous destination is gone.
  void DestChanged();
  // The format offered when `destField` is chosen in row `row`: a layout
  // detected from the source's preview values for a date or time field, ""
  // for any other field.
  std::string SuggestRowFormat(const std::string& destField, int row) const;
  // Chooses a field in a row and sets its suggested format.
  void ChooseField(int row, const std::string& destField);
  void SelectAll(bool selected);

  // The rows into the models: the source's explicit column selection and the
  // destination's field list, one entry per included row in grid order.
  void ApplyToOptions();
  // The models into the rows (an opened session): the stored selection and
  // field list placed on the source's current columns.
  void LoadFromOptions();

  // Points the destination at another table (with its load type and key)
  // and re-reads its structure. A different table drops the field list
  // mapped for the previous one, so it can never be written into the new one.
  static void ChangeDestTable(TTableDestOptions& dest, const std::string& table,
                              const std::string& loadType, const std::string& updateKey);

 private:
  TSourceOptions* source_ = nullptr;
  TTableDestOptions* dest_ = nullptr;
};

}  // namespace corvane
