// Region names and zone offsets. A zone is read once from its TZif file (the
// 64-bit section of version 2+ files, else the 32-bit one) and kept; instants
// after the last listed transition follow the POSIX rule in the file's
// footer.
#include "db/access/oracle/OracleTimeZone.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvane {
namespace {

struct TRegion {
  int Id;
  const char* Name;
};

// OracleTimeZoneName finds ids by binary search, so these entries must be in ascending Id order.
constexpr TRegion kRegions[] = {
#include "db/access/oracle/OracleTimeZoneRegions.inc"
};

// --- POSIX TZ rules ("CET-1CEST,M3.5.0,M10.5.0/3") -----------------------

struct TRuleDate {
  char Kind = 0;  // 'M' month/week/day, 'J' 1..365 without Feb 29, 'N' 0..365
  int Month = 0, Week = 0, Day = 0, Number = 0;
  int Time = 7200;  // seconds after local midnight
};

struct TPosixRule {
  // Set only when the whole text parsed. An invalid rule leaves a zone to its transition list.
  bool Valid = false;
  int StdOffset = 0;  // seconds east of UTC
  bool HasDst = false;
  // Seconds east of UTC while DST is in force.
  int DstOffset = 0;
  TRuleDate Start, End;
};

// Counts days since 1970-01-01 in the proleptic Gregorian calendar, starting each year in March so
// that the leap day comes last. Tracing (1970, 1, 1): y becomes 1969, era 4, yoe 369, doy 306, doe
// 135080, and 4 * 146097 + 135080 - 719468 gives 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, kept to the year: 0 gives 1970 and -1 gives 1969. Days in January
// and February belong to the following March-based cycle, hence the final +1.
int64_t YearOf(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned m = mp + (mp < 10 ? 3 : -9);
  return y + (m <= 2);
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Local midnight (as days since 1970-01-01) of the rule's day in `year`.
int64_t RuleDay(const TRuleDate& r, int64_t year) {
  // Jn counts 1..365 and never Feb 29, so in a leap year day 60 and later move one on. J60 is
  // therefore March 1 in every year.
  if (r.Kind == 'J') {
    int64_t day = r.Number - 1;
    if (IsLeap(year) && r.Number >= 60) ++day;
    return DaysFromCivil(year, 1, 1) + day;
  }
  // Nn counts from 0 and does include Feb 29.
  if (r.Kind == 'N') return DaysFromCivil(year, 1, 1) + r.Number;
  const int64_t first = DaysFromCivil(year, unsigned(r.Month), 1);
  const int64_t firstWeekday = ((first + 4) % 7 + 7) % 7;  // 1970-01-01 was a Thursday
  // Mm.w.d is the first weekday d of month m plus w-1 weeks; week 5 means the last one, which the
  // loop pulls back into the month. For M10.5.0 in 2024, October 1 is a Tuesday, so the first
  // Sunday is October 6; four weeks later is November 3, and one week back gives October 27.
  int64_t day = first + ((r.Day - firstWeekday) % 7 + 7) % 7 + 7 * (r.Week - 1);
  const int64_t nextMonth = r.Month == 12 ? DaysFromCivil(year + 1, 1, 1) : DaysFromCivil(year, unsigned(r.Month + 1), 1);
  while (day >= nextMonth) day -= 7;
  return day;
}

class TRuleParser {
 public:
  explicit TRuleParser(std::string_view s) : s_(s) {}

  // Reads a standard name and offset, then optionally a DST name, offset and ",start,end", and
  // returns false on any syntax error. "CET-1CEST,M3.5.0,M10.5.0/3" gives StdOffset 3600,
  // DstOffset 7200, a start on the last Sunday of March at 02:00 and an end on the last Sunday of
  // October at 03:00.
  bool Parse(TPosixRule* rule) {
    if (!Name() || !Offset(&rule->StdOffset)) return false;
    rule->StdOffset = -rule->StdOffset;  // POSIX counts hours west
    if (pos_ == s_.size()) return rule->Valid = true;
    if (!Name()) return false;
    rule->HasDst = true;
    // Without an offset of its own, DST is one hour ahead of standard time.
    rule->DstOffset = rule->StdOffset + 3600;
    if (pos_ < s_.size() && s_[pos_] != ',') {
      int off;
      if (!Offset(&off)) return false;
      rule->DstOffset = -off;
    }
    if (pos_ == s_.size()) {
      // No rule given: the US rules of the time the default was set.
      rule->Start = {'M', 3, 2, 0, 0, 7200};
      rule->End = {'M', 11, 1, 0, 0, 7200};
      return rule->Valid = true;
    }
    if (s_[pos_++] != ',' || !Date(&rule->Start) || pos_ >= s_.size() || s_[pos_++] != ',' ||
        !Date(&rule->End))
      return false;
    return rule->Valid = pos_ == s_.size();
  }

 private:
  // A quoted name such as "<+03>" is taken whole up to '>'. An unquoted name needs at least three
  // letters.
  bool Name() {
    if (pos_ < s_.size() && s_[pos_] == '<') {
      const size_t close = s_.find('>', pos_);
      if (close == std::string_view::npos) return false;
      pos_ = close + 1;
      return true;
    }
    const size_t start = pos_;
    while (pos_ < s_.size() && ((s_[pos_] >= 'A' && s_[pos_] <= 'Z') || (s_[pos_] >= 'a' && s_[pos_] <= 'z'))) ++pos_;
    return pos_ - start >= 3;
  }
  // Reads digits only, with no sign and no limit on length; false when no digit was read.
  bool Number(int* v) {
    const size_t start = pos_;
    *v = 0;
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') *v = *v * 10 + (s_[pos_++] - '0');
    return pos_ > start;
  }
  // [+-]hh[:mm[:ss]] in seconds.
  bool Offset(int* seconds) {
    // Hours are not range-checked, so a rule time such as /25 is accepted and lands 25 h after the
    // rule day's midnight.
    int sign = 1;
    if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) sign = s_[pos_++] == '-' ? -1 : 1;
    int h, m = 0, sec = 0;
    if (!Number(&h)) return false;
    if (pos_ < s_.size() && s_[pos_] == ':') {
      ++pos_;
      if (!Number(&m)) return false;
      if (pos_ < s_.size() && s_[pos_] == ':') {
        ++pos_;
        if (!Number(&sec)) return false;
      }
    }
    *seconds = sign * (h * 3600 + m * 60 + sec);
    return true;
  }
  bool Date(TRuleDate* d) {
    if (pos_ >= s_.size()) return false;
    if (s_[pos_] == 'M') {
      ++pos_;
      d->Kind = 'M';
      if (!Number(&d->Month) || pos_ >= s_.size() || s_[pos_++] != '.' || !Number(&d->Week) ||
          pos_ >= s_.size() || s_[pos_++] != '.' || !Number(&d->Day))
        return false;
      // Day 0 is Sunday. Negative values cannot occur, because Number reads no sign.
      if (d->Month < 1 || d->Month > 12 || d->Week < 1 || d->Week > 5 || d->Day > 6) return false;
    } else if (s_[pos_] == 'J') {
      ++pos_;
      d->Kind = 'J';
      if (!Number(&d->Number)) return false;
    } else {
      d->Kind = 'N';
      if (!Number(&d->Number)) return false;
    }
    // Each date restarts at 02:00, the time used when no "/time" follows.
    d->Time = 7200;
    if (pos_ < s_.size() && s_[pos_] == '/') {
      ++pos_;
      if (!Offset(&d->Time)) return false;
    }
    return true;
  }

  std::string_view s_;
  size_t pos_ = 0;
};

// For CET in 2024, start is March 31 at 02:00 standard local time, which is 01:00 UTC, and end is
// October 27 at 03:00 summer local time, also 01:00 UTC. Each bound is converted with the offset
// in force just before it.
int RuleOffsetAt(const TPosixRule& r, int64_t utc) {
  if (!r.HasDst) return r.StdOffset;
  const int64_t local = utc + r.StdOffset;
  // The year comes from local standard time, with the day floored for instants before 1970.
  const int64_t year = YearOf(local / 86400 - (local % 86400 < 0 ? 1 : 0));
  const int64_t start = RuleDay(r.Start, year) * 86400 + r.Start.Time - r.StdOffset;
  const int64_t end = RuleDay(r.End, year) * 86400 + r.End.Time - r.DstOffset;
  // When the end falls before the start in the year, DST is in force outside [end, start).
  const bool dst = start < end ? (utc >= start && utc < end) : !(utc >= end && utc < start);
  return dst ? r.DstOffset : r.StdOffset;
}

// --- TZif ---------------------------------------------------------------

struct TZone {
  std::vector<int64_t> Times;    // transition instants, ascending
  std::vector<uint8_t> TypeIdx;  // type in force from each transition
  std::vector<int32_t> Offsets;  // per type
  TPosixRule Footer;

