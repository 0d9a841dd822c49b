// Text forms and conversions of access-layer values.
#include "db/access/Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/Errors.h"
#include "app/StrUtil.h"

namespace corvane {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly `n` digits at text[pos].
bool ReadDigits(std::string_view text, size_t& pos, int n, int* out) {
  if (pos + n > text.size()) return false;
  int v = 0;
  for (int i = 0; i < n; ++i) {
    char c = text[pos + i];
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  pos += n;
  *out = v;
  return true;
}

bool ReadTime(std::string_view text, size_t& pos, TDateTimeValue* v) {
  if (!ReadDigits(text, pos, 2, &v->Hour) || pos >= text.size() || text[pos] != ':') return false;
  ++pos;
  if (!ReadDigits(text, pos, 2, &v->Minute)) return false;
  if (pos < text.size() && text[pos] == ':') {
    ++pos;
    if (!ReadDigits(text, pos, 2, &v->Second)) return false;
    if (pos < text.size() && text[pos] == '.') {
      ++pos;
      int digits = 0;
      int nanos = 0;
      while (pos < text.size() && IsDigit(text[pos])) {
        if (digits < 9) nanos = nanos * 10 + (text[pos] - '0');
        ++digits;
        ++pos;
      }
      if (digits == 0) return false;
      for (int d = digits; d < 9; ++d) nanos *= 10;
      v->Nanosecond = nanos;
    }
  }
  // Zone.
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
    v->HasOffset = true;
    ++pos;
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    bool negative = text[pos] == '-';
    ++pos;
    int h = 0, m = 0;
    if (!ReadDigits(text, pos, 2, &h)) return false;
    if (pos < text.size() && text[pos] == ':') ++pos;
    if (!ReadDigits(text, pos, 2, &m)) return false;
    if (h > 14 || m > 59) return false;
    v->HasOffset = true;
    v->OffsetHour = negative ? -h : h;
    v->OffsetMinute = negative ? -m : m;
  }
  return v->Hour <= 23 && v->Minute <= 59 && v->Second <= 60;
}

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return kDays[m - 1];
}

}  // namespace

namespace {

// value (0 or more) in decimal with leading zeros up to width digits, as
// "%0*d" writes it; returns the end.
char* PutDigits(char* p, int value, int width) {
  if (width == 2 && value < 100) {
    p[0] = static_cast<char>('0' + value / 10);
    p[1] = static_cast<char>('0' + value % 10);
    return p + 2;
  }
  if (width == 4 && value < 10000) {
    p[0] = static_cast<char>('0' + value / 1000);
    p[1] = static_cast<char>('0' + value / 100 % 10);
    p[2] = static_cast<char>('0' + value / 10 % 10);
    p[3] = static_cast<char>('0' + value % 10);
    return p + 4;
  }
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = n; i < width; ++i) *p++ = '0';
  while (n > 0) *p++ = digits[--n];
  return p;
}

// The text of FormatDateTime appended to out. Written by hand: every date of
// a fetch that is read as text passes here.
void AppendDateTime(std::string& out, const TDateTimeValue& v) {
  char buf[64];
  if (v.Year < 0 || v.Month < 0 || v.Day < 0 || v.Hour < 0 || v.Minute < 0 || v.Second < 0 || v.Nanosecond < 0 ||
      v.Year > 999999 || v.Nanosecond > 999999999) {
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", v.Year, v.Month, v.Day, v.Hour,
                          v.Minute, v.Second);
    out.append(buf, n);
    if (v.Nanosecond != 0) {
      n = std::snprintf(buf, sizeof buf, ".%09d", v.Nanosecond);
      while (n > 0 && buf[n - 1] == '0') --n;
      out.append(buf, n);
    }
  } else {
    char* p = PutDigits(buf, v.Year, 4);
    *p++ = '-';
    p = PutDigits(p, v.Month, 2);
    *p++ = '-';
    p = PutDigits(p, v.Day, 2);
    *p++ = ' ';
    p = PutDigits(p, v.Hour, 2);
    *p++ = ':';
    p = PutDigits(p, v.Minute, 2);
    *p++ = ':';
    p = PutDigits(p, v.Second, 2);
    if (v.Nanosecond != 0) {
      *p++ = '.';
      char* frac = p;
      for (int i = 8, ns = v.Nanosecond; i >= 0; --i, ns /= 10) frac[i] = static_cast<char>('0' + ns % 10);
      p = frac + 9;
      while (p > frac && p[-1] == '0') --p;
    }
    out.append(buf, p);
  }
  if (v.HasOffset) {
    bool negative = v.OffsetHour < 0 || v.OffsetMinute < 0;
    int n = std::snprintf(buf, sizeof buf, " %c%02d:%02d", negative ? '-' : '+', std::abs(v.OffsetHour),
                          std::abs(v.OffsetMinute));
    out.append(buf, n);
  }
}

}  // namespace

