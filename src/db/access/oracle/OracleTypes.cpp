// Value decoders for the non-NUMBER scalar types. Layouts:
//  DATE: century+100, year+100, month, day, hour+1, minute+1, second+1.
//  TIMESTAMP: DATE followed by big-endian nanoseconds.
//  TIMESTAMP WITH TIME ZONE: TIMESTAMP in UTC, then hour offset +20 and
//    minute offset +60; bit 0x80 of the hour byte marks a region id spread
//    over the two bytes instead.
//  INTERVAL YEAR TO MONTH: years +0x80000000 (4 bytes), months +60.
//  INTERVAL DAY TO SECOND: days +0x80000000, hours, minutes, seconds +60,
//    nanoseconds +0x80000000.
#include "db/access/oracle/OracleTypes.h"

#include <cstring>

#include "app/Errors.h"
#include "app/StrUtil.h"
#include "db/access/oracle/OracleBuffer.h"
#include "db/access/oracle/OracleTimeZone.h"

namespace corvane {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int* y, int* m, int* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = int(doy - (153 * mp + 2) / 5 + 1);
  *m = int(mp < 10 ? mp + 3 : mp - 9);
  *y = int(static_cast<int64_t>(yoe) + era * 400 + (*m <= 2));
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int64_t ToSeconds(const TDateTimeValue& v) {
  return DaysFromCivil(v.Year, unsigned(v.Month), unsigned(v.Day)) * 86400 + v.Hour * 3600 + v.Minute * 60 + v.Second;
}

void FromSeconds(int64_t s, TDateTimeValue* v) {
  const int64_t days = FloorDiv(s, 86400);
  int64_t rest = s - days * 86400;
  CivilFromDays(days, &v->Year, &v->Month, &v->Day);
  v->Hour = int(rest / 3600);
  rest %= 3600;
  v->Minute = int(rest / 60);
  v->Second = int(rest % 60);
}

void AppendTwo(int v, std::string& out) {
  out.push_back(char('0' + v / 10 % 10));
  out.push_back(char('0' + v % 10));
}

}  // namespace

std::string OracleTypeName(uint8_t typeNum, uint8_t csfrm) {
  const bool nchar = csfrm == kOracleCsfrmNchar;
  switch (typeNum) {
    case otVarchar: return nchar ? "NVARCHAR2" : "VARCHAR2";
    case otNumber: return "NUMBER";
    case otBinaryInteger: return "BINARY_INTEGER";
    case otLong: return "LONG";
    case otRowid: return "ROWID";
    case otDate: return "DATE";
    case otRaw: return "RAW";
    case otLongRaw: return "LONG RAW";
    case otChar: return nchar ? "NCHAR" : "CHAR";
    case otBinaryFloat: return "BINARY_FLOAT";
    case otBinaryDouble: return "BINARY_DOUBLE";
    case otCursor: return "REF CURSOR";
    case otObject: return "OBJECT";
    case otClob: return nchar ? "NCLOB" : "CLOB";
    case otBlob: return "BLOB";
    case otBfile: return "BFILE";
    case otJson: return "JSON";
    case otVector: return "VECTOR";
    case otTimestamp: return "TIMESTAMP";
    case otTimestampTZ: return "TIMESTAMP WITH TIME ZONE";
    case otIntervalYM: return "INTERVAL YEAR TO MONTH";
    case otIntervalDS: return "INTERVAL DAY TO SECOND";
    case otUrowid: return "UROWID";
    case otTimestampLTZ: return "TIMESTAMP WITH LOCAL TIME ZONE";
    case otBoolean: return "BOOLEAN";
  }
  return "UNKNOWN(" + std::to_string(typeNum) + ")";
}

