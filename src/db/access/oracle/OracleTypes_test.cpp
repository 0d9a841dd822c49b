// Value decoders (dates, time zones with offsets and regions, intervals,
// binary floating point, national text, row ids) and the TTC codec they sit
// on, from hand-built wire bytes.
#include "db/access/oracle/OracleTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "app/Errors.h"
#include "db/access/oracle/OracleBuffer.h"
#include "db/access/oracle/OracleTimeZone.h"

namespace corvane {
namespace {

using TBytes = std::vector<uint8_t>;

std::string DateText(const TBytes& b, std::string* region = nullptr) {
  TDateTimeValue v;
  std::string_view r;
  DecodeOracleDateTime(b.data(), b.size(), &v, &r);
  if (region) *region = std::string(r);
  return FormatDateTime(v);
}

// 2024-07-01 10:00:00 UTC (and other instants) with zone bytes appended.
TBytes Stamp(int year, int month, int day, int hour, int minute, uint32_t nanos, uint8_t tz1, uint8_t tz2) {
  // Every call hands the decoder a region slot, so the region path runs for each case, but the
  // name is copied out only when the caller asks for it; FormatDateTime shows the zone offset only
  // when the value has one.
  return {uint8_t(year / 100 + 100), uint8_t(year % 100 + 100), uint8_t(month), uint8_t(day), uint8_t(hour + 1),
          uint8_t(minute + 1), 1, uint8_t(nanos >> 24), uint8_t(nanos >> 16), uint8_t(nanos >> 8), uint8_t(nanos),
          tz1, tz2};
}

// Region id as the server packs it into the two zone bytes.
std::pair<uint8_t, uint8_t> Region(int id) { return {uint8_t(0x80 | id >> 6), uint8_t((id & 0x3F) << 2)}; }

// Offset zone bytes are hour plus 20 and minute plus 60, and the stored time is UTC, so 05:00 UTC
// with 25, 90 prints as 10:30 +05:30.
TEST(OracleTypes, DatesAndTimestamps) {
  const struct {
    const char* Name;
    TBytes Bytes;
    const char* Text;
  } cases[] = {
      {"date", {120, 124, 2, 29, 14, 46, 11}, "2024-02-29 13:45:10"},
      {"midnight of year 1", {100, 101, 1, 1, 1, 1, 1}, "0001-01-01 00:00:00"},
      {"last second of 9999", {199, 199, 12, 31, 24, 60, 60}, "9999-12-31 23:59:59"},
      {"timestamp with nanoseconds", {120, 124, 2, 29, 14, 46, 11, 0x07, 0x5B, 0xCD, 0x15}, "2024-02-29 13:45:10.123456789"},
      {"offset +05:30, stored as UTC", Stamp(2024, 1, 15, 5, 0, 0, 20 + 5, 60 + 30), "2024-01-15 10:30:00 +05:30"},
      {"offset -08:00", Stamp(2024, 7, 1, 20, 0, 0, 20 - 8, 60), "2024-07-01 12:00:00 -08:00"},
      {"offset -03:30 crossing midnight", Stamp(2024, 1, 1, 2, 0, 0, 20 - 3, 60 - 30), "2023-12-31 22:30:00 -03:30"},
      {"zone bytes of zero mean no zone", Stamp(2024, 7, 1, 10, 0, 0, 0, 0), "2024-07-01 10:00:00"},
  };
  // In the -03:30 case, 02:00 UTC on 1 January minus three and a half hours rolls back across both
  // the day and the year to 22:30 on 31 December.
  for (const auto& c : cases) EXPECT_EQ(DateText(c.Bytes), c.Text) << c.Name;
  // Month 13 is out of range, so the decode must throw rather than normalise the value.
  const TBytes badMonth = {120, 124, 13, 1, 1, 1, 1};
  EXPECT_THROW(DateText(badMonth), EDatabaseError);
  // Three bytes is shorter than the seven of a DATE.
  const TBytes shortDate = {120, 124, 1};
  EXPECT_THROW(DateText(shortDate), EDatabaseError);
}

TEST(OracleTypes, TimeZoneRegions) {
  // An id missing from the table gives an empty name, not an exception.
  EXPECT_EQ(OracleTimeZoneName(382), "Europe/Paris");
  EXPECT_EQ(OracleTimeZoneName(100), "America/New_York");
  EXPECT_EQ(OracleTimeZoneName(99999), "");
  const struct {
    const char* Name;
    int Region;
    int Year, Month, Day, Hour, Minute;  // UTC
    const char* Text;
  } cases[] = {
      {"Paris in summer", 382, 2024, 7, 1, 10, 0, "2024-07-01 12:00:00 +02:00"},
      {"Paris in winter", 382, 2024, 1, 15, 10, 0, "2024-01-15 11:00:00 +01:00"},
      {"Paris after the listed transitions", 382, 2100, 7, 1, 10, 0, "2100-07-01 12:00:00 +02:00"},
      {"New York just before DST", 100, 2024, 3, 10, 6, 59, "2024-03-10 01:59:00 -05:00"},
      {"New York at DST", 100, 2024, 3, 10, 7, 0, "2024-03-10 03:00:00 -04:00"},
      {"Sydney in January", 352, 2024, 1, 15, 0, 0, "2024-01-15 11:00:00 +11:00"},
      {"Sydney in July", 352, 2024, 7, 15, 0, 0, "2024-07-15 10:00:00 +10:00"},
      {"Kolkata", 772, 2024, 7, 1, 10, 0, "2024-07-01 15:30:00 +05:30"},
      {"EST5EDT as a further name of New York", 1124, 2024, 1, 15, 12, 0, "2024-01-15 07:00:00 -05:00"},
      {"PST8PDT in summer", 1127, 2024, 7, 1, 12, 0, "2024-07-01 05:00:00 -07:00"},
      {"Chatham, 45 minutes past the hour", 472, 2024, 1, 1, 0, 0, "2024-01-01 13:45:00 +13:45"},
  };
  // The offset comes from the region at the UTC instant, so daylight saving moves it: New York at
  // 06:59 UTC is 01:59 -05:00, and one minute later it is 03:00 -04:00.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Region packs the id as a high bit plus the id's upper bits in the first byte and its low six
    // bits shifted left by two in the second; 382 becomes 0x85, 0xF8.
    const auto [b11, b12] = Region(c.Region);
    std::string region;
    EXPECT_EQ(DateText(Stamp(c.Year, c.Month, c.Day, c.Hour, c.Minute, 0, b11, b12), &region), c.Text);
    EXPECT_EQ(region, OracleTimeZoneName(c.Region));
  }
  // An id that is not in the table is a clear error, not a wrong time.
  const auto [b11, b12] = Region(8000);
  // FAIL is reached only if the decode returns, so the test needs an exception whose text carries
  // the id.
  try {
    DateText(Stamp(2024, 7, 1, 10, 0, 0, b11, b12));
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("region id 8000 is not known"), std::string::npos) << e.what();
  }
  // A name Oracle still lists but the system's time zone database dropped.
  const auto [r11, r12] = Region(289);
  // The error text has to name both the zone and its id, so the missing entry can be traced.
  try {
    DateText(Stamp(2024, 7, 1, 10, 0, 0, r11, r12));
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("Asia/Riyadh87 (id 289)"), std::string::npos) << e.what();
  }
}

