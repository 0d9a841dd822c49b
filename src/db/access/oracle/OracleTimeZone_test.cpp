// The region table against the system time zone database: every name it
// holds must be a zone the decoder can use, and ids of 512 and above must be
// further names of the zone of (id mod 512). A shifted or mistyped id breaks
// one of the two.
#include "db/access/oracle/OracleTimeZone.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace corvane {
namespace {

// Names Oracle still lists that the time zone database has dropped; values
// in them are refused with a message naming the zone.
const std::set<std::string> kRetired = {"Asia/Riyadh87",   "Asia/Riyadh88",   "Asia/Riyadh89", "Mideast/Riyadh87",
                                        "Mideast/Riyadh88", "Mideast/Riyadh89", "Canada/East-Saskatchewan",
                                        "US/Pacific-New",   "CST",              "PST"};

// Ids whose name keeps other rules than the zone of (id mod 512): Oracle
// files the fixed-offset EST and MST under New York and Denver, and lists
// Asia/Kathmandu under an id of its own.
const std::map<int, std::string> kOutsideScheme = {{1636, "EST"}, {2662, "MST"}, {797, "Asia/Kathmandu"}};

std::vector<int> Offsets(std::string_view zone) {
  std::vector<int> out;
  // mid-January and mid-July of 2000..2030, in UTC seconds
  for (int year = 2000; year <= 2030; year += 2) {
    for (int64_t dayOfYear : {14, 195}) {
      const int64_t y = year - 1;
      const int64_t days = y * 365 + y / 4 - y / 100 + y / 400 - 719162 + dayOfYear;
      int offset = 0;
      if (!TimeZoneOffsetAt(zone, days * 86400 + 43200, &offset)) return {};
      out.push_back(offset);
    }
  }
  return out;
}

TEST(OracleTimeZone, RegionTableAgreesWithTheTimeZoneDatabase) {
  const std::vector<int> ids = OracleTimeZoneRegionIds();
  ASSERT_GT(ids.size(), 500u);
  for (size_t i = 1; i < ids.size(); ++i) ASSERT_LT(ids[i - 1], ids[i]) << "the table must be sorted by id";

  for (int id : ids) {
    const std::string name(OracleTimeZoneName(id));
    SCOPED_TRACE(std::to_string(id) + " " + name);
    const std::vector<int> offsets = Offsets(name);
    if (kRetired.count(name)) {
      EXPECT_TRUE(offsets.empty()) << "listed as retired, but the time zone database knows it";
      continue;
    }
    ASSERT_FALSE(offsets.empty()) << "not in the system's time zone database";
    if (id < 512 || kOutsideScheme.count(id)) continue;
    const std::string base(OracleTimeZoneName(id % 512));
    if (base.empty() || kRetired.count(base)) continue;
    EXPECT_EQ(offsets, Offsets(base)) << "keeps other rules than " << base << " (id " << id % 512 << ")";
  }
  for (const auto& [id, name] : kOutsideScheme) EXPECT_EQ(OracleTimeZoneName(id), name);
}

}  // namespace
}  // namespace corvane