void DecodeOracleDateTime(const uint8_t* p, size_t n, TDateTimeValue* v, std::string_view* regionName) {
  if (n != 7 && n != 11 && n != 13) ThrowOracleProtocolError("a date value of " + std::to_string(n) + " bytes arrived");
  *v = TDateTimeValue{};
  v->Year = (int(p[0]) - 100) * 100 + int(p[1]) - 100;
  v->Month = p[2];
  v->Day = p[3];
  v->Hour = int(p[4]) - 1;
  v->Minute = int(p[5]) - 1;
  v->Second = int(p[6]) - 1;
  if (v->Month < 1 || v->Month > 12 || v->Day < 1 || v->Day > 31 || v->Hour < 0 || v->Hour > 23 || v->Minute < 0 ||
      v->Minute > 59 || v->Second < 0 || v->Second > 59)
    ThrowOracleProtocolError("a malformed date value arrived");
  if (n >= 11) v->Nanosecond = int(Be32(p + 7) % 1000000000u);
  if (regionName) *regionName = {};
  // Zero zone bytes mean no zone (a region id may have a zero low byte).
  if (n < 13 || p[11] == 0 || (p[12] == 0 && !(p[11] & 0x80))) return;

  // The stored time is UTC unless the zone bytes say it is local time
  // (bit 0x40 of the hour byte for offsets, bit 0x01 of the minute byte for
  // regions).
  int offset = 0;
  const int64_t stamp = ToSeconds(*v);
  int64_t utc = stamp;
  if (p[11] & 0x80) {
    const int region = (int(p[11] & 0x7F) << 6) | (int(p[12] & 0xFC) >> 2);
    const bool local = p[12] & 0x01;
    const std::string_view name = OracleTimeZoneName(region);
    bool found = false;
    if (!name.empty()) {
      found = local ? TimeZoneOffsetAtLocal(name, stamp, &offset) : TimeZoneOffsetAt(name, stamp, &offset);
    }
    if (!found) {
      throw EDatabaseError(
          "Cannot read a TIMESTAMP WITH TIME ZONE value: " +
          (name.empty() ? "time zone region id " + std::to_string(region) + " is not known to this program"
                        : "time zone region " + std::string(name) + " (id " + std::to_string(region) +
                              ") is not in this system's time zone database"));
    }
    if (local) utc = stamp - offset;
    if (regionName) *regionName = name;
  } else {
    const int hours = int(p[11] & 0x3F) - 20;
    const int minutes = int(p[12]) - 60;
    offset = hours * 3600 + minutes * 60;  // the minutes carry their own sign
    if (p[11] & 0x40) utc = stamp - offset;
  }
  FromSeconds(utc + offset, v);
  v->HasOffset = true;
  const int a = offset < 0 ? -offset : offset;
  v->OffsetHour = (offset < 0 ? -1 : 1) * (a / 3600);
  v->OffsetMinute = (offset < 0 ? -1 : 1) * (a % 3600 / 60);
}

void DecodeOracleIntervalYM(const uint8_t* p, size_t n, TOracleIntervalYM* v) {
  if (n < 5) ThrowOracleProtocolError("a malformed INTERVAL YEAR TO MONTH value arrived");
  v->Years = static_cast<int32_t>(Be32(p) - 0x80000000u);
  v->Months = int(p[4]) - 60;
}

void DecodeOracleIntervalDS(const uint8_t* p, size_t n, TOracleIntervalDS* v) {
  if (n < 11) ThrowOracleProtocolError("a malformed INTERVAL DAY TO SECOND value arrived");
  v->Days = static_cast<int32_t>(Be32(p) - 0x80000000u);
  v->Hours = int(p[4]) - 60;
  v->Minutes = int(p[5]) - 60;
  v->Seconds = int(p[6]) - 60;
  v->Nanoseconds = static_cast<int32_t>(Be32(p + 7) - 0x80000000u);
}

void AppendOracleIntervalYM(const TOracleIntervalYM& v, std::string& out) {
  const bool negative = v.Years < 0 || v.Months < 0;
  out.push_back(negative ? '-' : '+');
  const int years = v.Years < 0 ? -v.Years : v.Years;
  if (years < 10) out.push_back('0');
  out += std::to_string(years);
  out.push_back('-');
  AppendTwo(v.Months < 0 ? -v.Months : v.Months, out);
}

void AppendOracleIntervalDS(const TOracleIntervalDS& v, std::string& out) {
  const bool negative = v.Days < 0 || v.Hours < 0 || v.Minutes < 0 || v.Seconds < 0 || v.Nanoseconds < 0;
  auto abs = [](int x) { return x < 0 ? -x : x; };
  out.push_back(negative ? '-' : '+');
  out += std::to_string(abs(v.Days));
  out.push_back(' ');
  AppendTwo(abs(v.Hours), out);
  out.push_back(':');
  AppendTwo(abs(v.Minutes), out);
  out.push_back(':');
  AppendTwo(abs(v.Seconds), out);
  char digits[9];
  int ns = abs(v.Nanoseconds);
  for (int i = 8; i >= 0; --i) {
    digits[i] = char('0' + ns % 10);
    ns /= 10;
  }
  out.push_back('.');
  out.append(digits, 9);
}

