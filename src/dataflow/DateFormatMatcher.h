// Date format suggestions for the field map: a matcher answers whether a
// destination column is a date column and which layout its sample values
// have. The table matcher works over a destination table structure.
#pragma once

#include <string>
#include <string_view>

#include "app/StringList.h"
#include "dataflow/DateFormatDetector.h"

namespace corvane {

class TDateFormatParser;
class TTableStruct;

class TDateFormatMatcher {
 public:
  explicit TDateFormatMatcher(TDateFormatParser* parser = nullptr) : parser_(parser) {}
  virtual ~TDateFormatMatcher() = default;

  virtual TDateFormatParser* Parser() const { return parser_; }
  // The parser's DetectFromSamples; DefaultFormat's text without a parser.
  virtual std::string DetectFromSamples(const TSampleRows& samples, int column) const;
  virtual bool MatchingEnabled() const { return false; }
  virtual bool IsDateColumn(std::string_view name) const { return false; }

  // The parser's FormatChoices, or an empty list without a parser.
  TStringList FormatChoices() const;

 private:
  TDateFormatParser* parser_;
};

// Matcher over a table structure (not owned): its parser is the structure's
// current parser, and date columns are those with a date or time data type.
class TTableDateFormatMatcher : public TDateFormatMatcher {
 public:
  explicit TTableDateFormatMatcher(TTableStruct* table) : table_(table) {}

  TDateFormatParser* Parser() const override;
  bool MatchingEnabled() const override { return true; }
  bool IsDateColumn(std::string_view name) const override;

  TTableStruct* Table() const { return table_; }

 private:
  TTableStruct* table_;
};

// The layout suggested for a destination column from sample column `column`:
// empty unless matching is enabled, the column is a date column and there is
// a parser; otherwise DetectFromSamples.
std::string SuggestFormat(const TDateFormatMatcher& matcher, std::string_view columnName, int column,
                          const TSampleRows& samples);

}  // namespace corvane
