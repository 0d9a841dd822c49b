// The environment lines of the error report.
#include "app/SystemInfo.h"

#include <gtest/gtest.h>

#include "app/StrUtil.h"

namespace corvane {
namespace {

// Runs `ParseOsInfo` and `FormatOsLine` together. `PRETTY_NAME` wins over `NAME`, "6.1.0-18-amd64"
// gives 6.1 with build 0, and empty os-release and kernel texts fall back to "Linux" and zeros.
// "i686" reads as 32-bit.
TEST(SystemInfo, OsLine) {
  struct Case {
    const char* name;
    const char* osRelease;
    const char* kernel;
    const char* machine;
    const char* line;
  } cases[] = {
      {"debian", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n",
       "6.1.0-18-amd64", "x86_64", "Debian GNU/Linux 12 (bookworm) (Version 6.1, Build 0, 64-bit Edition)"},
      {"name only", "NAME=Alpine\n", "5.15.133", "aarch64",
       "Alpine (Version 5.15, Build 133, 64-bit Edition)"},
      {"nothing known", "", "", "i686", "Linux (Version 0.0, Build 0, 32-bit Edition)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatOsLine(ParseOsInfo(c.osRelease, c.kernel, c.machine)), c.line) << c.name;
  }
}

// The codeset and modifier after the territory are ignored. An unknown code is shown whole, while
// a known language with an unknown territory keeps the territory code in parentheses.
TEST(SystemInfo, LanguageNames) {
  struct Case {
    const char* locale;
    const char* name;
  } cases[] = {
      {"en_US.UTF-8", "English (United States)"},
      {"de_AT.utf8@euro", "German (Austria)"},
      {"fi", "Finnish"},
      {"pt_BR", "Portuguese (Brazil)"},
      {"xx_YY.UTF-8", "xx_YY.UTF-8"},
      {"C", "C"},
      {"en_QQ", "English (QQ)"},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageDisplayName(c.locale), c.name) << c.locale;
}

// Reads the real environment, so only the shape is checked. CR LF is turned into LF before
// splitting, there must be exactly three lines, and the separator must be "." or ",".
TEST(SystemInfo, ThreeLinesForThisMachine) {
  std::vector<std::string> lines = Split(ReplaceAll(GetSystemInfoText(), "\r\n", "\n"), '\n');
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("(Version "), std::string::npos);
  EXPECT_TRUE(StartsText("System Language: ", lines[1]));
  EXPECT_TRUE(lines[2] == "System Decimal Separator: ." || lines[2] == "System Decimal Separator: ,")
      << lines[2];
}

}  // namespace
}  // namespace corvane
