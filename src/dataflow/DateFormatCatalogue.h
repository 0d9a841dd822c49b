// The date layouts the system knows: an ordered catalogue of format texts with
// the anchored pattern that decides what a value in that layout looks like,
// and the map from a pattern's groups to the date or time part they carry.
// Detection walks the catalogue in order; conversion reads the groups.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class TRegex;

struct TDateFormatEntry {
  std::string_view Format;
  std::string_view Pattern;
};

// The 88 catalogue entries, in catalogue order.
const std::vector<TDateFormatEntry>& FormatCatalogue();

struct TTokenMapEntry {
  std::string_view GroupPattern;
  std::string_view Token;
};

// Group pattern -> token name ("(\d{4})" -> "YEAR_4_REG"). A group whose
// pattern is not listed carries nothing by itself.
const std::vector<TTokenMapEntry>& TokenMap();
// The token of a group pattern, or "" when the group carries nothing.
std::string_view TokenOf(std::string_view groupPattern);

// The group patterns of a pattern text in order: every parenthesised part that
// contains no further "(". Capture group k is element k-1.
std::vector<std::string> GroupPatterns(std::string_view pattern);

// What a capture group of a catalogue pattern contributes to a converted value.
enum class TDatePart : unsigned char {
  None,
  Century,    // "(19|20)" in front of a two-digit year: the first two year digits
  Year4,
  Year2,
  Month,      // digits
  MonthName,  // a month word, read through the locale translator
  Day,
  Hour,
  Minute,
  Second,
  Fraction,
  AmPm,       // the morning/afternoon designator of a 12-hour layout
};

enum class TDateFormatKind : unsigned char { Pattern, IsoDate, ExcelTime, ExcelDate, ExcelDateTime };

// A catalogue entry ready for the row loop: the shared compiled pattern and
// the part carried by every capture group, worked out once per process.
struct TCompiledDateFormat {
  int Index = 0;  // position in the catalogue, from 0
  std::string_view Format;
  std::string_view Pattern;
  std::shared_ptr<const TRegex> Regex;
  std::vector<TDatePart> Groups;  // Groups[k-1] is capture group k
  TDateFormatKind Kind = TDateFormatKind::Pattern;
  bool HasAmPm = false;      // the format text contains "AM"
  bool HasMonthName = false; // the upper-cased format text contains "MON"
};

const std::vector<TCompiledDateFormat>& CompiledFormatCatalogue();

// Catalogue index of a format text compared without regard to case; -1 when
// the text is not a catalogue format.
int FindCatalogueFormat(std::string_view format);

}  // namespace corvane
