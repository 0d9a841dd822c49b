// ctest-label: dates
// Layout detection of single values and of sample columns, and the field
// map's format suggestion.
#include "dataflow/DateFormatDetector.h"

#include <gtest/gtest.h>

#include "dataflow/DateFormatMatcher.h"
#include "dataflow/DateFormatParser.h"
#include "dataflow/TableStruct.h"

namespace corvane {
namespace {

// Each case shows catalogue order deciding between layouts that fit the same value, and
// normalisation through trimming, quote removal and upper-casing.
TEST(DateFormatDetector, FirstMatchingEntryWins) {
  const struct {
    const char* value;
    const char* expected;
  } cases[] = {
      {"01/02/2020", "mm/dd/yyyy"},  // also fits dd/mm/yyyy, which comes later
      {"13/02/2020", "dd/mm/yyyy"},
      {"2020-01-05", "yyyy-mm-dd"},
      {"\"2020-01-05\"", "yyyy-mm-dd"},
      {"'2020-01-05'", "yyyy-mm-dd"},
      {"  2020-01-05  ", "yyyy-mm-dd"},
      {"2020-01-05 10:11:12", "yyyy-mm-dd hh24:mi:ss"},
      {"2020-01-05T10:11:12.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ"},
      {"20200105", "yyyymmdd"},
      {"200105", "yymmdd"},
      {"45123.25", "Excel DateTime"},
      {"0.75", "Excel Time"},
      {"12345", "Excel Date"},
      {"07-mar-20", "dd-mon-yy"},  // values are upper-cased before matching
      {"isodate(\"2020-01-05\")", "ISODate"},
      {"10/05/2019 02:30:00 pm", "mm/dd/yyyy hh:mi:ss AM"},
      {"hello", "Cannot Detect"},
      {"", "Cannot Detect"},
  };
  // One detector serves all cases; each DetectFormat call overwrites the working text left by the
  // call before it.
  TDateFormatDetector detector;
  for (const auto& c : cases) EXPECT_EQ(detector.DetectFormat(c.value), c.expected) << c.value;
}

// The lenient and strict columns hold the results for the same samples. Lenient skips empty texts
// and "N/A" in any case, and falls back to "yyyy-mm-dd hh24:mi:ss". Strict gives "Cannot Detect"
// when a usable sample does not match, and "CANNOT DETECT" when no sample has a value.
TEST(DateFormatDetector, SampleColumns) {
  TSqliteDateFormatParser parser(TDateLocaleNames::English());
  const struct {
    const char* name;
    TSampleRows samples;
    int column;
    const char* lenient;
    const char* strict;
  } cases[] = {
      {"empty and N/A are skipped", {{"x", "2020-01-05"}, {"x", ""}, {"x", "N/A"}}, 1, "yyyy-mm-dd",
       "Cannot Detect"},
      {"the last usable sample decides", {{"2020-01-05"}, {"05/01/2020"}}, 0, "mm/dd/yyyy", "mm/dd/yyyy"},
      {"an undetectable last sample falls back", {{"2020-01-05"}, {"junk"}}, 0, "yyyy-mm-dd hh24:mi:ss",
       "Cannot Detect"},
      {"plain words", {{"apple"}, {"pear"}}, 0, "yyyy-mm-dd hh24:mi:ss", "Cannot Detect"},
      {"no value at all", {{""}, {""}}, 0, "yyyy-mm-dd hh24:mi:ss", "CANNOT DETECT"},
      {"n/a in any case is skipped only when lenient", {{"2020-01-05"}, {"n/a"}}, 0, "yyyy-mm-dd",
       "Cannot Detect"},
      {"column beyond the first row", {{"2020-01-05"}}, 3, "yyyy-mm-dd hh24:mi:ss", "CANNOT DETECT"},
      {"no rows", {}, 0, "yyyy-mm-dd hh24:mi:ss", "CANNOT DETECT"},
      {"short later rows are skipped", {{"a", "2020-01-05"}, {"b"}}, 1, "yyyy-mm-dd", "yyyy-mm-dd"},
  };
  // The column argument indexes into each sample row; rows too short to reach it count as having
  // no value.
  for (const auto& c : cases) {
    EXPECT_EQ(parser.DetectFromSamples(c.samples, c.column), c.lenient) << c.name;
    EXPECT_EQ(parser.DetectFromSamplesStrict(c.samples, c.column), c.strict) << c.name;
  }
}

TEST(DateFormatMatcher, SuggestsOnlyForDateColumnsOfATable) {
  RegisterDateFormatParserClasses();
  TTableStruct table;
  table.SetDBType("Sqlite");
  table.FieldDataTypes.Set("Born", ftDateTime);
  table.FieldDataTypes.Set("Name", ftString);
  // Sample column 1 holds the "Born" values; "12/24/2019" fits only mm/dd/yyyy.
  const TSampleRows samples = {{"Ann", "3/7/2020"}, {"Bob", "12/24/2019"}};

  TTableDateFormatMatcher matcher(&table);
  // The last argument pair is the sample column index and the sample rows, so the field name and
  // the sample column are given separately.
  EXPECT_EQ(SuggestFormat(matcher, "Born", 1, samples), "mm/dd/yyyy");
  // The field name lookup ignores case.
  EXPECT_EQ(SuggestFormat(matcher, "born", 1, samples), "mm/dd/yyyy");
  // "Name" is a string field, so no format is suggested for it.
  EXPECT_EQ(SuggestFormat(matcher, "Name", 0, samples), "");
  EXPECT_EQ(matcher.Parser(), &table.DateFormatParser());
  // 89 is one more than the 88 catalogue entries.
  EXPECT_EQ(matcher.FormatChoices().Count(), 89u);

  // A plain matcher never suggests, and without a parser offers no choices.
  TSqliteDateFormatParser parser(TDateLocaleNames::English());
  TDateFormatMatcher plain(&parser);
  // The plain matcher still detects from samples but never turns that into a suggestion.
  EXPECT_EQ(SuggestFormat(plain, "Born", 1, samples), "");
  EXPECT_EQ(plain.DetectFromSamples(samples, 1), "mm/dd/yyyy");
  // A default-constructed matcher has no parser and so offers an empty choice list.
  EXPECT_TRUE(TDateFormatMatcher().FormatChoices().Empty());
}

}  // namespace
}  // namespace corvane