std::string EncodeOracleIntervalYM(const TOracleIntervalYM& v) {
  std::string out(5, '\0');
  const uint32_t years = uint32_t(v.Years) + 0x80000000u;
  for (int i = 0; i < 4; ++i) out[size_t(i)] = char(years >> (24 - 8 * i));
  out[4] = char(v.Months + 60);
  return out;
}

std::string EncodeOracleIntervalDS(const TOracleIntervalDS& v) {
  std::string out(11, '\0');
  const uint32_t days = uint32_t(v.Days) + 0x80000000u;
  const uint32_t ns = uint32_t(v.Nanoseconds) + 0x80000000u;
  for (int i = 0; i < 4; ++i) {
    out[size_t(i)] = char(days >> (24 - 8 * i));
    out[size_t(7 + i)] = char(ns >> (24 - 8 * i));
  }
  out[4] = char(v.Hours + 60);
  out[5] = char(v.Minutes + 60);
  out[6] = char(v.Seconds + 60);
  return out;
}

namespace {

// Digits at text[*i..], at least one; false otherwise.
bool ReadDigits(std::string_view text, size_t* i, long long* value, size_t* count = nullptr) {
  const size_t start = *i;
  *value = 0;
  while (*i < text.size() && text[*i] >= '0' && text[*i] <= '9' && *i - start < 18) *value = *value * 10 + (text[(*i)++] - '0');
  if (count) *count = *i - start;
  return *i > start;
}

int SignOf(std::string_view text, size_t* i) {
  if (*i < text.size() && (text[*i] == '+' || text[*i] == '-')) return text[(*i)++] == '-' ? -1 : 1;
  return 1;
}

}  // namespace

bool ParseOracleIntervalYM(std::string_view text, TOracleIntervalYM* v) {
  size_t i = 0;
  const int sign = SignOf(text, &i);
  long long years, months;
  if (!ReadDigits(text, &i, &years) || i >= text.size() || text[i++] != '-' || !ReadDigits(text, &i, &months) ||
      i != text.size() || months > 11 || years > 999999999)
    return false;
  v->Years = int(sign * years);
  v->Months = int(sign * months);
  return true;
}

bool ParseOracleIntervalDS(std::string_view text, TOracleIntervalDS* v) {
  size_t i = 0;
  const int sign = SignOf(text, &i);
  long long days, hours, minutes, seconds, fraction = 0;
  size_t digits = 0;
  if (!ReadDigits(text, &i, &days) || i >= text.size() || text[i++] != ' ' || !ReadDigits(text, &i, &hours) ||
      i >= text.size() || text[i++] != ':' || !ReadDigits(text, &i, &minutes) || i >= text.size() ||
      text[i++] != ':' || !ReadDigits(text, &i, &seconds))
    return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!ReadDigits(text, &i, &fraction, &digits) || digits > 9) return false;
    for (size_t k = digits; k < 9; ++k) fraction *= 10;
  }
  if (i != text.size() || hours > 23 || minutes > 59 || seconds > 59 || days > 999999999) return false;
  v->Days = int(sign * days);
  v->Hours = int(sign * hours);
  v->Minutes = int(sign * minutes);
  v->Seconds = int(sign * seconds);
  v->Nanoseconds = int(sign * fraction);
  return true;
}

float DecodeOracleBinaryFloat(const uint8_t* p, size_t n) {
  if (n != 4) ThrowOracleProtocolError("a BINARY_FLOAT of " + std::to_string(n) + " bytes arrived");
  uint8_t b[4];
  std::memcpy(b, p, 4);
  if (b[0] & 0x80) {
    b[0] &= 0x7F;
  } else {
    for (uint8_t& x : b) x = uint8_t(~x);
  }
  const uint32_t bits = Be32(b);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

double DecodeOracleBinaryDouble(const uint8_t* p, size_t n) {
  if (n != 8) ThrowOracleProtocolError("a BINARY_DOUBLE of " + std::to_string(n) + " bytes arrived");
  uint8_t b[8];
  std::memcpy(b, p, 8);
  if (b[0] & 0x80) {
    b[0] &= 0x7F;
  } else {
    for (uint8_t& x : b) x = uint8_t(~x);
  }
  const uint64_t bits = uint64_t(Be32(b)) << 32 | Be32(b + 4);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

std::string EncodeOracleBinaryFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(bits >> (24 - 8 * i));
  if (b[0] & 0x80) {
    for (uint8_t& x : b) x = uint8_t(~x);
  } else {
    b[0] |= 0x80;
  }
  return std::string(reinterpret_cast<char*>(b), 4);
}

std::string EncodeOracleBinaryDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(bits >> (56 - 8 * i));
  if (b[0] & 0x80) {
    for (uint8_t& x : b) x = uint8_t(~x);
  } else {
    b[0] |= 0x80;
  }
  return std::string(reinterpret_cast<char*>(b), 8);
}

