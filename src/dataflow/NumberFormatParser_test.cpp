// ctest-label: dates
// Number texts: classification and normalisation for binding ("DB") and for
// statement literals ("SQL"), under a point and a comma decimal separator.
#include "dataflow/NumberFormatParser.h"

#include <gtest/gtest.h>

#include "app/Errors.h"

namespace corvane {
namespace {

// The value Convert returns in place of an EConvertError, so the tables can expect a failure as an
// ordinary result.
constexpr const char* kError = "<error>";

struct NumberCase {
  const char* text;
  TNumberFormat format;
  const char* db;   // DB mode result, or kError
  const char* sql;  // SQL mode result, or kError
};

// Goes through the string-mode overload, so the tables also test how it recognises "DB".
std::string Convert(const TNumberFormatParser& parser, const char* text, TNumberFormat format, const char* mode) {
  try {
    return parser.ConvertNumber(text, format, std::string_view(mode));
  } catch (const EConvertError&) {
    return kError;
  }
}

// Each case is first detected with a parser fixed to the given separator. It is then converted in
// both modes using the detected format, not the table's, so a wrong detection usually fails all
// three checks.
void RunTable(char separator, const std::vector<NumberCase>& cases) {
  TNumberFormatParser parser(separator);
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(std::string("separator '") + separator + "', text " + c.text);
    TNumberFormat detected = parser.DetectNumberFormat(c.text);
    EXPECT_EQ(NumberFormatName(detected), NumberFormatName(c.format));
    EXPECT_EQ(Convert(parser, c.text, detected, "DB"), c.db);
    EXPECT_EQ(Convert(parser, c.text, detected, "SQL"), c.sql);
  }
}

// With '.', a comma followed by three digits is grouping, lowercase hex stays normal and fails in
// SQL mode, and the wrapper, dollar and quoted forms are unwrapped.
TEST(NumberFormatParser, EdgeCasesWithPointSeparator) {
  RunTable('.', {
                    {"1.234,56", nfNethedland, "1234.56", "1234.56"},
                    {"0,125", nfNethedland, "0.125", "0.125"},
                    {"1,234", nfNormal, "1234", "1234"},
                    {"1,234,567", nfNormal, "1234567", "1234567"},
                    {"1,5", nfNethedland, "1.5", "1.5"},
                    {"-1,5", nfNethedland, "-1.5", "-1.5"},
                    {"123-", nfNethedland, "-123", "-123"},
                    {"12,", nfNormal, "12", "12"},
                    {"12.5", nfNormal, "12.5", "12.5"},
                    {"FF", nfHex, "255", "255"},
                    {"1E5", nfHex, "485", "485"},
                    {"ff", nfNormal, "ff", kError},
                    {"FFFFFFFFFFFFFFFFFF", nfHex, kError, kError},
                    {"Yes", nfBoolean, "1", "1"},
                    {"no", nfBoolean, "0", "0"},
                    {" TRUE ", nfBoolean, "1", "1"},
                    {"是", nfBoolean, "1", "1"},
                    {"否", nfBoolean, "0", "0"},
                    {"US$12.50", nfDollar, "12.50", "12.50"},
                    {"$ 3", nfDollar, "3", "3"},
                    {"$1,234", nfDollar, "1234", "1234"},
                    {"NumberInt(5)", nfNumberInt, "5", "5"},
                    {"NumberLong(123)", nfNumberLong, "123", "123"},
                    {"'42'", nfNormal, "42", "42"},
                    {"\"7\"", nfNormal, "7", "7"},
                    {"1e-3", nfNormal, "1e-3", "1e-3"},
                    {"1);drop table t", nfNormal, "1);drop table t", kError},
                });
}

// With ',', DB results keep comma decimals while SQL results always use a point: "1,234" is one
// and a fraction here, "1.234" in SQL.
TEST(NumberFormatParser, EdgeCasesWithCommaSeparator) {
  RunTable(',', {
                    {"1.234,56", nfNethedland, "1234,56", "1234.56"},
                    {"0,125", nfNethedland, "0,125", "0.125"},
                    {"1,234", nfNethedland, "1,234", "1.234"},
                    {"1,234,567", nfNormal, "1,234,567", "1234567"},
                    {"1,5", nfNethedland, "1,5", "1.5"},
                    {"-1,5", nfNethedland, "-1,5", "-1.5"},
                    {"123-", nfNethedland, "-123", "-123"},
                    {"12.5", nfNormal, "12,5", "12.5"},
                    {"FF", nfHex, "255", "255"},
                    {"Yes", nfBoolean, "1", "1"},
                    {"US$12.50", nfDollar, "12,50", "12.50"},
                    {"$ 3", nfDollar, "3", "3"},
                    {"NumberLong(123)", nfNumberLong, "123", "123"},
                    {"'42'", nfNormal, "42", "42"},
                });
}

// A separator other than ' ', ',' or '.' replaces the point only in DB mode.
TEST(NumberFormatParser, OtherSeparatorsReplaceThePoint) {
  TNumberFormatParser parser('\'');
  EXPECT_EQ(parser.ConvertNumber("12.5", nfNormal, TNumberMode::DB), "12'5");
  EXPECT_EQ(parser.ConvertNumber("12.5", nfNormal, TNumberMode::SQL), "12.5");
  EXPECT_EQ(parser.ConvertNumber("12.5", nfNormal, "sql"), "12.5") << "any mode but DB is SQL";
}

// Each column's first value fills the cache, and ResolveFormat returns true only then. Later
// values that do not fit are detected on their own, and the cache keeps the first format, as
// cachedAfter checks.
TEST(NumberFormatParser, ColumnCacheDetectsMisfittingValuesOnTheirOwn) {
  TNumberFormatParser parser('.');
  const struct {
    const char* name;
    std::vector<const char*> values;
    std::vector<const char*> expected;
    TNumberFormat cachedAfter;
  } cases[] = {
      {"dollar column, later plain", {"$5", "7", "$8"}, {"5", "7", "8"}, nfDollar},
      {"wrapper column, later plain", {"NumberInt(5)", "6"}, {"5", "6"}, nfNumberInt},
      {"boolean column, later digits", {"true", "1", "no"}, {"1", "1", "0"}, nfBoolean},
      {"hex column keeps hex digits", {"FF", "10", "x"}, {"255", "16", kError}, nfHex},
      {"plain column stays plain", {"7", "1,234"}, {"7", "1234"}, nfNormal},
      {"comma column stays comma", {"1,5", "2"}, {"1.5", "2"}, nfNethedland},
  };
  // In the hex column, "10" fits because it is all hex digits and converts to 16. "x" does not
  // fit, is detected as nfNormal and fails the SQL literal check.
  for (const auto& c : cases) {
    TNumberFormat cached = nfUndefined;
    for (size_t i = 0; i < c.values.size(); ++i) {
      TNumberFormat use;
      bool detected = parser.ResolveFormat(c.values[i], cached, &use);
      EXPECT_EQ(detected, i == 0) << c.name;
      std::string out;
      try {
        out = parser.ConvertNumber(c.values[i], use, TNumberMode::SQL);
      } catch (const EConvertError&) {
        out = kError;
      }
      EXPECT_EQ(out, c.expected[i]) << c.name << " value " << c.values[i];
    }
    EXPECT_EQ(cached, c.cachedAfter) << c.name;
  }
}

// The override is process-wide; resetting it to nullopt returns later tests to the environment's
// separator.
TEST(NumberFormatParser, SeparatorIsInjectable) {
  SetSystemDecimalSeparator(',');
  EXPECT_EQ(TNumberFormatParser().DecimalSeparator(), ',');
  SetSystemDecimalSeparator('.');
  EXPECT_EQ(TNumberFormatParser().DecimalSeparator(), '.');
  SetSystemDecimalSeparator(std::nullopt);
  EXPECT_EQ(NumberFormatName(nfNethedland), "nfNethedland");
  EXPECT_EQ(NumberFormatName(nfUndefined), "nfUndefined");
}

}  // namespace
}  // namespace corvane
