// Name=value lists: case-insensitive names, "" removes, lenient flags.
#include "app/StringList.h"

#include <gtest/gtest.h>

#include "app/StrUtil.h"

namespace corvane {
namespace {

TEST(StringList, NameValueLookupIsCaseInsensitiveAndEmptyRemoves) {
  TStringList list;
  list.SetValue("EMPNO", "number(4)");
  list.SetValue("Ename", "varchar2(10)");
  EXPECT_EQ(list.Value("empno"), "number(4)");
  EXPECT_EQ(list.Value("missing"), "");
  list.SetValue("ENAME", "varchar2(20)");
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(list[1], "ENAME=varchar2(20)");
  list.SetValue("empno", "");
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.Name(0), "ENAME");
}

// A name may itself contain "=" (a column called "a=b"): lookups by that
// name find its line and the value after it.
TEST(StringList, NamesContainingEqualsSigns) {
  TStringList list;
  list.SetValue("a=b", "integer");
  list.SetValue("c", "text");
  list.SetValue("A=B", "real");
  EXPECT_EQ(list, (TStringList{"A=B=real", "c=text"}));
  EXPECT_EQ(list.Value("a=b"), "real");
  EXPECT_EQ(list.IndexOfName("a=b"), 0);
  EXPECT_EQ(list.Value("c"), "text");
  EXPECT_EQ(list.Value("a=b=real"), "");
  EXPECT_FALSE(list.HasName("a=c"));
  list.SetValue("a=b", "");
  EXPECT_EQ(list, TStringList{"c=text"});
}

TEST(StringList, FlagsReadLeniently) {
  struct Case {
    const char* text;
    bool expected;
  } cases[] = {{"-1", true}, {"1", true}, {"2", true}, {"TRUE", true}, {"true", true},
               {"0", false}, {"false", false}, {"False", false}, {"", false}, {"yes", false}};
  for (const auto& c : cases) {
    TStringList list;
    list.Add(std::string("ID=") + c.text);
    EXPECT_EQ(list.Flag("id"), c.expected) << "flag text '" << c.text << "'";
  }
  TStringList list;
  EXPECT_FALSE(list.Flag("absent"));
  list.SetFlag("X", true);
  EXPECT_EQ(list.Value("X"), "-1");
}

TEST(StringList, CommaTextRoundTripsQuotedItems) {
  TStringList list{"A", "B C", "say \"hi\"", "D,E"};
  std::string text = list.CommaText();
  EXPECT_EQ(text, "A,\"B C\",\"say \"\"hi\"\"\",\"D,E\"");
  TStringList back;
  back.SetCommaText(text);
  EXPECT_EQ(back, list);
}

TEST(StringList, SetTextSplitsAnyLineEnd) {
  TStringList list;
  list.SetText("a\r\nb\nc\rd");
  EXPECT_EQ(list.Count(), 4u);
  EXPECT_EQ(list.Text("|"), "a|b|c|d");
}

}  // namespace
}  // namespace corvane
