// TTC integers read from server bytes, at the edges of their encodings.
#include "db/access/oracle/OracleBuffer.h"

#include <gtest/gtest.h>

#include <string>

#include "app/Errors.h"

namespace corvane {
namespace {

TOracleReadBuffer Reader(const std::string& bytes) {
  TOracleReadBuffer r;
  r.Load(bytes.data(), bytes.size());
  return r;
}

TEST(OracleReadBuffer, SignedIntegersAtTheirEdges) {
  const struct {
    const char* Name;
    std::string Bytes;
    int64_t Expect;
  } cases[] = {
      {"zero", std::string("\x00", 1), 0},
      {"one byte", "\x01\x7F", 127},
      {"negative", "\x81\x05", -5},
      {"largest", std::string("\x08\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 9), INT64_MAX},
      // A magnitude of 2^63 with the sign set: the most negative value, not
      // an overflow.
      {"magnitude 2^63", std::string("\x88\x80\x00\x00\x00\x00\x00\x00\x00", 9), INT64_MIN},
      {"magnitude 2^64-1", std::string("\x88\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 9), 1},
  };
  for (const auto& c : cases) {
    TOracleReadBuffer r = Reader(c.Bytes);
    EXPECT_EQ(r.SB8(), c.Expect) << c.Name;
    TOracleReadBuffer skip = Reader(c.Bytes);
    skip.SkipUB8();
    EXPECT_EQ(skip.Pos(), c.Bytes.size()) << c.Name;
  }
}

TEST(OracleReadBuffer, IntegersLongerThanTheirTypeAndShortInputFail) {
  EXPECT_THROW(Reader(std::string("\x05\x01\x02\x03\x04\x05", 6)).SB4(), EDatabaseError);
  EXPECT_THROW(Reader(std::string("\x85\x01\x02\x03\x04\x05", 6)).UB4(), EDatabaseError);
  EXPECT_THROW(Reader(std::string("\x04\x01\x02", 3)).UB4(), EDatabaseError);
}

}  // namespace
}  // namespace corvane
