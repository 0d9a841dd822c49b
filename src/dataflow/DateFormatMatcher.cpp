// Date format matchers and the field map's format suggestion.

#include "dataflow/DateFormatMatcher.h"

#include "dataflow/DateFormatParser.h"
#include "dataflow/TableStruct.h"

namespace corvane {

std::string TDateFormatMatcher::DetectFromSamples(const TSampleRows& samples, int column) const {
  // Parser() is virtual, so a table matcher reaches its table structure's parser here; without any
  // parser the default layout text is returned.
  TDateFormatParser* parser = Parser();
  if (parser == nullptr) return std::string(kDefaultDateFormat);
  return parser->DetectFromSamples(samples, column);
}

TStringList TDateFormatMatcher::FormatChoices() const {
  TDateFormatParser* parser = Parser();
  return parser == nullptr ? TStringList() : parser->FormatChoices();
}

TDateFormatParser* TTableDateFormatMatcher::Parser() const {
  // Null when there is no table; SuggestFormat checks Parser() and then gives an empty suggestion
  // instead of the default layout.
  return table_ == nullptr ? nullptr : &table_->DateFormatParser();
}

bool TTableDateFormatMatcher::IsDateColumn(std::string_view name) const {
  return table_ != nullptr && table_->IsDateTimeField(name);
}

std::string SuggestFormat(const TDateFormatMatcher& matcher, std::string_view columnName, int column,
                          const TSampleRows& samples) {
  // The base matcher's MatchingEnabled is false, so a plain TDateFormatMatcher always yields an
  // empty suggestion.
  if (!matcher.MatchingEnabled() || !matcher.IsDateColumn(columnName) || matcher.Parser() == nullptr) return {};
  return matcher.DetectFromSamples(samples, column);
}

}  // namespace corvane
