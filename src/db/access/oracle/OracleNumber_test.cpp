// NUMBER wire form to exact text and back, checked against published byte
// vectors.
#include "db/access/oracle/OracleNumber.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/Errors.h"

namespace corvane {
namespace {

// One decoding case: Text is the exact string AppendOracleNumber must produce, or nullptr when
// that string is too long to spell out and Expected builds it instead.
struct TNumberCase {
  const char* Name;
  std::vector<uint8_t> Bytes;
  const char* Text;
};

// Byte vectors from go-ora's converter tests (github.com/sijms/go-ora,
// v3/converters/oracle_number_test.go), which record what an Oracle server
// sent for each SELECT; the last two are the examples of Oracle's own encoder
// quoted in our wire notes (-123.45 and 1e20).
const TNumberCase kCases[] = {
    {"zero", {128}, "0"},
    {"one", {193, 2}, "1"},
    {"ten", {193, 11}, "10"},
    {"hundred", {194, 2}, "100"},
    {"1e30", {208, 2}, "1000000000000000000000000000000"},
    {"0.1", {192, 11}, "0.1"},
    {"0.01", {192, 2}, "0.01"},
    {"0.001", {191, 11}, "0.001"},
    {"0.000001", {190, 2}, "0.000001"},
    {"1e125", {255, 11}, nullptr},  // long texts: see Expected()
    {"1e-125", {130, 11}, nullptr},
    {"-1e125", {0, 91, 102}, nullptr},
    {"-1e-125", {125, 91, 102}, nullptr},
    {"1.23456789e15", {200, 13, 35, 57, 79, 91}, "1234567890000000"},
    {"1.23456789e-15", {185, 13, 35, 57, 79, 91}, "0.00000000000000123456789"},
    {"1.234", {193, 2, 24, 41}, "1.234"},
    {"12.34", {193, 13, 35}, "12.34"},
    {"123.4", {194, 2, 24, 41}, "123.4"},
    {"0.01234", {192, 2, 24, 41}, "0.01234"},
    {"-1.234", {62, 100, 78, 61, 102}, "-1.234"},
    {"-12.34", {62, 89, 67, 102}, "-12.34"},
    {"-1234", {61, 89, 67, 102}, "-1234"},
    {"-12340000", {59, 89, 67, 102}, "-12340000"},
    {"-0.98765", {63, 3, 25, 51, 102}, "-0.98765"},
    {"-0.00000098765", {66, 3, 25, 51, 102}, "-0.00000098765"},
    {"pi", {193, 4, 15, 16, 93, 66, 36, 90, 80, 33, 39, 47, 27, 44, 39, 33, 80, 51, 29, 85, 21},
     "3.1415926535897932384626433832795028842"},
    {"1/3", {192, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34},
     "0.3333333333333333333333333333333333333333"},
    {"-1/3", {63, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68},
     "-0.3333333333333333333333333333333333333333"},
    {"int64 max", {202, 10, 23, 34, 73, 4, 69, 55, 78, 59, 8}, "9223372036854775807"},
    {"int64 min", {53, 92, 79, 68, 29, 98, 33, 47, 24, 43, 93, 102}, "-9223372036854775808"},
    {"9999999999999.999", {199, 10, 100, 100, 100, 100, 100, 100, 100, 91}, "9999999999999.999"},
    {"99999999999999.998", {199, 100, 100, 100, 100, 100, 100, 100, 100, 81}, "99999999999999.998"},
    {"9.9", {193, 10, 91}, "9.9"},
    {"18446744073709550615", {202, 19, 45, 68, 45, 8, 38, 10, 56, 7, 16}, "18446744073709550615"},
    {"infinity", {255, 101}, "~"},
    {"notes: -123.45", {0x3D, 0x64, 0x4E, 0x38, 0x66}, "-123.45"},
    {"notes: 1e20", {0xCB, 0x02}, "100000000000000000000"},
};

// Builds the long texts for the four nullptr cases by name; a nullptr Text reaching the final line
// would be undefined behaviour for the std::string constructor, so every nullptr case needs a
// branch here.
std::string Expected(const TNumberCase& c) {
  const std::string name = c.Name;
  if (name == "1e125") return "1" + std::string(125, '0');
  if (name == "-1e125") return "-1" + std::string(125, '0');
  if (name == "1e-125") return "0." + std::string(124, '0') + "1";
  if (name == "-1e-125") return "-0." + std::string(124, '0') + "1";
  return c.Text;
}

// Each case goes through AppendOracleNumber and hence OracleNumberToText; the streamed name
// identifies the failing row of kCases.
TEST(OracleNumber, DecodesPublishedVectorsExactly) {
  for (const auto& c : kCases) {
    std::string text;
    AppendOracleNumber(c.Bytes.data(), c.Bytes.size(), text);
    EXPECT_EQ(text, Expected(c)) << c.Name;
  }
}

// Round trip: each expected text must encode to exactly the listed bytes, including the trailing
// 102 on negatives with fewer than 20 digit groups. Infinity is skipped because "~" stops the
// digit loop with seenDigit false, so EncodeOracleNumber returns false.
TEST(OracleNumber, EncodesBackToTheSameBytes) {
  for (const auto& c : kCases) {
    if (std::string(c.Name) == "infinity") continue;
    std::string bytes;
    ASSERT_TRUE(EncodeOracleNumber(Expected(c), &bytes)) << c.Name;
    EXPECT_EQ(bytes, std::string(c.Bytes.begin(), c.Bytes.end())) << c.Name;
  }
}

// These spellings are checked by encoding and then decoding, so each is compared with what
// OracleNumberToText prints rather than with bytes.
TEST(OracleNumber, EncodesOtherSpellings) {
  struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {" 42 ", "42"},       {"+0.50", "0.5"},     {"-0", "0"},          {"1e20", "100000000000000000000"},
      {"1.5E-3", "0.0015"}, {".25", "0.25"},      {"007", "7"},         {"-1.0e2", "-100"},
      {"12345678901234567890123456789012345678901234", "12345678901234567890123456789012345678900000"},
      {"0.99999999999999999999999999999999999999999", "1"},
  };
  // The 44-digit input is cut to 40 significant digits. Digit 41 is '1', so nothing rounds, and
  // the point stays after digit 44, which prints four zeros. The input with 41 nines rounds up
  // through all 40 kept digits. The carry inserts "01" and adds 2 to point, and the zero pairs are
  // stripped, leaving one group at exponent 0, which prints as 1.
  for (const auto& c : cases) {
    std::string bytes, text;
    ASSERT_TRUE(EncodeOracleNumber(c.In, &bytes)) << c.In;
    AppendOracleNumber(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), text);
    EXPECT_EQ(text, c.Out) << c.In;
  }
  std::string bytes;
  // The rejections, in order: "" is empty after trimming, "abc" has no digit, "1.2.3" stops at a
  // second point that is not 'e', "1e" has no exponent digits, "--1" stops at the second sign
  // before any digit, and "1e999" gives point 1000 and exponent 499, above 62.
  for (const char* bad : {"", "abc", "1.2.3", "1e", "--1", "1e999"}) EXPECT_FALSE(EncodeOracleNumber(bad, &bytes)) << bad;
}

