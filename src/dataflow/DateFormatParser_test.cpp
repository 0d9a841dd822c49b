// ctest-label: dates
// Date conversion by catalogue layout: one table of values per layout family,
// local month names and designators through injected locale names, "detect
// per record", spreadsheet serials, and the translation caches.
#include "dataflow/DateFormatParser.h"

#include <gtest/gtest.h>

#include "app/Errors.h"
#include "app/RttiUtil.h"

namespace corvane {
namespace {

// German names with empty designators, so the English "AM" and "PM" must keep working, as the last
// local case checks.
TDateLocaleNames GermanNames() {
  TDateLocaleNames n;
  n.TimeAMString = "";
  n.TimePMString = "";
  // "Mär" covers a non-ASCII name, and "Mai" is the same in the short and long lists.
  n.ShortMonthNames = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
  n.LongMonthNames = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                      "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  return n;
}

TDateLocaleNames FrenchNames() {
  TDateLocaleNames n;
  // French abbreviations end in a point, and "mars", "mai", "juin" and "août" are the same in both
  // lists.
  n.ShortMonthNames = {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.",
                       "nov.", "déc."};
  n.LongMonthNames = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                      "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
  return n;
}

TDateLocaleNames ChineseNames() {
  // English month names with local designators only, so AM/PM translation is tested apart from
  // month names.
  TDateLocaleNames n = TDateLocaleNames::English();
  n.TimeAMString = "上午";
  n.TimePMString = "下午";
  return n;
}

// One row of kEnglishCases; name is printed with a failing comparison.
struct ConvertCase {
  const char* name;
  const char* value;
  const char* format;
  const char* expected;
};

// Every row names what it shows; results are zero-padded for SQLite's date
// functions and ordering.
const ConvertCase kEnglishCases[] = {
    {"iso date time keeps itself", "2020-03-07 14:05:09", "yyyy-mm-dd hh24:mi:ss", "2020-03-07 14:05:09"},
    {"single digits are zero-padded", "2020-3-7 4:5:9", "yyyy-mm-dd hh24:mi:ss", "2020-03-07 04:05:09"},
    {"month first slashes", "3/7/2020", "mm/dd/yyyy", "2020-03-07"},
    {"day first slashes", "13/02/2020", "dd/mm/yyyy", "2020-02-13"},
    {"dotted day first", "7.3.2020", "dd.mm.yyyy", "2020-03-07"},
    {"dotted year first", "2020.03.07", "yyyy.mm.dd", "2020-03-07"},
    {"trailing point", "07.03.2020.", "dd.mm.yyyy.", "2020-03-07"},
    {"colons as date separators", "2020:03:07 14:05:09", "yyyy:mm:dd hh24:mi:ss", "2020-03-07 14:05:09"},
    {"underscores", "2020_03_07_14:05:09", "yyyy_mm_dd_hh24:mi:ss", "2020-03-07 14:05:09"},
    {"hour minute only", "2020/03/07 14:05", "yyyy/mm/dd hh24:mi", "2020-03-07 14:05"},
    {"year and month", "2020-03", "yyyy-mm", "2020-03"},
    {"eight digits of the last century", "19991231", "yyyymmdd", "1999-12-31"},
    {"eight digits of this century", "20200105", "yyyymmdd", "2020-01-05"},
    {"compact date and time", "20200307140509", "yyyymmddhh24miss", "2020-03-07 14:05:09"},
    {"two-digit year below the pivot", "07/03/49", "dd/mm/yy", "2049-03-07"},
    {"two-digit year at the pivot", "07/03/50", "dd/mm/yy", "1950-03-07"},
    {"six digits of the last century", "991231", "yymmdd", "1999-12-31"},
    {"month word, two-digit year", "07-Mar-20", "dd-mon-yy", "2020-03-07"},
    {"upper-case month word", "07-MAR-20", "dd-mon-yy", "2020-03-07"},
    {"full month name", "March 7, 2020", "mon dd, yyyy", "2020-03-07"},
    {"full month name, day first", "7 September 2020", "dd mon yyyy", "2020-09-07"},
    {"month abbreviation with point", "7 Sept. 2020", "dd mon yyyy", "2020-09-07"},
    {"web server log stamp", "07/Mar/2020:14:05:09 +0100", "dd/mon/yyyy:hh24:mi:ss TZR", "2020-03-07 14:05:09"},
    {"mail date, zone ignored", "Sat, 07 Mar 2020 14:05:09 +0100", "dy, dd mon yyyy hh24:mi:ss TZR",
     "2020-03-07 14:05:09"},
    {"year after the zone", "Sat Mar 07 14:05:09 +0100 2020", "dy mon dd hh24:mi:ss TZR yyyy",
     "2020-03-07 14:05:09"},
    {"GMT offset", "Sat Mar 07 2020 14:05:09 GMT+0100", "dy mon dd yyyy hh24:mi:ss GMTTZR",
     "2020-03-07 14:05:09"},
    {"UTC suffix", "2020-03-07 14:05:09 UTC", "yyyy-mm-dd hh24:mi:ss UTC", "2020-03-07 14:05:09"},
    {"ISO T and Z with milliseconds", "2020-03-07T14:05:09.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ",
     "2020-03-07 14:05:09.123"},
    {"ISO T with offset", "2020-03-07T14:05:09+01:00", "yyyy-mm-ddThh24:mi:ssTZR", "2020-03-07 14:05:09"},
    {"one fraction digit is kept", "2020-03-07 14:05:09.1", "yyyy-mm-dd hh24:mi:ss.f", "2020-03-07 14:05:09.1"},
    {"two fraction digits are not a year", "2020-03-07 14:05:09.12", "yyyy-mm-dd hh24:mi:ss.ff",
     "2020-03-07 14:05:09.12"},
    {"seven fraction digits and zone", "2020-03-07 14:05:09.1234567 +01:00", "yyyy-mm-dd hh24:mi:ss.fffffff TZR",
     "2020-03-07 14:05:09.1234567"},
    {"nine fraction digits", "2020-03-07 14:05:09.123456789", "yyyy-mm-dd hh24:mi:ss.fffffffff",
     "2020-03-07 14:05:09.123456789"},
    {"time only", "4:5:9", "hh24:mi:ss", "04:05:09"},
    {"time with milliseconds", "14:05:09:123", "hh24:mi:ss:fff", "14:05:09.123"},
    {"afternoon", "10/05/2019 02:30:00 PM", "mm/dd/yyyy hh:mi:ss AM", "2019-10-05 14:30:00"},
    {"morning", "10/05/2019 02:30:00 AM", "mm/dd/yyyy hh:mi:ss AM", "2019-10-05 02:30:00"},
    {"12 PM is noon", "12/25/20 12:30:00 PM", "mm/dd/yy hh:mi:ss AM", "2020-12-25 12:30:00"},
    {"12 AM is midnight", "12/25/20 12:30:00 AM", "mm/dd/yy hh:mi:ss AM", "2020-12-25 00:30:00"},
    {"designator glued to the minutes", "Mar 07 2020 02:30PM", "mon dd yyyy hh:miAM", "2020-03-07 14:30"},
    {"designator before the time", "2020/03/07 PM 02:05:09", "yyyy/mm/dd AM hh:mi:ss", "2020-03-07 14:05:09"},
    {"lower-case designator", "02:05:09 pm", "hh24:mi:ss AM", "14:05:09"},
    {"24-hour value with PM stays", "14:05:09 PM", "hh24:mi:ss AM", "14:05:09"},
    {"format text in any case", "2020-3-7", "YYYY-MM-DD", "2020-03-07"},
    {"the pattern decides: year first", "07-03-20 14:05", "dd-mm-yy hh24:mi", "2007-03-20 14:05"},
    {"ISODate stays", "ISODate(\"2020-03-07\")", "ISODate", "ISODate(\"2020-03-07\")"},
    {"value that does not fit", "not a date", "yyyy-mm-dd", "not a date"},
    {"auto detect keeps the value, trimmed", "  2020-3-7  ", "auto detect", "2020-3-7"},
    {"unknown format keeps the value", "2020-3-7", "", "2020-3-7"},
    {"yyyymm is not converted", "202003", "yyyymm", "202003"},
    {"empty stays empty", "", "yyyy-mm-dd", ""},
    {"spreadsheet date", "43831", "Excel Date", "2020-01-01"},
    {"spreadsheet time", "0.5", "Excel Time", "12:00:00"},
    {"spreadsheet date and time", "45123.25", "Excel DateTime", "2023-07-16 06:00:00"},
    {"spreadsheet number with fraction above one day", "1.75", "Excel DateTime", "1899-12-31 18:00:00"},
    {"spreadsheet non-number passes through", "abc", "Excel Date", "abc"},
    {"spreadsheet numbers are read with a point", "0,5", "Excel Time", "0,5"},
    {"spreadsheet format name is exact", "43831", "excel date", "43831"},
    {"detect per record: iso", "2020-3-7", "Detect Per Record", "2020-03-07"},
    {"detect per record: slashes", "3/7/2020", "detect per record", "2020-03-07"},
    {"detect per record: spreadsheet", "45123.25", "detect per record", "2023-07-16 06:00:00"},
    {"detect per record: undetectable", "hello", "detect per record", "hello"},
};

TEST(DateFormatParser, ConvertsEveryLayoutFamily) {
  // English names fixed at construction keep the results independent of the process's locale.
  TSqliteDateFormatParser parser(TDateLocaleNames::English());
  // One parser serves all rows, so its lookup memo and translation caches carry over from row to
  // row as in a table load.
  for (const ConvertCase& c : kEnglishCases) {
    EXPECT_EQ(parser.ConvertValue(c.value, c.format), c.expected) << c.name;
  }
}

TEST(DateFormatParser, ReusedBufferGivesTheSameResults) {
  TSqliteDateFormatParser parser(TDateLocaleNames::English());
  // The buffer starts with leftover text to show that ConvertValueTo clears it, including for the
  // empty-value row.
  std::string out = "left over";
  for (const ConvertCase& c : kEnglishCases) {
    parser.ConvertValueTo(c.value, c.format, out);
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

// Each case brings its own locale names, which a parser takes only at construction.
TEST(DateFormatParser, LocalMonthNamesAndDesignators) {
  const struct {
    const char* name;
    TDateLocaleNames names;
    const char* value;
    const char* format;
    const char* expected;
  } cases[] = {
      {"German abbreviation", GermanNames(), "07-Mär-20", "dd-mon-yy", "2020-03-07"},
      {"German full name", GermanNames(), "07 März 2020", "dd mon yyyy", "2020-03-07"},
      {"German full name without abbreviation inside", GermanNames(), "07 Dezember 2020", "dd mon yyyy",
       "2020-12-07"},
      {"German October", GermanNames(), "07 Okt 2020", "dd mon yyyy", "2020-10-07"},
      {"English still read in a German locale", GermanNames(), "07 Oct 2020", "dd mon yyyy", "2020-10-07"},
      {"French abbreviation with point", FrenchNames(), "07 févr. 2020", "dd mon yyyy", "2020-02-07"},
      {"French full name", FrenchNames(), "07 février 2020", "dd mon yyyy", "2020-02-07"},
      {"French August", FrenchNames(), "07 août 2020", "dd mon yyyy", "2020-08-07"},
      {"local afternoon designator", ChineseNames(), "10/05/2019 02:30:00 下午", "mm/dd/yyyy hh:mi:ss AM",
       "2019-10-05 14:30:00"},
      {"local morning designator at noon", ChineseNames(), "10/05/2019 12:30:00 上午", "mm/dd/yyyy hh:mi:ss AM",
       "2019-10-05 00:30:00"},
      {"empty local designators leave English ones working", GermanNames(), "10/05/2019 02:30:00 PM",
       "mm/dd/yyyy hh:mi:ss AM", "2019-10-05 14:30:00"},
  };
  for (const auto& c : cases) {
    // A fresh parser per case, so no flag cached under another locale carries over.
    TSqliteDateFormatParser parser(c.names);
    EXPECT_EQ(parser.ConvertValue(c.value, c.format), c.expected) << c.name;
  }
}

TEST(DateFormatParser, CachesRememberFormatsThatNeededTranslation) {
  TSqliteDateFormatParser parser(ChineseNames());
  const std::string format = "mm/dd/yyyy hh:mi:ss AM";
  // Nothing is cached before the first conversion.
  EXPECT_FALSE(parser.InAmPmCache(format));
  EXPECT_EQ(parser.ConvertValue("10/05/2019 02:30:00 PM", format), "2019-10-05 14:30:00");
  EXPECT_FALSE(parser.InAmPmCache(format)) << "English designators need no translation";
  // 下午 is this locale's PM string, so the value needs translation and the format gets its AM/PM
  // flag.
  EXPECT_EQ(parser.ConvertValue("10/05/2019 02:30:00 下午", format), "2019-10-05 14:30:00");
  EXPECT_TRUE(parser.InAmPmCache("MM/DD/YYYY HH:MI:SS AM")) << "caches compare without regard to case";
  // Once cached, later values are translated without testing them first.
  EXPECT_EQ(parser.ConvertValue("10/05/2019 03:30:00 下午", format), "2019-10-05 15:30:00");
  // After the reset the next value would be tested for local designators again.
  parser.ResetCaches();
  EXPECT_FALSE(parser.InAmPmCache(format));

  TSqliteDateFormatParser german(GermanNames());
  // "Mär" is known only from the German list, so converting it sets the month-name flag for this
  // format.
  EXPECT_EQ(german.ConvertValue("07-Mär-20", "dd-mon-yy"), "2020-03-07");
  EXPECT_TRUE(german.InMonthNameCache("dd-mon-yy"));
  german.DetectFormat("07-Mär-20");
  EXPECT_FALSE(german.InMonthNameCache("dd-mon-yy")) << "detection empties the caches";
}

// Serials at or past kMaxSerialExclusive raise EConvertError; the message prints the serial with
// %.15g, so 3000000 appears without exponent or decimals.
TEST(DateFormatParser, SpreadsheetSerialOutsideTheCalendarIsAnError) {
  TSqliteDateFormatParser parser(TDateLocaleNames::English());
  try {
    parser.ConvertValue("3000000", "Excel Date");
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'3000000' is not a valid date and time");
  }
  // 99999 is within range: 99999 - 25569 = 74430 days after 1970-01-01.
  EXPECT_EQ(parser.ConvertValue("99999", "Excel Date"), "2173-10-13");
}

TEST(DateFormatParser, BaseParserConvertsOnlySpreadsheetSerials) {
  // The base class marks no format native, so pattern layouts pass through while the spreadsheet
  // branch, which does not consult native_, still converts.
  TDateFormatParser parser(TDateLocaleNames::English());
  EXPECT_TRUE(parser.NativeFormats().Empty());
  EXPECT_EQ(parser.ConvertValue("3/7/2020", "mm/dd/yyyy"), "3/7/2020");
  EXPECT_EQ(parser.ConvertValue("43831", "Excel Date"), "2020-01-01");
}

TEST(DateFormatParser, CatalogueListsAndChoices) {
  TSqliteDateFormatParser parser(TDateLocaleNames::English());
  // Pins the catalogue: 88 formats here give 89 choices below.
  ASSERT_EQ(FormatCatalogue().size(), 88u);
  EXPECT_EQ(FormatCatalogue().front().Format, "dd/mon/yyyy:hh24:mi:ss TZR");
  EXPECT_EQ(FormatCatalogue()[13].Format, "yyyymmdd");
  // A raw string, so the pattern's backslashes compare literally.
  EXPECT_EQ(FormatCatalogue()[13].Pattern, R"(^(19|20)(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)");
  EXPECT_EQ(FormatCatalogue().back().Format, "Excel DateTime");

  const TStringList& choices = parser.FormatChoices();
  // One more than the catalogue, for the "Auto Detect" entry at index 0.
  ASSERT_EQ(choices.Count(), 89u);
  EXPECT_EQ(choices[0], "Auto Detect");
  EXPECT_EQ(choices[1], "dd/mon/yyyy:hh24:mi:ss TZR");
  // Choice i + 1 is catalogue entry i, so index 88 is the last format.
  EXPECT_EQ(choices[88], "Excel DateTime");

  // Native: everything but the spreadsheet layouts and yyyymm; ISODate included.
  EXPECT_EQ(parser.NativeFormats().Count(), 84u);
  // Native lookups ignore case; ISODate is native even though DialectConvert only copies its
  // values.
  EXPECT_TRUE(parser.IsNativeFormat("isodate"));
  // yyyymm is excluded by name in FillNativeFormats.
  EXPECT_FALSE(parser.IsNativeFormat("yyyymm"));
  // Spreadsheet layouts are excluded because their names contain "excel".
  EXPECT_FALSE(parser.IsNativeFormat("Excel Time"));
  // PatternOf finds the format in any letter case and returns the catalogue's pattern.
  EXPECT_EQ(parser.PatternOf("YYYY-MM"), R"(^(\d{4})-(1[0-2]|0[0-9])$)");
  EXPECT_EQ(parser.PatternOf("no such format"), "");
  EXPECT_EQ(parser.DefaultFormat(), "yyyy-mm-dd hh24:mi:ss");
}

TEST(DateFormatParser, TokenMapAndGroupPatterns) {
  EXPECT_EQ(TokenMap().size(), 14u);
  // TokenOf maps a group pattern to its token name; a group pattern with no token gives empty
  // text.
  EXPECT_EQ(TokenOf(R"(([^\d\s\-\\]*))"), "MONTH_W_REG");
  EXPECT_EQ(TokenOf(R"((\d{9}))"), "F9_REG");
  EXPECT_EQ(TokenOf("(19|20)"), "");
  // GroupPatterns lists the capturing groups of a pattern in order; catalogue entry 1 has six.
  std::vector<std::string> groups = GroupPatterns(FormatCatalogue()[1].Pattern);
  ASSERT_EQ(groups.size(), 6u);
  EXPECT_EQ(groups[0], R"(([^\d\s\-\\]*))");
  EXPECT_EQ(groups[5], R"(([^\d\s]*))");
  // Every catalogue pattern compiles, and its group list lines up with its captures.
  for (const TCompiledDateFormat& f : CompiledFormatCatalogue())
    EXPECT_EQ(static_cast<int>(f.Groups.size()), f.Regex->GroupCount()) << f.Format;
}

TEST(DateFormatParser, ParserOfAKindComesFromTheClassRegistry) {
  // Registration comes first because the lookup goes by the composed class name.
  RegisterDateFormatParserClasses();
  EXPECT_EQ(DateFormatParserClassName("Sqlite"), "USqliteDateFormatParser.TSqliteDateFormatParser");
  EXPECT_EQ(NewDateFormatParserOfKind("Sqlite")->ClassName(), "TSqliteDateFormatParser");
  EXPECT_EQ(NewDateFormatParserOfKind("Oracle")->ClassName(), "TOracleDateFormatParser");
  // An empty kind never touches the registry and yields the base parser.
  EXPECT_EQ(NewDateFormatParserOfKind("")->ClassName(), "TDateFormatParser");
  try {
    // No class is registered under this name, so ENotFound carries the composed name.
    NewDateFormatParserOfKind("Nope");
    FAIL() << "no error";
  } catch (const ENotFound& e) {
    EXPECT_STREQ(e.what(), "Can not find class type: UNopeDateFormatParser.TNopeDateFormatParser");
  }
}

}  // namespace
}  // namespace corvane
