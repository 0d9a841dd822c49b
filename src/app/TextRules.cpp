/*
 * Shared text helpers that scan `std::string_view` byte by byte and allocate only when they return
 * a `std::string`. `TrimView` and `IsNumberText` look only at ASCII values. `Utf8Length` and
 * `Utf8Left` both count a character at each byte that `IsUtf8Continuation` rejects, so they agree
 * on where characters start. `JoinQuotedCommaList` lets the caller's predicate decide which items
 * get quoted.
 */
#include "app/TextRules.h"

namespace corvane {

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

bool IsNumberText(std::string_view s, char separator) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == separator) {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // Digits before and after the separator count together, so ".5" and "1." pass while ".", "-" and
  // "e3" fail here.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t exponent = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exponent;
    if (exponent == 0) return false;
  }
  // Anything left unread makes it false: "1.2.3" stops at the second point and " 1" at the blank.
  return i == s.size();
}

namespace {

bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text) {
    if (!IsUtf8Continuation(c)) ++n;
  }
  return n;
}

std::string Utf8Left(std::string_view text, size_t n) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsUtf8Continuation(static_cast<unsigned char>(text[i]))) {
      // Stops at the lead byte of character n (counting from 0), so every byte of the characters
      // before it is kept. For n at or past the count, the loop ends and the whole text is
      // returned.
      if (count == n) return std::string(text.substr(0, i));
      ++count;
    }
  }
  return std::string(text);
}

std::string JoinQuotedCommaList(const std::vector<std::string>& items,
                                bool (*needsQuotes)(std::string_view item)) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    const std::string& s = items[i];
    if (!needsQuotes(s)) {
      out += s;
      continue;
    }
    out += '"';
    for (char c : s) {
      // An inner quote is written twice, so a"b becomes "a""b".
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

}  // namespace corvane