// The negative path allows a magnitude up to 2^63, so INT64_MIN fits. A value with a digit group
// below 100^0 (Exponent < Count - 1) is refused as a fraction. The last value exceeds INT64_MAX
// and is refused.
TEST(OracleNumber, ReadsIntegersWithinInt64) {
  int64_t v = 0;
  const uint8_t max[] = {202, 10, 23, 34, 73, 4, 69, 55, 78, 59, 8};
  ASSERT_TRUE(OracleNumberToInt64(max, sizeof max, &v));
  EXPECT_EQ(v, INT64_MAX);
  const uint8_t min[] = {53, 92, 79, 68, 29, 98, 33, 47, 24, 43, 93, 102};
  ASSERT_TRUE(OracleNumberToInt64(min, sizeof min, &v));
  EXPECT_EQ(v, INT64_MIN);
  const uint8_t hundred[] = {194, 2};
  ASSERT_TRUE(OracleNumberToInt64(hundred, sizeof hundred, &v));
  EXPECT_EQ(v, 100);
  const uint8_t fraction[] = {193, 2, 24, 41};
  EXPECT_FALSE(OracleNumberToInt64(fraction, sizeof fraction, &v));
  const uint8_t tooBig[] = {202, 19, 45, 68, 45, 8, 38, 10, 56, 7, 16};
  EXPECT_FALSE(OracleNumberToInt64(tooBig, sizeof tooBig, &v));
}

// A digit byte of 0 on a positive number gives digit -1, which Decode rejects. A length of 0 is
// rejected before any byte is read, so the same array serves both checks.
TEST(OracleNumber, RejectsMalformedBytes) {
  const uint8_t badDigit[] = {193, 0};
  std::string text;
  EXPECT_THROW(AppendOracleNumber(badDigit, sizeof badDigit, text), EDatabaseError);
  EXPECT_THROW(AppendOracleNumber(badDigit, 0, text), EDatabaseError);
}

}  // namespace
}  // namespace corvane