// Year-month bytes hold years as a big-endian count biased by 2^31, then months plus 60: -1 years
// is 0x7FFFFFFF and -6 months is 54.
TEST(OracleTypes, Intervals) {
  const struct {
    TOracleIntervalYM Value;
    TBytes Bytes;
    const char* Text;
  } ym[] = {
      {{12, 3}, {0x80, 0, 0, 12, 63}, "+12-03"},
      {{-1, -6}, {0x7F, 0xFF, 0xFF, 0xFF, 54}, "-01-06"},
      {{0, 0}, {0x80, 0, 0, 0, 60}, "+00-00"},
      {{123, 11}, {0x80, 0, 0, 123, 71}, "+123-11"},
  };
  // Each case checks three directions: bytes to text, value to bytes, and text back to a value.
  for (const auto& c : ym) {
    TOracleIntervalYM v;
    DecodeOracleIntervalYM(c.Bytes.data(), c.Bytes.size(), &v);
    std::string text;
    AppendOracleIntervalYM(v, text);
    EXPECT_EQ(text, c.Text);
    EXPECT_EQ(EncodeOracleIntervalYM(c.Value), std::string(c.Bytes.begin(), c.Bytes.end())) << c.Text;
    TOracleIntervalYM parsed;
    ASSERT_TRUE(ParseOracleIntervalYM(c.Text, &parsed)) << c.Text;
    EXPECT_EQ(parsed.Years, c.Value.Years);
    EXPECT_EQ(parsed.Months, c.Value.Months);
  }
  // Day-second bytes bias days and nanoseconds by 2^31 and add 60 to hours, minutes and seconds:
  // 789000000 nanoseconds becomes 0xAF072F40 and 4 hours becomes 0x40.
  const struct {
    TOracleIntervalDS Value;
    const char* Text;
  } ds[] = {
      {{3, 4, 5, 6, 789000000}, "+3 04:05:06.789000000"},
      {{0, 0, 0, -1, -500000000}, "-0 00:00:01.500000000"},
      {{999, 23, 59, 59, 0}, "+999 23:59:59.000000000"},
  };
  // Encode, decode, format, parse and encode again must end on the same bytes. A negative interval
  // under a day prints as "-0", because the sign is carried by every field.
  for (const auto& c : ds) {
    const std::string bytes = EncodeOracleIntervalDS(c.Value);
    TOracleIntervalDS v;
    DecodeOracleIntervalDS(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &v);
    std::string text;
    AppendOracleIntervalDS(v, text);
    EXPECT_EQ(text, c.Text);
    TOracleIntervalDS parsed;
    ASSERT_TRUE(ParseOracleIntervalDS(c.Text, &parsed)) << c.Text;
    EXPECT_EQ(EncodeOracleIntervalDS(parsed), bytes) << c.Text;
  }
  // Days, +60 offsets and the nanosecond field laid out as the server sends them.
  EXPECT_EQ(EncodeOracleIntervalDS({3, 4, 5, 6, 789000000}),
            std::string("\x80\x00\x00\x03\x40\x41\x42\xAF\x07\x2F\x40", 11));
  // Rejected texts: missing seconds and sign, hour 24, ten fraction digits, and no number at all.
  TOracleIntervalDS bad;
  for (const char* text : {"3 04:05", "+1 24:00:00", "+1 01:02:03.1234567890", "x"})
    EXPECT_FALSE(ParseOracleIntervalDS(text, &bad)) << text;
}

