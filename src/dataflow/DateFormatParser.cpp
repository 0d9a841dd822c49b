// Conversion of date values by catalogue layout, spreadsheet serial numbers,
// and sample-based detection.

#include "dataflow/DateFormatParser.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/Errors.h"
#include "app/RttiUtil.h"
#include "app/StrUtil.h"
#include "app/TextRules.h"

namespace corvane {

namespace {

// Writes the tens and units digits of n, so 7 gives "07" and 2023 gives "23"; higher digits are
// dropped.
void AppendNumber2(std::string& out, int n) {
  out.push_back(static_cast<char>('0' + (n / 10) % 10));
  out.push_back(static_cast<char>('0' + n % 10));
}

// Writes the four lowest digits; SpreadsheetConvert rejects serials at or past kMaxSerialExclusive
// before calling CivilFromDays, so the years it writes stay within four digits.
void AppendNumber4(std::string& out, int n) {
  out.push_back(static_cast<char>('0' + (n / 1000) % 10));
  out.push_back(static_cast<char>('0' + (n / 100) % 10));
  out.push_back(static_cast<char>('0' + (n / 10) % 10));
  out.push_back(static_cast<char>('0' + n % 10));
}

// Accepts only ASCII digits: a sign, blank or letter gives -1 and empty text gives 0, so callers
// test for a result of at least zero before using it.
int SmallNumber(std::string_view digits) {
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Masking bit 0x20 folds ASCII lower case onto upper case, so "pm", "Pm" and "PM" all match
// 'P','M' anywhere in the text; text shorter than two characters never matches.
bool ContainsUpper(std::string_view text, char a, char b) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    char x = static_cast<char>(text[i] & ~0x20);
    char y = static_cast<char>(text[i + 1] & ~0x20);
    if (x == a && y == b) return true;
  }
  return false;
}

// A decimal number with "." as separator, the whole text (blanks around
// allowed). Spreadsheet serials are always written that way.
bool ParsePointNumber(std::string_view text, double* out) {
  std::string_view s = TrimView(text);
  // A leading plus is dropped before the digit test, so "+0.5" reads as 0.5.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  char first = s.front() == '-' && s.size() > 1 ? s[1] : s.front();
  if (!((first >= '0' && first <= '9') || first == '.')) return false;  // no "inf", "nan"
  // from_chars ignores the locale and takes only the point as decimal separator, so "0,5" stops at
  // the comma and fails the end test, as does any trailing text.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out, std::chars_format::general);
  return ec == std::errc() && end == s.data() + s.size();
}

// Proleptic Gregorian date of a count of days since 1970-01-01.
void CivilFromDays(long long z, int* y, int* m, int* d) {
  // The count is split into eras (era, doe) and years within them; the year found (yoe, yy) begins
  // in March, as mp maps 0..9 to months 3..12 and 10..11 to months 1..2, so January and February
  // take yy + 1 at the end.
  z += 719468;
  // Floor division: negative counts are shifted before dividing so dates before 1970 land in the
  // earlier era rather than rounding toward zero.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long yy = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yy + (*m <= 2 ? 1 : 0));
}

constexpr long long kMsPerDay = 86400000;
constexpr long long kSerialToUnixDays = 25569;     // 1899-12-30 .. 1970-01-01
constexpr double kMinSerial = -693593.0;           // 0001-01-01
constexpr double kMaxSerialExclusive = 2958466.0;  // 10000-01-01

}  // namespace

TDateFormatParser::TDateFormatParser() : TDateFormatParser(DefaultDateLocaleNames()) {}

TDateFormatParser::TDateFormatParser(TDateLocaleNames names) : translator_(std::move(names)) {
  // The three flag vectors are indexed by catalogue index, so each is sized to the catalogue;
  // native_ starts all zero, which is why the base parser converts no pattern layout itself.
  const auto& catalogue = CompiledFormatCatalogue();
  native_.assign(catalogue.size(), 0);
  ampm_cache_.assign(catalogue.size(), 0);
  month_cache_.assign(catalogue.size(), 0);
  // Choices keep catalogue order after the "Auto Detect" entry, so choice i + 1 is catalogue
  // format i.
  format_choices_.Add(std::string(kAutoDetectChoice));
  for (const auto& f : catalogue) format_choices_.Add(std::string(f.Format));
}

