// Session file value forms.
#include "model/SessionValueForms.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "app/Errors.h"
#include "app/StrUtil.h"
#include "app/TextRules.h"

namespace corvane {

std::string JoinBarList(const std::vector<std::string>& items) { return Join(items, "|"); }

// The whole value is trimmed first, so " 1|3 " gives "1" and "3". Blanks inside items stay, and
// "a||b" keeps its empty middle item.
std::vector<std::string> SplitBarList(std::string_view value) {
  std::string trimmed = Trim(value);
  if (trimmed.empty()) return {};
  return Split(trimmed, '|');
}

std::string JoinRecord(const std::vector<std::string>& fields, char sep) {
  return Join(fields, std::string(1, sep));
}

// No trimming and no quoting: "a;;c" gives three fields, the middle one empty.
std::vector<std::string> SplitRecord(std::string_view item, char sep) { return Split(item, sep); }

namespace {

// The cast makes bytes of 0x80 and above count as ordinary characters. Only codes up to the space,
// the comma and the double quote force quotes.
bool NeedsQuotes(std::string_view item) {
  for (char c : item) {
    if (static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"') return true;
  }
  return false;
}

// NUL is not counted as a blank here, so a '\0' stays in an unquoted item instead of ending it.
bool IsBlankOrControl(char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::string JoinCommaList(const std::vector<std::string>& items) {
  // A lone empty item is written as two quotes, because an empty text reads back as no items at
  // all.
  if (items.size() == 1 && items[0].empty()) return "\"\"";
  return JoinQuotedCommaList(items, NeedsQuotes);
}

std::vector<std::string> SplitCommaList(std::string_view value) {
  std::vector<std::string> items;
  size_t i = 0;
  const size_t n = value.size();
  while (i < n && IsBlankOrControl(value[i])) ++i;
  while (i < n) {
    std::string item;
    // Inside quotes, a doubled quote gives one quote and the item ends at the next single quote.
    // An unclosed quote takes the rest of the value.
    if (value[i] == '"') {
      ++i;
      while (i < n) {
        if (value[i] == '"') {
          if (i + 1 < n && value[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += value[i++];
      }
    } else {
      while (i < n && !IsBlankOrControl(value[i]) && value[i] != ',') item += value[i++];
    }
    items.push_back(std::move(item));
    while (i < n && IsBlankOrControl(value[i])) ++i;
    // A comma at the very end adds one empty item, so "  a , \"b c\" ," gives a, "b c" and "". A
    // blank without a comma also ends an item, so "a b,c" gives three items.
    if (i < n && value[i] == ',') {
      if (i + 1 == n) items.emplace_back();
      ++i;
      while (i < n && IsBlankOrControl(value[i])) ++i;
    }
  }
  return items;
}

std::string EncodeLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      // CR followed by LF is consumed as one break, so "a\r\nb" gives one marker, not two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "{<br>}";
    } else if (c == '\n') {
      out += "{<br>}";
    } else {
      out += c;
    }
  }
  return out;
}

std::string DecodeLineBreaks(std::string_view value) { return ReplaceAll(value, "{<br>}", "\r\n"); }

std::string MapBoolText(bool value) { return value ? "-1" : "0"; }

// "true" or "false" in any case is taken first. Otherwise the whole trimmed text must parse as a
// number, so "-1x" and "" raise EConvertError.
bool ParseMapBool(std::string_view text) {
  std::string t = Trim(text);
  if (SameText(t, "true")) return true;
  if (SameText(t, "false")) return false;
  if (!t.empty()) {
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(t.c_str(), &end);
    // The number must use every character, must not overflow (errno is still 0) and must not be
    // NaN. Any nonzero value is true, so "2" gives true.
    if (end == t.c_str() + t.size() && errno == 0 && !std::isnan(d)) return d != 0;
  }
  throw EConvertError("'" + std::string(text) + "' is not a valid boolean value");
}

char SniffFieldSeparator(std::string_view value) {
  // A ";" anywhere wins. Otherwise the first of ",", "#" and "*" found in that order is used, so
  // "a#b,c" gives ",".
  if (value.find(';') != std::string_view::npos) return ';';
  for (char c : {',', '#', '*'}) {
    if (value.find(c) != std::string_view::npos) return c;
  }
  return ';';
}

std::string NormalizeMapSeparators(std::string_view value) {
  // A value holding any ";" is kept as it is, so the "#" in "-1;A#1;B" stays.
  if (value.find(';') != std::string_view::npos) return std::string(value);
  return ReplaceAll(value, "#", ";");
}

}  // namespace corvane
