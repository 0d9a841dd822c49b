// Local date words and their English equivalents: the morning/afternoon
// designators and the month names of a locale, read through a locale object
// (the process locale is never changed), so that values written with local
// words convert like English ones.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The date words of one locale, in UTF-8.
struct TDateLocaleNames {
  std::string TimeAMString;  // what the locale writes for 11:00 ("AM"; may be empty)
  std::string TimePMString;  // what the locale writes for 13:00
  std::array<std::string, 12> ShortMonthNames;  // January first
  std::array<std::string, 12> LongMonthNames;

  // The names of the named locale ("de_DE.UTF-8"); EConfigError when the
  // system does not have it.
  static TDateLocaleNames FromLocale(std::string_view name);
  // The names of the locale the environment selects (LC_ALL, LC_TIME, LANG),
  // falling back to English when that locale is not installed.
  static TDateLocaleNames FromEnvironment();
  // The C locale's names: "AM", "PM", "Jan".."Dec", "January".."December".
  static TDateLocaleNames English();
};

// The names new parsers start with: FromEnvironment(), read once, unless a
// test or start-up code put others in place.
TDateLocaleNames DefaultDateLocaleNames();
void SetDefaultDateLocaleNames(std::optional<TDateLocaleNames> names);

class TDateLocaleTranslator {
 public:
  static constexpr std::array<std::string_view, 12> kEnglishMonths = {
      "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  static constexpr std::array<std::string_view, 12> kEnglishLongMonths = {
      "january", "february", "march",     "april",   "may",      "june",
      "july",    "august",   "september", "october", "november", "december"};

  TDateLocaleTranslator();
  explicit TDateLocaleTranslator(TDateLocaleNames names);

  const TDateLocaleNames& Names() const { return names_; }
  void SetNames(TDateLocaleNames names);

  // True when text contains the local morning or afternoon designator
  // (case-sensitive; an empty designator is never contained).
  bool HasLocalAmPm(std::string_view text) const;
  // The first local morning designator becomes "AM", then the first local
  // afternoon designator "PM".
  std::string TranslateAmPm(std::string_view text) const;
  void TranslateAmPmInPlace(std::string& text) const;

  // True when text contains a local month name, abbreviated or full.
  bool HasLocalMonthName(std::string_view text) const;
  // For each month in calendar order, the first occurrence of its local full
  // name, or else of its local abbreviation, becomes the English abbreviation.
  std::string TranslateMonthNames(std::string_view text) const;
  void TranslateMonthNamesInPlace(std::string& text) const;

  // The month (1..12) a month word names: an English or local name, full or
  // abbreviated, in any letter case, with or without a trailing "."; also a
  // longer word that starts with an English abbreviation ("Sept"). 0 when
  // the word names no month.
  int MonthIndex(std::string_view word) const;
  // The month word as text: its number when MonthIndex knows it, otherwise
  // the translated, lower-cased word with each English abbreviation's first
  // occurrence replaced by the month number.
  std::string MonthNumber(std::string_view text) const;

 private:
  TDateLocaleNames names_;
  bool ampm_identity_ = false;  // the local designators are "AM" and "PM" themselves
};

}  // namespace corvane