TDateFormatParser::~TDateFormatParser() = default;

void TDateFormatParser::AddNativeFormat(int catalogueIndex) {
  // catalogueIndex is used unchecked and must be a valid catalogue index; a repeated call adds
  // nothing, so native_formats_ gets no duplicates.
  if (native_[catalogueIndex]) return;
  native_[catalogueIndex] = 1;
  native_formats_.Add(std::string(FormatCatalogue()[catalogueIndex].Format));
}

bool TDateFormatParser::IsNativeFormat(std::string_view format) const {
  // A text outside the catalogue gives a negative index and so false.
  int i = FindCatalogueFormat(format);
  return i >= 0 && native_[i];
}

std::string TDateFormatParser::PatternOf(std::string_view format) const {
  int i = FindCatalogueFormat(format);
  return i < 0 ? std::string() : std::string(FormatCatalogue()[i].Pattern);
}

// Only the translation flags are cleared; native_ and the lookup memo are kept.
void TDateFormatParser::ResetCaches() {
  std::fill(ampm_cache_.begin(), ampm_cache_.end(), 0);
  std::fill(month_cache_.begin(), month_cache_.end(), 0);
}

bool TDateFormatParser::InAmPmCache(std::string_view format) const {
  int i = FindCatalogueFormat(format);
  return i >= 0 && ampm_cache_[i];
}

bool TDateFormatParser::InMonthNameCache(std::string_view format) const {
  int i = FindCatalogueFormat(format);
  return i >= 0 && month_cache_[i];
}

int TDateFormatParser::LookupFormat(std::string_view format, bool* exactText) {
  // The row loop asks for the same few column formats over and over; a small
  // memo of exact texts saves the case-insensitive lookup.
  for (const FormatMemo& m : memo_) {
    // kNotMemoised marks slots never filled, whose empty text would otherwise match an empty
    // format. The comparison is case-sensitive, so "YYYY-MM-DD" and "yyyy-mm-dd" take separate
    // slots with their own exact flags.
    if (m.index != kNotMemoised && m.text == format) {
      *exactText = m.exact;
      return m.index;
    }
  }
  int index;
  bool exact = true;
  // Compared without regard to case, so "Detect Per Record" also selects per-record detection.
  if (SameText(format, kDetectPerRecord)) {
    index = kPerRecord;
  } else {
    index = FindCatalogueFormat(format);
    // exact is false for a catalogue format written in another case, e.g. "excel date";
    // ConvertValueTo then leaves spreadsheet layouts unconverted.
    exact = index >= 0 && format == FormatCatalogue()[index].Format;
  }
  // The eight slots are overwritten in turn, oldest first, regardless of how often each was used.
  FormatMemo& slot = memo_[memo_next_];
  memo_next_ = (memo_next_ + 1) % memo_.size();
  slot.text.assign(format);
  slot.index = index;
  slot.exact = exact;
  *exactText = exact;
  return index;
}

std::string TDateFormatParser::ConvertValue(std::string_view value, std::string_view format) {
  std::string out;
  ConvertValueTo(value, format, out);
  return out;
}

void TDateFormatParser::ConvertValueTo(std::string_view value, std::string_view format, std::string& out) {
  // Cleared first so a reused buffer never keeps text from the previous row; an empty value
  // returns before FinishValue runs.
  out.clear();
  if (value.empty()) return;
  const auto& catalogue = CompiledFormatCatalogue();
  bool exactText = true;
  int index = LookupFormat(format, &exactText);
  // The layout detected for this one value replaces the request; an index below zero falls through
  // to the copy branch.
  if (index == kPerRecord) index = detector_.DetectIndex(value);
  // Native layouts win over the spreadsheet branch; the SQLite parser marks every format native
  // except the spreadsheet layouts and "yyyymm".
  if (index >= 0 && native_[index]) {
    DialectConvert(catalogue[index], value, out);
  } else if (index >= 0 && exactText && catalogue[index].Kind != TDateFormatKind::Pattern &&
             catalogue[index].Kind != TDateFormatKind::IsoDate) {
    // Does not consult native_, so spreadsheet serials are converted by every parser kind, the
    // base parser included.
    SpreadsheetConvert(catalogue[index], value, out);
  } else {
    // Formats outside the catalogue, non-native pattern layouts and undetectable per-record values
    // keep the value unchanged.
    out.assign(value);
  }
  // The SQLite parser trims here, removing the blank written before a time that has no date part
  // and blanks around a copied value.
  FinishValue(out);
}

