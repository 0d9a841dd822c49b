// The text rules the rest of the program shares: trimming, what reads as a
// number, and UTF-8 character counts.
#include "app/TextRules.h"

#include <gtest/gtest.h>

#include "app/StrUtil.h"

namespace corvane {
namespace {

TEST(TextRules, TrimViewDropsBlanksAndControlCharactersAtBothEnds) {
  EXPECT_EQ(TrimView(" \t\r\n a b \x01"), "a b");
  EXPECT_EQ(TrimView("   "), "");
  EXPECT_EQ(TrimView(""), "");
  // Bytes of multi-byte characters are not blanks.
  EXPECT_EQ(TrimView(" \xC3\xA9 "), "\xC3\xA9");
  EXPECT_EQ(Trim(" x "), "x");
}

TEST(TextRules, IsNumberText) {
  struct Case {
    const char* text;
    char separator;
    bool number;
  };
  const Case cases[] = {
      {"1", '.', true},     {"-2.5", '.', true},  {"+.5", '.', true},   {"1.", '.', true},
      {"1e-3", '.', true},  {"2E+10", '.', true}, {"", '.', false},     {".", '.', false},
      {"-", '.', false},    {"e3", '.', false},   {"1e", '.', false},   {"1.2.3", '.', false},
      {" 1", '.', false},   {"1 ", '.', false},   {"0x10", '.', false}, {"1,5", '.', false},
      {"1,5", ',', true},   {"1.5", ',', false},  {"NaN", '.', false},  {"1_000", '.', false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNumberText(c.text, c.separator), c.number) << "'" << c.text << "' with " << c.separator;
  }
}

TEST(TextRules, Utf8LengthAndLeftCountCharacters) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a, e-acute, euro, emoji, z
  EXPECT_EQ(Utf8Length(text), 5u);
  EXPECT_EQ(Utf8Length(""), 0u);
  EXPECT_EQ(Utf8Left(text, 2), "a\xC3\xA9");
  EXPECT_EQ(Utf8Left(text, 4), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8Left(text, 0), "");
  EXPECT_EQ(Utf8Left(text, 9), text);
}

}  // namespace
}  // namespace corvane
