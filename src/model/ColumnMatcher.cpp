// The column matcher.
#include "model/ColumnMatcher.h"

#include "app/StrUtil.h"
#include "dataflow/DBTableStruct.h"
#include "dataflow/DateFormatMatcher.h"
#include "model/SessionValueForms.h"
#include "model/SourceOptions.h"
#include "model/TableDestOptions.h"

namespace corvane {

// Each row becomes one record of five fields: the selected flag, source, destination, format, and
// a fifth field that is always written as false. NullIf is not written, so a round trip through
// FieldMapRowsFromText resets it to "NULL".
std::string FieldMapRowsToText(const TFieldMapRows& rows) {
  std::vector<std::string> items;
  items.reserve(rows.size());
  for (const auto& row : rows) {
    items.push_back(JoinRecord(
        {MapBoolText(row.Selected), row.SourceField, row.DestField, row.Format, MapBoolText(false)}));
  }
  return JoinBarList(items);
}

// Only the first four fields of each record are read, so the fifth field written by
// FieldMapRowsToText is ignored and NullIf keeps its "NULL" default. The field lambda turns any
// missing later field into an empty string.
TFieldMapRows FieldMapRowsFromText(const std::string& text) {
  TFieldMapRows rows;
  for (const std::string& item : SplitBarList(text)) {
    std::vector<std::string> f = SplitRecord(item);
    auto field = [&f](size_t n) { return n < f.size() ? f[n] : std::string(); };
    TFieldMapRow row;
    row.Selected = ParseMapBool(f[0]);
    row.SourceField = field(1);
    row.DestField = field(2);
    row.Format = field(3);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Rows start selected, with an empty destination and format and NullIf "NULL", from TFieldMapRow's
// defaults.
TFieldMapRows TColumnMatcher::InitRows(const std::vector<std::string>& sourceColumns) {
  TFieldMapRows rows;
  rows.reserve(sourceColumns.size());
  for (const std::string& column : sourceColumns) {
    TFieldMapRow row;
    row.SourceField = column;
    rows.push_back(std::move(row));
  }
  return rows;
}

namespace {

// Case-insensitive linear search that returns the first index whose name matches through SameText,
// or -1. When two fields share a name, the earliest one wins.
int FindField(const TStringList& fields, const std::string& name) {
  for (size_t i = 0; i < fields.Count(); ++i) {
    if (SameText(fields[i], name)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

bool TColumnMatcher::Match(TFieldMapRows& rows, const TStringList& destFields,
                           size_t sourceColumnCount, const TIsDateField& isDateField,
                           const TDetectFormat& detectFormat) {
  // Each row's destination, format and NullIf are reset before matching, so a rerun keeps no stale
  // match, and a row that finds no field ends with an empty destination.
  if (destFields.Empty() || rows.empty() || sourceColumnCount < rows.size()) return false;
  for (size_t i = 0; i < rows.size(); ++i) {
    TFieldMapRow& row = rows[i];
    row.DestField.clear();
    row.Format.clear();
    row.NullIf = "NULL";
    // The name is trimmed only for the lookup; the row keeps its SourceField untouched.
    std::string name = Trim(row.SourceField);
    int found = FindField(destFields, name);
    if (found < 0) {
      std::string plain = name;
      // For example, a column "Order.Date" is tried as "Order_Date" when no field is named
      // "Order.Date".
      for (char& c : plain) {
        if (c == '.' || c == ':' || c == '\\') c = '_';
      }
      found = FindField(destFields, plain);
    }
    // The positional fallback applies only when the counts are equal. With three rows and three
    // fields, an unmatched row 1 takes field 1 even if another row already matched that field by
    // name.
    if (found < 0 && destFields.Count() == rows.size()) found = static_cast<int>(i);
    if (found < 0) continue;
    row.DestField = destFields[found];
    // Either callback may be empty, and then no format is set. Row i is passed to detectFormat as
    // column i, so rows and source columns line up by position.
    if (isDateField && isDateField(row.DestField) && detectFormat) {
      row.Format = detectFormat(static_cast<int>(i));
    }
  }
  return true;
}

// Here the row count and sourceColumnCount both come from source.ColumnNames, so only an empty
// destination or source makes Match return false. In that case the initialised, unmatched rows are
// still returned.
TFieldMapRows TColumnMatcher::MatchColumns(TSourceOptions& source, TTableDestOptions& dest) {
  TFieldMapRows rows = InitRows(source.ColumnNames);
  TTableDateFormatMatcher formats(&dest.Structure());
  Match(
      rows, dest.Structure().AllFieldNames, source.ColumnNames.size(),
      [&dest](const std::string& field) { return dest.IsDateField(field); },
      [&](int column) { return formats.DetectFromSamples(source.PreviewRows, column); });
  return rows;
}

}  // namespace corvane