void TDateFormatParser::DialectConvert(const TCompiledDateFormat& f, std::string_view value, std::string& out) {
  if (f.Kind == TDateFormatKind::IsoDate) {
    out.assign(value);
    return;
  }
  std::string_view subject = value;
  // Once a format has needed local designators, later values skip the HasLocalAmPm test and are
  // translated straight away; work_ holds the translated copy.
  if (ampm_cache_[f.Index] || (f.HasAmPm && translator_.HasLocalAmPm(value))) {
    ampm_cache_[f.Index] = 1;
    work_.assign(value);
    translator_.TranslateAmPmInPlace(work_);
    subject = work_;
  }
  if (month_cache_[f.Index] || (f.HasMonthName && translator_.HasLocalMonthName(subject))) {
    month_cache_[f.Index] = 1;
    // If the AM/PM step already filled work_, subject points into it and that copy is kept;
    // otherwise work_ is first loaded with the value.
    if (subject.data() != work_.data()) work_.assign(value);
    translator_.TranslateMonthNamesInPlace(work_);
    subject = work_;
  }
  // A value that does not fit is written as the text tested, that is, after any translation of
  // designators or month names.
  if (!f.Regex->Match(subject, match_)) {
    out.assign(subject);
    return;
  }

  std::string_view year, year2, century, month, day, hour, minute, second, fraction, designator;
  int monthIndex = 0;
  bool hasMonth = false;
  std::string monthText;  // only for month words no name list knows
  const int groups = static_cast<int>(f.Groups.size());
  // Capture k counts from 1 and has its part in Groups[k - 1]; None marks captures that carry no
  // date part.
  for (int k = 1; k <= groups; ++k) {
    TDatePart part = f.Groups[k - 1];
    if (part == TDatePart::None) continue;
    std::string_view text = TrimView(match_.Group(k));
    switch (part) {
      case TDatePart::Century: century = text; break;
      case TDatePart::Year4: year = text; break;
      // A two-digit year clears any four-digit year captured before it, so the pivot rule below
      // applies.
      case TDatePart::Year2: year2 = text; year = {}; break;
      case TDatePart::Month: month = text; hasMonth = true; break;
      case TDatePart::MonthName:
        hasMonth = true;
        monthIndex = translator_.MonthIndex(text);
        // MonthIndex gives 0 for a word no name list knows; MonthNumber's text is then written
        // padded like a numeric month.
        if (monthIndex == 0) monthText = translator_.MonthNumber(text);
        break;
      case TDatePart::Day: day = text; break;
      // Only the first hour and minute captures count; later ones in the same pattern are ignored.
      case TDatePart::Hour: if (hour.data() == nullptr) hour = text; break;
      case TDatePart::Minute: if (minute.data() == nullptr) minute = text; break;
      case TDatePart::Second: second = text; break;
      case TDatePart::Fraction: fraction = text; break;
      case TDatePart::AmPm: designator = text; break;
      case TDatePart::None: break;
    }
  }

  // Every part is bounded (the patterns admit at most two digits for the
  // month, day and time parts), so the text is written into a buffer of its
  // largest size and cut to length.
  out.resize(32 + monthText.size() + fraction.size() + year.size() + year2.size());
  char* const begin = out.data();
  char* p = begin;
  auto put = [&p](std::string_view s) {
    if (s.empty()) return;  // an absent part has no data to copy from
    std::memcpy(p, s.data(), s.size());
    p += s.size();
  };
  auto put2 = [&p](int n) {
    *p++ = static_cast<char>('0' + (n / 10) % 10);
    *p++ = static_cast<char>('0' + n % 10);
  };
  // A single digit gets a leading zero, so "7" becomes "07"; longer and empty texts are copied as
  // they are.
  auto putPadded = [&p, &put](std::string_view digits) {
    if (digits.size() == 1) *p++ = '0';
    put(digits);
  };
  // The date is written only when a year was captured; a month or day without a year is dropped.
  if (year.data() != nullptr || year2.data() != nullptr) {
    if (year2.data() != nullptr) {
      int yy = SmallNumber(year2);
      // A two-character century capture is written before the year as captured, without the pivot.
      if (century.size() == 2) {
        put(century);
        put(year2);
      } else if (yy >= 0 && year2.size() == 2) {
        // Two-digit years pivot at 50: 00-49 are 2000-2049, 50-99 1950-1999.
        int y = yy < 50 ? 2000 + yy : 1900 + yy;
        // E.g. "49" gives y = 2049, written as "20" then "49"; "50" gives 1950.
        put2(y / 100);
        put2(y % 100);
      } else {
        // A non-numeric capture, or one not two characters long, is copied as is.
        put(year2);
      }
    } else {
      put(year);
    }
    if (hasMonth) {
      *p++ = '-';
      if (monthIndex > 0) put2(monthIndex);
      else if (!monthText.empty()) putPadded(monthText);
      else putPadded(month);
    }
    if (day.data() != nullptr) {
      *p++ = '-';
      putPadded(day);
    }
  }
  // A blank always precedes the hour, even when no date was written; the SQLite parser's
  // FinishValue trims it away, so "4:5:9" ends as "04:05:09".
  if (hour.data() != nullptr) {
    *p++ = ' ';
    int h = SmallNumber(hour);
    // The twelve-hour rule needs an AM/PM format and a numeric hour: PM adds 12 below 12 ("02"
    // gives 14, "14" stays 14), AM turns 12 into 0, and a designator with neither leaves the hour
    // as it is.
    if (f.HasAmPm && h >= 0) {
      if (ContainsUpper(designator, 'P', 'M')) {
        if (h < 12) h += 12;
      } else if (ContainsUpper(designator, 'A', 'M')) {
        if (h == 12) h = 0;
      }
      put2(h);
    } else {
      // Without the twelve-hour rule the hour text is padded rather than parsed.
      putPadded(hour);
    }
    if (minute.data() != nullptr) {
      *p++ = ':';
      putPadded(minute);
    }
    if (second.data() != nullptr) {
      *p++ = ':';
      putPadded(second);
      // The fraction is written only after seconds, with its digits as captured.
      if (!fraction.empty()) {
        *p++ = '.';
        put(fraction);
      }
    }
  }
  // Cuts the buffer, sized for the largest text, back to what was written.
  out.resize(static_cast<size_t>(p - begin));
}

