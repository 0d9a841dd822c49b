// Text forms of date and time values.
#include "db/access/Value.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(FormatDateTime, TextForms) {
  struct Case {
    const char* name;
    TDateTimeValue value;
    const char* text;
  };
  const Case cases[] = {
      {"date and time", {2024, 3, 5, 7, 8, 9}, "2024-03-05 07:08:09"},
      {"midnight", {1999, 12, 31, 0, 0, 0}, "1999-12-31 00:00:00"},
      {"small year padded", {5, 1, 2, 3, 4, 5}, "0005-01-02 03:04:05"},
      {"five-digit year", {12345, 1, 2, 3, 4, 5}, "12345-01-02 03:04:05"},
      {"fraction cut at its last digit", {2024, 3, 5, 7, 8, 9, 50000000}, "2024-03-05 07:08:09.05"},
      {"nanoseconds", {2024, 3, 5, 7, 8, 9, 123456789}, "2024-03-05 07:08:09.123456789"},
      {"one nanosecond", {2024, 3, 5, 7, 8, 9, 1}, "2024-03-05 07:08:09.000000001"},
      {"positive offset", {2024, 3, 5, 7, 8, 9, 0, true, 5, 30}, "2024-03-05 07:08:09 +05:30"},
      {"negative half hour", {2024, 3, 5, 7, 8, 9, 0, true, 0, -30}, "2024-03-05 07:08:09 -00:30"},
      {"negative year", {-44, 3, 15, 0, 0, 0}, "-044-03-15 00:00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDateTime(c.value), c.text) << c.name;
    TCell cell;
    cell.SetDateTime(c.value);
    std::string scratch = "left over from an earlier value";
    EXPECT_EQ(cell.ToText(scratch), c.text) << c.name;
  }
}

}  // namespace
}  // namespace corvane