std::string FormatDateTime(const TDateTimeValue& v) {
  std::string out;
  AppendDateTime(out, v);
  return out;
}

bool TryParseDateTime(std::string_view text, TDateTimeValue* value) {
  std::string trimmed = Trim(text);
  std::string_view t = trimmed;
  TDateTimeValue v;
  size_t pos = 0;
  if (t.size() >= 5 && t[2] == ':') {
    if (!ReadTime(t, pos, &v) || pos != t.size()) return false;
    *value = v;
    return true;
  }
  if (!ReadDigits(t, pos, 4, &v.Year) || pos >= t.size() || t[pos] != '-') return false;
  ++pos;
  if (!ReadDigits(t, pos, 2, &v.Month) || pos >= t.size() || t[pos] != '-') return false;
  ++pos;
  if (!ReadDigits(t, pos, 2, &v.Day)) return false;
  if (v.Month < 1 || v.Month > 12 || v.Day < 1 || v.Day > DaysInMonth(v.Year, v.Month)) return false;
  if (pos < t.size()) {
    if (t[pos] != ' ' && t[pos] != 'T' && t[pos] != 't') return false;
    ++pos;
    if (!ReadTime(t, pos, &v)) return false;
  }
  if (pos != t.size()) return false;
  *value = v;
  return true;
}

std::string FormatDouble(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc()) return std::to_string(v);
  return std::string(buf, end);
}

std::string_view TCell::ToText(std::string& scratch) const {
  switch (kind_) {
    case TValueKind::Null:
      return {};
    case TValueKind::Int64: {
      char buf[32];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, int_);
      scratch.assign(buf, end);
      return scratch;
    }
    case TValueKind::Double: {
      char buf[64];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, real_);
      scratch.assign(buf, end);
      return scratch;
    }
    case TValueKind::Text:
    case TValueKind::Blob:
      return bytes_;
    case TValueKind::DateTime:
      scratch.clear();
      AppendDateTime(scratch, date_);
      return scratch;
  }
  return {};
}

int64_t TCell::ToInt64() const {
  switch (kind_) {
    case TValueKind::Null:
      return 0;
    case TValueKind::Int64:
      return int_;
    case TValueKind::Double:
      // 2^63 itself is out of range; every double below it converts exactly.
      if (std::isfinite(real_) && real_ == std::trunc(real_) && real_ >= -9223372036854775808.0 &&
          real_ < 9223372036854775808.0) {
        return static_cast<int64_t>(real_);
      }
      break;
    case TValueKind::Text: {
      long long v = 0;
      if (TryStrToInt64(bytes_, &v)) return v;
      break;
    }
    default:
      break;
  }
  std::string scratch;
  throw EConvertError("'" + std::string(ToText(scratch)) + "' is not a valid integer value");
}

double TCell::ToDouble() const {
  switch (kind_) {
    case TValueKind::Null:
      return 0;
    case TValueKind::Int64:
      return static_cast<double>(int_);
    case TValueKind::Double:
      return real_;
    case TValueKind::Text: {
      std::string t = Trim(bytes_);
      double v = 0;
      const char* first = t.data();
      if (!t.empty() && t[0] == '+') ++first;
      auto [end, ec] = std::from_chars(first, t.data() + t.size(), v);
      if (!t.empty() && ec == std::errc() && end == t.data() + t.size()) return v;
      break;
    }
    default:
      break;
  }
  std::string scratch;
  throw EConvertError("'" + std::string(ToText(scratch)) + "' is not a valid floating point value");
}

bool TCell::ToBoolean() const {
  switch (kind_) {
    case TValueKind::Null:
      return false;
    case TValueKind::Int64:
      return int_ != 0;
    case TValueKind::Double:
      return real_ != 0;
    case TValueKind::Text: {
      if (SameText(Trim(bytes_), "true")) return true;
      if (SameText(Trim(bytes_), "false")) return false;
      long long v = 0;
      if (TryStrToInt64(bytes_, &v)) return v != 0;
      break;
    }
    default:
      break;
  }
  std::string scratch;
  throw EConvertError("'" + std::string(ToText(scratch)) + "' is not a valid boolean value");
}

TDateTimeValue TCell::ToDateTime() const {
  switch (kind_) {
    case TValueKind::Null:
      return {};
    case TValueKind::DateTime:
      return date_;
    case TValueKind::Text: {
      TDateTimeValue v;
      if (TryParseDateTime(bytes_, &v)) return v;
      break;
    }
    default:
      break;
  }
  std::string scratch;
  throw EConvertError("'" + std::string(ToText(scratch)) + "' is not a valid date and time");
}

}  // namespace corvane
