// The column matcher of the field-map pages: proposes, for every source
// column, the destination field it feeds: the field of the same name
// (ignoring case), else the one whose name has "_" where the column's has
// ".", ":" or "\", else, when both sides have as many columns, the field at
// the same position. A date or time field gets the format detected from the
// column's preview values.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/StringList.h"

namespace corvane {

class TSourceOptions;
class TTableDestOptions;

// One row of a field map grid.
struct TFieldMapRow {
  bool Selected = true;
  std::string SourceField;
  std::string DestField;
  std::string Format;
  std::string NullIf = "NULL";

  bool operator==(const TFieldMapRow& other) const = default;
};

using TFieldMapRows = std::vector<TFieldMapRow>;

// Rows as a field map text (NULLIF texts are not part of it), and back.
std::string FieldMapRowsToText(const TFieldMapRows& rows);
TFieldMapRows FieldMapRowsFromText(const std::string& text);

class TColumnMatcher {
 public:
  // Whether a destination field is a date or time field.
  using TIsDateField = std::function<bool(const std::string& destField)>;
  // The format detected from the preview values of source column i.
  using TDetectFormat = std::function<std::string(int column)>;

  // Every row included, named after its column, without destination,
  // NULLIF "NULL".
  static TFieldMapRows InitRows(const std::vector<std::string>& sourceColumns);
  // Matches every row when the destination has fields, there are rows and
  // the source has at least as many columns as rows; otherwise leaves the
  // rows alone. Returns whether it matched.
  static bool Match(TFieldMapRows& rows, const TStringList& destFields, size_t sourceColumnCount,
                    const TIsDateField& isDateField, const TDetectFormat& detectFormat);

  // The rows of a source and a table destination (refreshed), initialised
  // and matched; formats come from the source's preview rows.
  static TFieldMapRows MatchColumns(TSourceOptions& source, TTableDestOptions& dest);
};

}  // namespace corvane
