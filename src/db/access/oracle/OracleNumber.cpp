// NUMBER on the wire: byte 0 holds a base-100 exponent with the sign in bit
// 0x80 (all bits inverted for negative numbers); the remaining bytes are
// base-100 digits stored as digit+1 for positive numbers and 101-digit for
// negative ones, which also end with a 102 byte when there are fewer than 20
// digits. A single 0x80 byte is zero.
#include "db/access/oracle/OracleNumber.h"

#include <cstring>

#include "db/access/oracle/OracleBuffer.h"

namespace corvane {
namespace {

// "00".."99", for writing two decimal digits at once.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

struct TDecoded {
  bool Negative = false;
  bool Infinite = false;
  int Exponent = 0;  // power of 100 of the first digit
  int Count = 0;     // base-100 digits
  uint8_t Digits[21];
};

void Decode(const uint8_t* b, size_t n, TDecoded* d) {
  if (n == 0 || n > 22) ThrowOracleProtocolError("a NUMBER of " + std::to_string(n) + " bytes arrived");
  const bool positive = b[0] & 0x80;
  d->Negative = !positive;
  if (n == 1) {
    // 0x80 is zero; a lone negative exponent byte is negative infinity.
    d->Infinite = !positive;
    d->Count = 0;
    return;
  }
  if (positive && b[0] == 0xFF && n == 2 && b[1] == 101) {
    d->Infinite = true;
    return;
  }
  const uint8_t e = positive ? b[0] : uint8_t(~b[0]);
  d->Exponent = int(e & 0x7F) - 65;
  size_t m = n - 1;
  if (!positive && b[n - 1] == 102) --m;
  if (m > 20) ThrowOracleProtocolError("a NUMBER with more than 20 digit bytes arrived");
  for (size_t i = 0; i < m; ++i) {
    const int digit = positive ? int(b[1 + i]) - 1 : 101 - int(b[1 + i]);
    if (digit < 0 || digit > 99) ThrowOracleProtocolError("a malformed NUMBER arrived");
    d->Digits[i] = uint8_t(digit);
  }
  // Zero digit groups at either end carry no value; skip them.
  size_t first = 0;
  while (first < m && d->Digits[first] == 0) {
    ++first;
    --d->Exponent;
  }
  while (m > first && d->Digits[m - 1] == 0) --m;
  if (first) std::memmove(d->Digits, d->Digits + first, m - first);
  d->Count = int(m - first);
}

}  // namespace

size_t OracleNumberToText(const uint8_t* bytes, size_t length, char* out) {
  TDecoded d;
  Decode(bytes, length, &d);
  char* p = out;
  if (d.Negative && (d.Count > 0 || d.Infinite)) *p++ = '-';
  if (d.Infinite) {
    *p++ = '~';
    return size_t(p - out);
  }
  if (d.Count == 0) {
    *p++ = '0';
    return size_t(p - out);
  }
  // Decimal digits of the mantissa, without the leading zero of the first
  // group and without the trailing zero of the last.
  char digits[42];
  int nd = 0;
  for (int i = 0; i < d.Count; ++i) {
    std::memcpy(digits + nd, kPairs + 2 * d.Digits[i], 2);
    nd += 2;
  }
  int skip = 0;
  if (digits[0] == '0') skip = 1;
  if (digits[nd - 1] == '0') --nd;
  // Digits before the decimal point, counted from the first kept digit.
  const int point = 2 * (d.Exponent + 1) - skip;
  const char* s = digits + skip;
  const int len = nd - skip;
  if (point <= 0) {
    *p++ = '0';
    *p++ = '.';
    std::memset(p, '0', size_t(-point));
    p += -point;
    std::memcpy(p, s, size_t(len));
    p += len;
  } else if (point >= len) {
    std::memcpy(p, s, size_t(len));
    p += len;
    std::memset(p, '0', size_t(point - len));
    p += point - len;
  } else {
    std::memcpy(p, s, size_t(point));
    p += point;
    *p++ = '.';
    std::memcpy(p, s + point, size_t(len - point));
    p += len - point;
  }
  return size_t(p - out);
}

void AppendOracleNumber(const uint8_t* bytes, size_t length, std::string& out) {
  char buf[kOracleNumberTextMax];
  out.append(buf, OracleNumberToText(bytes, length, buf));
}

bool OracleNumberToInt64(const uint8_t* bytes, size_t length, int64_t* value) {
  TDecoded d;
  Decode(bytes, length, &d);
  if (d.Infinite) return false;
  if (d.Count == 0) {
    *value = 0;
    return true;
  }
  // An integer has no digit group below 100^0; int64 holds at most 10 groups.
  if (d.Exponent < d.Count - 1 || d.Exponent > 9) return false;
  unsigned __int128 v = 0;
  for (int i = 0; i <= d.Exponent; ++i) v = v * 100 + (i < d.Count ? d.Digits[i] : 0);
  if (d.Negative) {
    if (v > (unsigned __int128)(1) << 63) return false;
    *value = static_cast<int64_t>(0 - static_cast<uint64_t>(v));
  } else {
    if (v > (unsigned __int128)INT64_MAX) return false;
    *value = static_cast<int64_t>(v);
  }
  return true;
}

bool EncodeOracleNumber(std::string_view text, std::string* bytes) {
  size_t i = 0, n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  while (n > i && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  if (i == n) return false;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  // Significant digits, and how many of them stand before the point.
  std::string sig;
  long point = 0;
  bool seenDigit = false, seenPoint = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      seenDigit = true;
      if (sig.empty() && c == '0') {
        if (seenPoint) --point;
        continue;
      }
      sig.push_back(c);
      if (!seenPoint) ++point;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  if (!seenDigit) return false;
  if (i < n) {
    if (text[i] != 'e' && text[i] != 'E') return false;
    ++i;
    bool expNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      expNegative = text[i] == '-';
      ++i;
    }
    if (i == n) return false;
    long exp = 0;
    for (; i < n; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      if (exp < 100000) exp = exp * 10 + (text[i] - '0');
    }
    point += expNegative ? -exp : exp;
  }
  while (!sig.empty() && sig.back() == '0') sig.pop_back();
  bytes->clear();
  if (sig.empty()) {
    bytes->push_back(char(0x80));
    return true;
  }
  // Align the point to a digit-pair boundary.
  if (point % 2 != 0) {
    sig.insert(sig.begin(), '0');
    ++point;
  }
  if (sig.size() % 2) sig.push_back('0');
  // At most 20 base-100 digits: round the rest away, half away from zero.
  if (sig.size() > 40) {
    const bool up = sig[40] >= '5';
    sig.resize(40);
    if (up) {
      int k = 39;
      while (k >= 0 && sig[k] == '9') sig[k--] = '0';
      if (k >= 0) {
        ++sig[k];
      } else {
        sig.insert(0, "01");
        point += 2;
        sig.resize(40);
      }
    }
    while (sig.size() >= 2 && sig[sig.size() - 1] == '0' && sig[sig.size() - 2] == '0') sig.resize(sig.size() - 2);
  }
  const long exponent = point / 2 - 1;
  if (exponent > 62) return false;
  if (exponent < -65) {
    bytes->push_back(char(0x80));
    return true;
  }
  const size_t groups = sig.size() / 2;
  const uint8_t head = uint8_t(exponent + 193);
  bytes->push_back(char(negative ? uint8_t(~head) : head));
  for (size_t g = 0; g < groups; ++g) {
    const int digit = (sig[2 * g] - '0') * 10 + (sig[2 * g + 1] - '0');
    bytes->push_back(char(negative ? 101 - digit : digit + 1));
  }
  if (negative && groups < 20) bytes->push_back(char(102));
  return true;
}

std::string EncodeOracleNumber(int64_t value) {
  std::string out;
  EncodeOracleNumber(std::to_string(value), &out);
  return out;
}

}  // namespace corvane