void TDateFormatParser::SpreadsheetConvert(const TCompiledDateFormat& f, std::string_view value,
                                           std::string& out) const {
  double serial = 0;
  // Texts that are not a point-decimal number, e.g. "abc" or "0,5", pass through unchanged.
  if (!ParsePointNumber(value, &serial)) {
    out.assign(value);
    return;
  }
  // Written negated so that a NaN fails too. E.g. 3000000 raises "'3000000' is not a valid date
  // and time".
  if (!(serial >= kMinSerial && serial < kMaxSerialExclusive)) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "'%.15g' is not a valid date and time", serial);
    throw EConvertError(buffer);
  }
  // Whole days are truncated toward zero, and the fraction's size, whatever its sign, is rounded
  // to milliseconds.
  long long days = static_cast<long long>(std::trunc(serial));
  long long ms = std::llround(std::fabs(serial - std::trunc(serial)) * kMsPerDay);
  // Rounding can reach a full day, e.g. for a fraction of 0.9999999999; it then carries into the
  // next day so the hour stays below 24.
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    ++days;
  }
  const int hh = static_cast<int>(ms / 3600000);
  const int nn = static_cast<int>(ms / 60000 % 60);
  const int ss = static_cast<int>(ms / 1000 % 60);
  out.clear();
  // Serials below 1 give only a time: 0.5 gives "12:00:00".
  if (serial >= 1) {
    int y, m, d;
    // Shifts the count from the spreadsheet base to 1970-01-01: 43831 - 25569 = 18262 days, which
    // is 2020-01-01.
    CivilFromDays(days - kSerialToUnixDays, &y, &m, &d);
    AppendNumber4(out, y);
    out.push_back('-');
    AppendNumber2(out, m);
    out.push_back('-');
    AppendNumber2(out, d);
    // The text, not the format kind, decides about the time: without a point only the date is
    // written, so "43831" under Excel DateTime also gives a bare date.
    if (value.find('.') == std::string_view::npos) return;
    out.push_back(' ');
  }
  AppendNumber2(out, hh);
  out.push_back(':');
  AppendNumber2(out, nn);
  out.push_back(':');
  AppendNumber2(out, ss);
}