  // With Times {100, 200} and no valid footer, utc 150 finds 200 by upper_bound, steps back to
  // index 0 and uses TypeIdx[0]. Utc 50, before every transition, takes type 0's offset, and 250
  // keeps the type set at 200.
  int OffsetAt(int64_t utc) const {
    if (Times.empty() || utc < Times.front()) {
      if (Times.empty() && Footer.Valid) return RuleOffsetAt(Footer, utc);
      return Offsets.empty() ? 0 : Offsets[0];
    }
    if (utc >= Times.back() && Footer.Valid) return RuleOffsetAt(Footer, utc);
    const auto it = std::upper_bound(Times.begin(), Times.end(), utc);
    return Offsets[TypeIdx[size_t(it - Times.begin()) - 1]];
  }
};

// Reads a big-endian 32-bit value, the byte order of TZif files.
uint32_t Be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

std::unique_ptr<TZone> ReadZone(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  const size_t n = data.size();
  // Parses one block from its 44-byte header: "TZif", a version byte, reserved bytes, then six
  // counts at offsets 20 to 40. need is the size of the data that follows. With z null the block
  // is only measured, to find where the next one starts.
  auto parseBlock = [&](size_t at, int timeSize, TZone* z, size_t* end) -> bool {
    if (at + 44 > n || std::string_view(data.data() + at, 4) != "TZif") return false;
    const uint32_t isut = Be32(p + at + 20), isstd = Be32(p + at + 24), leap = Be32(p + at + 28),
                   timecnt = Be32(p + at + 32), typecnt = Be32(p + at + 36), charcnt = Be32(p + at + 40);
    size_t q = at + 44;
    const size_t need = size_t(timecnt) * timeSize + timecnt + size_t(typecnt) * 6 + charcnt +
                        size_t(leap) * (timeSize + 4) + isstd + isut;
    // typecnt 0 is rejected so Offsets is never empty, and the TypeIdx check below keeps every
    // index inside Offsets.
    if (q + need > n || typecnt == 0) return false;
    if (z) {
      z->Times.resize(timecnt);
      for (uint32_t i = 0; i < timecnt; ++i) {
        if (timeSize == 8)
          z->Times[i] = static_cast<int64_t>(uint64_t(Be32(p + q + 8 * i)) << 32 | Be32(p + q + 8 * i + 4));
        else
          z->Times[i] = static_cast<int32_t>(Be32(p + q + 4 * i));
      }
      q += size_t(timecnt) * timeSize;
      z->TypeIdx.assign(p + q, p + q + timecnt);
      q += timecnt;
      z->Offsets.resize(typecnt);
      // Each type record is 6 bytes, and the first 4 are the offset. Names, leap-second records
      // and indicator flags are skipped.
      for (uint32_t i = 0; i < typecnt; ++i) z->Offsets[i] = static_cast<int32_t>(Be32(p + q + 6 * i));
      for (uint8_t t : z->TypeIdx)
        if (t >= typecnt) return false;
    }
    *end = at + 44 + need;
    return true;
  };
  auto zone = std::make_unique<TZone>();
  size_t end = 0;
  // At least five bytes are needed to read the version byte at offset 4.
  if (n < 5) return nullptr;
  // Version 2 and later follow a 32-bit block with the same data in 64-bit times. The 32-bit block
  // is only measured and skipped.
  if (p[4] >= '2') {
    if (!parseBlock(0, 4, nullptr, &end) || !parseBlock(end, 8, zone.get(), &end)) return nullptr;
    // Footer: "\n" POSIX-TZ "\n".
    if (end < n && data[end] == '\n') {
      const size_t close = data.find('\n', end + 1);
      if (close != std::string::npos) {
        TRuleParser parser(std::string_view(data).substr(end + 1, close - end - 1));
        TPosixRule rule;
        // A footer that fails to parse leaves Footer invalid, and the zone answers from its
        // transitions alone.
        if (parser.Parse(&rule)) zone->Footer = rule;
      }
    }
  } else if (!parseBlock(0, 4, zone.get(), &end)) {
    return nullptr;
  }
  return zone;
}

// Accepts only letters, digits, '/', '_', '-' and '+', with no leading '/' and no "..".
// "Europe/Berlin" passes, while "../x" and "/etc/x" fail.
bool SafeZoneName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
          c == '_' || c == '-' || c == '+'))
      return false;
  return true;
}