TEST(OracleTypes, BinaryFloatingPoint) {
  // Positive values carry the sign bit set; negative values are inverted.
  EXPECT_EQ(EncodeOracleBinaryDouble(1.5), std::string("\xBF\xF8\0\0\0\0\0\0", 8));
  // -2.25f is 0xC0100000 in IEEE form, and inverting every bit gives 3F EF FF FF. Positive 1.5
  // only has its sign bit flipped, from 0x3F to 0xBF.
  EXPECT_EQ(EncodeOracleBinaryFloat(-2.25f), std::string("\x3F\xEF\xFF\xFF", 4));
  // The round trips cover zero, a denormal-range value, the largest magnitude and both infinities,
  // and the comparison is exact.
  for (double d : {0.0, 1.5, -0.25, 1e-300, -1.7976931348623157e308, double(INFINITY), -double(INFINITY)}) {
    const std::string b = EncodeOracleBinaryDouble(d);
    EXPECT_EQ(DecodeOracleBinaryDouble(reinterpret_cast<const uint8_t*>(b.data()), b.size()), d);
  }
  for (float f : {0.1f, -3.4028235e38f, 1.5f}) {
    const std::string b = EncodeOracleBinaryFloat(f);
    EXPECT_EQ(DecodeOracleBinaryFloat(reinterpret_cast<const uint8_t*>(b.data()), b.size()), f);
  }
  // Only 4 bytes are a BINARY_FLOAT, so 3 bytes must throw.
  const uint8_t three[3] = {1, 2, 3};
  EXPECT_THROW(DecodeOracleBinaryFloat(three, 3), EDatabaseError);
}

TEST(OracleTypes, NationalTextHexAndRowIds) {
  // There are twelve code points, and eleven of them take one UTF-16 unit each; the emoji needs
  // two, so 11*2 + 4 = 26 bytes.
  const std::string text = "Grüße, 日本語 😀";
  const std::string utf16 = Utf8ToUtf16Be(text);
  EXPECT_EQ(utf16.size(), 2u * 12 + 2);  // the emoji takes a surrogate pair
  std::string back;
  AppendUtf16BeAsUtf8(reinterpret_cast<const uint8_t*>(utf16.data()), utf16.size(), back);
  EXPECT_EQ(back, text);
  // The unpaired high surrogate becomes U+FFFD (EF BF BD in UTF-8), while the 'A' after it is
  // still kept.
  const uint8_t lone[] = {0xD8, 0x3D, 0x00, 0x41};  // high surrogate, then 'A'
  back.clear();
  AppendUtf16BeAsUtf8(lone, sizeof lone, back);
  EXPECT_EQ(back, "\xEF\xBF\xBD" "A");

  // Upper-case digits, and a leading zero is kept for each byte.
  const uint8_t raw[] = {0x0A, 0xFF, 0x00};
  std::string hex;
  AppendHex(raw, sizeof raw, hex);
  EXPECT_EQ(hex, "0AFF00");

  // The row id parts are written in base-64 digits as 6, 3, 6 and 3 characters: 73196 = 17*4096 +
  // 55*64 + 44 gives "AAAR3s", and 151 = 2*64 + 23 gives "AAAACX".
  std::string rowid;
  AppendOracleRowid(73196, 4, 151, 0, rowid);
  EXPECT_EQ(rowid, "AAAR3sAAEAAAACXAAA");
  // After the type byte 1 come 4 bytes of rba (0x00011DEC = 73196), 2 of partition, 4 of block
  // (0x97 = 151) and 2 of slot, so the text matches the physical row id above.
  const uint8_t physical[] = {1, 0, 1, 0x1D, 0xEC, 0, 4, 0, 0, 0, 0x97, 0, 0};
  std::string urowid;
  AppendOracleUrowid(physical, sizeof physical, urowid);
  EXPECT_EQ(urowid, "AAAR3sAAEAAAACXAAA");
  // Base-64 of "abcd" is written without '=' padding after the '*'.
  const uint8_t logical[] = {2, 'a', 'b', 'c', 'd'};
  urowid.clear();
  AppendOracleUrowid(logical, sizeof logical, urowid);
  EXPECT_EQ(urowid, "*YWJjZA");
}

