// Single-value detection: the first catalogue pattern that matches wins.

#include "dataflow/DateFormatDetector.h"

#include "app/StrUtil.h"

namespace corvane {

// Quotes are stripped only when the text is at least two characters long and begins and ends with
// the quote. A pair of quotes inside becomes one, so "'it''s'" gives it's; a single inner quote is
// kept.
std::string DequotedText(std::string_view text, char quote) {
  if (text.size() < 2 || text.front() != quote || text.back() != quote) return std::string(text);
  std::string_view inner = text.substr(1, text.size() - 2);
  std::string out;
  out.reserve(inner.size());
  for (size_t i = 0; i < inner.size(); ++i) {
    out.push_back(inner[i]);
    if (inner[i] == quote && i + 1 < inner.size() && inner[i + 1] == quote) ++i;
  }
  return out;
}

// Building the compiled catalogue here moves the one-time compile out of the first DetectIndex
// call.
TDateFormatDetector::TDateFormatDetector() { CompiledFormatCatalogue(); }

const std::vector<TDateFormatEntry>& TDateFormatDetector::FormatCatalogue() const {
  return corvane::FormatCatalogue();
}

// Upper-casing lets lower-case month words and "pm" match the catalogue patterns. Double quotes
// come off before single ones, so "\"'2020-01-05'\"" becomes 2020-01-05.
std::string TDateFormatDetector::Normalize(std::string_view value) {
  std::string s = UpperCase(Trim(value));
  s = DequotedText(s, '"');
  return DequotedText(s, '\'');
}

// work_ and match_ are reused by every call, so one detector must not be used from two threads at
// once.
int TDateFormatDetector::DetectIndex(std::string_view value) {
  work_ = Normalize(value);
  for (const TCompiledDateFormat& f : CompiledFormatCatalogue())
    if (f.Regex->Match(work_, match_)) return f.Index;
  return -1;
}

std::string TDateFormatDetector::DetectFormat(std::string_view value) {
  int i = DetectIndex(value);
  // Since Index equals the catalogue position, the found index can address FormatCatalogue()
  // directly.
  return i < 0 ? std::string(kCannotDetect) : std::string(corvane::FormatCatalogue()[i].Format);
}

}  // namespace corvane