const TZone* FindZone(std::string_view name) {
  static std::mutex mutex;
  // Names that cannot be read or are refused are cached as null too, so each name reaches the disk
  // at most once. Entries are never removed, so the returned pointers stay valid.
  static std::map<std::string, std::unique_ptr<TZone>, std::less<>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(name);
  if (it != cache.end()) return it->second.get();
  std::unique_ptr<TZone> zone;
  if (SafeZoneName(name)) {
    const char* dir = std::getenv("TZDIR");
    // TZDIR chooses the directory when it is set and not empty.
    const std::string base = dir && *dir ? dir : "/usr/share/zoneinfo";
    zone = ReadZone(base + "/" + std::string(name));
  }
  const TZone* result = zone.get();
  cache.emplace(std::string(name), std::move(zone));
  return result;
}

}  // namespace

std::string_view OracleTimeZoneName(int regionId) {
  const auto* it = std::lower_bound(std::begin(kRegions), std::end(kRegions), regionId,
                                    [](const TRegion& r, int id) { return r.Id < id; });
  // An id not in the table gives an empty view.
  if (it == std::end(kRegions) || it->Id != regionId) return {};
  return it->Name;
}

std::vector<int> OracleTimeZoneRegionIds() {
  std::vector<int> ids;
  for (const TRegion& r : kRegions) ids.push_back(r.Id);
  return ids;
}