std::string TDateFormatParser::DetectFormat(std::string_view value) {
  // Each detection empties the translation caches before the detector runs.
  ResetCaches();
  return detector_.DetectFormat(value);
}

std::string TDateFormatParser::DetectFromSamples(const TSampleRows& samples, int column) {
  std::string result = DefaultFormat();
  // The column is checked against the first row only; shorter later rows are skipped below.
  if (samples.empty() || column < 0 || static_cast<size_t>(column) >= samples.front().size()) return result;
  for (const auto& row : samples) {
    if (static_cast<size_t>(column) >= row.size()) continue;
    const std::string& value = row[column];
    if (value.empty() || SameText(value, "N/A")) continue;
    // Each usable sample overwrites the result, so the last one decides even when an earlier one
    // was detectable.
    result = DetectFormat(value);
  }
  if (SameText(result, kCannotDetect)) result = DefaultFormat();
  return result;
}

std::string TDateFormatParser::DetectFromSamplesStrict(const TSampleRows& samples, int column) {
  // Unlike DetectFromSamples, "N/A" counts as a value here, and no fallback replaces an undetected
  // result.
  std::string result(kCannotDetectUpper);
  if (samples.empty() || column < 0 || static_cast<size_t>(column) >= samples.front().size()) return result;
  for (const auto& row : samples) {
    if (static_cast<size_t>(column) >= row.size()) continue;
    const std::string& value = row[column];
    if (value.empty()) continue;
    result = DetectFormat(value);
  }
  return result;
}

// Filled in the constructor body, after the base constructor has sized native_.
TSqliteDateFormatParser::TSqliteDateFormatParser() { FillNativeFormats(); }

TSqliteDateFormatParser::TSqliteDateFormatParser(TDateLocaleNames names) : TDateFormatParser(std::move(names)) {
  FillNativeFormats();
}

void TSqliteDateFormatParser::FillNativeFormats() {
  const auto& catalogue = FormatCatalogue();
  for (size_t i = 0; i < catalogue.size(); ++i) {
    std::string_view format = catalogue[i].Format;
    // Skips any format whose name contains "excel" in any letter case, and "yyyymm" spelled
    // exactly.
    if (LowerCase(format).find("excel") != std::string::npos || format == "yyyymm") continue;
    AddNativeFormat(static_cast<int>(i));
  }
}

void TSqliteDateFormatParser::FinishValue(std::string& out) const {
  std::string_view trimmed = TrimView(out);
  // Reassigns only when blanks were actually removed.
  if (trimmed.size() != out.size()) out = std::string(trimmed);
}

std::string DateFormatParserClassName(std::string_view kind) {
  // Builds kind + "DateFormatParser" and lets QualifiedClassName form the registry name, e.g.
  // "USqliteDateFormatParser.TSqliteDateFormatParser".
  return QualifiedClassName(std::string(kind) + "DateFormatParser");
}

std::unique_ptr<TDateFormatParser> NewDateFormatParserOfKind(std::string_view kind) {
  // An empty kind bypasses the registry; any other kind needs its class registered first.
  if (kind.empty()) return std::make_unique<TDateFormatParser>();
  return CreateObjectAs<TDateFormatParser>(DateFormatParserClassName(kind), "TDateFormatParser");
}

void RegisterDateFormatParserClasses() {
  // Must run before NewDateFormatParserOfKind is asked for "Oracle" or "Sqlite".
  TRttiUtil::RegisterClass<TOracleDateFormatParser>(DateFormatParserClassName("Oracle"));
  TRttiUtil::RegisterClass<TSqliteDateFormatParser>(DateFormatParserClassName("Sqlite"));
}

}  // namespace corvane
