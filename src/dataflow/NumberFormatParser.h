// Number texts as sources write them: comma decimals, trailing minus signs,
// dollar prefixes, boolean words, hexadecimal digits and document-database
// wrappers such as NumberInt(5). The parser classifies a text and normalises
// it either for binding as a parameter ("DB") or for writing as a literal
// into a statement ("SQL").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

enum TNumberFormat : int {
  nfUndefined,  // not yet detected; detection never returns it
  nfNethedland, // comma as decimal separator, or a trailing minus sign
  nfBoolean,
  nfHex,
  nfDollar,
  nfNumberInt,
  nfNumberLong,
  nfNormal,
};

// "nfNormal" etc.
std::string_view NumberFormatName(TNumberFormat format);

enum class TNumberMode { DB, SQL };

// The decimal separator of the locale the environment selects, read once
// through a locale object (the process locale is never changed); a test or
// start-up code may put another in place. Parsers created without an explicit
// separator use it, and so should every reader of "DB" results.
char SystemDecimalSeparator();
void SetSystemDecimalSeparator(std::optional<char> separator);

class TNumberFormatParser {
 public:
  TNumberFormatParser();
  explicit TNumberFormatParser(char decimalSeparator);

  char DecimalSeparator() const { return system_decimal_separator_; }

  // The format of text; the first test that holds decides.
  TNumberFormat DetectNumberFormat(std::string_view text) const;

  // Whether text has the shape a column of that format was detected from. A
  // column's format comes from its first value; a later value whose shape does
  // not fit (no "$" in a dollar column, no wrapper, not all hexadecimal digits,
  // not a boolean word) is detected on its own. Plain and comma-decimal
  // columns take every value.
  bool FitsFormat(std::string_view text, TNumberFormat format) const;
  // The format to convert text with, given the column's cached format:
  // detects and stores it when the cache is nfUndefined (returns true then),
  // and detects a misfitting value on its own without touching the cache.
  bool ResolveFormat(std::string_view text, TNumberFormat& cached, TNumberFormat* use) const;

  // Text of the given format normalised for mode: "DB" results use the
  // system decimal separator, "SQL" results are plain literals with ".".
  // Raises EConvertError for hexadecimal digits beyond 64 bits and, in "SQL"
  // mode, for a result that is not a number literal (it would be written
  // bare into a statement).
  std::string ConvertNumber(std::string_view text, TNumberFormat format, TNumberMode mode) const;
  // mode "DB" or anything else, which behaves as "SQL".
  std::string ConvertNumber(std::string_view text, TNumberFormat format, std::string_view mode) const;
  void ConvertNumberTo(std::string_view text, TNumberFormat format, TNumberMode mode, std::string& out) const;

 private:
  char system_decimal_separator_;
};

}  // namespace corvane