// Returns false only when the zone cannot be found or read; offsetSeconds is then left untouched.
bool TimeZoneOffsetAt(std::string_view zoneName, int64_t utcSeconds, int* offsetSeconds) {
  const TZone* zone = FindZone(zoneName);
  if (!zone) return false;
  *offsetSeconds = zone->OffsetAt(utcSeconds);
  return true;
}

bool TimeZoneOffsetAtLocal(std::string_view zoneName, int64_t localSeconds, int* offsetSeconds) {
  const TZone* zone = FindZone(zoneName);
  if (!zone) return false;
  // The offsets in force a day either side bracket the answer.
  const int before = zone->OffsetAt(localSeconds - 86400);
  const int after = zone->OffsetAt(localSeconds + 86400);
  // The larger offset is tried first, so a local time that occurs twice resolves to the earlier,
  // summer reading. For CET on 2024-10-27 at 02:30, before is 7200 and after is 3600; 02:30 minus
  // 7200 is 00:30 UTC, still summer time, so 7200 is returned.
  const int candidates[2] = {std::max(before, after), std::min(before, after)};
  // A candidate fits when the offset in force at local minus that candidate is the candidate
  // itself. A local time skipped by the clocks fits neither and takes the offset at local minus
  // before. For CET on 2024-03-31 at 02:30, 7200 maps to 00:30 UTC where 3600 holds, and 3600 maps
  // to 01:30 UTC where 7200 holds, so the result is 7200.
  for (int off : candidates) {
    if (zone->OffsetAt(localSeconds - off) == off) {
      *offsetSeconds = off;
      return true;
    }
  }
  *offsetSeconds = zone->OffsetAt(localSeconds - before);
  return true;
}

}  // namespace corvane
