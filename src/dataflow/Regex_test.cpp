// Compiled patterns: the shared cache, groups of a reused match buffer, and
// values that are not valid UTF-8.
#include "dataflow/Regex.h"

#include <gtest/gtest.h>

#include "app/Errors.h"

namespace corvane {
namespace {

TEST(Regex, CachedPatternsAreCompiledOnce) {
  auto a = TRegex::Cached(R"(^(\d{4})-(\d{2})$)");
  auto b = TRegex::Cached(R"(^(\d{4})-(\d{2})$)");
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->GroupCount(), 2);
  EXPECT_NE(TRegex::Cached("^x$").get(), a.get());
}

TEST(Regex, GroupsOfTheLastMatch) {
  TRegex re(R"(^(\d+)(?:-(\d+))?(x)?$)");
  TRegexMatch m(1);  // grows to the pattern's group count
  ASSERT_TRUE(re.Match("12-34", m));
  EXPECT_EQ(m.Group(0), "12-34");
  EXPECT_EQ(m.Group(1), "12");
  EXPECT_EQ(m.Group(2), "34");
  EXPECT_FALSE(m.HasGroup(3));
  EXPECT_EQ(m.Group(3), "");
  EXPECT_EQ(m.Group(9), "");
  ASSERT_TRUE(re.Match("7", m));
  EXPECT_EQ(m.Group(1), "7");
  EXPECT_FALSE(m.HasGroup(2)) << "a reused buffer does not keep groups of the previous match";
  EXPECT_FALSE(re.Match("7-", m));
  EXPECT_FALSE(m.HasGroup(1));
  EXPECT_TRUE(re.Matches("1-2x"));
}

TEST(Regex, CharactersNotBytes) {
  TRegex re("^a.b$");
  EXPECT_TRUE(re.Matches("aäb"));
  EXPECT_FALSE(re.Matches(std::string("a\xff" "b")));  // invalid UTF-8 fails quietly
  EXPECT_FALSE(re.Matches(""));
  EXPECT_TRUE(TRegex("^$").Matches(std::string_view()));
}

TEST(Regex, BadPatternIsAConfigError) {
  EXPECT_THROW(TRegex("(unclosed"), EConfigError);
}

}  // namespace
}  // namespace corvane
