// Locale date words through newlocale/nl_langinfo_l, and their translation.

#include "dataflow/DateLocaleTranslator.h"

#include <langinfo.h>
#include <locale.h>

#include <mutex>

#include "app/Errors.h"
#include "app/StrUtil.h"
#include "app/TextRules.h"

namespace corvane {

namespace {

// Copies the locale's AM and PM designators and its twelve abbreviated and full month names into
// std::string fields. Index 0 is January because both item tables list ABMON_1 and MON_1 first.
// The strings are copied, so the result stays valid after the caller frees loc.
TDateLocaleNames NamesOf(locale_t loc) {
  static constexpr nl_item kShort[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                         ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
  static constexpr nl_item kLong[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                        MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
  TDateLocaleNames n;
  n.TimeAMString = nl_langinfo_l(AM_STR, loc);
  n.TimePMString = nl_langinfo_l(PM_STR, loc);
  for (int i = 0; i < 12; ++i) {
    n.ShortMonthNames[i] = nl_langinfo_l(kShort[i], loc);
    n.LongMonthNames[i] = nl_langinfo_l(kLong[i], loc);
  }
  return n;
}

// Locale object owned for the length of one read.
class TLocaleHandle {
 public:
  // With a zero base, newlocale builds a new locale whose LC_TIME comes from name; an empty name
  // selects it from the environment. On failure loc_ stays zero, which operator bool reports.
  explicit TLocaleHandle(const char* name) : loc_(newlocale(LC_TIME_MASK, name, static_cast<locale_t>(0))) {}
  // Only a locale that was actually created is freed.
  ~TLocaleHandle() {
    if (loc_ != static_cast<locale_t>(0)) freelocale(loc_);
  }
  // Copying is deleted so each locale is freed exactly once.
  TLocaleHandle(const TLocaleHandle&) = delete;
  TLocaleHandle& operator=(const TLocaleHandle&) = delete;
  locale_t get() const { return loc_; }
  explicit operator bool() const { return loc_ != static_cast<locale_t>(0); }

 private:
  locale_t loc_;
};

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) { return SameText(a, b); }

// Replaces only the first occurrence and reports whether one happened, which lets
// TranslateMonthNamesInPlace fall back from the full name to the abbreviation. An empty from is
// refused: find("") matches at 0 and would insert to at the start of text.
bool ReplaceFirst(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return false;
  size_t at = text.find(from);
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  return true;
}

// Guards g_default_override; while the override is empty, DefaultDateLocaleNames returns the names
// read from the environment.
std::mutex g_default_mutex;
std::optional<TDateLocaleNames> g_default_override;

}  // namespace

// The copy supplies the null-terminated string that newlocale needs.
TDateLocaleNames TDateLocaleNames::FromLocale(std::string_view name) {
  std::string n(name);
  TLocaleHandle loc(n.c_str());
  if (!loc) throw EConfigError("Unknown locale: " + n);
  return NamesOf(loc.get());
}

// If the environment names a locale that cannot be created, this returns the C locale's names
// instead of throwing.
TDateLocaleNames TDateLocaleNames::FromEnvironment() {
  TLocaleHandle loc("");
  if (!loc) return English();
  return NamesOf(loc.get());
}

TDateLocaleNames TDateLocaleNames::English() {
  TLocaleHandle loc("C");
  return NamesOf(loc.get());
}

// The environment names are read once, on the first call, through a function-local static. The
// override is read under the mutex on each call, so SetDefaultDateLocaleNames affects only later
// calls; translators that already exist keep their own copy.
TDateLocaleNames DefaultDateLocaleNames() {
  static const TDateLocaleNames fromEnvironment = TDateLocaleNames::FromEnvironment();
  std::lock_guard<std::mutex> lock(g_default_mutex);
  return g_default_override ? *g_default_override : fromEnvironment;
}

void SetDefaultDateLocaleNames(std::optional<TDateLocaleNames> names) {
  std::lock_guard<std::mutex> lock(g_default_mutex);
  g_default_override = std::move(names);
}

TDateLocaleTranslator::TDateLocaleTranslator() : TDateLocaleTranslator(DefaultDateLocaleNames()) {}

TDateLocaleTranslator::TDateLocaleTranslator(TDateLocaleNames names) { SetNames(std::move(names)); }

// ampm_identity_ is recomputed on every assignment. When the designators are already "AM" and
// "PM", the replacements would leave the text unchanged, so TranslateAmPmInPlace returns early.
void TDateLocaleTranslator::SetNames(TDateLocaleNames names) {
  names_ = std::move(names);
  ampm_identity_ = names_.TimeAMString == "AM" && names_.TimePMString == "PM";
}

// The search is a case-sensitive substring search: "nachm." is found in "10:00 nachm." but not in
// "10:00 NACHM.".
bool TDateLocaleTranslator::HasLocalAmPm(std::string_view text) const {
  const std::string& am = names_.TimeAMString;
  const std::string& pm = names_.TimePMString;
  return (!am.empty() && text.find(am) != std::string_view::npos) ||
         (!pm.empty() && text.find(pm) != std::string_view::npos);
}

std::string TDateLocaleTranslator::TranslateAmPm(std::string_view text) const {
  std::string s(text);
  TranslateAmPmInPlace(s);
  return s;
}

// AM is replaced before PM, and each only at its first occurrence. For example, "vorm. vorm."
// becomes "AM vorm.".
void TDateLocaleTranslator::TranslateAmPmInPlace(std::string& text) const {
  if (ampm_identity_) return;
  ReplaceFirst(text, names_.TimeAMString, "AM");
  ReplaceFirst(text, names_.TimePMString, "PM");
}

// Stops at the first month whose local short or full name occurs anywhere in text; empty names are
// skipped.
bool TDateLocaleTranslator::HasLocalMonthName(std::string_view text) const {
  for (int i = 0; i < 12; ++i) {
    const std::string& s = names_.ShortMonthNames[i];
    const std::string& l = names_.LongMonthNames[i];
    if (!s.empty() && text.find(s) != std::string_view::npos) return true;
    if (!l.empty() && text.find(l) != std::string_view::npos) return true;
  }
  return false;
}

std::string TDateLocaleTranslator::TranslateMonthNames(std::string_view text) const {
  std::string s(text);
  TranslateMonthNamesInPlace(s);
  return s;
}

// Each month is tried once, in calendar order, and is written as the lower-case English
// abbreviation. With German names, "7 März 2020" becomes "7 mar 2020".
void TDateLocaleTranslator::TranslateMonthNamesInPlace(std::string& text) const {
  for (int i = 0; i < 12; ++i) {
    // The full name first: replacing its abbreviation inside it would leave
    // the rest of the word behind ("März" -> "marz").
    if (!ReplaceFirst(text, names_.LongMonthNames[i], kEnglishMonths[i]))
      ReplaceFirst(text, names_.ShortMonthNames[i], kEnglishMonths[i]);
  }
}

// Works in up to two exact passes: first on the trimmed word, then once more with one trailing '.'
// removed ("Sep." becomes "Sep", which gives 9). If neither pass matches, a word longer than three
// letters is tested on its first three: "Sept" gives "sep", which is 9. An empty or blank word
// gives 0.
int TDateLocaleTranslator::MonthIndex(std::string_view word) const {
  std::string_view w = TrimView(word);
  for (int pass = 0; pass < 2 && !w.empty(); ++pass) {
    for (int i = 0; i < 12; ++i) {
      if (EqualsIgnoreAsciiCase(w, kEnglishMonths[i]) || EqualsIgnoreAsciiCase(w, kEnglishLongMonths[i]) ||
          (!names_.ShortMonthNames[i].empty() && EqualsIgnoreAsciiCase(w, names_.ShortMonthNames[i])) ||
          (!names_.LongMonthNames[i].empty() && EqualsIgnoreAsciiCase(w, names_.LongMonthNames[i])))
        return i + 1;
    }
    // "Sep." and "févr." carry an abbreviation point.
    if (w.back() != '.') break;
    w.remove_suffix(1);
  }
  if (w.size() > 3) {
    for (int i = 0; i < 12; ++i)
      if (EqualsIgnoreAsciiCase(w.substr(0, 3), kEnglishMonths[i])) return i + 1;
  }
  return 0;
}

// Has three fallbacks. First, the whole word ("März" gives "3"). Second, the word after
// translation. Third, a rewrite of the text. Example: "7 Mär" matches nothing in the first two
// steps. It translates to "7 mar", then the "mar" becomes "3", giving "7 3". "xyz" comes back
// unchanged.
std::string TDateLocaleTranslator::MonthNumber(std::string_view text) const {
  if (int m = MonthIndex(text); m > 0) return std::to_string(m);
  if (int m = MonthIndex(TranslateMonthNames(text)); m > 0) return std::to_string(m);
  std::string s = LowerCase(TranslateMonthNames(text));
  for (int i = 0; i < 12; ++i) ReplaceFirst(s, kEnglishMonths[i], std::to_string(i + 1));
  return s;
}

}  // namespace corvane
