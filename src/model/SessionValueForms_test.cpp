// The value forms of session files: comma lists, bar lists, map flags,
// line breaks and the DestFields separator.
#include "model/SessionValueForms.h"

#include <gtest/gtest.h>

#include "app/Errors.h"

namespace corvane {
namespace {

using Items = std::vector<std::string>;

// Each written case must round-trip: joined to the text and split back to the same items.
TEST(SessionValueFormsTest, CommaLists) {
  struct Case {
    Items items;
    std::string text;
  } written[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"EMP", "DEPT"}, "EMP,DEPT"},
      {{"Order Lines", "a,b", "say \"hi\"", "tab\there"}, "\"Order Lines\",\"a,b\",\"say \"\"hi\"\"\",\"tab\there\""},
      {{"", "x"}, ",x"},
  };
  for (const auto& c : written) {
    EXPECT_EQ(JoinCommaList(c.items), c.text);
    EXPECT_EQ(SplitCommaList(c.text), c.items) << c.text;
  }
  // Texts the reader accepts but the writer never produces: blanks as separators, padding and a
  // trailing comma.
  struct ReadCase {
    std::string text;
    Items items;
  } read[] = {
      {"a b,c", {"a", "b", "c"}},
      {"  a , \"b c\" ,", {"a", "b c", ""}},
      {"\"x\"\"y\"", {"x\"y"}},
  };
  for (const auto& c : read) EXPECT_EQ(SplitCommaList(c.text), c.items) << c.text;
}

TEST(SessionValueFormsTest, BarListsAndRecords) {
  // A value of blanks only gives no items rather than one empty item.
  EXPECT_TRUE(SplitBarList("   ").empty());
  EXPECT_EQ(SplitBarList(" 1|3 "), (Items{"1", "3"}));
  EXPECT_EQ(SplitBarList("a||b"), (Items{"a", "", "b"}));
  EXPECT_EQ(JoinBarList({"a", "b"}), "a|b");
  EXPECT_EQ(SplitRecord("a;;c"), (Items{"a", "", "c"}));
  EXPECT_EQ(JoinRecord({"x", "", "z"}, ','), "x,,z");
}

TEST(SessionValueFormsTest, MapFlags) {
  EXPECT_EQ(MapBoolText(true), "-1");
  EXPECT_EQ(MapBoolText(false), "0");
  struct Case {
    const char* text;
    bool value;
  } cases[] = {{"-1", true}, {"0", false}, {"1", true}, {"2", true}, {"TRUE", true}, {"false", false}, {" 0 ", false}};
  for (const auto& c : cases) EXPECT_EQ(ParseMapBool(c.text), c.value) << c.text;
  // "" and "yes" are neither numbers nor True/False, and "-1x" has text after its number.
  for (const char* bad : {"", "yes", "-1x"}) {
    try {
      ParseMapBool(bad);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(bad) + "' is not a valid boolean value");
    }
  }
}

TEST(SessionValueFormsTest, LineBreaksAndSeparators) {
  EXPECT_EQ(EncodeLineBreaks("a\r\nb\nc\rd"), "a{<br>}b{<br>}c{<br>}d");
  EXPECT_EQ(DecodeLineBreaks("a{<br>}b{<br>}"), "a\r\nb\r\n");
  struct Case {
    const char* value;
    char sep;
  } cases[] = {{"a,b;c", ';'}, {"a#b,c", ','}, {"a#b*c", '#'}, {"a*b", '*'}, {"abc", ';'}, {"", ';'}};
  for (const auto& c : cases) EXPECT_EQ(SniffFieldSeparator(c.value), c.sep) << c.value;
  EXPECT_EQ(NormalizeMapSeparators("-1#A#B"), "-1;A;B");
  // ";" is present, so the "#" in the second field is left alone.
  EXPECT_EQ(NormalizeMapSeparators("-1;A#1;B"), "-1;A#1;B");
}

}  // namespace
}  // namespace corvane