std::string EncodeOracleDateTime(const TDateTimeValue& v, bool withFraction) {
  std::string out(withFraction ? 11 : 7, '\0');
  out[0] = char(v.Year / 100 + 100);
  out[1] = char(v.Year % 100 + 100);
  out[2] = char(v.Month);
  out[3] = char(v.Day);
  out[4] = char(v.Hour + 1);
  out[5] = char(v.Minute + 1);
  out[6] = char(v.Second + 1);
  if (withFraction) {
    const uint32_t ns = uint32_t(v.Nanosecond);
    for (int i = 0; i < 4; ++i) out[size_t(7 + i)] = char(ns >> (24 - 8 * i));
  }
  return out;
}

void AppendHex(const uint8_t* p, size_t n, std::string& out) {
  const size_t at = out.size();
  out.resize(at + 2 * n);
  char* q = out.data() + at;
  for (size_t i = 0; i < n; ++i) {
    q[2 * i] = kHexDigits[p[i] >> 4];
    q[2 * i + 1] = kHexDigits[p[i] & 15];
  }
}

void AppendUtf16BeAsUtf8(const uint8_t* p, size_t n, std::string& out) {
  AppendUtf16AsUtf8(std::string_view(reinterpret_cast<const char*>(p), n), true, out);
}

std::string Utf8ToUtf16Be(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  auto unit = [&out](uint32_t u) {
    out.push_back(char(u >> 8));
    out.push_back(char(u & 0xFF));
  };
  for (size_t i = 0; i < s.size();) {
    const uint8_t c = uint8_t(s[i]);
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
      cp = (c & 0x1Fu) << 6 | (uint8_t(s[i + 1]) & 0x3F);
      len = 2;
    } else if ((c & 0xF0) == 0xE0 && i + 2 < s.size()) {
      cp = (c & 0x0Fu) << 12 | (uint8_t(s[i + 1]) & 0x3Fu) << 6 | (uint8_t(s[i + 2]) & 0x3F);
      len = 3;
    } else if ((c & 0xF8) == 0xF0 && i + 3 < s.size()) {
      cp = (c & 0x07u) << 18 | (uint8_t(s[i + 1]) & 0x3Fu) << 12 | (uint8_t(s[i + 2]) & 0x3Fu) << 6 |
           (uint8_t(s[i + 3]) & 0x3F);
      len = 4;
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

void AppendOracleRowid(uint32_t rba, uint16_t partition, uint32_t block, uint16_t slot, std::string& out) {
  auto put = [&out](uint64_t value, int digits) {
    char buf[6];
    for (int i = digits - 1; i >= 0; --i) {
      buf[i] = kBase64[value & 0x3F];
      value >>= 6;
    }
    out.append(buf, size_t(digits));
  };
  put(rba, 6);
  put(partition, 3);
  put(block, 6);
  put(slot, 3);
}

void AppendOracleUrowid(const uint8_t* p, size_t n, std::string& out) {
  if (n >= 13 && p[0] == 1) {
    const uint32_t rba = Be32(p + 1);
    const uint16_t partition = uint16_t(p[5] << 8 | p[6]);
    const uint32_t block = Be32(p + 7);
    const uint16_t slot = uint16_t(p[11] << 8 | p[12]);
    AppendOracleRowid(rba, partition, block, slot, out);
    return;
  }
  out.push_back('*');
  if (n == 0) return;
  size_t i = 1;
  for (; i + 2 < n; i += 3) {
    const uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
    out.push_back(kBase64[v >> 18]);
    out.push_back(kBase64[v >> 12 & 0x3F]);
    out.push_back(kBase64[v >> 6 & 0x3F]);
    out.push_back(kBase64[v & 0x3F]);
  }
  if (n - i == 1) {
    out.push_back(kBase64[p[i] >> 2]);
    out.push_back(kBase64[(p[i] & 3) << 4]);
  } else if (n - i == 2) {
    const uint32_t v = uint32_t(p[i]) << 8 | p[i + 1];
    out.push_back(kBase64[v >> 10]);
    out.push_back(kBase64[v >> 4 & 0x3F]);
    out.push_back(kBase64[(v & 0xF) << 2]);
  }
}

}  // namespace corvane