// Hands out prepared payloads one at a time, as packets would arrive.
class TScriptedSource : public TOracleByteSource {
 public:
  explicit TScriptedSource(std::deque<std::string> payloads) : payloads_(std::move(payloads)) {}
  // Each call appends one whole payload. An empty queue throws, so a read past the scripted bytes
  // shows up as an error.
  void Pull(TOracleBytes& out) override {
    if (payloads_.empty()) throw EDatabaseError("no more packets");
    out.Append(payloads_.front().data(), payloads_.front().size());
    payloads_.pop_front();
  }

 private:
  std::deque<std::string> payloads_;
};

// Splits bytes into payloads of `size`.
std::deque<std::string> Pieces(const std::string& bytes, size_t size) {
  // The last piece may be shorter than `size`.
  std::deque<std::string> out;
  for (size_t i = 0; i < bytes.size(); i += size) out.push_back(bytes.substr(i, size));
  return out;
}

TEST(OracleCodec, IntegersStringsAndChunksAcrossPackets) {
  TOracleWriteBuffer w;
  w.UB2(0);
  w.UB2(0x1234);
  w.UB4(70000);
  w.UB8(0x123456789AULL);
  w.SB4(-300);
  w.BytesWithLength("short");
  w.BytesWithLength(std::string(70000, 'z'));  // chunked: two chunks of 32767 and one more
  // An empty value with two lengths is read back as null, the same as the explicit null-length
  // byte.
  w.BytesWithTwoLengths("");
  w.U8(kOracleNullLength);
  w.Raw(std::string("name\0", 5));
  const std::string bytes(reinterpret_cast<const char*>(w.Data()), w.Size());
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x02\x12\x34", 4));

  // Piece sizes of 1 and 3 split every field across packets, and 8192 splits the long chunked
  // value, so the reader must join reads across Pull calls.
  for (size_t piece : {size_t(1), size_t(3), size_t(8192)}) {
    SCOPED_TRACE(piece);
    TScriptedSource source(Pieces(bytes, piece));
    TOracleReadBuffer r(&source);
    EXPECT_EQ(r.UB2(), 0);
    EXPECT_EQ(r.UB2(), 0x1234);
    EXPECT_EQ(r.UB4(), 70000u);
    EXPECT_EQ(r.UB8(), 0x123456789AULL);
    EXPECT_EQ(r.SB4(), -300);
    EXPECT_EQ(r.BytesView(), "short");
    // Bytes returns a span over the read buffer, and View turns it into text after the chunks are
    // joined.
    const TOracleSpan big = r.Bytes();
    EXPECT_EQ(r.View(big), std::string(70000, 'z'));
    EXPECT_TRUE(r.BytesWithLength().IsNull());
    EXPECT_TRUE(r.Bytes().IsNull());
    EXPECT_EQ(r.NullTerminated(), "name");
    EXPECT_THROW(r.U8(), EDatabaseError);  // the response ended
  }
}

TEST(OracleCodec, RejectsImpossibleIntegers) {
  const struct {
    std::string Bytes;
    const char* Message;
  } cases[] = {
      {std::string("\x03\x01\x02\x03", 4), "an integer of 3 bytes exceeds 2"},
      {std::string("\x81\x05", 2), "a negative value arrived where an unsigned integer belongs"},
  };
  for (const auto& c : cases) {
    // The bytes are loaded with no source, so running past them cannot pull more.
    TOracleReadBuffer r;
    r.Load(c.Bytes.data(), c.Bytes.size());
    try {
      // The first byte is the length; 3 exceeds the 2 a UB2 allows, and the high bit in 0x81 marks
      // a negative value.
      r.UB2();
      FAIL();
    } catch (const EDatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace corvane
