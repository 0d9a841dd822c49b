// Finding the catalogue layout of date values: of one value, or of a column
// of the sample rows read from the first rows of a source.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dataflow/DateFormatCatalogue.h"
#include "dataflow/Regex.h"

namespace corvane {

// Sample rows: each row the value texts of the source columns, in reader order.
using TSampleRows = std::vector<std::vector<std::string>>;

inline constexpr std::string_view kCannotDetect = "Cannot Detect";
// What strict detection gives when no sample had a value.
inline constexpr std::string_view kCannotDetectUpper = "CANNOT DETECT";

class TDateFormatDetector {
 public:
  TDateFormatDetector();

  const std::vector<TDateFormatEntry>& FormatCatalogue() const;

  // Catalogue index of the first entry whose pattern matches the normalised
  // value; -1 when none does.
  int DetectIndex(std::string_view value);
  // The format text of that entry, or "Cannot Detect".
  std::string DetectFormat(std::string_view value);

  // Trimmed, upper-cased, without enclosing double quotes and then without
  // enclosing single quotes (a doubled quote inside stands for one).
  static std::string Normalize(std::string_view value);

 private:
  TRegexMatch match_;
  std::string work_;
};

// Text without its enclosing quote characters, a doubled quote inside standing
// for one; unchanged when it is not enclosed in quote.
std::string DequotedText(std::string_view text, char quote);

}  // namespace corvane
