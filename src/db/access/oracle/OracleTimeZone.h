// Time zone regions of TIMESTAMP WITH TIME ZONE values. The server sends a
// region as a numeric id; the table in OracleTimeZoneRegions.inc names it, and
// the zone's rules come from the system time zone database (TZif files under
// $TZDIR or /usr/share/zoneinfo).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace corvane {

// The region name of an Oracle time zone id ("Europe/Paris"); empty when the
// id is unknown.
std::string_view OracleTimeZoneName(int regionId);

// Every region id the table holds, in ascending order.
std::vector<int> OracleTimeZoneRegionIds();

// The zone's offset from UTC, in seconds, at the given UTC instant. False when
// the zone's rules cannot be found or read.
bool TimeZoneOffsetAt(std::string_view zoneName, int64_t utcSeconds, int* offsetSeconds);

// The same for an instant given as local time in that zone (for values the
// server marks as local). Within a DST gap or overlap the earlier offset wins.
bool TimeZoneOffsetAtLocal(std::string_view zoneName, int64_t localSeconds, int* offsetSeconds);

}  // namespace corvane
